#include "framework/reference/ReferenceCollection.h"

#include "framework/base/Exceptions.h"
#include "framework/utility/Text.h"

#include <linux/membarrier.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <exception>
#include <thread>

namespace Framework {

namespace {

// A thread takes from its cache under a handshake of Dekker's kind: it marks
// itself busy in the cache and then looks whether the cache was revoked; an
// operation that takes records out of other threads' caches (Remove,
// RemoveAll, ClearAll...) revokes them and then waits until each is idle.
// Each side needs a full barrier between its store and its load. Those
// operations are rare, so they pay for both with membarrier(2), which runs a
// barrier on every running thread of the process, and the common path pays
// for a compiler barrier only. Without it (an old kernel, a filter) there are
// no caches: everything goes through the shared queues.
bool ExpeditedBarrier() {
    static const bool registered =
        syscall(SYS_membarrier, MEMBARRIER_CMD_REGISTER_PRIVATE_EXPEDITED, 0, 0) == 0;
    return registered;
}

void HeavyBarrier() {
    // Cannot fail once registered; if it did, the caches' threads, which
    // rely on it, would race with us.
    if (syscall(SYS_membarrier, MEMBARRIER_CMD_PRIVATE_EXPEDITED, 0, 0) != 0) std::terminate();
}

}  // namespace

namespace detail {

// One thread's free records of one collection, oldest first, and its share
// of the collection's counters. Only its thread gives records to it, at the
// tail, and that needs no handshake: whoever else takes records takes them
// at the head, never past the tail it has seen. Taking at the head is the
// thread's own under the handshake (Enter, Leave); anyone else does it only
// while holding the collection's lock with the cache revoked and idle, and
// the thread, finding it revoked, takes under that lock too.
struct ReferenceThreadCache {
    static constexpr std::uint32_t kCapacity = 32;  // a power of two
    static_assert((kCapacity & (kCapacity - 1)) == 0);

    explicit ReferenceThreadCache(ReferenceCollection& owner) noexcept : collection(&owner) {}

    // The owning thread's way to the head: false when the cache is revoked,
    // and then it takes under the collection's lock.
    bool Enter() noexcept {
        busy.store(true, std::memory_order_relaxed);
        std::atomic_signal_fence(std::memory_order_seq_cst);  // the other half is HeavyBarrier
        if (!revoked.load(std::memory_order_acquire)) return true;
        busy.store(false, std::memory_order_release);
        return false;
    }
    void Leave() noexcept { busy.store(false, std::memory_order_release); }

    // At the head: entered, or under the collection's lock.
    IReference* TakeOldest() noexcept {
        const std::uint32_t h = head.load(std::memory_order_relaxed);
        if (h == tail.load(std::memory_order_acquire)) return nullptr;
        IReference* record = ring[h & (kCapacity - 1)];
        head.store(h + 1, std::memory_order_release);
        return record;
    }
    IReference* Oldest() const noexcept {
        const std::uint32_t h = head.load(std::memory_order_relaxed);
        return h == tail.load(std::memory_order_acquire) ? nullptr : ring[h & (kCapacity - 1)];
    }
    void DropOldest() noexcept { head.store(head.load(std::memory_order_relaxed) + 1, std::memory_order_release); }
    // At the tail: the owning thread only.
    bool PushNewest(IReference* record) noexcept {
        const std::uint32_t t = tail.load(std::memory_order_relaxed);
        if (t - head.load(std::memory_order_acquire) == kCapacity) return false;
        ring[t & (kCapacity - 1)] = record;
        tail.store(t + 1, std::memory_order_release);
        return true;
    }
    // From anywhere, for the counters: head first, so a reading taken while
    // the cache moves never comes out below zero.
    std::uint32_t Size() const noexcept {
        const std::uint32_t h = head.load(std::memory_order_acquire);
        return std::min(tail.load(std::memory_order_acquire) - h, kCapacity);
    }

