#pragma once

#include "framework/base/CheckedIterator.h"
#include "framework/base/Exceptions.h"

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <span>
#include <type_traits>
#include <utility>

namespace Framework {

template <class T>
class LinkedList;

// One element of a LinkedList. Callers hold nodes through `Ptr`: a held node
// stays valid after it left its list (or the list died), and `List()` then
// answers nullptr, so a stale node is detectable instead of dangling.
template <class T>
class LinkedListNode {
public:
    using Ptr = std::shared_ptr<LinkedListNode>;

    explicit LinkedListNode(T value) : mValue(std::move(value)) {}
    LinkedListNode(const LinkedListNode&) = delete;
    LinkedListNode& operator=(const LinkedListNode&) = delete;

    // The list this node is linked into, or nullptr.
    LinkedList<T>* List() const noexcept { return mList; }
    // The neighbours, or an empty pointer at either end and when detached.
    const Ptr& Next() const noexcept { return mNext ? mNext->mSelf : kNone; }
    const Ptr& Previous() const noexcept { return mPrevious ? mPrevious->mSelf : kNone; }

    const T& Value() const noexcept { return mValue; }
    T& Value() noexcept { return mValue; }
    void SetValue(T value) { mValue = std::move(value); }

private:
    friend class LinkedList<T>;
    static inline const Ptr kNone;

    LinkedList<T>* mList = nullptr;
    LinkedListNode* mNext = nullptr;
    LinkedListNode* mPrevious = nullptr;
    // The list's own reference while linked; linked nodes keep each other
    // alive through it, so no ownership cycle runs along the links.
    Ptr mSelf;
    T mValue;
};

// The doubly linked list the containers build on. Nodes can be held, walked
// and removed directly; a node belongs to at most one list at a time. Walks
// with the iterators fail once the list changed.
template <class T>
class LinkedList {
public:
    using Node = LinkedListNode<T>;
    using NodePtr = typename Node::Ptr;
    using value_type = T;

    template <bool Const>
    class Iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = T;
        using reference = std::conditional_t<Const, const T&, T&>;
        using pointer = std::conditional_t<Const, const T*, T*>;
        using difference_type = std::ptrdiff_t;

        Iterator() = default;
        Iterator(Node* node, const CollectionVersion* version) noexcept
            : mNode(node), mVersion(version), mExpected(version->Value()) {}

        reference operator*() const {
            mVersion->Check(mExpected);
            return mNode->mValue;
        }
        pointer operator->() const { return &**this; }
        Iterator& operator++() {
            mVersion->Check(mExpected);
            mNode = mNode->mNext;
            return *this;
        }
        Iterator operator++(int) {
            auto copy = *this;
            ++*this;
            return copy;
        }
        friend bool operator==(const Iterator& a, const Iterator& b) noexcept { return a.mNode == b.mNode; }

    private:
        Node* mNode = nullptr;
        const CollectionVersion* mVersion = nullptr;
        std::uint64_t mExpected = 0;
    };
    using iterator = Iterator<false>;
    using const_iterator = Iterator<true>;

    LinkedList() = default;
    LinkedList(const LinkedList&) = delete;
    LinkedList& operator=(const LinkedList&) = delete;
    // Moving re-points every node at the new list: O(n).
    LinkedList(LinkedList&& other) noexcept { TakeFrom(other); }
    LinkedList& operator=(LinkedList&& other) noexcept;
    ~LinkedList() { Clear(); }

    int Count() const noexcept { return mCount; }
    const NodePtr& First() const noexcept { return mFirst ? mFirst->mSelf : Node::kNone; }
    const NodePtr& Last() const noexcept { return mLast ? mLast->mSelf : Node::kNone; }

    NodePtr AddFirst(T value);
    NodePtr AddLast(T value);
    NodePtr AddBefore(const NodePtr& node, T value);
    NodePtr AddAfter(const NodePtr& node, T value);
    // Link a detached node; InvalidOperationException when it already has a
    // list, or when `node` (the anchor) is not in this list.
    void AddFirst(const NodePtr& newNode);
    void AddLast(const NodePtr& newNode);
    void AddBefore(const NodePtr& node, const NodePtr& newNode);
    void AddAfter(const NodePtr& node, const NodePtr& newNode);

    // InvalidOperationException when the node is not in this list.
    void Remove(const NodePtr& node);
    // Removes the first node holding an equal value.
    bool Remove(const T& value);
    // InvalidOperationException when the list is empty.
    void RemoveFirst();
    void RemoveLast();
    // Unlinks every node; held nodes stay valid, detached.
    void Clear() noexcept;

    NodePtr Find(const T& value) const;
    bool Contains(const T& value) const { return static_cast<bool>(Find(value)); }
    // ArgumentOutOfRangeException for a negative index, ArgumentException
    // when the elements do not fit; nothing is written then.
    void CopyTo(std::span<T> array, int arrayIndex) const;

    iterator begin() noexcept { return iterator(mFirst, &mVersion); }
    iterator end() noexcept { return iterator(nullptr, &mVersion); }
    const_iterator begin() const noexcept { return const_iterator(mFirst, &mVersion); }
    const_iterator end() const noexcept { return const_iterator(nullptr, &mVersion); }

    const CollectionVersion& Version() const noexcept { return mVersion; }

private:
    void CheckOwned(const NodePtr& node) const;
    void CheckDetached(const NodePtr& newNode) const;
    // Links a detached node after `previous` (at the front when nullptr).
    void Link(Node* previous, NodePtr newNode) noexcept;
    void Unlink(Node& node) noexcept;
    void TakeFrom(LinkedList& other) noexcept;

