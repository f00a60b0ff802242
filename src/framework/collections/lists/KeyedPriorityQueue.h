#pragma once

#include "framework/base/Delegate.h"
#include "framework/base/Exceptions.h"
#include "framework/base/List.h"
#include "framework/collections/NullValue.h"

#include <functional>
#include <type_traits>
#include <utility>
#include <vector>

namespace Framework {

// What FirstElementChanged reports: the head before and after the change; an
// absent head is the default value (a null pointer).
template <class T>
class KeyedPriorityQueueHeadChangedEventArgs {
public:
    KeyedPriorityQueueHeadChangedEventArgs(T oldFirstElement, T newFirstElement)
        : newFirstElement(std::move(newFirstElement)), oldFirstElement(std::move(oldFirstElement)) {}

    const T& NewFirstElement() const noexcept { return newFirstElement; }
    const T& OldFirstElement() const noexcept { return oldFirstElement; }

private:
    T newFirstElement;
    T oldFirstElement;
};

// A binary-heap priority queue whose entries carry a key, so an entry can be
// removed by key and searched by priority. The order is decided by IsHigher
// alone (smallest priority first by default; equal counts as higher).
// `V` is an object handle: its default value means "no value", and an entry's
// value is never null. Keys are not unique.
template <class K, class V, class P>
class KeyedPriorityQueue {
public:
    using HeadChangedEventArgs = KeyedPriorityQueueHeadChangedEventArgs<V>;
    using HeadChangedEvent = MulticastDelegate<void(KeyedPriorityQueue*, const HeadChangedEventArgs&)>;

    KeyedPriorityQueue();
    virtual ~KeyedPriorityQueue() = default;
    KeyedPriorityQueue(const KeyedPriorityQueue&) = delete;
    KeyedPriorityQueue& operator=(const KeyedPriorityQueue&) = delete;

    int Count() const noexcept { return size; }

    // ArgumentNullException for a null value.
    void Enqueue(K key, V value, P priority);
    // The head's value, or no value when empty.
    V Dequeue();
    V Peek() const { return size >= 1 ? heap[1].Value : V{}; }
    // Removes the first entry in slot order whose key equals `key`.
    V Remove(const K& key);
    // The first value in heap pre-order whose entry satisfies
    // IsHigher(entry priority, priority) and `match`.
    template <class F>
        requires std::is_invocable_r_v<bool, F&, const V&>
    V FindByPriority(const P& priority, F&& match) const;
    // Empties the queue without raising the event.
    void Clear();

    // Snapshots in slot order, not priority order.
    List<K> Keys() const;
    List<V> Values() const;

    // Raised after the heap changed, on the caller's thread; subscribing is
    // safe from any thread. A handler's exception reaches the caller.
    HeadChangedEvent FirstElementChanged;

protected:
    virtual bool IsHigher(const P& p1, const P& p2) const { return !priorityComparer(p2, p1); }

private:
    struct HeapNode {
        HeapNode() = default;
        HeapNode(K key, V value, P priority)
            : Key(std::move(key)), Value(std::move(value)), Priority(std::move(priority)) {}
        K Key{};
        V Value{};
        P Priority{};
    };

    V DequeueImpl();
    void Heapify(int i);
    void Swap(int i, int j) noexcept { std::swap(heap[i], heap[j]); }
    // Moves the node in slot i up while it is higher than its parent.
    void SiftUp(int i);
    template <class F>
    V Search(const P& priority, int i, F& match) const;
    void RaiseHeadChangedEvent(const V& oldHead, const V& newHead);

