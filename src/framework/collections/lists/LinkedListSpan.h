#pragma once

#include "framework/base/Exceptions.h"
#include "framework/collections/lists/LinkedList.h"

#include <cstddef>
#include <iterator>
#include <utility>

namespace Framework {

// A run of consecutive nodes of a LinkedList, named by its first node and
// its terminal node (the node after the last element, not part of the run).
// A span holds its two nodes, never the list; once either node has left its
// list (the two are no longer in one list) the span raises
// InvalidOperationException instead of following it.
template <class T>
class LinkedListSpan {
public:
    using NodePtr = typename LinkedList<T>::NodePtr;
    class Enumerator;
    class iterator;

    // The empty span: not valid, count 0.
    LinkedListSpan() = default;
    // FrameworkException "Range is invalid." for a missing node or the same
    // node twice.
    LinkedListSpan(NodePtr first, NodePtr terminal);

    bool IsValid() const noexcept { return m_First && m_Terminal && m_First != m_Terminal; }
    const NodePtr& First() const noexcept { return m_First; }
    const NodePtr& Terminal() const noexcept { return m_Terminal; }

    // 0 and false for a span that is not valid.
    int Count() const;
    bool Contains(const T& value) const;

    // FrameworkException "Range is invalid." for a span that is not valid.
    Enumerator GetEnumerator() const { return Enumerator(*this); }
    iterator begin() const { return iterator(GetEnumerator()); }
    std::default_sentinel_t end() const noexcept { return {}; }

    // Yields the values of the run in list order; Reset starts it again.
    class Enumerator {
    public:
        bool MoveNext();
        const T& Current() const noexcept { return m_CurrentValue; }
        void Reset();
        void Dispose() noexcept {}

    private:
        friend class LinkedListSpan;
        explicit Enumerator(const LinkedListSpan& span);

        LinkedListSpan m_FrameworkLinkedListRange;
        // Held, not borrowed: a node removed during the walk is still there to
        // be recognised as removed.
        NodePtr m_Current;
        T m_CurrentValue{};
        const LinkedList<T>* m_List = nullptr;
    };

    // C++ walk over the run: `for (const T& v : span)`.
    class iterator {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = T;
        using reference = const T&;
        using difference_type = std::ptrdiff_t;

        explicit iterator(Enumerator enumerator) : mEnumerator(std::move(enumerator)) { mAtEnd = !mEnumerator.MoveNext(); }
        reference operator*() const noexcept { return mEnumerator.Current(); }
        iterator& operator++() {
            mAtEnd = !mEnumerator.MoveNext();
            return *this;
        }
        void operator++(int) { ++*this; }
        friend bool operator==(const iterator& it, std::default_sentinel_t) noexcept { return it.mAtEnd; }

    private:
        Enumerator mEnumerator;
        bool mAtEnd = false;
    };

private:
    // Both nodes in one list, or InvalidOperationException.
    void ThrowIfDetached() const;
    static void ThrowIfOutside(const NodePtr& node, const LinkedList<T>* list);

    NodePtr m_First;
    NodePtr m_Terminal;
};

inline constexpr const char* kRangeInvalidMessage = "Range is invalid.";

template <class T>
LinkedListSpan<T>::LinkedListSpan(NodePtr first, NodePtr terminal)
    : m_First(std::move(first)), m_Terminal(std::move(terminal)) {
    if (!IsValid()) throw FrameworkException(kRangeInvalidMessage);
}

template <class T>
int LinkedListSpan<T>::Count() const {
    if (!IsValid()) return 0;
    ThrowIfDetached();
    int count = 0;
    for (const auto* node = m_First.get(); node && node != m_Terminal.get(); node = node->Next().get()) ++count;
    return count;
}

template <class T>
bool LinkedListSpan<T>::Contains(const T& value) const {
    if (!IsValid()) return false;
    ThrowIfDetached();
    for (const auto* node = m_First.get(); node && node != m_Terminal.get(); node = node->Next().get())
        if (node->Value() == value) return true;
    return false;
}

template <class T>
void LinkedListSpan<T>::ThrowIfDetached() const {
    ThrowIfOutside(m_First, m_Terminal->List());
}

template <class T>
void LinkedListSpan<T>::ThrowIfOutside(const NodePtr& node, const LinkedList<T>* list) {
    if (!list || node->List() != list)
        throw InvalidOperationException("The span is stale: its nodes are no longer in one list.");
}

template <class T>
LinkedListSpan<T>::Enumerator::Enumerator(const LinkedListSpan& span) : m_FrameworkLinkedListRange(span) {
    if (!span.IsValid()) throw FrameworkException(kRangeInvalidMessage);
    span.ThrowIfDetached();
    m_Current = span.m_First;
    m_List = span.m_Terminal->List();
}

// False at the terminal node or at the end of the list. A step onto a node
// that has left the list, or with a terminal that has, raises instead.
template <class T>
bool LinkedListSpan<T>::Enumerator::MoveNext() {
    const auto& span = m_FrameworkLinkedListRange;
    if (!m_Current || m_Current == span.m_Terminal) return false;
    ThrowIfOutside(m_Current, m_List);
    ThrowIfOutside(span.m_Terminal, m_List);
    m_CurrentValue = m_Current->Value();
    m_Current = m_Current->Next();
    return true;
}

template <class T>
void LinkedListSpan<T>::Enumerator::Reset() {
    m_Current = m_FrameworkLinkedListRange.m_First;
    m_CurrentValue = T{};
}

}  // namespace Framework
