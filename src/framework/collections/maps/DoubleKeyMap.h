#pragma once

#include "framework/base/CheckedIterator.h"
#include "framework/collections/maps/DoubleKeyMapNode.h"
#include "framework/collections/NullValue.h"

#include <boost/multi_index/hashed_index.hpp>
#include <boost/multi_index/member.hpp>
#include <boost/multi_index_container.hpp>

#include <functional>

namespace Framework::DataStruct {

// Each value under two keys, one of each kind, bound one-to-one: a key of
// either kind belongs to at most one entry.
template <class TKey1, class TKey2, class TValue>
class DoubleKeyMap {
public:
    int length() const noexcept { return static_cast<int>(m_Nodes.size()); }
    bool HasKey1(const TKey1& key) const;
    bool HasKey2(const TKey2& key) const;
    // The value of the entry, or the default value when there is none.
    TValue getByKey1(const TKey1& key) const;
    TValue getByKey2(const TKey2& key) const;

    // False, and no change, when the keys belong to different entries, or one
    // of them to an entry the other does not belong to.
    bool Set(const TKey1& key1, const TKey2& key2, const TValue& value);
    bool DeleteByKey1(const TKey1& key);
    bool DeleteByKey2(const TKey2& key);
    void Clear();

    // callback(key, value) -> bool in the order of the first or the second
    // key; false stops. Changing only a value does not disturb the walk.
    template <class F>
    void Foreach1(F&& callback) const { Walk<0>(callback, [](const Node& n) -> const TKey1& { return n.key1; }); }
    template <class F>
    void Foreach2(F&& callback) const { Walk<1>(callback, [](const Node& n) -> const TKey2& { return n.key2; }); }

private:
    using Node = DoubleKeyMapNode<TKey1, TKey2, TValue>;
    using Nodes = boost::multi_index_container<
        Node, boost::multi_index::indexed_by<
                  boost::multi_index::hashed_unique<boost::multi_index::member<Node, TKey1, &Node::key1>, std::hash<TKey1>>,
                  boost::multi_index::hashed_unique<boost::multi_index::member<Node, TKey2, &Node::key2>, std::hash<TKey2>>>>;

    template <int N, class Key>
    const Node* Find(const Key& key) const {
        ThrowIfNullKey(key);
        const auto& index = m_Nodes.template get<N>();
        auto it = index.find(key);
        return it == index.end() ? nullptr : &*it;
    }
    template <int N, class Key>
    bool Erase(const Key& key) {
        ThrowIfNullKey(key);
        if (m_Nodes.template get<N>().erase(key) == 0) return false;
        mVersion.Bump();
        return true;
    }
    template <int N, class F, class KeyOf>
    void Walk(F& callback, KeyOf keyOf) const;

    Nodes m_Nodes;
    CollectionVersion mVersion;
};

template <class TKey1, class TKey2, class TValue>
bool DoubleKeyMap<TKey1, TKey2, TValue>::HasKey1(const TKey1& key) const {
    return Find<0>(key) != nullptr;
}

template <class TKey1, class TKey2, class TValue>
bool DoubleKeyMap<TKey1, TKey2, TValue>::HasKey2(const TKey2& key) const {
    return Find<1>(key) != nullptr;
}

template <class TKey1, class TKey2, class TValue>
TValue DoubleKeyMap<TKey1, TKey2, TValue>::getByKey1(const TKey1& key) const {
    const Node* node = Find<0>(key);
    return node ? node->value : TValue{};
}

template <class TKey1, class TKey2, class TValue>
TValue DoubleKeyMap<TKey1, TKey2, TValue>::getByKey2(const TKey2& key) const {
    const Node* node = Find<1>(key);
    return node ? node->value : TValue{};
}

template <class TKey1, class TKey2, class TValue>
bool DoubleKeyMap<TKey1, TKey2, TValue>::Set(const TKey1& key1, const TKey2& key2, const TValue& value) {
    const Node* byKey1 = Find<0>(key1);
    const Node* byKey2 = Find<1>(key2);
    if (byKey1 != byKey2) return false;
    if (byKey1) {
        byKey1->value = value;
        return true;
    }
    m_Nodes.insert(Node(key1, key2, value));
    mVersion.Bump();
    return true;
}

template <class TKey1, class TKey2, class TValue>
bool DoubleKeyMap<TKey1, TKey2, TValue>::DeleteByKey1(const TKey1& key) {
    return Erase<0>(key);
}

template <class TKey1, class TKey2, class TValue>
bool DoubleKeyMap<TKey1, TKey2, TValue>::DeleteByKey2(const TKey2& key) {
    return Erase<1>(key);
}

template <class TKey1, class TKey2, class TValue>
void DoubleKeyMap<TKey1, TKey2, TValue>::Clear() {
    m_Nodes.clear();
    mVersion.Bump();
}

template <class TKey1, class TKey2, class TValue>
template <int N, class F, class KeyOf>
void DoubleKeyMap<TKey1, TKey2, TValue>::Walk(F& callback, KeyOf keyOf) const {
    const auto& index = m_Nodes.template get<N>();
    using It = CheckedIterator<typename std::remove_cvref_t<decltype(index)>::const_iterator>;
    for (It it(index.begin(), index.end(), &mVersion), end(index.end(), index.end(), &mVersion); it != end; ++it) {
        // Copies: the callback may delete the entry it was given.
        const auto key = keyOf(*it);
        const TValue value = it->value;
        if (!callback(key, value)) return;
    }
}

}  // namespace Framework::DataStruct
