#pragma once

#include "framework/base/Exceptions.h"
#include "framework/collections/Node.h"

#include <memory>
#include <utility>

namespace Framework::DataStruct {

// A strict stack of singly linked nodes: reading or popping an empty stack
// fails. Null values are accepted.
template <class TData>
class LinkedStack {
public:
    LinkedStack() = default;
    LinkedStack(const LinkedStack&) = delete;
    LinkedStack& operator=(const LinkedStack&) = delete;
    LinkedStack(LinkedStack&& other) noexcept
        : _topNode(std::move(other._topNode)), _count(std::exchange(other._count, 0)) {}
    LinkedStack& operator=(LinkedStack&& other) noexcept {
        if (this != &other) {
            Release();
            _topNode = std::move(other._topNode);
            _count = std::exchange(other._count, 0);
        }
        return *this;
    }
    ~LinkedStack() { Release(); }

    int Length() const noexcept { return _count; }
    TData Top() const {
        ThrowIfEmpty();
        return _topNode->data;
    }
    bool IsEmpty() const noexcept { return _topNode == nullptr; }

    void Push(TData value) {
        _topNode = std::make_unique<Node<TData>>(std::move(value), std::move(_topNode));
        ++_count;
    }
    TData Pop() {
        ThrowIfEmpty();
        std::unique_ptr<Node<TData>> top = std::move(_topNode);
        _topNode = std::move(top->previous);
        --_count;
        return std::move(top->data);
    }

private:
    void ThrowIfEmpty() const {
        if (!_topNode) throw FrameworkException("Stack is empty");
    }
    // One node at a time: a long chain freed by its own destructors would
    // recurse once per node.
    void Release() noexcept {
        while (_topNode) _topNode = std::move(_topNode->previous);
        _count = 0;
    }

    std::unique_ptr<Node<TData>> _topNode;
    int _count = 0;
};

}  // namespace Framework::DataStruct
