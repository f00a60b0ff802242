#pragma once

#include "framework/base/Reference.h"
#include "framework/base/Type.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <type_traits>

namespace Framework {

// The free records and counters of one concrete record type. Thread-safe:
// the queue has its own lock, the counters are atomic.
class ReferenceCollection {
public:
    explicit ReferenceCollection(const Type& referenceType) : mReferenceType(&referenceType) {}
    ReferenceCollection(const ReferenceCollection&) = delete;
    ReferenceCollection& operator=(const ReferenceCollection&) = delete;

    const Type& ReferenceType() const noexcept { return *mReferenceType; }

    int UnusedReferenceCount() const;
    int UsingReferenceCount() const noexcept { return mUsingReferenceCount.load(std::memory_order_relaxed); }
    int AcquireReferenceCount() const noexcept { return mAcquireReferenceCount.load(std::memory_order_relaxed); }
    int ReleaseReferenceCount() const noexcept { return mReleaseReferenceCount.load(std::memory_order_relaxed); }
    int AddReferenceCount() const noexcept { return mAddReferenceCount.load(std::memory_order_relaxed); }
    int RemoveReferenceCount() const noexcept { return mRemoveReferenceCount.load(std::memory_order_relaxed); }

    // The oldest free record, or a new one.
    template <class T>
    T* Acquire() {
        CheckType(TypeOf<T>());
        IReference* record = TakeFree();
        if (record == nullptr) record = HandOut(std::make_unique<T>());
        return static_cast<T*>(record);
    }
    IReference* Acquire();

    // Takes the record back; `strict` makes a second release an error
    // instead of a no-op.
    void Release(IReference& reference, bool strict);

    template <class T>
    void Add(int count) {
        CheckType(TypeOf<T>());
        AddCreated(count, [] { return std::unique_ptr<IReference>(std::make_unique<T>()); });
    }
    void Add(int count);
    void Remove(int count);
    void RemoveAll();

private:
    friend class ReferencePool;

    void CheckType(const Type& type) const;
    // Counters change only under the lock, so a plain store suffices and
    // readers still see whole values.
    static void Bump(std::atomic<std::int32_t>& counter, std::int32_t delta) noexcept {
        counter.store(counter.load(std::memory_order_relaxed) + delta, std::memory_order_relaxed);
    }
    IReference* TakeFree();
    IReference* HandOut(std::unique_ptr<IReference> record);
    std::unique_ptr<IReference> Create() const;
    template <class F>
    void AddCreated(int count, F&& create);
    void ResetCounters() noexcept;

    const Type* mReferenceType;
    mutable std::mutex mMutex;
    std::deque<std::unique_ptr<IReference>> mReferences;
    std::atomic<std::int32_t> mUsingReferenceCount{0};
    std::atomic<std::int32_t> mAcquireReferenceCount{0};
    std::atomic<std::int32_t> mReleaseReferenceCount{0};
    std::atomic<std::int32_t> mAddReferenceCount{0};
    std::atomic<std::int32_t> mRemoveReferenceCount{0};
    // Whether the pool's type table currently lists this collection.
    std::atomic<bool> mListed{false};
};

template <class F>
void ReferenceCollection::AddCreated(int count, F&& create) {
    for (int i = 0; i < count; ++i) {
        auto record = create();
        ReferenceAccess::Transition(*record, ReferenceState::Detached, ReferenceState::Free);
        ReferenceAccess::SetOwner(*record, this);
        std::lock_guard lock(mMutex);
        mReferences.push_back(std::move(record));
        Bump(mAddReferenceCount, 1);
    }
}

}  // namespace Framework
