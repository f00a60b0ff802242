#pragma once

#include "framework/base/Exceptions.h"
#include "framework/collections/lists/DoublyLinkedListNode.h"

#include <memory>
#include <utility>

namespace Framework::DataStruct {

// A doubly linked list whose nodes are handed to the caller, who may insert
// before or after a node, remove a node directly and walk both ways. Every
// node handed back is checked: one of another list, or one already removed,
// is refused instead of corrupting the list.
template <class T>
class DoublyLinkedList {
public:
    using Node = DoublyLinkedListNode<T>;
    using NodePtr = std::shared_ptr<Node>;

    DoublyLinkedList() : mMembership(std::make_shared<Membership>()) {}
    DoublyLinkedList(const DoublyLinkedList&) = delete;
    DoublyLinkedList& operator=(const DoublyLinkedList&) = delete;
    // The nodes move along and belong to the new list.
    DoublyLinkedList(DoublyLinkedList&& other);
    DoublyLinkedList& operator=(DoublyLinkedList&& other);
    ~DoublyLinkedList() { mMembership->live = false; }

    int length() const noexcept { return _length; }
    NodePtr head() const noexcept { return _head; }
    NodePtr tail() const noexcept { return _tail; }

    // Forgets the nodes; their own links stay as they were.
    void Clear();

    // callback(index, node) -> bool from the head, or from the tail with the
    // index counting down; false stops. Each link is read after the callback
    // returns, so it may unlink the node it was given or insert after it.
    template <class F>
    void Foreach(F&& callback) const;
    template <class F>
    void ForeachBack(F&& callback) const;

    // `posNode` must be in this list and `node` in none; a node removed
    // earlier may be inserted again.
    NodePtr AddBefore(NodePtr posNode, NodePtr node);
    NodePtr AddAfter(NodePtr posNode, NodePtr node);
    NodePtr AddAfter(NodePtr posNode, T value);
    NodePtr PushFront(T value);
    NodePtr PushBack(T value);

    // Unlinks the first node from the head whose value equals `value`; none
    // when there is no such node.
    NodePtr Remove(const T& value);
    // Nothing happens for no node; a node not in this list is refused.
    void RemoveNode(NodePtr node);
    NodePtr PopFront();
    NodePtr PopBack();

private:
    using Membership = typename Node::Membership;

    void CheckInThisList(const NodePtr& node, const char* name) const;
    static void CheckInNoList(const NodePtr& node);
    void LinkFirst(const NodePtr& node);
    // By value: `posNode` may be `_head` or `_tail` itself, which linking rewrites.
    void LinkBefore(NodePtr posNode, const NodePtr& node);
    void LinkAfter(NodePtr posNode, const NodePtr& node);
    void Unlink(const NodePtr& node);

