#pragma once

#include "framework/base/Dictionary.h"
#include "framework/collections/lists/LinkedList.h"
#include "framework/collections/NullValue.h"

#include <type_traits>
#include <utility>

namespace Framework {

// An ordered map: its pairs form a sequence that grows and shrinks at both
// ends, and a dictionary from key to list node gives constant-time lookup,
// update and removal by key. Keys are unique.
template <class TKey, class TValue>
class MappedLinkedList {
public:
    MappedLinkedList() = default;

    int Count() const noexcept { return m_List.Count(); }
    // The first and last values, or the default value when empty.
    TValue Head() const;
    TValue Tail() const;
    bool Has(const TKey& key) const { return m_Map.ContainsKey(key); }
    TValue GetByKey(const TKey& key) const;

    // A present key keeps its place; an absent one is pushed at the back.
    void SetByKey(const TKey& key, TValue value);
    // False and no change when the key is present.
    bool PushFront(const TKey& key, TValue value);
    bool PushBack(const TKey& key, TValue value);
    // The removed value, or the default value when empty.
    TValue PopFront();
    TValue PopBack();
    bool RemoveByKey(const TKey& key);

    // callback(index, key, value) -> bool, front to back (indices 0, 1, ...)
    // or back to front (Count - 1 down); false ends the walk. The walk follows
    // the links as they are at each step: a pair pushed ahead of it is
    // visited, and removing the pair being visited ends the walk.
    template <class F>
        requires std::is_invocable_r_v<bool, F&, int, const TKey&, const TValue&>
    void Foreach(F&& callback) const;
    template <class F>
        requires std::is_invocable_r_v<bool, F&, int, const TKey&, const TValue&>
    void ForeachBack(F&& callback) const;

    void Clear();

private:
    struct MappedLinkedListItem {
        TKey key{};
        TValue value{};
    };
    using List = LinkedList<MappedLinkedListItem>;
    using NodePtr = typename List::NodePtr;

    bool Push(const TKey& key, TValue value, bool front);
    TValue Pop(const NodePtr& node);

    Dictionary<TKey, NodePtr> m_Map;
    List m_List;
};

template <class TKey, class TValue>
TValue MappedLinkedList<TKey, TValue>::Head() const {
    const auto& node = m_List.First();
    return node ? node->Value().value : TValue{};
}

template <class TKey, class TValue>
TValue MappedLinkedList<TKey, TValue>::Tail() const {
    const auto& node = m_List.Last();
    return node ? node->Value().value : TValue{};
}

template <class TKey, class TValue>
TValue MappedLinkedList<TKey, TValue>::GetByKey(const TKey& key) const {
    const NodePtr* node = m_Map.Find(key);
    return node ? (*node)->Value().value : TValue{};
}

template <class TKey, class TValue>
void MappedLinkedList<TKey, TValue>::SetByKey(const TKey& key, TValue value) {
    if (NodePtr* node = m_Map.Find(key)) {
        (*node)->Value().value = std::move(value);
        return;
    }
    Push(key, std::move(value), false);
}

template <class TKey, class TValue>
bool MappedLinkedList<TKey, TValue>::PushFront(const TKey& key, TValue value) {
    return Push(key, std::move(value), true);
}

template <class TKey, class TValue>
bool MappedLinkedList<TKey, TValue>::PushBack(const TKey& key, TValue value) {
    return Push(key, std::move(value), false);
}

template <class TKey, class TValue>
bool MappedLinkedList<TKey, TValue>::Push(const TKey& key, TValue value, bool front) {
    ThrowIfNullKey(key);
    if (m_Map.ContainsKey(key)) return false;
    auto node = std::make_shared<typename List::Node>(MappedLinkedListItem{key, std::move(value)});
    m_Map.Add(key, node);
    if (front) m_List.AddFirst(node);
    else m_List.AddLast(node);
    return true;
}

template <class TKey, class TValue>
TValue MappedLinkedList<TKey, TValue>::PopFront() {
    NodePtr node = m_List.First();
    return node ? Pop(node) : TValue{};
}

template <class TKey, class TValue>
TValue MappedLinkedList<TKey, TValue>::PopBack() {
    NodePtr node = m_List.Last();
    return node ? Pop(node) : TValue{};
}

template <class TKey, class TValue>
TValue MappedLinkedList<TKey, TValue>::Pop(const NodePtr& node) {
    m_List.Remove(node);
    m_Map.Remove(node->Value().key);
    return std::move(node->Value().value);
}

template <class TKey, class TValue>
bool MappedLinkedList<TKey, TValue>::RemoveByKey(const TKey& key) {
    const NodePtr* found = m_Map.Find(key);
    if (!found) return false;
    NodePtr node = *found;
    m_List.Remove(node);
    m_Map.Remove(key);
    return true;
}

template <class TKey, class TValue>
template <class F>
    requires std::is_invocable_r_v<bool, F&, int, const TKey&, const TValue&>
void MappedLinkedList<TKey, TValue>::Foreach(F&& callback) const {
    int index = 0;
    // Each step holds its node, so the callback may remove it safely.
    for (NodePtr node = m_List.First(); node; node = node->Next(), ++index)
        if (!callback(index, node->Value().key, node->Value().value)) return;
}

template <class TKey, class TValue>
template <class F>
    requires std::is_invocable_r_v<bool, F&, int, const TKey&, const TValue&>
void MappedLinkedList<TKey, TValue>::ForeachBack(F&& callback) const {
    int index = Count() - 1;
    for (NodePtr node = m_List.Last(); node; node = node->Previous(), --index)
        if (!callback(index, node->Value().key, node->Value().value)) return;
}

template <class TKey, class TValue>
void MappedLinkedList<TKey, TValue>::Clear() {
    m_Map.Clear();
    m_List.Clear();
}

}  // namespace Framework
