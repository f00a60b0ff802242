#pragma once

#include "framework/base/Exceptions.h"
#include "framework/base/HashSet.h"

#include <algorithm>
#include <cstddef>
#include <functional>
#include <new>
#include <span>
#include <unordered_set>

namespace Framework::Extensions::Collections {

// A read-only window on a hash set that its owner keeps: no copy, no
// allocation, every change of the owner visible at once. Made only from a
// live set and meant to live on the stack; it cannot be allocated with new.
template <class TValue, class Hash = std::hash<TValue>, class Eq = std::equal_to<TValue>>
class StackOnlyReadOnlyHashSet {
public:
    using Wrapped = HashSet<TValue, Hash, Eq>;
    using const_iterator = typename Wrapped::const_iterator;

    StackOnlyReadOnlyHashSet(const Wrapped& set) noexcept : _originalSet(&set) {}
    StackOnlyReadOnlyHashSet(const Wrapped&&) = delete;

    static void* operator new(std::size_t) = delete;
    static void* operator new[](std::size_t) = delete;

    const_iterator begin() const { return _originalSet->begin(); }
    const_iterator end() const { return _originalSet->end(); }

    bool Contains(const TValue& item) const { return _originalSet->Contains(item); }
    int Count() const noexcept { return _originalSet->Count(); }

    // As the list view's CopyTo, in the set's walk order.
    void CopyTo(std::span<TValue> array, int arrayIndex) const { _originalSet->CopyTo(array, arrayIndex); }

    // Comparisons with any sequence of values; duplicates in `other` count
    // once, under the set's own equality.
    template <class Range>
    bool IsSubsetOf(const Range& other) const {
        const auto distinct = Distinct(other);
        return Count() <= static_cast<int>(distinct.size()) && AllIn(distinct);
    }
    template <class Range>
    bool IsProperSubsetOf(const Range& other) const {
        const auto distinct = Distinct(other);
        return Count() < static_cast<int>(distinct.size()) && AllIn(distinct);
    }
    template <class Range>
    bool IsSupersetOf(const Range& other) const {
        return std::all_of(std::begin(other), std::end(other), [this](const TValue& v) { return Contains(v); });
    }
    template <class Range>
    bool IsProperSupersetOf(const Range& other) const {
        const auto distinct = Distinct(other);
        return static_cast<int>(distinct.size()) < Count() &&
               std::all_of(distinct.begin(), distinct.end(), [this](const TValue& v) { return Contains(v); });
    }
    template <class Range>
    bool Overlaps(const Range& other) const {
        return std::any_of(std::begin(other), std::end(other), [this](const TValue& v) { return Contains(v); });
    }
    template <class Range>
    bool SetEquals(const Range& other) const {
        const auto distinct = Distinct(other);
        return static_cast<int>(distinct.size()) == Count() &&
               std::all_of(distinct.begin(), distinct.end(), [this](const TValue& v) { return Contains(v); });
    }

private:
    using Set = std::unordered_set<TValue, Hash, Eq>;
    template <class Range>
    static Set Distinct(const Range& other) {
        return Set(std::begin(other), std::end(other));
    }
    bool AllIn(const Set& distinct) const {
        return std::all_of(_originalSet->Items().begin(), _originalSet->Items().end(),
                           [&](const TValue& v) { return distinct.contains(v); });
    }

    const Wrapped* _originalSet;
};

}  // namespace Framework::Extensions::Collections
