#pragma once

#include "framework/base/Dictionary.h"
#include "framework/base/Exceptions.h"
#include "framework/collections/NullValue.h"
#include "framework/collections/maps/TwoKeyNode.h"

#include <memory>
#include <utility>
#include <vector>

namespace Framework::DataStruct {

// Values under a pair of keys, as a map of inner maps. With the reverse map
// on, each distinct value also remembers the pair where it was last set, so
// that finding and removing a value are lookups; that is exact only while
// values are unique across the map.
template <class TKey1, class TKey2, class TValue>
class TwoLevelDeepMap {
public:
    using InnerMap = Dictionary<TKey2, TValue>;

    explicit TwoLevelDeepMap(bool useReverse = false);

    // First-level keys, inner maps emptied from outside included.
    int Length() const noexcept { return m_Map.Count(); }
    // Stored pairs over all inner maps.
    int Size() const;
    bool UseReverse() const noexcept { return m_UseReverse; }

    bool HasKey(const TKey1& key) const;
    bool HasTwoKey(const TKey1& key, const TKey2& key2) const;
    bool HasValue(const TValue& inValue) const;

    // The stored inner map itself; changes through it bypass the reverse map.
    std::shared_ptr<InnerMap> GetByKey(const TKey1& key);
    std::shared_ptr<const InnerMap> GetByKey(const TKey1& key) const;
    // The stored value, or the default value when either key is absent.
    TValue GetByTwoKey(const TKey1& key, const TKey2& key2) const;

    void Set(const TKey1& key1, const TKey2& key2, const TValue& value);
    // Stores func(current), or `defaultValue` when the current value is null
    // (a missing pair of a non-nullable type reads as its default value).
    template <class F>
    void UpdateOriginValue(const TKey1& key1, const TKey2& key2, const TValue& defaultValue, F&& func);

    bool DeleteByKey(const TKey1& key);
    bool DeleteByTwoKey(const TKey1& key1, const TKey2& key2);
    // Without the reverse map removes the first `times` matching pairs in
    // walk order, or all of them for `times` <= 0; with it, the one pair its
    // reverse entry names.
    void DeleteValue(const TValue& toDeleteValue, int times = 1);
    void Clear();

    // callback(key1, key2, value) -> bool for each pair; false ends the walk.
    // The callback gets copies, so it may remove what it was given.
    template <class F>
    void Foreach(F&& callback) const;

private:
    using ReverseMap = Dictionary<TValue, TwoKeyNode<TKey1, TKey2>>;

    const std::shared_ptr<InnerMap>* FindInner(const TKey1& key) const {
        ThrowIfNullKey(key);
        return m_Map.Find(key);
    }
    const ReverseMap& Reverse() const { return *m_ReverseMap; }
    ReverseMap& Reverse() { return *m_ReverseMap; }

