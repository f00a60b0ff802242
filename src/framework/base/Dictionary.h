/*
 * Keeps the entries in a vector of optional slots, with a hash index beside it that maps each key
 * to its slot's position. Lookups ask the index and then read the slot directly. Inserts make the
 * index entry first and let AppendSlot fill the slot; removals go through Erase, which may run
 * Compact. Slots, index and hole count have to change together, because a stale position would
 * reach the wrong entry or an empty slot. Adding or removing an entry bumps the version that the
 * iterators are given, while overwriting a present key's value does not.
 */
#pragma once

#include "framework/base/CheckedIterator.h"

#include <functional>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Framework {

// The standard dictionary of the Parts. Walks see the entries in insertion
// order (copies "in this order" rely on it) and fail once it changed.
// Removal leaves a hole that is compacted away once holes dominate.
template <class K, class V, class Hash = std::hash<K>, class Eq = std::equal_to<K>>
class Dictionary {
public:
    using key_type = K;
    using mapped_type = V;
    using value_type = std::pair<const K, V>;

private:
    using Slot = std::optional<value_type>;
    using Slots = std::vector<Slot>;
    // True for an iterator that stands on an emptied slot; handed to CheckedIterator as its
    // predicate.
    struct IsHole {
        template <class It>
        bool operator()(const It& it) const noexcept { return !it->has_value(); }
    };
    using SlotIterator = CheckedIterator<typename Slots::iterator, IsHole>;
    using ConstSlotIterator = CheckedIterator<typename Slots::const_iterator, IsHole>;

public:
    // Iterators yield `std::pair<const K, V>&`.
    class iterator;
    class const_iterator;

    Dictionary() = default;
    // Goes through Add, so a key listed twice raises ArgumentException instead of the later value
    // winning.
    Dictionary(std::initializer_list<value_type> items) {
        for (const auto& [k, v] : items) Add(k, v);
    }
    // Sized for `capacity` entries, with the given hash and equality;
    // ArgumentOutOfRangeException for a negative capacity.
    explicit Dictionary(int capacity, Hash hash = Hash(), Eq eq = Eq())
        : mIndex(CheckedCapacity(capacity), std::move(hash), std::move(eq)) {
        // A negative capacity has already thrown in the initializer of mIndex, so the cast cannot
        // wrap here.
        mSlots.reserve(static_cast<std::size_t>(capacity));
    }
    // Takes over the hash and equality too, since the index must be built with them before
    // CopyFrom fills it. The copy has its own version and no holes.
    Dictionary(const Dictionary& other)
        : mIndex(other.mIndex.size(), other.mIndex.hash_function(), other.mIndex.key_eq()) {
        CopyFrom(other);
    }
    Dictionary& operator=(const Dictionary& other) {
        if (this != &other) {
            ClearStorage();
            CopyFrom(other);
            mVersion.Bump();
        }
        return *this;
    }
    // The hole count moves along with the slots it describes and is zeroed in the source. The
    // source's version is bumped because its entries are gone.
    Dictionary(Dictionary&& other) noexcept
        : mSlots(std::move(other.mSlots)), mIndex(std::move(other.mIndex)), mHoles(std::exchange(other.mHoles, 0)) {
        other.mVersion.Bump();
    }
    Dictionary& operator=(Dictionary&& other) noexcept {
        mSlots = std::move(other.mSlots);
        mIndex = std::move(other.mIndex);
        mHoles = std::exchange(other.mHoles, 0);
        mVersion.Bump();
        other.mVersion.Bump();
        return *this;
    }

    // Counts the index, not the slots: after one removal from three entries there are still three
    // slots but a count of 2.
    int Count() const noexcept { return static_cast<int>(mIndex.size()); }
    std::size_t size() const noexcept { return mIndex.size(); }
    bool empty() const noexcept { return mIndex.empty(); }

