#pragma once

#include "framework/base/Exceptions.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <new>
#include <ranges>
#include <type_traits>
#include <utility>

namespace Framework::Extensions::Collections {

// A growable array whose indexer hands out the slot itself, so large value
// elements are read and changed in place, and whose Pin lends the storage to
// a computation as an address and a count. No enumerator and no change
// counter: walk it by index. Storage blocks are shared with pins, so a
// pinned block outlives the list's move to a larger one.
template <class T>
class RefList {
    static_assert(std::is_default_constructible_v<T> && std::is_copy_assignable_v<T>,
                  "slots are default-filled and copied on growth");

public:
    static constexpr int DefaultCapacity = 4;

    // A pin of the storage current at Pin: keeps that block alive and in
    // place until disposed, whatever the list does meanwhile. Not copyable;
    // disposed at the end of its scope at the latest.
    class ArrayPointer {
    public:
        ArrayPointer(std::shared_ptr<T[]> array, int length) noexcept
            : _gcHandle(std::move(array)), mPointer(_gcHandle.get()), mLength(length) {}
        ArrayPointer(ArrayPointer&& other) noexcept
            : _gcHandle(std::move(other._gcHandle)), mPointer(other.mPointer), mLength(other.mLength) {}
        ArrayPointer& operator=(ArrayPointer&&) = delete;
        ArrayPointer(const ArrayPointer&) = delete;
        ~ArrayPointer() { Dispose(); }

        static void* operator new(std::size_t) = delete;
        static void* operator new[](std::size_t) = delete;

        T* Pointer() const noexcept { return mPointer; }
        int Length() const noexcept { return mLength; }
        void Dispose() noexcept { _gcHandle.reset(); }

    private:
        std::shared_ptr<T[]> _gcHandle;
        T* mPointer;
        int mLength;
    };

    RefList() : _items(SEmptyArray()) {}
    explicit RefList(int capacity) {
        if (capacity < 0) throw ArgumentOutOfRangeException("capacity");
        _items = capacity == 0 ? SEmptyArray() : Allocate(capacity);
        mCapacity = capacity;
    }
    // A collection that knows its size is copied in one step into storage of
    // exactly that size; any other sequence is added element by element.
    template <std::ranges::input_range R>
        requires std::convertible_to<std::ranges::range_reference_t<R>, T>
    explicit RefList(R&& collection) : _items(SEmptyArray()) {
        if constexpr (std::ranges::sized_range<R>) {
            const auto count = static_cast<std::size_t>(std::ranges::size(collection));
            if (count > static_cast<std::size_t>(INT_MAX)) throw ArgumentOutOfRangeException("collection");
            if (count == 0) return;
            auto items = Allocate(static_cast<int>(count));
            std::ranges::copy(collection, items.get());
            _items = std::move(items);
            mCapacity = _size = static_cast<int>(count);
        } else {
            for (auto&& item : collection) Add(std::forward<decltype(item)>(item));
        }
    }

    RefList(const RefList&) = delete;
    RefList& operator=(const RefList&) = delete;

    int Capacity() const noexcept { return mCapacity; }
    // Below Count raises ArgumentOutOfRangeException; 0 takes the shared
    // empty storage.
    void SetCapacity(int value) {
        if (value < _size) throw ArgumentOutOfRangeException("value");
        if (value == mCapacity) return;
        if (value == 0) {
            _items = SEmptyArray();
            mCapacity = 0;
            return;
        }
        auto items = Allocate(value);
        // A block nobody pins can give its elements up; a pinned one keeps
        // them for its pin.
        if (_items.use_count() == 1) std::move(_items.get(), _items.get() + _size, items.get());
        else std::copy(_items.get(), _items.get() + _size, items.get());
        _items = std::move(items);
        mCapacity = value;
    }

    int Count() const noexcept { return _size; }

    // The slot itself; outside 0 to Count - 1 raises ArgumentOutOfRangeException.
    T& operator[](int index) {
        CheckIndex(index);
        return _items[static_cast<std::size_t>(index)];
    }
    const T& operator[](int index) const {
        CheckIndex(index);
        return _items[static_cast<std::size_t>(index)];
    }

    void Add(T item) {
        if (static_cast<unsigned>(_size) >= static_cast<unsigned>(mCapacity)) Grow(_size + 1);
        _items[static_cast<std::size_t>(_size)] = std::move(item);
        ++_size;
    }

    void RemoveAt(int index) {
        if (static_cast<unsigned>(index) >= static_cast<unsigned>(_size)) throw ArgumentOutOfRangeException("index");
        --_size;
        T* items = _items.get();
        if (index < _size) std::move(items + index + 1, items + _size + 1, items + index);
        if constexpr (kHoldsResources) items[_size] = T{};
    }

    // Count becomes 0; the storage stays.
    void Clear() {
        if constexpr (kHoldsResources) std::fill(_items.get(), _items.get() + _size, T{});
        _size = 0;
    }

    int EnsureCapacity(int capacity) {
        if (capacity < 0) throw ArgumentOutOfRangeException("capacity");
        if (mCapacity < capacity) Grow(capacity);
        return mCapacity;
    }

    int IndexOf(const T& item) const {
        const T* items = _items.get();
        const T* found = std::find(items, items + _size, item);
        return found == items + _size ? -1 : static_cast<int>(found - items);
    }

    void TrimExcess() {
        const int threshold = static_cast<int>(static_cast<double>(mCapacity) * 0.9);
        if (_size < threshold) SetCapacity(_size);
    }

    ArrayPointer Pin() const { return ArrayPointer(_items, _size); }

private:
    // Slots past Count are reset for types that own something, so the list
    // does not keep it alive; plain values may keep stale bytes.
    static constexpr bool kHoldsResources = !std::is_trivially_copyable_v<T>;

    static const std::shared_ptr<T[]>& SEmptyArray() {
        static const std::shared_ptr<T[]> empty = std::make_shared<T[]>(0);
        return empty;
    }
    static std::shared_ptr<T[]> Allocate(int capacity) {
        return std::make_shared<T[]>(static_cast<std::size_t>(capacity));
    }

    void Grow(int needed) {
        const unsigned doubled = 2u * static_cast<unsigned>(mCapacity);
        int capacity = mCapacity == 0              ? DefaultCapacity
                       : doubled >= unsigned(INT_MAX) ? INT_MAX
                                                     : static_cast<int>(doubled);
        if (capacity < needed) capacity = needed;
        SetCapacity(capacity);
    }

    void CheckIndex(int index) const {
        if (static_cast<unsigned>(index) >= static_cast<unsigned>(_size)) throw ArgumentOutOfRangeException("index");
    }

    std::shared_ptr<T[]> _items;
    int mCapacity = 0;
    int _size = 0;
};

}  // namespace Framework::Extensions::Collections
