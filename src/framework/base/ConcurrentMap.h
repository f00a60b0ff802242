#pragma once

#include <cstddef>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Framework {

// A map safe to use from several threads. Lookups hand out copies, so a
// value (a shared pointer, say) stays usable after another thread removes
// its entry; walks go over a snapshot.
template <class K, class V>
class ConcurrentMap {
public:
    // False, and nothing changed, when the key is there already.
    bool TryAdd(const K& key, V value) {
        std::lock_guard lock(mMutex);
        return mItems.try_emplace(key, std::move(value)).second;
    }
    void Set(const K& key, V value) {
        std::lock_guard lock(mMutex);
        mItems.insert_or_assign(key, std::move(value));
    }
    std::optional<V> TryGetValue(const K& key) const {
        std::lock_guard lock(mMutex);
        const auto it = mItems.find(key);
        if (it == mItems.end()) return std::nullopt;
        return it->second;
    }
    std::optional<V> TryRemove(const K& key) {
        std::lock_guard lock(mMutex);
        const auto it = mItems.find(key);
        if (it == mItems.end()) return std::nullopt;
        std::optional<V> value(std::move(it->second));
        mItems.erase(it);
        return value;
    }
    bool ContainsKey(const K& key) const {
        std::lock_guard lock(mMutex);
        return mItems.count(key) != 0;
    }
    std::size_t Count() const {
        std::lock_guard lock(mMutex);
        return mItems.size();
    }
    std::vector<std::pair<K, V>> Snapshot() const {
        std::lock_guard lock(mMutex);
        return std::vector<std::pair<K, V>>(mItems.begin(), mItems.end());
    }
    void Clear() {
        std::unordered_map<K, V> dropped;
        std::lock_guard lock(mMutex);
        dropped.swap(mItems);
    }

private:
    mutable std::mutex mMutex;
    std::unordered_map<K, V> mItems;
};

}  // namespace Framework
