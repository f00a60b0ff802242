#pragma once

#include "framework/base/Dictionary.h"
#include "framework/collections/lists/LinkedList.h"
#include "framework/collections/NullValue.h"

#include <ranges>
#include <span>
#include <vector>

namespace Framework {

// A set that enumerates in the order its elements were added, with the set
// algebra. Membership, adding and removing are constant on average. In the
// comparisons `other` counts as the set of its distinct elements.
template <class T>
class LinkedHashSet {
public:
    using value_type = T;
    using const_iterator = typename LinkedList<T>::const_iterator;
    using iterator = const_iterator;

    LinkedHashSet() = default;
    // ArgumentOutOfRangeException for a negative capacity.
    explicit LinkedHashSet(int capacity) : _dictionary(capacity) {}

    int Count() const noexcept { return _dictionary.Count(); }
    bool IsReadOnly() const noexcept { return false; }

    // False, and the order unchanged, when the item is present. A null item
    // raises ArgumentNullException.
    bool Add(const T& item);
    bool Contains(const T& item) const;
    bool Remove(const T& item);
    void Clear();
    void CopyTo(std::span<T> array, int arrayIndex) const { _linkedList.CopyTo(array, arrayIndex); }

    // Elements in order of addition; the walk fails once the set changed.
    const_iterator begin() const noexcept { return _linkedList.begin(); }
    const_iterator end() const noexcept { return _linkedList.end(); }

    template <std::ranges::input_range R>
    void UnionWith(R&& other);
    // Keeps the elements that `other` holds, in the set's order.
    template <std::ranges::input_range R>
    void IntersectWith(R&& other);
    template <std::ranges::input_range R>
    void ExceptWith(R&& other);
    // Common elements leave; the set's others keep their order, and those
    // only in `other` follow in the order they first occur there.
    template <std::ranges::input_range R>
    void SymmetricExceptWith(R&& other);

    template <std::ranges::input_range R>
    bool IsSubsetOf(R&& other) const;
    template <std::ranges::input_range R>
    bool IsSupersetOf(R&& other) const;
    template <std::ranges::input_range R>
    bool IsProperSubsetOf(R&& other) const;
    template <std::ranges::input_range R>
    bool IsProperSupersetOf(R&& other) const;
    template <std::ranges::input_range R>
    bool Overlaps(R&& other) const;
    template <std::ranges::input_range R>
    bool SetEquals(R&& other) const;

private:
    // The distinct elements of a sequence in first-occurrence order; a null
    // element counts as one more element, never a member of any set.
    struct Distinct;
    template <std::ranges::input_range R>
    static Distinct DistinctOf(R&& other);
    bool AllIn(const Distinct& other) const;

    LinkedList<T> _linkedList;
    Dictionary<T, typename LinkedList<T>::NodePtr> _dictionary;
};

template <class T>
struct LinkedHashSet<T>::Distinct {
    LinkedHashSet items;
    bool hasNull = false;
    int Count() const noexcept { return items.Count() + (hasNull ? 1 : 0); }
};

template <class T>
bool LinkedHashSet<T>::Add(const T& item) {
    ThrowIfNullKey(item);
    if (_dictionary.ContainsKey(item)) return false;
    _dictionary.Add(item, _linkedList.AddLast(item));
    return true;
}

template <class T>
bool LinkedHashSet<T>::Contains(const T& item) const {
    return !IsNullValue(item) && _dictionary.ContainsKey(item);
}

template <class T>
bool LinkedHashSet<T>::Remove(const T& item) {
    ThrowIfNullKey(item);
    auto* found = _dictionary.Find(item);
    if (!found) return false;
    auto node = std::move(*found);
    _dictionary.Remove(item);
    _linkedList.Remove(node);
    return true;
}

template <class T>
void LinkedHashSet<T>::Clear() {
    _linkedList.Clear();
    _dictionary.Clear();
}

template <class T>
template <std::ranges::input_range R>
void LinkedHashSet<T>::UnionWith(R&& other) {
    for (const auto& item : other) Add(item);
}

template <class T>
template <std::ranges::input_range R>
void LinkedHashSet<T>::IntersectWith(R&& other) {
    // `other` is read to the end first, so it may be this set itself.
    const Distinct keep = DistinctOf(other);
    for (auto node = _linkedList.First(); node;) {
        auto next = node->Next();
        if (!keep.items.Contains(node->Value())) Remove(node->Value());
        node = std::move(next);
    }
}

template <class T>
template <std::ranges::input_range R>
void LinkedHashSet<T>::ExceptWith(R&& other) {
    for (const auto& item : other) Remove(item);
}

template <class T>
template <std::ranges::input_range R>
void LinkedHashSet<T>::SymmetricExceptWith(R&& other) {
    Distinct incoming = DistinctOf(other);
    // Refused before any change: a null could never be added at the end.
    if (incoming.hasNull) throw ArgumentNullException("key");
    const std::vector<T> own(begin(), end());
    for (const T& item : own) {
        if (!incoming.items.Contains(item)) continue;
        Remove(item);
        incoming.items.Remove(item);
    }
    for (const T& item : incoming.items) Add(item);
}

template <class T>
template <std::ranges::input_range R>
bool LinkedHashSet<T>::IsSubsetOf(R&& other) const {
    return AllIn(DistinctOf(other));
}

template <class T>
template <std::ranges::input_range R>
bool LinkedHashSet<T>::IsSupersetOf(R&& other) const {
    for (const auto& item : other)
        if (!Contains(item)) return false;
    return true;
}

template <class T>
template <std::ranges::input_range R>
bool LinkedHashSet<T>::IsProperSubsetOf(R&& other) const {
    const Distinct distinct = DistinctOf(other);
    return distinct.Count() > Count() && AllIn(distinct);
}

template <class T>
template <std::ranges::input_range R>
bool LinkedHashSet<T>::IsProperSupersetOf(R&& other) const {
    const Distinct distinct = DistinctOf(other);
    return !distinct.hasNull && Count() > distinct.Count() && IsSupersetOf(distinct.items);
}

template <class T>
template <std::ranges::input_range R>
bool LinkedHashSet<T>::Overlaps(R&& other) const {
    for (const auto& item : other)
        if (Contains(item)) return true;
    return false;
}

template <class T>
template <std::ranges::input_range R>
bool LinkedHashSet<T>::SetEquals(R&& other) const {
    const Distinct distinct = DistinctOf(other);
    return !distinct.hasNull && distinct.Count() == Count() && IsSupersetOf(distinct.items);
}

template <class T>
template <std::ranges::input_range R>
auto LinkedHashSet<T>::DistinctOf(R&& other) -> Distinct {
    Distinct distinct;
    for (const auto& item : other) {
        if (IsNullValue(item)) distinct.hasNull = true;
        else distinct.items.Add(item);
    }
    return distinct;
}

template <class T>
bool LinkedHashSet<T>::AllIn(const Distinct& other) const {
    for (const T& item : *this)
        if (!other.items.Contains(item)) return false;
    return true;
}

}  // namespace Framework