    Node* mFirst = nullptr;
    Node* mLast = nullptr;
    int mCount = 0;
    CollectionVersion mVersion;
};

template <class T>
LinkedList<T>& LinkedList<T>::operator=(LinkedList&& other) noexcept {
    if (this != &other) {
        Clear();
        TakeFrom(other);
    }
    return *this;
}

template <class T>
auto LinkedList<T>::AddFirst(T value) -> NodePtr {
    auto node = std::make_shared<Node>(std::move(value));
    Link(nullptr, node);
    return node;
}

template <class T>
auto LinkedList<T>::AddLast(T value) -> NodePtr {
    auto node = std::make_shared<Node>(std::move(value));
    Link(mLast, node);
    return node;
}

template <class T>
auto LinkedList<T>::AddBefore(const NodePtr& node, T value) -> NodePtr {
    CheckOwned(node);
    auto newNode = std::make_shared<Node>(std::move(value));
    Link(node->mPrevious, newNode);
    return newNode;
}

template <class T>
auto LinkedList<T>::AddAfter(const NodePtr& node, T value) -> NodePtr {
    CheckOwned(node);
    auto newNode = std::make_shared<Node>(std::move(value));
    Link(node.get(), newNode);
    return newNode;
}

template <class T>
void LinkedList<T>::AddFirst(const NodePtr& newNode) {
    CheckDetached(newNode);
    Link(nullptr, newNode);
}

template <class T>
void LinkedList<T>::AddLast(const NodePtr& newNode) {
    CheckDetached(newNode);
    Link(mLast, newNode);
}

template <class T>
void LinkedList<T>::AddBefore(const NodePtr& node, const NodePtr& newNode) {
    CheckOwned(node);
    CheckDetached(newNode);
    Link(node->mPrevious, newNode);
}

template <class T>
void LinkedList<T>::AddAfter(const NodePtr& node, const NodePtr& newNode) {
    CheckOwned(node);
    CheckDetached(newNode);
    Link(node.get(), newNode);
}

template <class T>
void LinkedList<T>::Remove(const NodePtr& node) {
    CheckOwned(node);
    Unlink(*node);
}

template <class T>
bool LinkedList<T>::Remove(const T& value) {
    NodePtr node = Find(value);
    if (!node) return false;
    Unlink(*node);
    return true;
}

template <class T>
void LinkedList<T>::RemoveFirst() {
    if (!mFirst) throw InvalidOperationException("The list is empty.");
    NodePtr keep = mFirst->mSelf;
    Unlink(*keep);
}

template <class T>
void LinkedList<T>::RemoveLast() {
    if (!mLast) throw InvalidOperationException("The list is empty.");
    NodePtr keep = mLast->mSelf;
    Unlink(*keep);
}

template <class T>
void LinkedList<T>::Clear() noexcept {
    Node* node = mFirst;
    mFirst = mLast = nullptr;
    mCount = 0;
    mVersion.Bump();
    // Iterative, so a long list cannot overflow the stack on release.
    while (node) {
        Node* next = node->mNext;
        node->mList = nullptr;
        node->mNext = node->mPrevious = nullptr;
        NodePtr release = std::move(node->mSelf);
        node = next;
    }
}

template <class T>
auto LinkedList<T>::Find(const T& value) const -> NodePtr {
    for (Node* node = mFirst; node; node = node->mNext)
        if (node->mValue == value) return node->mSelf;
    return nullptr;
}

template <class T>
void LinkedList<T>::CopyTo(std::span<T> array, int arrayIndex) const {
    CopyToArray(*this, static_cast<std::size_t>(mCount), array, arrayIndex);
}

template <class T>
void LinkedList<T>::CheckOwned(const NodePtr& node) const {
    if (!node) throw ArgumentNullException("node");
    if (node->mList != this) throw InvalidOperationException("The node does not belong to this list.");
}

template <class T>
void LinkedList<T>::CheckDetached(const NodePtr& newNode) const {
    if (!newNode) throw ArgumentNullException("newNode");
    if (newNode->mList) throw InvalidOperationException("The node already belongs to a list.");
}

template <class T>
void LinkedList<T>::Link(Node* previous, NodePtr newNode) noexcept {
    Node* node = newNode.get();
    Node* next = previous ? previous->mNext : mFirst;
    node->mList = this;
    node->mPrevious = previous;
    node->mNext = next;
    (previous ? previous->mNext : mFirst) = node;
    (next ? next->mPrevious : mLast) = node;
    node->mSelf = std::move(newNode);
    ++mCount;
    mVersion.Bump();
}

template <class T>
void LinkedList<T>::Unlink(Node& node) noexcept {
    (node.mPrevious ? node.mPrevious->mNext : mFirst) = node.mNext;
    (node.mNext ? node.mNext->mPrevious : mLast) = node.mPrevious;
    node.mList = nullptr;
    node.mNext = node.mPrevious = nullptr;
    --mCount;
    mVersion.Bump();
    // Last: this may release the node itself when no caller holds it.
    NodePtr release = std::move(node.mSelf);
}

template <class T>
void LinkedList<T>::TakeFrom(LinkedList& other) noexcept {
    mFirst = std::exchange(other.mFirst, nullptr);
    mLast = std::exchange(other.mLast, nullptr);
    mCount = std::exchange(other.mCount, 0);
    for (Node* node = mFirst; node; node = node->mNext) node->mList = this;
    mVersion.Bump();
    other.mVersion.Bump();
}

}  // namespace Framework
