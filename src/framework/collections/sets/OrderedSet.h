#pragma once

#include "framework/base/Dictionary.h"
#include "framework/base/Exceptions.h"
#include "framework/collections/lists/LinkedList.h"
#include "framework/collections/NullValue.h"
#include "framework/collections/views/StackOnlyIReadOnlyCollection.h"

#include <cstddef>
#include <functional>
#include <span>
#include <utility>
#include <vector>

namespace Framework::Extensions::Collections {

namespace detail {
// Per element type and per thread, so that sets on different threads never
// share unlocked state; the comparer does not matter to a detached node.
template <class T>
std::vector<typename LinkedList<T>::NodePtr>& OrderedSetNodePool() {
    static thread_local std::vector<typename LinkedList<T>::NodePtr> pool;
    return pool;
}
}  // namespace detail

// An insertion-ordered set with positional operations. `Eq` is the equality
// comparer (with its matching `Hash`) of the dictionary and of IndexOf.
// List nodes are recycled through a pool shared by every OrderedSet of the
// same element type on the same thread.
template <class T, class Hash = std::hash<T>, class Eq = std::equal_to<T>>
class OrderedSet {
public:
    using value_type = T;
    using const_iterator = typename LinkedList<T>::const_iterator;
    using iterator = const_iterator;

    // Most nodes one thread's pool keeps; further released nodes are freed.
    static constexpr std::size_t kNodePoolCap = 1024;

    OrderedSet() = default;
    explicit OrderedSet(Eq comparer, Hash hash = Hash()) : _comparer(comparer), _dic(0, std::move(hash), comparer) {}
    // ArgumentOutOfRangeException for a negative capacity.
    explicit OrderedSet(int capacity) : _dic(capacity) {}
    OrderedSet(int capacity, Eq comparer, Hash hash = Hash())
        : _comparer(comparer), _dic(capacity, std::move(hash), comparer) {}

    int Count() const noexcept { return _list.Count(); }
    bool IsReadOnly() const noexcept { return false; }

    // A null item raises ArgumentNullException naming "item" in Add, Remove
    // and Insert; Contains answers false for it.
    bool Add(const T& item);
    bool Contains(const T& item) const { return !IsNullValue(item) && _dic.ContainsKey(item); }
    bool Remove(const T& item);
    // The nodes are dropped, not pooled.
    void Clear();
    // Writes the elements from `arrayIndex` on; a short array fails with
    // ArgumentOutOfRangeException once the elements that fit are written.
    void CopyTo(std::span<T> array, int arrayIndex) const;

    int IndexOf(const T& item) const;
    // Places the item at `index` (clamped to the front or the end); an item
    // already present moves, positions counted after it left its place.
    void Insert(int index, const T& item);
    // InvalidOperationException when there is no element at `index`.
    void RemoveAt(int index);

    // Elements in set order; the walk fails once the set changed.
    const_iterator begin() const noexcept { return _list.begin(); }
    const_iterator end() const noexcept { return _list.end(); }

    // Hands the set out for reading, live and without a copy.
    operator StackOnlyIReadOnlyCollection<T>() const noexcept { return ReadOnlyCollectionAccess::Make<T>(*this); }

private:
    using NodePtr = typename LinkedList<T>::NodePtr;

    static NodePtr GetNode(const T& value);
    static void ReleaseNode(NodePtr node);

    Eq _comparer{};
    LinkedList<T> _list;
    Dictionary<T, NodePtr, Hash, Eq> _dic;
};

template <class T, class Hash, class Eq>
auto OrderedSet<T, Hash, Eq>::GetNode(const T& value) -> NodePtr {
    auto& pool = detail::OrderedSetNodePool<T>();
    if (pool.empty()) return std::make_shared<typename LinkedList<T>::Node>(value);
    NodePtr node = std::move(pool.back());
    pool.pop_back();
    node->SetValue(value);
    return node;
}

template <class T, class Hash, class Eq>
void OrderedSet<T, Hash, Eq>::ReleaseNode(NodePtr node) {
    if (node->List()) throw InvalidOperationException("Cannot release a list node that already has a list");
    node->SetValue(T{});
    auto& pool = detail::OrderedSetNodePool<T>();
    if (pool.size() < kNodePoolCap) pool.push_back(std::move(node));
}

template <class T, class Hash, class Eq>
bool OrderedSet<T, Hash, Eq>::Add(const T& item) {
    ThrowIfNull(item, "item");
    if (_dic.ContainsKey(item)) return false;
    NodePtr node = GetNode(item);
    _list.AddLast(node);
    _dic.Add(item, std::move(node));
    return true;
}

template <class T, class Hash, class Eq>
bool OrderedSet<T, Hash, Eq>::Remove(const T& item) {
    ThrowIfNull(item, "item");
    NodePtr* found = _dic.Find(item);
    if (!found) return false;
    NodePtr node = std::move(*found);
    _dic.Remove(item);
    _list.Remove(node);
    ReleaseNode(std::move(node));
    return true;
}

template <class T, class Hash, class Eq>
void OrderedSet<T, Hash, Eq>::Clear() {
    _list.Clear();
    _dic.Clear();
}

template <class T, class Hash, class Eq>
void OrderedSet<T, Hash, Eq>::CopyTo(std::span<T> array, int arrayIndex) const {
    auto index = static_cast<std::ptrdiff_t>(arrayIndex);
    for (const T& item : _list) {
        if (index < 0 || index >= static_cast<std::ptrdiff_t>(array.size()))
            throw ArgumentOutOfRangeException("index");
        array[static_cast<std::size_t>(index++)] = item;
    }
}

template <class T, class Hash, class Eq>
int OrderedSet<T, Hash, Eq>::IndexOf(const T& item) const {
    int index = 0;
    for (const T& element : _list) {
        if (_comparer(item, element)) return index;
        ++index;
    }
    return -1;
}

template <class T, class Hash, class Eq>
void OrderedSet<T, Hash, Eq>::Insert(int index, const T& item) {
    ThrowIfNull(item, "item");
    NodePtr node;
    if (NodePtr* found = _dic.Find(item)) {
        node = std::move(*found);
        _dic.Remove(item);
        _list.Remove(node);
    } else {
        node = GetNode(item);
    }
    if (index <= 0) {
        _list.AddFirst(node);
    } else if (index >= _list.Count()) {
        _list.AddLast(node);
    } else {
        NodePtr at = _list.First();
        for (int i = 0; i < index; ++i) at = at->Next();
        _list.AddBefore(at, node);
    }
    _dic.Add(item, std::move(node));
}

template <class T, class Hash, class Eq>
void OrderedSet<T, Hash, Eq>::RemoveAt(int index) {
    NodePtr node = _list.First();
    for (int i = 0; i < index && node; ++i) node = node->Next();
    if (!node) throw InvalidOperationException("Operation is not valid due to the current state of the object.");
    _list.Remove(node);
    _dic.Remove(node->Value());
    ReleaseNode(std::move(node));
}

}  // namespace Framework::Extensions::Collections
