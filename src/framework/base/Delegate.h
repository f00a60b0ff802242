#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <type_traits>
#include <utility>
#include <vector>

namespace Framework {

template <class Signature>
class Delegate;

// A comparable callable: a free function, or a member function bound to an
// instance. Two delegates are equal when they call the same function on the
// same instance, so "the same handler" can be removed again. No allocation.
template <class R, class... Args>
class Delegate<R(Args...)> {
public:
    using FunctionPointer = R (*)(Args...);

    constexpr Delegate() noexcept = default;
    Delegate(FunctionPointer function) noexcept  // NOLINT(google-explicit-constructor)
        : mTarget(reinterpret_cast<const void*>(function)), mStub(&CallFree) {}

    template <auto Method, class C>
    static Delegate Bind(C* instance) noexcept {
        Delegate d;
        d.mInstance = const_cast<void*>(static_cast<const void*>(instance));
        d.mTarget = &Tag<Method>::Id;
        d.mStub = &CallMember<Method, C>;
        return d;
    }

    R operator()(Args... args) const { return mStub(mInstance, mTarget, std::forward<Args>(args)...); }

    explicit operator bool() const noexcept { return mStub != nullptr; }
    const void* Instance() const noexcept { return mInstance; }

    friend bool operator==(const Delegate& a, const Delegate& b) noexcept {
        return a.mInstance == b.mInstance && a.mTarget == b.mTarget;
    }

private:
    // One address per bound method: function addresses may be folded by the
    // optimiser, variables may not.
    template <auto Method>
    struct Tag {
        static constexpr char Id = 0;
    };

    static R CallFree(void*, const void* target, Args... args) {
        return reinterpret_cast<FunctionPointer>(const_cast<void*>(target))(std::forward<Args>(args)...);
    }

    template <auto Method, class C>
    static R CallMember(void* instance, const void*, Args... args) {
        return (static_cast<C*>(instance)->*Method)(std::forward<Args>(args)...);
    }

    void* mInstance = nullptr;
    const void* mTarget = nullptr;
    R (*mStub)(void*, const void*, Args...) = nullptr;
};

namespace detail {
template <class M>
struct MemberSignature;
template <class C, class R, class... A>
struct MemberSignature<R (C::*)(A...)> { using Type = R(A...); };
template <class C, class R, class... A>
struct MemberSignature<R (C::*)(A...) const> { using Type = R(A...); };
template <class C, class R, class... A>
struct MemberSignature<R (C::*)(A...) noexcept> { using Type = R(A...); };
template <class C, class R, class... A>
struct MemberSignature<R (C::*)(A...) const noexcept> { using Type = R(A...); };
}  // namespace detail

// MakeDelegate<&Window::OnClick>(this)
template <auto Method, class C>
auto MakeDelegate(C* instance) noexcept {
    using Signature = typename detail::MemberSignature<decltype(Method)>::Type;
    return Delegate<Signature>::template Bind<Method>(instance);
}

// Removes what it was given on destruction; move-only.
class Subscription {
public:
    Subscription() = default;
    explicit Subscription(std::function<void()> remove) : mRemove(std::move(remove)) {}
    Subscription(Subscription&& other) noexcept : mRemove(std::exchange(other.mRemove, nullptr)) {}
    Subscription& operator=(Subscription&& other) noexcept {
        if (this != &other) {
            Reset();
            mRemove = std::exchange(other.mRemove, nullptr);
        }
        return *this;
    }
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription() { Reset(); }

    void Reset() {
        if (auto remove = std::exchange(mRemove, nullptr)) remove();
    }
    explicit operator bool() const noexcept { return static_cast<bool>(mRemove); }

private:
    std::function<void()> mRemove;
};

template <class Signature>
class MulticastDelegate;

// A multicast list of handlers. Copy-on-write: adding, removing and raising
// are safe from any thread; a raise calls the handlers present when it began.
// Handlers are called without any lock held. A Subscription may outlive the
// list; it then has nothing left to remove.
template <class... Args>
class MulticastDelegate<void(Args...)> {
public:
    using Handler = Delegate<void(Args...)>;
    using Token = std::uint64_t;

    MulticastDelegate() = default;
    MulticastDelegate(const MulticastDelegate&) = delete;
    MulticastDelegate& operator=(const MulticastDelegate&) = delete;

    void Add(Handler handler) {
        if (!handler) return;
        mState->Mutate([&](Entries& entries) { entries.push_back(Entry{handler, nullptr, 0}); });
    }

