#pragma once

#include "framework/reference/ReferencePool.h"
#include "framework/base/Delegate.h"
#include "framework/base/Exceptions.h"
#include "framework/base/Object.h"
#include "framework/event/EventPoolMode.h"
#include "framework/utility/Text.h"

#include <algorithm>
#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace Framework::Event {

namespace detail {
// The pool whose queued delivery runs on this thread: what its handlers
// publish joins that same delivery.
inline thread_local const void* tDeliveringPool = nullptr;
}  // namespace detail

// Publish and subscribe by integer id, for one argument type T (a pooled
// record with an Id). Fire queues from any thread, Update delivers on the
// main thread, FireNow delivers on the calling thread. Subscription belongs
// to the main thread; the handler lists are immutable snapshots, so any
// thread may read them, and no handler ever runs under a lock that a
// publisher needs.
//
// A delivered event goes back to the reference pool when the pool made it.
// One its caller made (on the stack, say) is delivered the same way and stays
// its caller's: nothing here releases or deletes it, and a queued one must
// live until its Update.
template <class T>
class EventPool {
public:
    using Handler = Delegate<void(Object* sender, T& e)>;

    explicit EventPool(EventPoolMode mode) : mEventPoolMode(mode) {}
    ~EventPool() { Shutdown(); }
    EventPool(const EventPool&) = delete;
    EventPool& operator=(const EventPool&) = delete;

    int EventHandlerCount() const {
        std::lock_guard lock(mHandlersMutex);
        std::size_t total = 0;
        for (const auto& [id, list] : mEventHandlers) total += list->size();
        return static_cast<int>(total);
    }
    // Queued and not yet delivered.
    int EventCount() const noexcept { return mEventCount.load(std::memory_order_relaxed); }
    // A copy of every id's handlers; an id whose handlers all left keeps an
    // empty list.
    std::unordered_map<int, std::vector<Handler>> EventHandlers() const {
        std::lock_guard lock(mHandlersMutex);
        std::unordered_map<int, std::vector<Handler>> copy;
        for (const auto& [id, list] : mEventHandlers) copy.emplace(id, *list);
        return copy;
    }

    int Count(int id) const {
        auto list = HandlersOf(id);
        return list ? static_cast<int>(list->size()) : 0;
    }

    bool Check(int id, Handler handler) const {
        if (!handler) throw FrameworkException("Event hander is invalid.");
        auto list = HandlersOf(id);
        return list && std::find(list->begin(), list->end(), handler) != list->end();
    }

    void Subscribe(int id, Handler handler) {
        if (!handler) throw FrameworkException("Event handler is invalid.");
        std::lock_guard lock(mHandlersMutex);
        auto it = mEventHandlers.find(id);
        if (it == mEventHandlers.end()) {
            mEventHandlers.emplace(id, std::make_shared<const HandlerList>(HandlerList{handler}));
            return;
        }
        const HandlerList& current = *it->second;
        const bool present = std::find(current.begin(), current.end(), handler) != current.end();
        if (!HasFlag(mEventPoolMode, EventPoolMode::AllowMultiHandler) ||
            (present && !HasFlag(mEventPoolMode, EventPoolMode::AllowDuplicateHandler))) {
            throw FrameworkException(Utility::Text::Format(
                HasFlag(mEventPoolMode, EventPoolMode::AllowMultiHandler) ? "Event '{0}' not allow duplicate handler."
                                                                          : "Event '{0}' not allow multi handler.",
                id));
        }
        auto next = std::make_shared<HandlerList>(current);
        next->push_back(handler);
        it->second = std::move(next);
    }

    void Unsubscribe(int id, Handler handler) {
        if (!handler) throw FrameworkException("Event handler is invalid.");
        std::lock_guard lock(mHandlersMutex);
        auto it = mEventHandlers.find(id);
        if (it == mEventHandlers.end()) return;
        const HandlerList& current = *it->second;
        auto found = std::find(current.begin(), current.end(), handler);
        if (found == current.end()) return;
        auto next = std::make_shared<HandlerList>(current);
        next->erase(next->begin() + (found - current.begin()));
        it->second = std::move(next);
    }

    // An empty handler removes the default handler.
    void SetDefaultHandler(Handler handler) {
        std::lock_guard lock(mHandlersMutex);
        mDefaultHandler = handler;
    }

    // Queues the event for the next Update; from any thread. From a handler
    // of the running Update it joins that Update.
    void Fire(Object* sender, T* e) {
        if (e == nullptr) throw FrameworkException("Event is invalid.");
        QueuedEvent* entry = QueuedEvent::Create(sender, e);
        mEventCount.fetch_add(1, std::memory_order_relaxed);
        if (detail::tDeliveringPool == this) {
            mDelivering.push_back(entry);
            return;
        }
        std::lock_guard lock(mQueueMutex);
        mEvents.push_back(entry);
    }

