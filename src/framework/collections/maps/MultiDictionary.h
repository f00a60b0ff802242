#pragma once

#include "framework/base/Dictionary.h"
#include "framework/base/Exceptions.h"
#include "framework/collections/lists/LinkedList.h"
#include "framework/collections/lists/LinkedListSpan.h"
#include "framework/collections/NullValue.h"

#include <utility>

namespace Framework {

// A multimap whose keys each hold an ordered run of values. All runs live in
// one shared list; each key maps to the span of its run, which ends at a
// terminal node of the key's own (holding the default value), so runs never
// interleave and no node moves when values come and go.
template <class TKey, class TValue>
class MultiDictionary {
    using Span = LinkedListSpan<TValue>;
    using Map = Dictionary<TKey, Span>;

public:
    class Enumerator;
    using const_iterator = typename Map::const_iterator;

    MultiDictionary() = default;

    // Number of keys.
    int Count() const noexcept { return m_Dictionary.Count(); }
    // The key's span, or the empty span for an absent key.
    Span operator[](const TKey& key) const;
    bool Contains(const TKey& key) const { return m_Dictionary.ContainsKey(key); }
    bool Contains(const TKey& key, const TValue& value) const;
    bool TryGetValue(const TKey& key, Span& span) const;

    // Appends the value to the key's run; equal values are kept in order.
    void Add(const TKey& key, TValue value);
    // Removes the first equal value of the key's run.
    bool Remove(const TKey& key, const TValue& value);
    bool RemoveAll(const TKey& key);
    void Clear();

    // (key, span) pairs in the dictionary's order, under its change checks.
    Enumerator GetEnumerator() const { return Enumerator(&m_Dictionary); }
    const_iterator begin() const { return m_Dictionary.begin(); }
    const_iterator end() const { return m_Dictionary.end(); }

    class Enumerator {
    public:
        bool MoveNext();
        // InvalidOperationException before the first key and past the last.
        const std::pair<const TKey, Span>& Current() const;
        void Reset() noexcept { m_Started = m_OnElement = false; }
        void Dispose() noexcept {}

    private:
        friend class MultiDictionary;
        explicit Enumerator(const Map* dictionary);

        const Map* m_Map;
        const_iterator m_Enumerator;
        bool m_Started = false;
        bool m_OnElement = false;
    };

private:
    LinkedList<TValue> m_LinkedList;
    Map m_Dictionary;
};

template <class TKey, class TValue>
auto MultiDictionary<TKey, TValue>::operator[](const TKey& key) const -> Span {
    const Span* span = m_Dictionary.Find(key);
    return span ? *span : Span();
}

template <class TKey, class TValue>
bool MultiDictionary<TKey, TValue>::Contains(const TKey& key, const TValue& value) const {
    const Span* span = m_Dictionary.Find(key);
    return span && span->Contains(value);
}

template <class TKey, class TValue>
bool MultiDictionary<TKey, TValue>::TryGetValue(const TKey& key, Span& span) const {
    const Span* found = m_Dictionary.Find(key);
    span = found ? *found : Span();
    return found != nullptr;
}

template <class TKey, class TValue>
void MultiDictionary<TKey, TValue>::Add(const TKey& key, TValue value) {
    ThrowIfNullKey(key);
    if (const Span* span = m_Dictionary.Find(key)) {
        m_LinkedList.AddBefore(span->Terminal(), std::move(value));
        return;
    }
    auto first = m_LinkedList.AddLast(std::move(value));
    auto terminal = m_LinkedList.AddLast(TValue{});
    m_Dictionary.Add(key, Span(std::move(first), std::move(terminal)));
}

template <class TKey, class TValue>
bool MultiDictionary<TKey, TValue>::Remove(const TKey& key, const TValue& value) {
    const Span* found = m_Dictionary.Find(key);
    if (!found) return false;
    const Span span = *found;
    for (auto node = span.First(); node && node != span.Terminal(); node = node->Next()) {
        if (!(node->Value() == value)) continue;
        if (node == span.First()) {
            if (node->Next() == span.Terminal()) {
                m_LinkedList.Remove(span.Terminal());
                m_Dictionary.Remove(key);
            } else {
                m_Dictionary.Set(key, Span(node->Next(), span.Terminal()));
            }
        }
        m_LinkedList.Remove(node);
        return true;
    }
    return false;
}

template <class TKey, class TValue>
bool MultiDictionary<TKey, TValue>::RemoveAll(const TKey& key) {
    const Span* found = m_Dictionary.Find(key);
    if (!found) return false;
    const Span span = *found;
    m_Dictionary.Remove(key);
    auto node = span.First();
    while (node) {
        auto next = node->Next();
        const bool terminal = node == span.Terminal();
        m_LinkedList.Remove(node);
        if (terminal) break;
        node = std::move(next);
    }
    return true;
}

template <class TKey, class TValue>
void MultiDictionary<TKey, TValue>::Clear() {
    m_Dictionary.Clear();
    m_LinkedList.Clear();
}

template <class TKey, class TValue>
MultiDictionary<TKey, TValue>::Enumerator::Enumerator(const Map* dictionary) : m_Map(dictionary) {
    if (!dictionary) throw FrameworkException("Dictionary is invalid.");
}

template <class TKey, class TValue>
auto MultiDictionary<TKey, TValue>::Enumerator::Current() const -> const std::pair<const TKey, Span>& {
    if (!m_OnElement) throw InvalidOperationException(kEnumerationNotOnElementMessage);
    return *m_Enumerator;
}

template <class TKey, class TValue>
bool MultiDictionary<TKey, TValue>::Enumerator::MoveNext() {
    if (!m_Started) {
        m_Enumerator = m_Map->begin();
        m_Started = true;
    } else if (m_Enumerator != m_Map->end()) {
        ++m_Enumerator;
    }
    m_OnElement = m_Enumerator != m_Map->end();
    return m_OnElement;
}

}  // namespace Framework