    // A lambda or other callable that the list owns; remove it by its token.
    template <class F>
        requires(!std::is_convertible_v<F, Handler> && std::is_invocable_v<F&, Args...>)
    Token Add(F&& function) {
        auto owned = std::make_shared<std::function<void(Args...)>>(std::forward<F>(function));
        Token token = 0;
        mState->Mutate([&](Entries& entries) {
            token = ++mState->nextToken;
            entries.push_back(Entry{Handler(), std::move(owned), token});
        });
        return token;
    }

    // Removes the last occurrence of the handler; false when it was not there.
    bool Remove(Handler handler) { return mState->Remove(handler); }
    bool Remove(Token token) { return mState->Remove(token); }

    [[nodiscard]] Subscription Subscribe(Handler handler) {
        Add(handler);
        return Subscription([state = std::weak_ptr<State>(mState), handler] {
            if (auto live = state.lock()) live->Remove(handler);
        });
    }
    template <class F>
        requires(!std::is_convertible_v<F, Handler> && std::is_invocable_v<F&, Args...>)
    [[nodiscard]] Subscription Subscribe(F&& function) {
        Token token = Add(std::forward<F>(function));
        return Subscription([state = std::weak_ptr<State>(mState), token] {
            if (auto live = state.lock()) live->Remove(token);
        });
    }

    void Clear() {
        std::lock_guard lock(mState->mutex);
        mState->Publish(nullptr);
    }

    std::size_t Count() const {
        auto snapshot = mState->Snapshot();
        return snapshot ? snapshot->size() : 0;
    }
    bool Empty() const { return Count() == 0; }
    // Lock-free, for raisers on a hot path that skip building arguments when
    // nobody listens.
    bool HasHandlers() const noexcept { return mState->hasHandlers.load(std::memory_order_acquire); }

    // Exceptions from a handler stop the raise and reach the caller.
    void Invoke(Args... args) const {
        auto snapshot = mState->Snapshot();
        if (!snapshot) return;
        for (const Entry& entry : *snapshot) {
            if (entry.owned) (*entry.owned)(args...);
            else entry.handler(args...);
        }
    }
    void operator()(Args... args) const { Invoke(args...); }

    // Calls every handler even when some throw; each exception is handed to
    // `onError` and the raise goes on.
    template <class OnError>
    void InvokeEach(OnError&& onError, Args... args) const {
        auto snapshot = mState->Snapshot();
        if (!snapshot) return;
        for (const Entry& entry : *snapshot) {
            try {
                if (entry.owned) (*entry.owned)(args...);
                else entry.handler(args...);
            } catch (const std::exception& e) {
                onError(e);
            }
        }
    }

private:
    struct Entry {
        Handler handler;
        std::shared_ptr<std::function<void(Args...)>> owned;
        Token token;
    };
    using Entries = std::vector<Entry>;

    // Shared with the subscriptions, which hold it weakly.
    struct State {
        mutable std::mutex mutex;
        std::shared_ptr<const Entries> entries;
        std::atomic<bool> hasHandlers{false};
        Token nextToken = 0;

        std::shared_ptr<const Entries> Snapshot() const {
            std::lock_guard lock(mutex);
            return entries;
        }

        // Under the lock.
        void Publish(std::shared_ptr<Entries> next) {
            entries = next && !next->empty() ? std::move(next) : nullptr;
            hasHandlers.store(entries != nullptr, std::memory_order_release);
        }

        template <class F>
        void Mutate(F&& change) {
            std::lock_guard lock(mutex);
            auto next = entries ? std::make_shared<Entries>(*entries) : std::make_shared<Entries>();
            change(*next);
            Publish(std::move(next));
        }

        bool Remove(Handler handler) {
            return RemoveLast([&](const Entry& e) { return !e.owned && e.handler == handler; });
        }
        bool Remove(Token token) {
            return token != 0 && RemoveLast([&](const Entry& e) { return e.token == token; });
        }

        template <class P>
        bool RemoveLast(P&& matches) {
            std::lock_guard lock(mutex);
            if (!entries) return false;
            for (std::size_t i = entries->size(); i-- > 0;) {
                if (!matches((*entries)[i])) continue;
                auto next = std::make_shared<Entries>(*entries);
                next->erase(next->begin() + static_cast<std::ptrdiff_t>(i));
                Publish(std::move(next));
                return true;
            }
            return false;
        }
    };

    std::shared_ptr<State> mState = std::make_shared<State>();
};

}  // namespace Framework
