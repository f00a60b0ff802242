#pragma once

#include "framework/base/Dictionary.h"
#include "framework/base/Exceptions.h"
#include "framework/collections/maps/CollectionOperator.h"
#include "framework/collections/NullValue.h"
#include "framework/collections/views/StackOnlyReadOnlyDictionary.h"

#include <concepts>
#include <cstdint>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string_view>
#include <type_traits>
#include <utility>

namespace Framework::DataStruct {

// A key to a collection of values, with the number of values over all keys.
// How a collection takes values is the operator's business. Collections are
// shared: `Get` hands out the stored one, which stays valid after the key
// goes. Walks fail once the key map, or the collection being walked,
// changed structurally.
template <class K, class V, class I>
class Multimap {
public:
    using KeyMap = Dictionary<K, std::shared_ptr<I>>;
    using Operator = CollectionOperator<V, I>;
    using Pair = std::pair<K, V>;
    class Enumerator;
    // A live view of the keys: Count and a checked walk.
    using KeyView = typename Extensions::Collections::StackOnlyReadOnlyDictionary<K, std::shared_ptr<I>>::KeyCollection;
    class PairIterator;

    virtual ~Multimap() = default;
    Multimap(const Multimap&) = delete;
    Multimap& operator=(const Multimap&) = delete;

    // Values added through this multimap and not yet removed through it.
    int Size() const noexcept { return _size; }
    int KeySize() const noexcept { return _map.Count(); }
    int ValueSize(const K& key) const;

    // The stored collection itself, or with `clone` a copy of it; none for an
    // absent key.
    std::shared_ptr<I> Get(const K& key, bool clone = false) { return Lookup(key, clone); }
    std::shared_ptr<const I> Get(const K& key, bool clone = false) const { return Lookup(key, clone); }

    bool Put(const K& key, const V& value);
    // True when `values` held at least one value, added or not.
    bool PutAll(const K& key, const I& values);
    bool PutAll(const Multimap& other);

    bool Has(const K& key) const;
    bool HasEntry(const K& key, const V& value) const;
    bool Delete(const K& key);
    bool DeleteEntry(const K& key, const V& value);
    void Clear();

    KeyView Keys() const { return KeyView(_map); }

    // callback(thisArg, value, key, multimap) for every pair; no early stop.
    template <class F, class T>
    void ForEach(F&& callback, T&& thisArg);

    Enumerator GetEnumerator() const { return Enumerator(&_map); }
    PairIterator begin() const { return PairIterator(GetEnumerator()); }
    std::default_sentinel_t end() const noexcept { return {}; }

    virtual std::string_view ToStringTag() const = 0;

protected:
    explicit Multimap(std::unique_ptr<const Operator> collectionOperator)
        : operatorCollection(std::move(collectionOperator)) {}
    // Puts the (key, value) pairs of `iterable` in its order.
    template <class R>
        requires(!std::derived_from<std::remove_cvref_t<R>, Multimap>)
    Multimap(std::unique_ptr<const Operator> collectionOperator, const R& iterable)
        : Multimap(std::move(collectionOperator)) {
        for (const auto& [key, value] : iterable) Put(key, value);
    }

    int _size = 0;
    KeyMap _map;
    std::unique_ptr<const Operator> operatorCollection;

private:
    const std::shared_ptr<I>* Find(const K& key) const {
        ThrowIfNullKey(key);
        return _map.Find(key);
    }
    std::shared_ptr<I> Lookup(const K& key, bool clone) const;
};

// Walks the pairs key by key, and within a key in its collection's order.
// Holds the collection it walks, so a key removed meanwhile cannot pull the
// storage away; it must not outlive its multimap.
template <class K, class V, class I>
class Multimap<K, V, I>::Enumerator {
public:
    explicit Enumerator(const KeyMap* map) : mMap(map) {
        if (map == nullptr) throw FrameworkException("Dictionary is invalid.");
        mExpected = map->Version().Value();
    }

    bool MoveNext();
    // The pair reached by the last MoveNext that returned true.
    const Pair& Current() const {
        if (!mCurrent) throw InvalidOperationException(kEnumerationNotOnElementMessage);
        return *mCurrent;
    }
    void Reset();
    void Dispose() noexcept {}

private:
    using EntryIterator = typename KeyMap::const_iterator;
    using ValueIterator = decltype(std::declval<const I&>().begin());
    struct ValueWalk {
        std::shared_ptr<const I> collection;
        std::optional<ValueIterator> at;  // none: before its first value
    };

    bool AdvanceEntry();
    bool AdvanceValue();
    void freshCollectionEmulator();

    const KeyMap* mMap;
    std::uint64_t mExpected = 0;
    std::optional<EntryIterator> m_Enumerator;  // none: before the first entry
    std::optional<ValueWalk> m_CurrentValueCollectionEmulator;
    std::optional<Pair> mCurrent;
};

// Range-for over the pairs, driven by an Enumerator.
template <class K, class V, class I>
class Multimap<K, V, I>::PairIterator {
public:
    using iterator_category = std::input_iterator_tag;
    using value_type = Pair;
    using reference = const Pair&;
    using pointer = const Pair*;
    using difference_type = std::ptrdiff_t;