    // Raises ArgumentException when the key is present.
    void Add(const K& key, V value) {
        if (!TryAdd(key, std::move(value)))
            throw ArgumentException("An item with the same key has already been added.");
    }
    bool TryAdd(const K& key, V value) {
        // mSlots.size() is the position the next appended slot will get, so one index lookup both
        // tests for the key and reserves its place. With four slots, one of them a hole, a new key
        // gets position 4.
        auto [it, inserted] = mIndex.try_emplace(key, mSlots.size());
        if (inserted) AppendSlot(it, std::move(value));
        return inserted;
    }
    // Inserts or overwrites (the indexer's set).
    void Set(const K& key, V value) {
        auto [it, inserted] = mIndex.try_emplace(key, mSlots.size());
        // A present key keeps its slot, hence its place in the walk order, and the version stays
        // as it is.
        if (inserted) AppendSlot(it, std::move(value));
        else mSlots[it->second]->second = std::move(value);
    }
    // The value of the key, inserted as V{} when absent.
    V& operator[](const K& key) {
        // The returned reference points into mSlots. A later insert can reallocate the vector and
        // a removal can compact it, so don't keep the reference across either.
        auto [it, inserted] = mIndex.try_emplace(key, mSlots.size());
        if (inserted) return AppendSlot(it, V{});
        return mSlots[it->second]->second;
    }
    // The indexer's get: raises KeyNotFoundException when absent.
    V& At(const K& key) {
        if (V* v = Find(key)) return *v;
        throw KeyNotFoundException("The given key was not present in the dictionary.");
    }
    const V& At(const K& key) const { return const_cast<Dictionary*>(this)->At(key); }

    V* Find(const K& key) {
        auto it = mIndex.find(key);
        return it == mIndex.end() ? nullptr : &mSlots[it->second]->second;
    }
    const V* Find(const K& key) const { return const_cast<Dictionary*>(this)->Find(key); }
    bool TryGetValue(const K& key, V& value) const {
        if (const V* v = Find(key)) {
            value = *v;
            return true;
        }
        // A miss resets the output to V{}; the Remove overload with an output leaves it untouched
        // instead.
        value = V{};
        return false;
    }
    bool ContainsKey(const K& key) const { return mIndex.find(key) != mIndex.end(); }
    // Scans the slots one by one, as the index knows only keys; the slot test skips holes.
    bool ContainsValue(const V& value) const {
        for (const auto& slot : mSlots)
            if (slot && slot->second == value) return true;
        return false;
    }

    bool Remove(const K& key) {
        auto it = mIndex.find(key);
        if (it == mIndex.end()) return false;
        Erase(it);
        return true;
    }
    // Removes and hands out the value.
    bool Remove(const K& key, V& value) {
        auto it = mIndex.find(key);
        if (it == mIndex.end()) return false;
        // Has to come before Erase, which destroys the slot's contents.
        value = std::move(mSlots[it->second]->second);
        Erase(it);
        return true;
    }
    void Clear() {
        ClearStorage();
        mVersion.Bump();
    }

    iterator begin() { return iterator(SlotIterator(mSlots.begin(), mSlots.end(), &mVersion)); }
    iterator end() { return iterator(SlotIterator(mSlots.end(), mSlots.end(), &mVersion)); }
    const_iterator begin() const { return const_iterator(ConstSlotIterator(mSlots.cbegin(), mSlots.cend(), &mVersion)); }
    const_iterator end() const { return const_iterator(ConstSlotIterator(mSlots.cend(), mSlots.cend(), &mVersion)); }

    const CollectionVersion& Version() const noexcept { return mVersion; }

    // Order plays no part. Keys are unique and the sizes match, so finding each entry of a in b
    // with an equal value is enough.
    friend bool operator==(const Dictionary& a, const Dictionary& b) {
        if (a.size() != b.size()) return false;
        for (const auto& slot : a.mSlots) {
            if (!slot) continue;
            const V* other = b.Find(slot->first);
            if (!other || !(*other == slot->second)) return false;
        }
        return true;
    }

    class iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = Dictionary::value_type;
        using reference = value_type&;
        using pointer = value_type*;
        using difference_type = std::ptrdiff_t;
        iterator() = default;
        explicit iterator(SlotIterator it) : mIt(it) {}
        // The first dereference gives the optional slot, the second the pair inside it.
        reference operator*() const { return **mIt; }
        pointer operator->() const { return &**mIt; }
        iterator& operator++() { ++mIt; return *this; }
        iterator operator++(int) { auto c = *this; ++mIt; return c; }
        friend bool operator==(const iterator& a, const iterator& b) { return a.mIt == b.mIt; }
    private:
        SlotIterator mIt;
    };
    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = Dictionary::value_type;
        using reference = const value_type&;
        using pointer = const value_type*;
        using difference_type = std::ptrdiff_t;
        const_iterator() = default;
        explicit const_iterator(ConstSlotIterator it) : mIt(it) {}
        reference operator*() const { return **mIt; }
        pointer operator->() const { return &**mIt; }
        const_iterator& operator++() { ++mIt; return *this; }
        const_iterator operator++(int) { auto c = *this; ++mIt; return c; }
        friend bool operator==(const const_iterator& a, const const_iterator& b) { return a.mIt == b.mIt; }
    private:
        ConstSlotIterator mIt;
    };