    // What the cache's thread acquired (from the cache, or new) and released
    // into it, and what it made: the taking and giving positions count the
    // cache's part, so the common path keeps no counter of its own.
    std::uint32_t Acquired() const noexcept {
        return head.load(std::memory_order_acquire) - headAtReset - moved + Added();
    }
    std::uint32_t Released() const noexcept { return tail.load(std::memory_order_acquire) - tailAtReset; }
    std::uint32_t Added() const noexcept {
        return static_cast<std::uint32_t>(added.load(std::memory_order_relaxed)) - addedAtReset;
    }
    std::uint32_t Counted(ReferenceCollection::Counter counter) const noexcept {
        switch (counter) {
            case ReferenceCollection::kAcquire: return Acquired();
            case ReferenceCollection::kRelease: return Released();
            case ReferenceCollection::kAdd: return Added();
            default: return 0;  // removals are the collection's own
        }
    }
    // Under the collection's lock, with the cache revoked: counting starts
    // again from here.
    void ResetCounts() noexcept {
        headAtReset = head.load(std::memory_order_relaxed);
        tailAtReset = tail.load(std::memory_order_acquire);
        addedAtReset = static_cast<std::uint32_t>(added.load(std::memory_order_relaxed));
        moved = 0;
    }

    std::atomic<bool> busy{false};
    std::atomic<bool> revoked{false};
    std::atomic<std::uint32_t> head{0};  // only ever grows, like tail
    std::atomic<std::uint32_t> tail{0};
    std::atomic<std::int32_t> added{0};  // its thread's only
    // Under the collection's lock: records that left at the head other than
    // by its thread's acquisitions, and where the positions stood at the
    // last reset.
    std::uint32_t moved = 0;
    std::uint32_t headAtReset = 0;
    std::uint32_t tailAtReset = 0;
    std::uint32_t addedAtReset = 0;
    // None once the collection is gone; read and written under the link
    // mutex.
    ReferenceCollection* collection;
    IReference* ring[kCapacity];
};

// The calling thread's caches. When the thread ends its cached records go to
// their collections' shared queues.
struct ReferenceThreadCaches {
    ReferenceThreadCaches() = default;
    ReferenceThreadCaches(const ReferenceThreadCaches&) = delete;
    ReferenceThreadCaches& operator=(const ReferenceThreadCaches&) = delete;
    ~ReferenceThreadCaches();