    Dictionary<TKey1, std::shared_ptr<InnerMap>> m_Map;
    std::unique_ptr<ReverseMap> m_ReverseMap;  // none without the reverse map
    bool m_UseReverse;
};

template <class TKey1, class TKey2, class TValue>
TwoLevelDeepMap<TKey1, TKey2, TValue>::TwoLevelDeepMap(bool useReverse)
    : m_ReverseMap(useReverse ? std::make_unique<ReverseMap>() : nullptr), m_UseReverse(useReverse) {}

template <class TKey1, class TKey2, class TValue>
int TwoLevelDeepMap<TKey1, TKey2, TValue>::Size() const {
    int size = 0;
    for (const auto& entry : m_Map) size += entry.second->Count();
    return size;
}

template <class TKey1, class TKey2, class TValue>
bool TwoLevelDeepMap<TKey1, TKey2, TValue>::HasKey(const TKey1& key) const {
    return FindInner(key) != nullptr;
}

template <class TKey1, class TKey2, class TValue>
bool TwoLevelDeepMap<TKey1, TKey2, TValue>::HasTwoKey(const TKey1& key, const TKey2& key2) const {
    const auto* inner = FindInner(key);
    ThrowIfNullKey(key2);
    return inner && (*inner)->ContainsKey(key2);
}

template <class TKey1, class TKey2, class TValue>
bool TwoLevelDeepMap<TKey1, TKey2, TValue>::HasValue(const TValue& inValue) const {
    if (m_ReverseMap) {
        ThrowIfNullKey(inValue);
        return Reverse().ContainsKey(inValue);
    }
    for (const auto& entry : m_Map)
        for (const auto& pair : *entry.second)
            if (pair.second == inValue) return true;
    return false;
}

template <class TKey1, class TKey2, class TValue>
auto TwoLevelDeepMap<TKey1, TKey2, TValue>::GetByKey(const TKey1& key) -> std::shared_ptr<InnerMap> {
    const auto* inner = FindInner(key);
    return inner ? *inner : nullptr;
}

template <class TKey1, class TKey2, class TValue>
auto TwoLevelDeepMap<TKey1, TKey2, TValue>::GetByKey(const TKey1& key) const -> std::shared_ptr<const InnerMap> {
    const auto* inner = FindInner(key);
    return inner ? *inner : nullptr;
}

template <class TKey1, class TKey2, class TValue>
TValue TwoLevelDeepMap<TKey1, TKey2, TValue>::GetByTwoKey(const TKey1& key, const TKey2& key2) const {
    const auto* inner = FindInner(key);
    ThrowIfNullKey(key2);
    if (!inner) return TValue{};
    const TValue* value = (*inner)->Find(key2);
    return value ? *value : TValue{};
}

template <class TKey1, class TKey2, class TValue>
void TwoLevelDeepMap<TKey1, TKey2, TValue>::Set(const TKey1& key1, const TKey2& key2, const TValue& value) {
    ThrowIfNullKey(key1);
    ThrowIfNullKey(key2);
    // A null value cannot enter the reverse map: refuse it before storing
    // anything rather than leave the pair without its reverse entry.
    if (m_ReverseMap) ThrowIfNullKey(value);

    const auto* found = m_Map.Find(key1);
    std::shared_ptr<InnerMap> inner = found ? *found : std::make_shared<InnerMap>();
    if (!found) m_Map.Add(key1, inner);

    if (TValue* old = inner->Find(key2)) {
        if (*old == value) return;
        TValue replaced = std::move(*old);
        // Re-adding makes the replacement a structural change for walks.
        inner->Remove(key2);
        inner->Add(key2, value);
        if (m_ReverseMap) Reverse().Remove(replaced);
    } else {
        inner->Add(key2, value);
    }
    if (!m_ReverseMap) return;
    if (auto* node = Reverse().Find(value)) {
        node->key1 = key1;
        node->key2 = key2;
    } else {
        Reverse().Add(value, TwoKeyNode<TKey1, TKey2>(key1, key2));
    }
}

template <class TKey1, class TKey2, class TValue>
template <class F>
void TwoLevelDeepMap<TKey1, TKey2, TValue>::UpdateOriginValue(const TKey1& key1, const TKey2& key2,
                                                              const TValue& defaultValue, F&& func) {
    const TValue current = GetByTwoKey(key1, key2);
    if (IsNullValue(current)) {
        Set(key1, key2, defaultValue);
        return;
    }
    const TValue updated = func(current);
    Set(key1, key2, updated);
}

template <class TKey1, class TKey2, class TValue>
bool TwoLevelDeepMap<TKey1, TKey2, TValue>::DeleteByKey(const TKey1& key) {
    const auto* found = FindInner(key);
    if (!found) return false;
    const std::shared_ptr<InnerMap> inner = *found;
    m_Map.Remove(key);
    if (m_ReverseMap)
        for (const auto& pair : *inner) Reverse().Remove(pair.second);
    return true;
}

template <class TKey1, class TKey2, class TValue>
bool TwoLevelDeepMap<TKey1, TKey2, TValue>::DeleteByTwoKey(const TKey1& key1, const TKey2& key2) {
    const auto* found = FindInner(key1);
    ThrowIfNullKey(key2);
    if (!found) return false;
    InnerMap& inner = **found;
    const TValue* value = inner.Find(key2);
    if (!value) return false;
    if (m_ReverseMap) Reverse().Remove(*value);
    inner.Remove(key2);
    if (inner.empty()) m_Map.Remove(key1);
    return true;
}

template <class TKey1, class TKey2, class TValue>
void TwoLevelDeepMap<TKey1, TKey2, TValue>::DeleteValue(const TValue& toDeleteValue, int times) {
    if (m_ReverseMap) {
        ThrowIfNullKey(toDeleteValue);
        const auto* node = Reverse().Find(toDeleteValue);
        if (!node) return;
        const TwoKeyNode<TKey1, TKey2> where = *node;
        Reverse().Remove(toDeleteValue);
        DeleteByTwoKey(where.key1, where.key2);
        return;
    }
    // Every pair present at the start is looked at once; emptied inner maps
    // keep their keys.
    const bool limited = times > 0;
    int remaining = times;
    for (const auto& entry : m_Map) {
        InnerMap& inner = *entry.second;
        std::vector<TKey2> doomed;
        for (const auto& pair : inner) {
            if (!(pair.second == toDeleteValue)) continue;
            doomed.push_back(pair.first);
            if (limited && --remaining == 0) break;
        }
        for (const TKey2& key2 : doomed) inner.Remove(key2);
        if (limited && remaining == 0) return;
    }
}

template <class TKey1, class TKey2, class TValue>
void TwoLevelDeepMap<TKey1, TKey2, TValue>::Clear() {
    m_Map.Clear();
    if (m_ReverseMap) Reverse().Clear();
}

template <class TKey1, class TKey2, class TValue>
template <class F>
void TwoLevelDeepMap<TKey1, TKey2, TValue>::Foreach(F&& callback) const {
    const CollectionVersion& outer = m_Map.Version();
    const auto expected = outer.Value();
    for (const auto& entry : m_Map) {
        const TKey1 key1 = entry.first;
        const std::shared_ptr<const InnerMap> inner = entry.second;
        for (const auto& pair : *inner) {
            outer.Check(expected);
            const TKey2 key2 = pair.first;
            const TValue value = pair.second;
            if (!callback(key1, key2, value)) return;
        }
    }
}

}  // namespace Framework::DataStruct
