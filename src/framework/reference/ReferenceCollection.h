#pragma once

#include "framework/base/Reference.h"
#include "framework/base/Type.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <type_traits>
#include <vector>

namespace Framework {

namespace detail {
struct ReferenceThreadCache;
struct ReferenceThreadCaches;
}  // namespace detail

// The free records and counters of one concrete record type. Thread-safe.
//
// Free records sit in a shared first-in first-out queue and, in front of it,
// in a small cache per thread: a thread gives records back to its own cache
// and takes the oldest of them while the shared queue is empty, so the
// common path takes no shared lock and writes no shared memory. Seen from
// one thread the order stays first-in first-out: whatever reaches the
// shared queue from a thread is older than what its cache holds, and the
// shared queue is served first. The counters are kept per cache and summed
// when read; the free records of every cache count as unused, and Remove,
// RemoveAll and the pool's ReleaseUnused and ClearAll reach them. A thread
// that ends gives its cached records to the shared queue.
class ReferenceCollection {
public:
    explicit ReferenceCollection(const Type& referenceType);
    ~ReferenceCollection();
    ReferenceCollection(const ReferenceCollection&) = delete;
    ReferenceCollection& operator=(const ReferenceCollection&) = delete;

    const Type& ReferenceType() const noexcept { return *mReferenceType; }

    int UnusedReferenceCount() const;
    int UsingReferenceCount() const noexcept;
    int AcquireReferenceCount() const noexcept;
    int ReleaseReferenceCount() const noexcept;
    int AddReferenceCount() const noexcept;
    int RemoveReferenceCount() const noexcept;

    // The oldest free record, or a new one.
    template <class T>
    T* Acquire() {
        static const Type& type = TypeOf<T>();
        CheckType(type);
        return Take<T>();
    }
    IReference* Acquire();

    // Takes back a record this collection made; `strict` makes a second
    // release an error instead of a no-op. Any other record raises
    // InvalidOperationException.
    void Release(IReference& reference, bool strict);

    template <class T>
    void Add(int count) {
        CheckType(TypeOf<T>());
        AddCreated(count, [](const ReferenceCollection&) -> std::unique_ptr<IReference> {
            return std::make_unique<T>();
        });
    }
    void Add(int count);
    void Remove(int count);
    void RemoveAll();

private:
    friend class ReferencePool;
    friend struct detail::ReferenceThreadCache;
    friend struct detail::ReferenceThreadCaches;

    // The shared part's counters; each thread's cache counts its own part,
    // and a read sums them. Using is acquisitions less accepted releases.
    enum Counter : int { kAcquire, kRelease, kAdd, kRemove, kCounterCount };
    struct Counters {
        std::atomic<std::int32_t> value[kCounterCount]{};
    };

    using Cache = detail::ReferenceThreadCache;
    using Factory = std::unique_ptr<IReference> (*)(const ReferenceCollection&);

    // Acquire<T> once T is known to be the collection's type.
    template <class T>
    T* Take() {
        IReference* record = TakeFree();
        if (record == nullptr) record = HandOut(std::make_unique<T>());
        return static_cast<T*>(record);
    }
    void CheckType(const Type& type) const {
        if (&type != mReferenceType) ThrowTypeInvalid();
    }
    [[noreturn]] static void ThrowTypeInvalid();
    IReference* TakeFree();
    IReference* TakeSlow();
    IReference* HandOut(std::unique_ptr<IReference> record);
    void PutSlow(IReference& record);
    // A release that takes nothing back: not this collection's record, or
    // free already (an error only when strict).
    [[gnu::cold]] void Refuse(const IReference& reference, bool strict) const;
    std::unique_ptr<IReference> Create() const;
    void AddCreated(int count, Factory create);
    // Drops up to `count` free records, oldest first: the shared queue, then
    // the calling thread's cache, then the other threads' caches.
    void Drop(std::size_t count, bool resetCounters);
    // The pool's ClearAll: every free record dropped, every counter 0.
    void DropAllAndReset() { Drop(SIZE_MAX, true); }

    Cache* LocalCache();
    Cache* FindLocalCache() const noexcept;
    Cache* NewLocalCache();
    // All under mMutex.
    void SpillLocked(Cache& cache, std::uint32_t count);
    void AdoptLocked(Cache& cache);
    // Keeps every thread out of its cache until RestoreLocked.
    void RevokeLocked();
    void RestoreLocked();
    std::int32_t Sum(Counter counter) const noexcept;

    // Read on every acquire and release: kept apart from what the slow paths
    // write.
    alignas(64) const Type* mReferenceType;
    const std::uint32_t mIndex;  // this collection's slot in the per-thread tables
    std::atomic<std::int32_t> mSharedCount{0};  // mReferences.size(), for a look without the lock
    // Whether the pool's type table currently lists this collection.
    std::atomic<bool> mListed{false};

    alignas(64) mutable std::mutex mMutex;
    std::deque<std::unique_ptr<IReference>> mReferences;
    std::vector<Cache*> mCaches;
    // What no cache holds: the shared queue's traffic, the caches of ended
    // threads, Add and Remove.
    Counters mCounters;
};

}  // namespace Framework
