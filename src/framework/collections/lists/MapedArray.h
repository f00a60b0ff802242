#pragma once

#include "framework/collections/NullValue.h"

#include <boost/multi_index/hashed_index.hpp>
#include <boost/multi_index/member.hpp>
#include <boost/multi_index/random_access_index.hpp>
#include <boost/multi_index_container.hpp>

#include <cstddef>
#include <functional>
#include <utility>

namespace Framework::DataStruct {

template <class TKey, class TValue>
class MapedArrayItem {
public:
    MapedArrayItem(TKey key, TValue value) : key(std::move(key)), value(std::move(value)) {}

    TKey key;
    mutable TValue value;  // not part of any index
};

// Unique keys in a sequence that grows and shrinks at both ends, with lookup
// by key and by position. The front operations shift the sequence.
template <class TKey, class TValue>
class MapedArray {
public:
    int Length() const noexcept { return static_cast<int>(m_Items.size()); }
    // The first and the last value; the default value when empty.
    TValue Head() const { return m_Items.empty() ? TValue{} : m_Items.front().value; }
    TValue Tail() const { return m_Items.empty() ? TValue{} : m_Items.back().value; }

    bool Contains(const TKey& key) const;
    // Lookups despite their names: the value, or the default value when the
    // key is absent or the index out of range. Nothing is written.
    TValue SetByKey(const TKey& key) const;
    TValue SetByIndex(int index) const;
    // Out of range: nothing happens.
    void SetByIndex(int index, const TValue& value);

    // False, and no change, when the key is present.
    bool PushFront(const TKey& key, const TValue& value);
    bool PushBack(const TKey& key, const TValue& value);
    // The removed value; the default value when empty.
    TValue PopFront();
    TValue PopBack();

    // callback(index, key, value) -> bool from position 0 while the index is
    // below the current length; false stops. Unchecked: pairs pushed or
    // popped by the callback lengthen or shorten the walk.
    template <class F>
    void Foreach(F&& callback) const;

private:
    using Item = MapedArrayItem<TKey, TValue>;
    using Items = boost::multi_index_container<
        Item, boost::multi_index::indexed_by<
                  boost::multi_index::random_access<>,
                  boost::multi_index::hashed_unique<boost::multi_index::member<Item, TKey, &Item::key>, std::hash<TKey>>>>;

    bool InRange(int index) const noexcept { return index >= 0 && index < Length(); }
    const Item* Find(const TKey& key) const {
        ThrowIfNullKey(key);
        const auto& byKey = m_Items.template get<1>();
        auto it = byKey.find(key);
        return it == byKey.end() ? nullptr : &*it;
    }

    Items m_Items;
};

template <class TKey, class TValue>
bool MapedArray<TKey, TValue>::Contains(const TKey& key) const {
    return Find(key) != nullptr;
}

template <class TKey, class TValue>
TValue MapedArray<TKey, TValue>::SetByKey(const TKey& key) const {
    const Item* item = Find(key);
    return item ? item->value : TValue{};
}

template <class TKey, class TValue>
TValue MapedArray<TKey, TValue>::SetByIndex(int index) const {
    return InRange(index) ? m_Items[static_cast<std::size_t>(index)].value : TValue{};
}

template <class TKey, class TValue>
void MapedArray<TKey, TValue>::SetByIndex(int index, const TValue& value) {
    if (InRange(index)) m_Items[static_cast<std::size_t>(index)].value = value;
}

template <class TKey, class TValue>
bool MapedArray<TKey, TValue>::PushFront(const TKey& key, const TValue& value) {
    ThrowIfNullKey(key);
    return m_Items.push_front(Item(key, value)).second;
}

template <class TKey, class TValue>
bool MapedArray<TKey, TValue>::PushBack(const TKey& key, const TValue& value) {
    ThrowIfNullKey(key);
    return m_Items.push_back(Item(key, value)).second;
}

template <class TKey, class TValue>
TValue MapedArray<TKey, TValue>::PopFront() {
    if (m_Items.empty()) return TValue{};
    TValue value = std::move(m_Items.front().value);
    m_Items.pop_front();
    return value;
}

template <class TKey, class TValue>
TValue MapedArray<TKey, TValue>::PopBack() {
    if (m_Items.empty()) return TValue{};
    TValue value = std::move(m_Items.back().value);
    m_Items.pop_back();
    return value;
}

template <class TKey, class TValue>
template <class F>
void MapedArray<TKey, TValue>::Foreach(F&& callback) const {
    for (int index = 0; index < Length(); ++index) {
        // Copies: the callback may pop the pair it was given.
        const Item& item = m_Items[static_cast<std::size_t>(index)];
        const TKey key = item.key;
        const TValue value = item.value;
        if (!callback(index, key, value)) return;
    }
}

}  // namespace Framework::DataStruct