    explicit PairIterator(Enumerator enumerator) : mEnumerator(std::move(enumerator)) {
        mDone = !mEnumerator.MoveNext();
    }
    reference operator*() const { return mEnumerator.Current(); }
    pointer operator->() const { return &mEnumerator.Current(); }
    PairIterator& operator++() {
        mDone = !mEnumerator.MoveNext();
        return *this;
    }
    void operator++(int) { ++*this; }
    friend bool operator==(const PairIterator& it, std::default_sentinel_t) noexcept { return it.mDone; }

private:
    Enumerator mEnumerator;
    bool mDone = true;
};

// --- Multimap -------------------------------------------------------------

template <class K, class V, class I>
int Multimap<K, V, I>::ValueSize(const K& key) const {
    const auto* collection = Find(key);
    return collection ? operatorCollection->Size(**collection) : 0;
}

template <class K, class V, class I>
std::shared_ptr<I> Multimap<K, V, I>::Lookup(const K& key, bool clone) const {
    const auto* collection = Find(key);
    if (!collection) return nullptr;
    if (!clone) return *collection;
    return std::make_shared<I>(operatorCollection->Clone(**collection));
}

template <class K, class V, class I>
bool Multimap<K, V, I>::Put(const K& key, const V& value) {
    if (const auto* existing = Find(key)) {
        if (!operatorCollection->Add(value, **existing)) return false;
    } else {
        // A collection that refuses the value is dropped: the key stays absent.
        auto collection = std::make_shared<I>(operatorCollection->Create());
        if (!operatorCollection->Add(value, *collection)) return false;
        _map.Add(key, std::move(collection));
    }
    ++_size;
    return true;
}

template <class K, class V, class I>
bool Multimap<K, V, I>::PutAll(const K& key, const I& values) {
    bool any = false;
    for (const V& value : values) {
        any = true;
        Put(key, value);
    }
    return any;
}

template <class K, class V, class I>
bool Multimap<K, V, I>::PutAll(const Multimap& other) {
    bool any = false;
    for (Enumerator pairs = other.GetEnumerator(); pairs.MoveNext();) {
        any = true;
        const auto& [key, value] = pairs.Current();
        Put(key, value);
    }
    return any;
}

template <class K, class V, class I>
bool Multimap<K, V, I>::Has(const K& key) const {
    return Find(key) != nullptr;
}

template <class K, class V, class I>
bool Multimap<K, V, I>::HasEntry(const K& key, const V& value) const {
    const auto* collection = Find(key);
    return collection && operatorCollection->Has(value, **collection);
}

template <class K, class V, class I>
bool Multimap<K, V, I>::Delete(const K& key) {
    const auto* collection = Find(key);
    if (!collection) return false;
    _size -= operatorCollection->Size(**collection);
    return _map.Remove(key);
}

template <class K, class V, class I>
bool Multimap<K, V, I>::DeleteEntry(const K& key, const V& value) {
    const auto* found = Find(key);
    if (!found) return false;
    I& collection = **found;
    if (!operatorCollection->Delete(value, collection)) return false;
    if (operatorCollection->Size(collection) == 0) _map.Remove(key);
    --_size;
    return true;
}

template <class K, class V, class I>
void Multimap<K, V, I>::Clear() {
    // Clearing an empty map is no change: running walks go on.
    if (!_map.empty()) _map.Clear();
    _size = 0;
}

template <class K, class V, class I>
template <class F, class T>
void Multimap<K, V, I>::ForEach(F&& callback, T&& thisArg) {
    for (Enumerator pairs = GetEnumerator(); pairs.MoveNext();) {
        const auto& [key, value] = pairs.Current();
        std::invoke(callback, thisArg, value, key, *this);
    }
}

// --- Enumerator -----------------------------------------------------------

template <class K, class V, class I>
bool Multimap<K, V, I>::Enumerator::MoveNext() {
    mMap->Version().Check(mExpected);
    while (true) {
        if (AdvanceValue()) {
            mCurrent.emplace((*m_Enumerator)->first, **m_CurrentValueCollectionEmulator->at);
            return true;
        }
        if (!AdvanceEntry()) {
            m_CurrentValueCollectionEmulator.reset();
            mCurrent.reset();
            return false;
        }
        freshCollectionEmulator();
    }
}

template <class K, class V, class I>
void Multimap<K, V, I>::Enumerator::Reset() {
    mMap->Version().Check(mExpected);
    m_Enumerator.reset();
    mCurrent.reset();
    freshCollectionEmulator();
}

template <class K, class V, class I>
bool Multimap<K, V, I>::Enumerator::AdvanceEntry() {
    if (!m_Enumerator) {
        m_Enumerator = mMap->begin();
    } else {
        if (*m_Enumerator == mMap->end()) return false;
        ++*m_Enumerator;
    }
    return *m_Enumerator != mMap->end();
}

template <class K, class V, class I>
bool Multimap<K, V, I>::Enumerator::AdvanceValue() {
    if (!m_CurrentValueCollectionEmulator) return false;
    ValueWalk& walk = *m_CurrentValueCollectionEmulator;
    const auto end = walk.collection->end();
    if (!walk.at) {
        walk.at = walk.collection->begin();
    } else {
        if (*walk.at == end) return false;
        ++*walk.at;
    }
    return *walk.at != end;
}

template <class K, class V, class I>
void Multimap<K, V, I>::Enumerator::freshCollectionEmulator() {
    m_CurrentValueCollectionEmulator.reset();
    if (!m_Enumerator || *m_Enumerator == mMap->end()) return;
    if (const std::shared_ptr<I>& collection = (*m_Enumerator)->second)
        m_CurrentValueCollectionEmulator.emplace(ValueWalk{collection, std::nullopt});
}

}  // namespace Framework::DataStruct
