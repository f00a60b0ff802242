#pragma once

#include "framework/collections/NullValue.h"

#include <cstddef>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Framework::DataStruct {

template <class TKey, class TValue>
class MapedUnsortedArrayItem {
public:
    MapedUnsortedArrayItem(TKey key, TValue value) : key(std::move(key)), value(std::move(value)) {}

    TKey key;
    TValue value;
};

// Unique keys in a sequence that grows at the back and removes any pair in
// constant time by moving the last pair into the gap, so its order is not
// stable. The dictionary maps each key to its position.
template <class TKey, class TValue>
class MapedUnsortedArray {
public:
    int Length() const noexcept { return static_cast<int>(m_List.size()); }
    // The first and the last value; the default value when empty.
    TValue Head() const { return m_List.empty() ? TValue{} : m_List.front().value; }
    TValue Tail() const { return m_List.empty() ? TValue{} : m_List.back().value; }
    bool Contains(const TKey& key) const { return Position(key) >= 0; }

    // The value, or the default value when the key is absent.
    TValue GetByKey(const TKey& key) const;
    // A present key keeps its position; an absent one is appended.
    void SetByKey(const TKey& key, const TValue& value);
    // The value, or the default value when the index is out of range.
    TValue GetByIndex(int index) const;
    // False when the index is out of range.
    bool SetByIndex(int index, const TValue& value);

    // False, and no change, when the key is present.
    bool PushBack(const TKey& key, const TValue& value);
    // The removed value; the default value, and no change, when there is none.
    TValue PopBack();
    TValue RemoveByKey(const TKey& key);
    TValue RemoveByIndex(int index);
    void Clear();

    // callback(index, key, value) -> bool from position 0 while the index is
    // below the current length; false stops. Unchecked, as in MapedArray.
    template <class F>
    void Foreach(F&& callback) const;

private:
    using Item = MapedUnsortedArrayItem<TKey, TValue>;

    bool InRange(int index) const noexcept { return index >= 0 && index < Length(); }
    int Position(const TKey& key) const {
        ThrowIfNullKey(key);
        auto it = m_Map.find(key);
        return it == m_Map.end() ? -1 : it->second;
    }
    TValue RemoveAt(std::size_t index);

    std::unordered_map<TKey, int> m_Map;
    std::vector<Item> m_List;
};

template <class TKey, class TValue>
TValue MapedUnsortedArray<TKey, TValue>::GetByKey(const TKey& key) const {
    const int position = Position(key);
    return position < 0 ? TValue{} : m_List[static_cast<std::size_t>(position)].value;
}

template <class TKey, class TValue>
void MapedUnsortedArray<TKey, TValue>::SetByKey(const TKey& key, const TValue& value) {
    if (const int position = Position(key); position >= 0) {
        m_List[static_cast<std::size_t>(position)].value = value;
        return;
    }
    PushBack(key, value);
}

template <class TKey, class TValue>
TValue MapedUnsortedArray<TKey, TValue>::GetByIndex(int index) const {
    return InRange(index) ? m_List[static_cast<std::size_t>(index)].value : TValue{};
}

template <class TKey, class TValue>
bool MapedUnsortedArray<TKey, TValue>::SetByIndex(int index, const TValue& value) {
    if (!InRange(index)) return false;
    m_List[static_cast<std::size_t>(index)].value = value;
    return true;
}

template <class TKey, class TValue>
bool MapedUnsortedArray<TKey, TValue>::PushBack(const TKey& key, const TValue& value) {
    ThrowIfNullKey(key);
    if (!m_Map.try_emplace(key, Length()).second) return false;
    try {
        m_List.emplace_back(key, value);
    } catch (...) {
        m_Map.erase(key);
        throw;
    }
    return true;
}

template <class TKey, class TValue>
TValue MapedUnsortedArray<TKey, TValue>::PopBack() {
    return m_List.empty() ? TValue{} : RemoveAt(m_List.size() - 1);
}

template <class TKey, class TValue>
TValue MapedUnsortedArray<TKey, TValue>::RemoveByKey(const TKey& key) {
    const int position = Position(key);
    return position < 0 ? TValue{} : RemoveAt(static_cast<std::size_t>(position));
}

template <class TKey, class TValue>
TValue MapedUnsortedArray<TKey, TValue>::RemoveByIndex(int index) {
    return InRange(index) ? RemoveAt(static_cast<std::size_t>(index)) : TValue{};
}

template <class TKey, class TValue>
void MapedUnsortedArray<TKey, TValue>::Clear() {
    m_Map.clear();
    m_List.clear();
}

template <class TKey, class TValue>
TValue MapedUnsortedArray<TKey, TValue>::RemoveAt(std::size_t index) {
    Item removed = std::move(m_List[index]);
    const std::size_t last = m_List.size() - 1;
    if (index != last) {
        // The last pair fills the gap: the only reordering the array makes.
        m_List[index] = std::move(m_List[last]);
        m_Map[m_List[index].key] = static_cast<int>(index);
    }
    m_List.pop_back();
    m_Map.erase(removed.key);
    return std::move(removed.value);
}

template <class TKey, class TValue>
template <class F>
void MapedUnsortedArray<TKey, TValue>::Foreach(F&& callback) const {
    for (int index = 0; index < Length(); ++index) {
        // Copies: the callback may remove the pair it was given.
        const Item& item = m_List[static_cast<std::size_t>(index)];
        const TKey key = item.key;
        const TValue value = item.value;
        if (!callback(index, key, value)) return;
    }
}

}  // namespace Framework::DataStruct
