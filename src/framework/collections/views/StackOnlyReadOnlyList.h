#pragma once

#include "framework/base/Exceptions.h"
#include "framework/base/List.h"

#include <cstddef>
#include <new>
#include <span>

namespace Framework::Extensions::Collections {

// A read-only window on a list that its owner keeps: no copy, no allocation,
// every change of the owner visible at once. Made only from a live list and
// meant to live on the stack; it cannot be allocated with new.
template <class TValue>
class StackOnlyReadOnlyList {
public:
    using Wrapped = List<TValue>;
    using const_iterator = typename Wrapped::const_iterator;

    StackOnlyReadOnlyList(const Wrapped& list) noexcept : _originalList(&list) {}
    StackOnlyReadOnlyList(const Wrapped&&) = delete;

    static void* operator new(std::size_t) = delete;
    static void* operator new[](std::size_t) = delete;

    // The list's own checked walk: a step after the list changed raises
    // InvalidOperationException.
    const_iterator begin() const { return _originalList->begin(); }
    const_iterator end() const { return _originalList->end(); }

    bool Contains(const TValue& item) const { return _originalList->Contains(item); }
    int IndexOf(const TValue& item) const { return _originalList->IndexOf(item); }
    int Count() const noexcept { return _originalList->Count(); }
    int Length() const noexcept { return _originalList->Count(); }
    // ArgumentOutOfRangeException outside 0 to Count - 1.
    TValue operator[](int index) const { return (*_originalList)[index]; }

    // Copies every element to array[arrayIndex...]: a negative index raises
    // ArgumentOutOfRangeException, too little room ArgumentException.
    void CopyTo(std::span<TValue> array, int arrayIndex) const { _originalList->CopyTo(array, arrayIndex); }

private:
    const Wrapped* _originalList;
};

}  // namespace Framework::Extensions::Collections
