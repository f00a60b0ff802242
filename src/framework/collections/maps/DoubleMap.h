#pragma once

#include "framework/base/Dictionary.h"
#include "framework/base/List.h"
#include "framework/collections/NullValue.h"

#include <type_traits>

namespace Framework {

// A one-to-one map kept in both directions: a pair is found, tested and
// removed by its key or by its value in constant average time.
template <class TKey, class TValue>
class DoubleMap {
public:
    DoubleMap() = default;

    int Count() const noexcept { return m_Map.Count(); }
    bool HasKey(const TKey& key) const { return m_Map.ContainsKey(key); }
    bool HasValue(const TValue& value) const { return m_ReversedMap.ContainsKey(value); }
    // The paired value or key, or the default value when absent.
    TValue GetByKey(const TKey& key) const;
    TKey GetByValue(const TValue& value) const;

    // The dictionaries themselves. Writing through them bypasses the pairing;
    // the map does not repair it.
    Dictionary<TKey, TValue>& GetMap() noexcept { return m_Map; }
    Dictionary<TValue, TKey>& GetReversedMap() noexcept { return m_ReversedMap; }

    // Fresh copies on every read, in the dictionaries' walk order.
    List<TKey> Keys() const;
    List<TValue> Values() const;

    // callback(key, value) -> bool for each pair; false ends the walk. The
    // callback must not change the map: the walk then fails at its next step.
    template <class F>
        requires std::is_invocable_r_v<bool, F&, const TKey&, const TValue&>
    void Foreach(F&& callback) const;

    // Makes (key, value) a pair, dropping any pair that held either of them.
    // A null key or value raises ArgumentNullException.
    void Set(const TKey& key, const TValue& value);
    bool RemoveByKey(const TKey& key);
    bool RemoveByValue(const TValue& value);
    void Clear();

private:
    Dictionary<TKey, TValue> m_Map;
    Dictionary<TValue, TKey> m_ReversedMap;
};

template <class TKey, class TValue>
TValue DoubleMap<TKey, TValue>::GetByKey(const TKey& key) const {
    const TValue* value = m_Map.Find(key);
    return value ? *value : TValue{};
}

template <class TKey, class TValue>
TKey DoubleMap<TKey, TValue>::GetByValue(const TValue& value) const {
    const TKey* key = m_ReversedMap.Find(value);
    return key ? *key : TKey{};
}

template <class TKey, class TValue>
List<TKey> DoubleMap<TKey, TValue>::Keys() const {
    List<TKey> keys;
    keys.Reserve(m_Map.size());
    for (const auto& [key, value] : m_Map) keys.Add(key);
    return keys;
}

template <class TKey, class TValue>
List<TValue> DoubleMap<TKey, TValue>::Values() const {
    List<TValue> values;
    values.Reserve(m_ReversedMap.size());
    for (const auto& [value, key] : m_ReversedMap) values.Add(value);
    return values;
}

template <class TKey, class TValue>
template <class F>
    requires std::is_invocable_r_v<bool, F&, const TKey&, const TValue&>
void DoubleMap<TKey, TValue>::Foreach(F&& callback) const {
    for (const auto& [key, value] : m_Map)
        if (!callback(key, value)) return;
}

template <class TKey, class TValue>
void DoubleMap<TKey, TValue>::Set(const TKey& key, const TValue& value) {
    // Both checks first: a refused pair leaves the map untouched.
    ThrowIfNullKey(key);
    ThrowIfNullKey(value);
    RemoveByKey(key);
    RemoveByValue(value);
    m_Map.Add(key, value);
    m_ReversedMap.Add(value, key);
}

template <class TKey, class TValue>
bool DoubleMap<TKey, TValue>::RemoveByKey(const TKey& key) {
    const TValue* value = m_Map.Find(key);
    if (!value) return false;
    // Copy first: removing from m_Map frees the slot `value` points into.
    const TValue paired = *value;
    m_Map.Remove(key);
    m_ReversedMap.Remove(paired);
    return true;
}

template <class TKey, class TValue>
bool DoubleMap<TKey, TValue>::RemoveByValue(const TValue& value) {
    const TKey* key = m_ReversedMap.Find(value);
    if (!key) return false;
    const TKey paired = *key;
    m_ReversedMap.Remove(value);
    m_Map.Remove(paired);
    return true;
}

template <class TKey, class TValue>
void DoubleMap<TKey, TValue>::Clear() {
    m_Map.Clear();
    m_ReversedMap.Clear();
}

}  // namespace Framework