    std::vector<HeapNode> heap;
    const HeapNode placeHolder{};
    const std::less<P> priorityComparer{};
    int size = 0;
};

template <class K, class V, class P>
KeyedPriorityQueue<K, V, P>::KeyedPriorityQueue() {
    heap.push_back(placeHolder);
}

template <class K, class V, class P>
void KeyedPriorityQueue<K, V, P>::Enqueue(K key, V value, P priority) {
    ThrowIfNull(value, "value");
    const V oldHead = Peek();
    ++size;
    if (size == static_cast<int>(heap.size())) heap.push_back(placeHolder);
    heap[size] = HeapNode(std::move(key), std::move(value), std::move(priority));
    SiftUp(size);
    RaiseHeadChangedEvent(oldHead, Peek());
}

template <class K, class V, class P>
V KeyedPriorityQueue<K, V, P>::Dequeue() {
    V result = size >= 1 ? DequeueImpl() : V{};
    // The event reports no old head here, and fires whenever a head remains.
    RaiseHeadChangedEvent(V{}, Peek());
    return result;
}

template <class K, class V, class P>
V KeyedPriorityQueue<K, V, P>::DequeueImpl() {
    V result = std::move(heap[1].Value);
    heap[1] = std::move(heap[size]);
    heap[size] = placeHolder;
    --size;
    Heapify(1);
    return result;
}

template <class K, class V, class P>
void KeyedPriorityQueue<K, V, P>::Heapify(int i) {
    // The sinking node is held aside and children move up into the hole:
    // the same choices as swapping it down step by step, with the same ties
    // (a child equal to it moves up; of two equal children, the right one).
    HeapNode node = std::move(heap[i]);
    for (;;) {
        int chosen = i;
        const P* chosenPriority = &node.Priority;
        if (2 * i <= size && IsHigher(heap[2 * i].Priority, *chosenPriority)) {
            chosen = 2 * i;
            chosenPriority = &heap[chosen].Priority;
        }
        if (2 * i + 1 <= size && IsHigher(heap[2 * i + 1].Priority, *chosenPriority)) chosen = 2 * i + 1;
        if (chosen == i) break;
        heap[i] = std::move(heap[chosen]);
        i = chosen;
    }
    heap[i] = std::move(node);
}

template <class K, class V, class P>
void KeyedPriorityQueue<K, V, P>::SiftUp(int i) {
    HeapNode node = std::move(heap[i]);
    while (i > 1 && IsHigher(node.Priority, heap[i / 2].Priority)) {
        heap[i] = std::move(heap[i / 2]);
        i /= 2;
    }
    heap[i] = std::move(node);
}

template <class K, class V, class P>
V KeyedPriorityQueue<K, V, P>::Remove(const K& key) {
    if (size < 1) return V{};
    const V oldHead = Peek();
    int j = 1;
    while (j <= size && !(heap[j].Key == key)) ++j;
    if (j > size) return V{};
    V result = heap[j].Value;
    Swap(j, size);
    heap[size] = placeHolder;
    --size;
    if (j <= size) {
        if (j > 1 && IsHigher(heap[j].Priority, heap[j / 2].Priority)) SiftUp(j);
        else Heapify(j);
    }
    RaiseHeadChangedEvent(oldHead, Peek());
    return result;
}

template <class K, class V, class P>
template <class F>
    requires std::is_invocable_r_v<bool, F&, const V&>
V KeyedPriorityQueue<K, V, P>::FindByPriority(const P& priority, F&& match) const {
    if (size < 1) return V{};
    return Search(priority, 1, match);
}

template <class K, class V, class P>
template <class F>
V KeyedPriorityQueue<K, V, P>::Search(const P& priority, int i, F& match) const {
    if (!IsHigher(heap[i].Priority, priority)) return V{};
    if (!IsNullValue(heap[i].Value) && match(heap[i].Value)) return heap[i].Value;
    if (2 * i <= size)
        if (V found = Search(priority, 2 * i, match); !IsNullValue(found)) return found;
    if (2 * i + 1 <= size) return Search(priority, 2 * i + 1, match);
    return V{};
}

template <class K, class V, class P>
void KeyedPriorityQueue<K, V, P>::Clear() {
    heap.clear();
    heap.push_back(placeHolder);
    size = 0;
}

template <class K, class V, class P>
List<K> KeyedPriorityQueue<K, V, P>::Keys() const {
    List<K> keys;
    keys.Reserve(static_cast<std::size_t>(size));
    for (int i = 1; i <= size; ++i) keys.Add(heap[i].Key);
    return keys;
}

template <class K, class V, class P>
List<V> KeyedPriorityQueue<K, V, P>::Values() const {
    List<V> values;
    values.Reserve(static_cast<std::size_t>(size));
    for (int i = 1; i <= size; ++i) values.Add(heap[i].Value);
    return values;
}

template <class K, class V, class P>
void KeyedPriorityQueue<K, V, P>::RaiseHeadChangedEvent(const V& oldHead, const V& newHead) {
    if (oldHead == newHead || !FirstElementChanged.HasHandlers()) return;
    FirstElementChanged.Invoke(this, HeadChangedEventArgs(oldHead, newHead));
}

}  // namespace Framework
