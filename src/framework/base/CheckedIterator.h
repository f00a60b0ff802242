#pragma once

#include "framework/base/Exceptions.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <span>

namespace Framework {

// The version counter of a checked collection: bumped by every structural
// change, read by the walks over it.
class CollectionVersion {
public:
    std::uint64_t Value() const noexcept { return mValue; }
    void Bump() noexcept { ++mValue; }

    // Raises the standard "changed during enumeration" error when `expected`
    // is no longer current.
    void Check(std::uint64_t expected) const {
        if (expected != mValue) throw InvalidOperationException(kCollectionModifiedMessage);
    }

private:
    std::uint64_t mValue = 0;
};

// Wraps an iterator of a collection's storage and checks the collection's
// version before it reads or advances, so a walk over a changed collection
// fails with InvalidOperationException instead of touching stale storage.
// `Skip` (a predicate on the base iterator) hides slots that hold no element.
struct NoSkip {
    template <class It>
    bool operator()(const It&) const noexcept { return false; }
};

template <class BaseIterator, class Skip = NoSkip>
class CheckedIterator {
public:
    using iterator_category = std::forward_iterator_tag;
    using base_reference = decltype(*std::declval<BaseIterator&>());
    using reference = base_reference;
    using value_type = std::remove_cvref_t<reference>;
    using difference_type = std::ptrdiff_t;
    using pointer = std::add_pointer_t<std::remove_reference_t<reference>>;

    CheckedIterator() = default;
    CheckedIterator(BaseIterator it, BaseIterator end, const CollectionVersion* version)
        : mIt(it), mEnd(end), mVersion(version), mExpected(version->Value()) {
        SkipEmpty();
    }

    reference operator*() const {
        mVersion->Check(mExpected);
        return *mIt;
    }
    pointer operator->() const { return &**this; }

    CheckedIterator& operator++() {
        mVersion->Check(mExpected);
        ++mIt;
        SkipEmpty();
        return *this;
    }
    CheckedIterator operator++(int) {
        auto copy = *this;
        ++*this;
        return copy;
    }

    friend bool operator==(const CheckedIterator& a, const CheckedIterator& b) { return a.mIt == b.mIt; }

    const BaseIterator& Base() const noexcept { return mIt; }

private:
    void SkipEmpty() {
        while (mIt != mEnd && Skip{}(mIt)) ++mIt;
    }

    BaseIterator mIt{};
    BaseIterator mEnd{};
    const CollectionVersion* mVersion = nullptr;
    std::uint64_t mExpected = 0;
};

// The standard copy of a collection's `count` elements, in walk order, into
// `array` from `arrayIndex` on: a negative index raises
// ArgumentOutOfRangeException, too little room ArgumentException, and
// nothing is written then.
template <class Range, class T>
void CopyToArray(const Range& items, std::size_t count, std::span<T> array, int arrayIndex) {
    if (arrayIndex < 0) throw ArgumentOutOfRangeException("arrayIndex");
    const auto start = static_cast<std::size_t>(arrayIndex);
    if (start > array.size() || array.size() - start < count)
        throw ArgumentException("Destination array is not long enough to copy all the items in the collection.");
    std::copy(std::begin(items), std::end(items), array.begin() + static_cast<std::ptrdiff_t>(start));
}

}  // namespace Framework
