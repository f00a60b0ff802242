#pragma once

#include "framework/base/Dictionary.h"
#include "framework/collections/lists/LinkedList.h"
#include "framework/collections/NullValue.h"

#include <functional>
#include <memory>
#include <utility>

namespace Framework::Extensions::Collections {

// A dictionary bounded by a capacity: when it holds more entries, the least
// recently used go first, each reported to the optional callback. A lookup
// refreshes its entry unless it is a query only.
template <class TKey, class TValue>
class LruDictionary {
public:
    using RemovedCallback = std::function<void(const TKey&, const TValue&)>;

    // ArgumentOutOfRangeException for a negative capacity.
    explicit LruDictionary(int capacity, RemovedCallback onItemRemovedByCapacityLimit = nullptr);

    int Capacity() const noexcept { return _capacity; }
    // Lowering it evicts down to the new capacity at once; raising evicts
    // nothing.
    void SetCapacity(int value);

    // Unless `queryOnly`, a found entry becomes the most recently used.
    bool TryGetValue(const TKey& key, TValue& value, bool queryOnly = false);
    // Takes the entry out without a callback.
    bool Remove(const TKey& key, TValue& value);
    // Stores the value as the most recent entry, then evicts.
    void AddOrUpdate(const TKey& key, TValue value);

private:
    using NodePtr = typename LinkedList<TKey>::NodePtr;
    struct Entry {
        NodePtr node;
        TValue value;
    };

    void MakeMostRecent(const Entry& entry);
    // Each callback runs once its entry has left both structures, so a
    // throwing callback leaves the dictionary consistent; the entries not yet
    // reached stay, to go at the next check.
    void TriggerCheck();

    int _capacity;
    Dictionary<TKey, Entry> _originDictionary;
    // First the least recently used key, last the most recent.
    LinkedList<TKey> _orderList;
    RemovedCallback _onItemRemovedByCapacityLimit;
};

template <class TKey, class TValue>
LruDictionary<TKey, TValue>::LruDictionary(int capacity, RemovedCallback onItemRemovedByCapacityLimit)
    : _capacity(capacity),
      _originDictionary(capacity),
      _onItemRemovedByCapacityLimit(std::move(onItemRemovedByCapacityLimit)) {}

template <class TKey, class TValue>
void LruDictionary<TKey, TValue>::SetCapacity(int value) {
    const int previous = std::exchange(_capacity, value);
    if (value < previous) TriggerCheck();
}

template <class TKey, class TValue>
bool LruDictionary<TKey, TValue>::TryGetValue(const TKey& key, TValue& value, bool queryOnly) {
    Entry* entry = _originDictionary.Find(key);
    if (!entry) {
        value = TValue{};
        return false;
    }
    value = entry->value;
    if (!queryOnly) MakeMostRecent(*entry);
    return true;
}

template <class TKey, class TValue>
bool LruDictionary<TKey, TValue>::Remove(const TKey& key, TValue& value) {
    Entry* entry = _originDictionary.Find(key);
    if (!entry) {
        value = TValue{};
        return false;
    }
    Entry removed = std::move(*entry);
    _originDictionary.Remove(key);
    _orderList.Remove(removed.node);
    value = std::move(removed.value);
    return true;
}

template <class TKey, class TValue>
void LruDictionary<TKey, TValue>::AddOrUpdate(const TKey& key, TValue value) {
    ThrowIfNullKey(key);
    if (Entry* entry = _originDictionary.Find(key)) {
        entry->value = std::move(value);
        MakeMostRecent(*entry);
    } else {
        // Stored before it is linked: a key copy that throws while storing
        // must not leave a node in the order that no entry owns.
        NodePtr node = std::make_shared<typename LinkedList<TKey>::Node>(key);
        _originDictionary.Add(key, Entry{node, std::move(value)});
        _orderList.AddLast(node);
    }
    TriggerCheck();
}

template <class TKey, class TValue>
void LruDictionary<TKey, TValue>::MakeMostRecent(const Entry& entry) {
    if (entry.node == _orderList.Last()) return;
    _orderList.Remove(entry.node);
    _orderList.AddLast(entry.node);
}

template <class TKey, class TValue>
void LruDictionary<TKey, TValue>::TriggerCheck() {
    // The first node is read afresh each round rather than noted ahead, so a
    // callback that changes the dictionary cannot leave the walk on a node
    // that has gone.
    while (_originDictionary.Count() > _capacity) {
        NodePtr node = _orderList.First();
        if (!node) return;
        _orderList.Remove(node);
        Entry* entry = _originDictionary.Find(node->Value());
        TValue removed = std::move(entry->value);
        _originDictionary.Remove(node->Value());
        if (_onItemRemovedByCapacityLimit) _onItemRemovedByCapacityLimit(node->Value(), removed);
    }
}

}  // namespace Framework::Extensions::Collections
