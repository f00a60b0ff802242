/*
 * Wraps std::vector and pairs it with a version that the iterators are given, so a walk can notice
 * a change. Methods that add, remove, replace or reorder elements alter the vector first and bump
 * the version after, so a call that throws on a bad index leaves both as they were. Indexes and
 * counts are int, and the checks reject negative values before they are used for pointer
 * arithmetic or cast to size_t.
 */
#pragma once

#include "framework/base/CheckedIterator.h"

#include <algorithm>
#include <initializer_list>
#include <span>
#include <vector>

namespace Framework {

// The standard list of the Parts: a vector whose walks fail once it changed.
template <class T>
class List {
public:
    using value_type = T;
    using iterator = CheckedIterator<typename std::vector<T>::iterator>;
    using const_iterator = CheckedIterator<typename std::vector<T>::const_iterator>;

    List() = default;
    List(std::initializer_list<T> items) : mItems(items) {}
    template <class It>
    List(It first, It last) : mItems(first, last) {}

    // Copies carry the elements, not the walks: a fresh version.
    List(const List& other) : mItems(other.mItems) {}
    List& operator=(const List& other) {
        if (this != &other) {
            mItems = other.mItems;
            mVersion.Bump();
        }
        return *this;
    }
    // The source is emptied by the move, so walks over it must fail too.
    List(List&& other) noexcept : mItems(std::move(other.mItems)) { other.mVersion.Bump(); }
    List& operator=(List&& other) noexcept {
        mItems = std::move(other.mItems);
        mVersion.Bump();
        other.mVersion.Bump();
        return *this;
    }

    int Count() const noexcept { return static_cast<int>(mItems.size()); }
    std::size_t size() const noexcept { return mItems.size(); }
    bool empty() const noexcept { return mItems.empty(); }

    void Add(T item) {
        mItems.push_back(std::move(item));
        mVersion.Bump();
    }
    // The reference points into the vector, so a later insertion that reallocates leaves it
    // dangling.
    template <class... A>
    T& Emplace(A&&... args) {
        T& item = mItems.emplace_back(std::forward<A>(args)...);
        mVersion.Bump();
        return item;
    }
    // An index equal to Count() is allowed and appends.
    void Insert(int index, T item) {
        CheckInsertIndex(index);
        mItems.insert(mItems.begin() + index, std::move(item));
        mVersion.Bump();
    }
    void RemoveAt(int index) {
        CheckIndex(index);
        mItems.erase(mItems.begin() + index);
        mVersion.Bump();
    }
    // Removes only the first equal element. The item may refer to an element of this list, since
    // it isn't read again after the search.
    bool Remove(const T& item) {
        int index = IndexOf(item);
        if (index < 0) return false;
        RemoveAt(index);
        return true;
    }
    void Clear() {
        mItems.clear();
        mVersion.Bump();
    }

    // Linear search with ==; gives -1 when nothing matches, which Remove and Contains rely on.
    int IndexOf(const T& item) const {
        auto it = std::find(mItems.begin(), mItems.end(), item);
        return it == mItems.end() ? -1 : static_cast<int>(it - mItems.begin());
    }
    bool Contains(const T& item) const { return IndexOf(item) >= 0; }

    // Bounds-checked access; a write through it is not a structural change.
    T& operator[](int index) {
        CheckIndex(index);
        return mItems[static_cast<std::size_t>(index)];
    }
    const T& operator[](int index) const {
        CheckIndex(index);
        return mItems[static_cast<std::size_t>(index)];
    }
    // Replaces the element like a write through operator[], but counts as a change and so ends
    // running walks.
    void Set(int index, T item) {
        CheckIndex(index);
        mItems[static_cast<std::size_t>(index)] = std::move(item);
        mVersion.Bump();
    }

    // Not stable: elements that compare equal may swap places. The version is bumped even if the
    // order was already right.
    template <class Compare = std::less<>>
    void Sort(Compare compare = {}) {
        std::sort(mItems.begin(), mItems.end(), compare);
        mVersion.Bump();
    }
    void Reserve(std::size_t capacity) { mItems.reserve(capacity); }
    void CopyTo(std::span<T> array, int arrayIndex) const { CopyToArray(mItems, mItems.size(), array, arrayIndex); }

    iterator begin() { return iterator(mItems.begin(), mItems.end(), &mVersion); }
    iterator end() { return iterator(mItems.end(), mItems.end(), &mVersion); }
    const_iterator begin() const { return const_iterator(mItems.cbegin(), mItems.cend(), &mVersion); }
    const_iterator end() const { return const_iterator(mItems.cend(), mItems.cend(), &mVersion); }

    // Unchecked view of the storage, for code that owns the list.
    const std::vector<T>& Items() const noexcept { return mItems; }
    const CollectionVersion& Version() const noexcept { return mVersion; }

    friend bool operator==(const List& a, const List& b) { return a.mItems == b.mItems; }

private:
    // For access to an existing element: with three elements 0 to 2 pass, and an empty list
    // accepts no index.
    void CheckIndex(int index) const {
        if (index < 0 || index >= Count()) throw ArgumentOutOfRangeException("index");
    }
    // Allows one more than CheckIndex, the position after the last element: with three elements 0
    // to 3 pass, and an empty list accepts 0.
    void CheckInsertIndex(int index) const {
        if (index < 0 || index > Count()) throw ArgumentOutOfRangeException("index");
    }

    std::vector<T> mItems;
    CollectionVersion mVersion;
};

}  // namespace Framework