private:
    // Runs before the index is constructed: a negative int cast to size_t would otherwise ask for
    // an enormous number of buckets.
    static std::size_t CheckedCapacity(int capacity) {
        if (capacity < 0) throw ArgumentOutOfRangeException("capacity");
        return static_cast<std::size_t>(capacity);
    }
    using IndexIterator = typename std::unordered_map<K, std::size_t, Hash, Eq>::iterator;

    // Stores the value of a key whose index entry was just made.
    V& AppendSlot(IndexIterator entry, V value) {
        // If storing the slot throws, the index entry must go again; it would otherwise point one
        // past the last slot.
        try {
            mSlots.emplace_back(std::in_place, entry->first, std::move(value));
        } catch (...) {
            mIndex.erase(entry);
            throw;
        }
        mVersion.Bump();
        return mSlots.back()->second;
    }
    // The slot is emptied first because erasing the index entry invalidates the iterator that
    // holds its position.
    void Erase(IndexIterator it) {
        mSlots[it->second].reset();
        mIndex.erase(it);
        ++mHoles;
        mVersion.Bump();
        // Compacts only with at least nine holes that make up more than half the slots: 9 holes in
        // 17 slots do it (18 > 17), 9 in 18 do not. Small dictionaries are thus spared, and the
        // cost of moving is spread over many removals.
        if (mHoles > 8 && mHoles * 2 > mSlots.size()) Compact();
    }
    // Moves the entries down over the holes, in place. Each entry is copied
    // to its new slot before the old one is dropped and its index entry
    // updated, so a key copy that throws leaves the dictionary consistent.
    void Compact() {
        // Next position to fill; it never passes read. For the slots A, hole, C, entry A stays at
        // 0, C moves from 2 to 1, and write ends at 2, the new slot count.
        std::size_t write = 0;
        try {
            for (std::size_t read = 0; read < mSlots.size(); ++read) {
                if (!mSlots[read]) continue;
                if (read != write) {
                    auto& [key, value] = *mSlots[read];
                    // The key is const inside the pair and can only be copied, while the value is
                    // moved. The target is always a hole here, since write falls behind read only
                    // after a hole was passed.
                    mSlots[write].emplace(key, std::move(value));
                    mSlots[read].reset();
                    mIndex.find(mSlots[write]->first)->second = write;
                }
                ++write;
            }
        } catch (...) {
            // Entries moved so far have left holes behind them, so the count is worked out afresh:
            // slots without an index entry are the empty ones.
            mHoles = mSlots.size() - mIndex.size();
            throw;
        }
        mSlots.resize(write);
        mHoles = 0;
    }
    // Expects empty storage. Holes in the source are not copied, so positions are renumbered: a
    // source with five slots and two holes gives positions 0 to 2 in the same order.
    void CopyFrom(const Dictionary& other) {
        mSlots.reserve(other.size());
        for (const auto& slot : other.mSlots)
            if (slot) {
                // Must precede the emplace_back, as mSlots.size() is the position only until the
                // slot is added.
                mIndex.emplace(slot->first, mSlots.size());
                mSlots.emplace_back(std::in_place, slot->first, slot->second);
            }
    }
    // Leaves the version alone; the callers bump it.
    void ClearStorage() {
        mSlots.clear();
        mIndex.clear();
        mHoles = 0;
    }

    // In insertion order, holes included.
    Slots mSlots;
    // Position in mSlots for each live key; its size plus mHoles equals mSlots.size().
    std::unordered_map<K, std::size_t, Hash, Eq> mIndex;
    std::size_t mHoles = 0;
    CollectionVersion mVersion;
};

}  // namespace Framework