    std::vector<ReferenceThreadCache*> caches;
};

}  // namespace detail

namespace {

using Cache = detail::ReferenceThreadCache;

std::atomic<std::uint32_t> gNextIndex{0};

// Links caches to collections: held while a thread's end gives its caches
// back and while a collection's end cuts them off, before the collection's
// lock. Never destroyed: threads may end after the statics.
std::mutex& LinkMutex() {
    static std::mutex& mutex = *new std::mutex;
    return mutex;
}

// Trivial, so the common path reads them without an initialisation check.
// The first collections' caches sit in a table of the thread's own, one
// read from the thread pointer away; collections made after those have no
// caches and work through their shared queues, correct but slower.
constexpr std::uint32_t kCachedCollections = 256;
thread_local Cache* tCaches[kCachedCollections];
// Set once the thread's caches went back: from then on it uses the shared
// queues only.
thread_local bool tEnded = false;
thread_local detail::ReferenceThreadCaches tOwned;

// Every counter has one writer at a time (its cache's thread, or the holder
// of the collection's lock), so a plain store suffices and readers still
// see whole values.
void Bump(std::atomic<std::int32_t>& counter, std::uint32_t delta) noexcept {
    const auto value = static_cast<std::uint32_t>(counter.load(std::memory_order_relaxed));
    counter.store(static_cast<std::int32_t>(value + delta), std::memory_order_relaxed);
}

}  // namespace

detail::ReferenceThreadCaches::~ReferenceThreadCaches() {
    tEnded = true;
    std::fill(std::begin(tCaches), std::end(tCaches), nullptr);
    std::lock_guard link(LinkMutex());
    for (Cache* cache : caches) {
        if (ReferenceCollection* collection = cache->collection) {
            std::lock_guard lock(collection->mMutex);
            collection->AdoptLocked(*cache);
        }
        delete cache;
    }
}

ReferenceCollection::ReferenceCollection(const Type& referenceType)
    : mReferenceType(&referenceType), mIndex(gNextIndex.fetch_add(1, std::memory_order_relaxed)) {}

ReferenceCollection::~ReferenceCollection() {
    std::vector<std::unique_ptr<IReference>> dropped;
    std::lock_guard link(LinkMutex());
    std::lock_guard lock(mMutex);
    // Revoked for good: the index is never used again, so no thread comes
    // back to these caches; their threads delete them when they end.
    RevokeLocked();
    for (Cache* cache : mCaches) {
        for (IReference* record; (record = cache->Oldest()) != nullptr; cache->DropOldest()) dropped.emplace_back(record);
        cache->collection = nullptr;
    }
}

void ReferenceCollection::ThrowTypeInvalid() { throw FrameworkException("Type is invalid."); }

inline ReferenceCollection::Cache* ReferenceCollection::FindLocalCache() const noexcept {
    return mIndex < kCachedCollections ? tCaches[mIndex] : nullptr;
}

ReferenceCollection::Cache* ReferenceCollection::LocalCache() {
    if (Cache* cache = FindLocalCache()) return cache;
    return NewLocalCache();
}

ReferenceCollection::Cache* ReferenceCollection::NewLocalCache() {
    if (tEnded || mIndex >= kCachedCollections || !ExpeditedBarrier()) return nullptr;
    detail::ReferenceThreadCaches& owned = tOwned;
    owned.caches.reserve(owned.caches.size() + 1);
    auto cache = std::make_unique<Cache>(*this);
    {
        std::lock_guard lock(mMutex);
        mCaches.push_back(cache.get());
    }
    owned.caches.push_back(cache.get());
    tCaches[mIndex] = cache.get();
    return cache.release();
}

void ReferenceCollection::RevokeLocked() {
    if (mCaches.empty()) return;
    for (Cache* cache : mCaches) cache->revoked.store(true, std::memory_order_relaxed);
    HeavyBarrier();
    for (Cache* cache : mCaches) {
        while (cache->busy.load(std::memory_order_acquire)) std::this_thread::yield();
    }
}

void ReferenceCollection::RestoreLocked() {
    for (Cache* cache : mCaches) cache->revoked.store(false, std::memory_order_release);
}

// On the cache's own thread.
void ReferenceCollection::SpillLocked(Cache& cache, std::uint32_t count) {
    for (IReference* record; count > 0 && (record = cache.Oldest()) != nullptr; --count) {
        mReferences.emplace_back(record);
        cache.DropOldest();
        ++cache.moved;
    }
    mSharedCount.store(static_cast<std::int32_t>(mReferences.size()), std::memory_order_release);
}

// On the cache's own thread, as it ends.
void ReferenceCollection::AdoptLocked(Cache& cache) {
    Bump(mCounters.value[kAcquire], cache.Acquired());
    Bump(mCounters.value[kRelease], cache.Released());
    Bump(mCounters.value[kAdd], cache.Added());
    SpillLocked(cache, Cache::kCapacity);
    std::erase(mCaches, &cache);
}

int ReferenceCollection::UnusedReferenceCount() const {
    std::lock_guard lock(mMutex);
    std::size_t count = mReferences.size();
    for (const Cache* cache : mCaches) count += cache->Size();
    return static_cast<int>(count);
}

std::int32_t ReferenceCollection::Sum(Counter counter) const noexcept {
    std::lock_guard lock(mMutex);
    auto total = static_cast<std::uint32_t>(mCounters.value[counter].load(std::memory_order_relaxed));
    for (const Cache* cache : mCaches) total += cache->Counted(counter);
    return static_cast<std::int32_t>(total);
}

int ReferenceCollection::UsingReferenceCount() const noexcept {
    std::lock_guard lock(mMutex);
    auto acquired = static_cast<std::uint32_t>(mCounters.value[kAcquire].load(std::memory_order_relaxed));
    auto released = static_cast<std::uint32_t>(mCounters.value[kRelease].load(std::memory_order_relaxed));
    for (const Cache* cache : mCaches) {
        acquired += cache->Acquired();
        released += cache->Released();
    }
    return static_cast<std::int32_t>(acquired - released);
}

int ReferenceCollection::AcquireReferenceCount() const noexcept { return Sum(kAcquire); }

int ReferenceCollection::ReleaseReferenceCount() const noexcept { return Sum(kRelease); }

int ReferenceCollection::AddReferenceCount() const noexcept { return Sum(kAdd); }

int ReferenceCollection::RemoveReferenceCount() const noexcept { return Sum(kRemove); }

IReference* ReferenceCollection::TakeFree() {
    // The shared queue first: from this thread's view it holds older records
    // than its cache.
    if (mSharedCount.load(std::memory_order_acquire) == 0) {
        Cache* cache = FindLocalCache();
        if (cache != nullptr && cache->Enter()) {
            IReference* record = cache->TakeOldest();
            cache->Leave();
            if (record != nullptr) {
                ReferenceAccess::SetState(*record, ReferenceState::InUse);
                return record;
            }
            if (mSharedCount.load(std::memory_order_acquire) == 0) return nullptr;
        }
    }
    return TakeSlow();
}

IReference* ReferenceCollection::TakeSlow() {
    Cache* cache = LocalCache();
    IReference* record = nullptr;
    {
        std::lock_guard lock(mMutex);
        if (!mReferences.empty()) {
            record = mReferences.front().release();
            mReferences.pop_front();
            mSharedCount.store(static_cast<std::int32_t>(mReferences.size()), std::memory_order_release);
            Bump(mCounters.value[kAcquire], 1);
        } else if (cache != nullptr) {
            record = cache->TakeOldest();  // it was revoked a moment ago: the lock is the way in now
        }
    }
    if (record != nullptr) ReferenceAccess::SetState(*record, ReferenceState::InUse);
    return record;
}

IReference* ReferenceCollection::HandOut(std::unique_ptr<IReference> record) {
    ReferenceAccess::SetOwner(*record, this);
    ReferenceAccess::SetState(*record, ReferenceState::InUse);
    if (Cache* cache = LocalCache()) {
        Bump(cache->added, 1);  // counts as an acquisition too
    } else {
        std::lock_guard lock(mMutex);
        Bump(mCounters.value[kAdd], 1);
        Bump(mCounters.value[kAcquire], 1);
    }
    return record.release();
}

std::unique_ptr<IReference> ReferenceCollection::Create() const {
    std::unique_ptr<IReference> record = CreateInstanceAs<IReference>(*mReferenceType);
    if (!record) {
        throw FrameworkException(Utility::Text::Format("Reference type '{0}' is invalid.", mReferenceType->FullName()));
    }
    return record;
}

IReference* ReferenceCollection::Acquire() {
    IReference* record = TakeFree();
    if (record == nullptr) record = HandOut(Create());
    return record;
}

void ReferenceCollection::Release(IReference& reference, bool strict) {
    // Only what this collection made comes back to it: taking in a record its
    // caller made (an event on the stack) would hand out memory nobody here
    // owns. The state change is the one test of a second release: atomic,
    // so two threads releasing the same record cannot both take it back.
    if (reference.PoolOwner() != this ||
        !ReferenceAccess::Transition(reference, ReferenceState::InUse, ReferenceState::Free)) [[unlikely]] {
        Refuse(reference, strict);
        return;
    }
    ReferenceAccess::NextGeneration(reference);
    // Cleared outside every lock: a record's Clear may release records of
    // its own type (a node its children). A record whose Clear fails is
    // dropped, never handed out again.
    try {
        reference.Clear();
    } catch (...) {
        delete &reference;
        throw;
    }
    Cache* cache = FindLocalCache();
    if (cache == nullptr || !cache->PushNewest(&reference)) [[unlikely]] PutSlow(reference);
}

void ReferenceCollection::Refuse(const IReference& reference, bool strict) const {
    if (reference.PoolOwner() != this) throw InvalidOperationException("The reference is not from the pool.");
    if (strict) throw FrameworkException("The reference has been released.");
}

void ReferenceCollection::PutSlow(IReference& record) {
    std::unique_ptr<IReference> owned(&record);
    Cache* cache = LocalCache();
    std::lock_guard lock(mMutex);
    if (cache != nullptr) {
        if (!cache->PushNewest(owned.get())) {
            SpillLocked(*cache, Cache::kCapacity / 2);
            cache->PushNewest(owned.get());
        }
        owned.release();
        return;
    }
    mReferences.push_back(std::move(owned));
    mSharedCount.store(static_cast<std::int32_t>(mReferences.size()), std::memory_order_release);
    Bump(mCounters.value[kRelease], 1);
}

void ReferenceCollection::Add(int count) {
    AddCreated(count, [](const ReferenceCollection& collection) { return collection.Create(); });
}

void ReferenceCollection::AddCreated(int count, Factory create) {
    if (count <= 0) return;
    // What this thread's cache holds is older than what comes now, and the
    // shared queue is served first: it goes ahead there.
    if (Cache* cache = FindLocalCache()) {
        std::lock_guard lock(mMutex);
        SpillLocked(*cache, Cache::kCapacity);
    }
    // Made outside the lock: a record's constructor may use the pool.
    for (int i = 0; i < count; ++i) {
        std::unique_ptr<IReference> record = create(*this);
        ReferenceAccess::SetOwner(*record, this);
        ReferenceAccess::SetState(*record, ReferenceState::Free);
        std::lock_guard lock(mMutex);
        mReferences.push_back(std::move(record));
        mSharedCount.store(static_cast<std::int32_t>(mReferences.size()), std::memory_order_release);
        Bump(mCounters.value[kAdd], 1);
    }
}

void ReferenceCollection::Remove(int count) {
    if (count <= 0) return;
    Drop(static_cast<std::size_t>(count), false);
}

void ReferenceCollection::RemoveAll() { Drop(SIZE_MAX, false); }

void ReferenceCollection::Drop(std::size_t count, bool resetCounters) {
    // Destroyed after the lock: a record's destructor may use the pool.
    std::vector<std::unique_ptr<IReference>> dropped;
    std::lock_guard lock(mMutex);
    while (dropped.size() < count && !mReferences.empty()) {
        dropped.push_back(std::move(mReferences.front()));
        mReferences.pop_front();
    }
    mSharedCount.store(static_cast<std::int32_t>(mReferences.size()), std::memory_order_release);
    if (dropped.size() < count || resetCounters) {
        struct Revocation {
            explicit Revocation(ReferenceCollection& c) : collection(c) { collection.RevokeLocked(); }
            ~Revocation() { collection.RestoreLocked(); }
            ReferenceCollection& collection;
        } revocation(*this);
        // The cache's own thread may give records meanwhile, at the tail;
        // they came after this operation and stay.
        const auto drain = [&](Cache& cache) {
            const std::uint32_t end = cache.tail.load(std::memory_order_acquire);
            for (std::uint32_t at = cache.head.load(std::memory_order_relaxed); at != end && dropped.size() < count;) {
                dropped.emplace_back(cache.ring[at & (Cache::kCapacity - 1)]);
                cache.head.store(++at, std::memory_order_release);
                ++cache.moved;
            }
            if (resetCounters) cache.ResetCounts();
        };
        // Oldest first as this thread sees it: its own cache before the
        // others.
        Cache* own = FindLocalCache();
        if (own != nullptr) drain(*own);
        for (Cache* cache : mCaches) {
            if (cache != own) drain(*cache);
        }
    }
    if (resetCounters) {
        for (auto& counter : mCounters.value) counter.store(0, std::memory_order_relaxed);
    } else {
        Bump(mCounters.value[kRemove], static_cast<std::uint32_t>(dropped.size()));
    }
}

}  // namespace Framework
