#pragma once

#include "framework/base/Dictionary.h"

#include <cstddef>
#include <functional>
#include <iterator>
#include <new>

namespace Framework::Extensions::Collections {

// A read-only window on a dictionary that its owner keeps: no copy, no
// allocation, every change of the owner visible at once. Made only from a
// live dictionary (never a temporary) and meant to live on the stack for the
// call chain that received it; it cannot be allocated with new.
template <class TKey, class TValue, class Hash = std::hash<TKey>, class Eq = std::equal_to<TKey>>
class StackOnlyReadOnlyDictionary {
public:
    using Wrapped = Dictionary<TKey, TValue, Hash, Eq>;
    using const_iterator = typename Wrapped::const_iterator;
    class KeyCollection;
    class ValueCollection;

    StackOnlyReadOnlyDictionary(const Wrapped& dictionary) noexcept : _originDictionary(&dictionary) {}
    StackOnlyReadOnlyDictionary(const Wrapped&&) = delete;

    static void* operator new(std::size_t) = delete;
    static void* operator new[](std::size_t) = delete;

    // The dictionary's own checked walk, in its order.
    const_iterator begin() const { return _originDictionary->begin(); }
    const_iterator end() const { return _originDictionary->end(); }

    int Count() const noexcept { return _originDictionary->Count(); }
    bool ContainsKey(const TKey& key) const { return _originDictionary->ContainsKey(key); }
    bool TryGetValue(const TKey& key, TValue& value) const { return _originDictionary->TryGetValue(key, value); }
    TValue GetValueOrDefault(const TKey& key) const { return GetValueOrDefault(key, TValue{}); }
    TValue GetValueOrDefault(const TKey& key, const TValue& defaultValue) const {
        const TValue* value = _originDictionary->Find(key);
        return value ? *value : defaultValue;
    }
    // KeyNotFoundException for an absent key.
    const TValue& operator[](const TKey& key) const { return _originDictionary->At(key); }

    KeyCollection Keys() const noexcept { return KeyCollection(*_originDictionary); }
    ValueCollection Values() const noexcept { return ValueCollection(*_originDictionary); }

    // Live projections of the dictionary's keys or values.
    template <bool IsKey>
    class Projection {
    public:
        class iterator {
        public:
            using iterator_category = std::forward_iterator_tag;
            using value_type = std::conditional_t<IsKey, TKey, TValue>;
            using reference = const value_type&;
            using pointer = const value_type*;
            using difference_type = std::ptrdiff_t;
            iterator() = default;
            explicit iterator(const_iterator it) : mIt(it) {}
            reference operator*() const {
                if constexpr (IsKey) return mIt->first;
                else return mIt->second;
            }
            pointer operator->() const { return &**this; }
            iterator& operator++() {
                ++mIt;
                return *this;
            }
            iterator operator++(int) {
                auto copy = *this;
                ++mIt;
                return copy;
            }
            friend bool operator==(const iterator& a, const iterator& b) { return a.mIt == b.mIt; }

        private:
            const_iterator mIt;
        };

        explicit Projection(const Wrapped& dictionary) noexcept : mDictionary(&dictionary) {}
        Projection(const Wrapped&&) = delete;
        int Count() const noexcept { return mDictionary->Count(); }
        iterator begin() const { return iterator(mDictionary->begin()); }
        iterator end() const { return iterator(mDictionary->end()); }

    private:
        const Wrapped* mDictionary;
    };
    class KeyCollection : public Projection<true> {
        using Projection<true>::Projection;
    };
    class ValueCollection : public Projection<false> {
        using Projection<false>::Projection;
    };

private:
    const Wrapped* _originDictionary;
};

}  // namespace Framework::Extensions::Collections