    // Delivers at once on the calling thread.
    void FireNow(Object* sender, T* e) {
        if (e == nullptr) throw FrameworkException("Event is invalid.");
        HandleEvent(sender, *e);
    }

    // Delivers what was queued when it began and what its handlers queue
    // meanwhile; what other threads queue meanwhile waits for the next
    // Update. When a handler throws, the undelivered events go back to the
    // front of the queue in order and the exception reaches the caller.
    void Update() {
        if (detail::tDeliveringPool == this) return;  // a handler's own Update: the running one delivers it all
        {
            std::lock_guard lock(mQueueMutex);
            if (mEvents.empty()) return;
            mDelivering.swap(mEvents);
        }
        const void* outer = std::exchange(detail::tDeliveringPool, this);
        try {
            while (!mDelivering.empty()) {
                QueuedEvent* entry = mDelivering.front();
                mDelivering.pop_front();
                mEventCount.fetch_sub(1, std::memory_order_relaxed);
                Object* sender = entry->mSender;
                T* e = entry->mEventArgs;
                ReferencePool::Release(entry);
                HandleEvent(sender, *e);
            }
        } catch (...) {
            detail::tDeliveringPool = outer;
            std::lock_guard lock(mQueueMutex);
            mEvents.insert(mEvents.begin(), mDelivering.begin(), mDelivering.end());
            mDelivering.clear();
            throw;
        }
        detail::tDeliveringPool = outer;
    }

    // Drops every queued event (back to the reference pool, when it came from
    // there) and every handler.
    void Shutdown() {
        std::deque<QueuedEvent*> dropped;
        {
            std::lock_guard lock(mQueueMutex);
            dropped.swap(mEvents);
        }
        dropped.insert(dropped.end(), mDelivering.begin(), mDelivering.end());
        mDelivering.clear();
        mEventCount.store(0, std::memory_order_relaxed);
        for (QueuedEvent* entry : dropped) {
            T* e = entry->mEventArgs;
            ReferencePool::Release(entry);
            GiveBack(*e);
        }
        std::lock_guard lock(mHandlersMutex);
        mEventHandlers.clear();
        mDefaultHandler = Handler();
    }

private:
    using HandlerList = std::vector<Handler>;
    using Snapshot = std::shared_ptr<const HandlerList>;

    // One queue entry: who sent which event.
    class QueuedEvent : public IReference {
    public:
        static QueuedEvent* Create(Object* sender, T* e) {
            QueuedEvent* entry = ReferencePool::Acquire<QueuedEvent>();
            entry->mSender = sender;
            entry->mEventArgs = e;
            return entry;
        }
        void Clear() override {
            mSender = nullptr;
            mEventArgs = nullptr;
        }
        Object* mSender = nullptr;
        T* mEventArgs = nullptr;
    };

    Snapshot HandlersOf(int id) const {
        std::lock_guard lock(mHandlersMutex);
        auto it = mEventHandlers.find(id);
        return it == mEventHandlers.end() ? nullptr : it->second;
    }

    // A pooled event back to the reference pool; a caller's own stays theirs.
    static void GiveBack(T& e) {
        if (e.IsFromPool()) ReferencePool::Release(&e);
    }

    // Handlers run in subscription order over the list as it was when the
    // delivery began. A pooled event goes back to the reference pool
    // afterwards, also when a handler throws.
    void HandleEvent(Object* sender, T& e) {
        const int id = e.Id();
        Snapshot list;
        Handler fallback;
        {
            std::lock_guard lock(mHandlersMutex);
            if (auto it = mEventHandlers.find(id); it != mEventHandlers.end()) list = it->second;
            else fallback = mDefaultHandler;
        }
        bool unhandled = false;
        try {
            if (list) {
                for (const Handler& handler : *list) handler(sender, e);
            } else if (fallback) {
                fallback(sender, e);
            } else {
                unhandled = !HasFlag(mEventPoolMode, EventPoolMode::AllowNoHandler);
            }
        } catch (...) {
            GiveBack(e);
            throw;
        }
        GiveBack(e);
        if (unhandled) throw FrameworkException(Utility::Text::Format("Event '{0}' not allow no handler.", id));
    }

    mutable std::mutex mHandlersMutex;
    std::unordered_map<int, Snapshot> mEventHandlers;
    Handler mDefaultHandler;

    std::mutex mQueueMutex;
    std::deque<QueuedEvent*> mEvents;
    // The batch the running Update delivers; main thread only.
    std::deque<QueuedEvent*> mDelivering;
    std::atomic<int> mEventCount{0};
    const EventPoolMode mEventPoolMode;
};

}  // namespace Framework::Event
