#pragma once

#include <memory>
#include <utility>

namespace Framework::DataStruct {

template <class T>
class DoublyLinkedList;

// A node of DoublyLinkedList, shared by the list and whoever holds it. The
// links are written only by a list: `next` owns, `previous` observes, so
// nodes kept after their list died hold no cycle and leak nothing.
template <class T>
class DoublyLinkedListNode {
public:
    using NodePtr = std::shared_ptr<DoublyLinkedListNode>;

    explicit DoublyLinkedListNode(T value, NodePtr next = nullptr, const NodePtr& previous = nullptr)
        : value(std::move(value)), mNext(std::move(next)), mPrevious(previous) {}
    // A copy would claim the original's place in its list.
    DoublyLinkedListNode(const DoublyLinkedListNode&) = delete;
    DoublyLinkedListNode& operator=(const DoublyLinkedListNode&) = delete;
    ~DoublyLinkedListNode();

    // The following and the preceding node; a removed node keeps the links
    // it had, so a walk standing on it can step on.
    NodePtr next() const noexcept { return mNext; }
    NodePtr previous() const noexcept { return mPrevious.lock(); }

    T value;

private:
    friend class DoublyLinkedList<T>;

    // One per list and per clearing: nodes of a cleared or destroyed list
    // are told from those of the list that replaced it.
    struct Membership {
        bool live = true;
    };

    NodePtr mNext;
    std::weak_ptr<DoublyLinkedListNode> mPrevious;
    std::shared_ptr<Membership> mList;  // none once removed
};

template <class T>
DoublyLinkedListNode<T>::~DoublyLinkedListNode() {
    // Free the chain behind this node one node at a time rather than by a
    // recursion as deep as the list is long; stop at a node someone holds.
    NodePtr next = std::move(mNext);
    while (next && next.use_count() == 1) {
        NodePtr after = std::move(next->mNext);
        next = std::move(after);
    }
}

}  // namespace Framework::DataStruct