    NodePtr _head;
    NodePtr _tail;
    int _length = 0;
    std::shared_ptr<Membership> mMembership;
};

template <class T>
DoublyLinkedList<T>::DoublyLinkedList(DoublyLinkedList&& other)
    : _head(std::move(other._head)),
      _tail(std::move(other._tail)),
      _length(std::exchange(other._length, 0)),
      mMembership(std::exchange(other.mMembership, std::make_shared<Membership>())) {}

template <class T>
DoublyLinkedList<T>& DoublyLinkedList<T>::operator=(DoublyLinkedList&& other) {
    if (this == &other) return *this;
    auto fresh = std::make_shared<Membership>();
    mMembership->live = false;
    mMembership = std::exchange(other.mMembership, std::move(fresh));
    _head = std::move(other._head);
    _tail = std::move(other._tail);
    _length = std::exchange(other._length, 0);
    return *this;
}

template <class T>
void DoublyLinkedList<T>::Clear() {
    if (_head) {
        auto fresh = std::make_shared<Membership>();
        mMembership->live = false;
        mMembership = std::move(fresh);
    }
    _head = nullptr;
    _tail = nullptr;
    _length = 0;
}

template <class T>
template <class F>
void DoublyLinkedList<T>::Foreach(F&& callback) const {
    int index = 0;
    for (NodePtr node = _head; node; node = node->mNext, ++index)
        if (!callback(index, node)) return;
}

template <class T>
template <class F>
void DoublyLinkedList<T>::ForeachBack(F&& callback) const {
    int index = _length - 1;
    for (NodePtr node = _tail; node; node = node->mPrevious.lock(), --index)
        if (!callback(index, node)) return;
}

template <class T>
auto DoublyLinkedList<T>::AddBefore(NodePtr posNode, NodePtr node) -> NodePtr {
    CheckInThisList(posNode, "posNode");
    CheckInNoList(node);
    LinkBefore(posNode, node);
    return node;
}

template <class T>
auto DoublyLinkedList<T>::AddAfter(NodePtr posNode, NodePtr node) -> NodePtr {
    CheckInThisList(posNode, "posNode");
    CheckInNoList(node);
    LinkAfter(posNode, node);
    return node;
}

template <class T>
auto DoublyLinkedList<T>::AddAfter(NodePtr posNode, T value) -> NodePtr {
    CheckInThisList(posNode, "posNode");
    auto node = std::make_shared<Node>(std::move(value));
    LinkAfter(posNode, node);
    return node;
}

template <class T>
auto DoublyLinkedList<T>::PushFront(T value) -> NodePtr {
    auto node = std::make_shared<Node>(std::move(value));
    if (_head)
        LinkBefore(_head, node);
    else
        LinkFirst(node);
    return node;
}

template <class T>
auto DoublyLinkedList<T>::PushBack(T value) -> NodePtr {
    auto node = std::make_shared<Node>(std::move(value));
    if (_tail)
        LinkAfter(_tail, node);
    else
        LinkFirst(node);
    return node;
}

template <class T>
auto DoublyLinkedList<T>::Remove(const T& value) -> NodePtr {
    for (NodePtr node = _head; node; node = node->mNext) {
        if (node->value == value) {
            Unlink(node);
            return node;
        }
    }
    return nullptr;
}

template <class T>
void DoublyLinkedList<T>::RemoveNode(NodePtr node) {
    if (!node) return;
    CheckInThisList(node, "node");
    Unlink(node);
}

template <class T>
auto DoublyLinkedList<T>::PopFront() -> NodePtr {
    NodePtr node = _head;
    if (node) Unlink(node);
    return node;
}

template <class T>
auto DoublyLinkedList<T>::PopBack() -> NodePtr {
    NodePtr node = _tail;
    if (node) Unlink(node);
    return node;
}

template <class T>
void DoublyLinkedList<T>::CheckInThisList(const NodePtr& node, const char* name) const {
    if (!node) throw ArgumentNullException(name);
    if (node->mList != mMembership) throw InvalidOperationException("The node does not belong to this list.");
}

template <class T>
void DoublyLinkedList<T>::CheckInNoList(const NodePtr& node) {
    if (!node) throw ArgumentNullException("node");
    if (node->mList && node->mList->live) throw InvalidOperationException("The node already belongs to a list.");
}

template <class T>
void DoublyLinkedList<T>::LinkFirst(const NodePtr& node) {
    node->mNext = nullptr;
    node->mPrevious.reset();
    node->mList = mMembership;
    _head = node;
    _tail = node;
    _length = 1;
}

// Both links of the new node are set, so stale links of a node removed
// earlier cannot survive into the list.
template <class T>
void DoublyLinkedList<T>::LinkBefore(NodePtr posNode, const NodePtr& node) {
    node->mNext = posNode;
    node->mPrevious = posNode->mPrevious;
    if (NodePtr previous = posNode->mPrevious.lock())
        previous->mNext = node;
    else
        _head = node;
    posNode->mPrevious = node;
    node->mList = mMembership;
    ++_length;
}

template <class T>
void DoublyLinkedList<T>::LinkAfter(NodePtr posNode, const NodePtr& node) {
    node->mPrevious = posNode;
    node->mNext = posNode->mNext;
    if (node->mNext)
        node->mNext->mPrevious = node;
    else
        _tail = node;
    posNode->mNext = node;
    node->mList = mMembership;
    ++_length;
}

// The node keeps its own links.
template <class T>
void DoublyLinkedList<T>::Unlink(const NodePtr& node) {
    NodePtr previous = node->mPrevious.lock();
    if (previous)
        previous->mNext = node->mNext;
    else
        _head = node->mNext;
    if (node->mNext)
        node->mNext->mPrevious = node->mPrevious;
    else
        _tail = previous;
    node->mList = nullptr;
    --_length;
}

}  // namespace Framework::DataStruct
