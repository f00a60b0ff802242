/*
 * Wraps std::unordered_set and pairs it with a version that the iterators are given, so a walk can
 * notice a change. Add and Remove bump the version only when they really changed the set;
 * assignment and Clear do so regardless. Walks hand out const iterators only, because altering an
 * element in place would leave it in the wrong bucket.
 */
#pragma once

#include "framework/base/CheckedIterator.h"

#include <functional>
#include <initializer_list>
#include <span>
#include <unordered_set>

namespace Framework {

// The standard hash set of the Parts; walks fail once it changed. Its walk
// order is unspecified.
template <class T, class Hash = std::hash<T>, class Eq = std::equal_to<T>>
class HashSet {
    using Storage = std::unordered_set<T, Hash, Eq>;

public:
    using value_type = T;
    using iterator = CheckedIterator<typename Storage::const_iterator>;
    using const_iterator = iterator;

    HashSet() = default;
    HashSet(std::initializer_list<T> items) : mItems(items) {}
    // The version is not copied: walks belong to the source, and the new set starts its own.
    HashSet(const HashSet& other) : mItems(other.mItems) {}
    HashSet& operator=(const HashSet& other) {
        if (this != &other) {
            mItems = other.mItems;
            mVersion.Bump();
        }
        return *this;
    }
    // The source loses its elements, so its version is bumped to end walks over it.
    HashSet(HashSet&& other) noexcept : mItems(std::move(other.mItems)) { other.mVersion.Bump(); }
    HashSet& operator=(HashSet&& other) noexcept {
        mItems = std::move(other.mItems);
        mVersion.Bump();
        other.mVersion.Bump();
        return *this;
    }

    int Count() const noexcept { return static_cast<int>(mItems.size()); }
    std::size_t size() const noexcept { return mItems.size(); }
    bool empty() const noexcept { return mItems.empty(); }

    // An equal item already present is kept and the new one dropped; the result is then false and
    // running walks go on.
    bool Add(T item) {
        bool added = mItems.insert(std::move(item)).second;
        if (added) mVersion.Bump();
        return added;
    }
    bool Remove(const T& item) {
        bool removed = mItems.erase(item) > 0;
        if (removed) mVersion.Bump();
        return removed;
    }
    bool Contains(const T& item) const { return mItems.find(item) != mItems.end(); }
    void Clear() {
        mItems.clear();
        mVersion.Bump();
    }
    // In walk order.
    void CopyTo(std::span<T> array, int arrayIndex) const { CopyToArray(mItems, mItems.size(), array, arrayIndex); }

    iterator begin() const { return iterator(mItems.cbegin(), mItems.cend(), &mVersion); }
    iterator end() const { return iterator(mItems.cend(), mItems.cend(), &mVersion); }

    const Storage& Items() const noexcept { return mItems; }
    const CollectionVersion& Version() const noexcept { return mVersion; }

    // Compares contents only; neither walk order nor version counts.
    friend bool operator==(const HashSet& a, const HashSet& b) { return a.mItems == b.mItems; }

private:
    Storage mItems;
    CollectionVersion mVersion;
};

}  // namespace Framework
