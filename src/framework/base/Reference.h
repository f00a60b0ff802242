#pragma once

#include "framework/base/Exceptions.h"
#include "framework/base/Object.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace Framework {

enum class ReferenceState : std::uint8_t {
    Detached,  // made by its caller, never by the pool: the pool refuses it
    InUse,     // handed out by the pool
    Free,      // back in the pool's free records
};

// A short-lived record that the reference pool hands out and takes back.
// Every record carries its pool state and a generation that changes on each
// release, so a second release, a foreign release or a use through a stale
// handle is caught instead of corrupting another holder's data.
class IReference : public Object {
public:
    ~IReference() override;

    // Resets every field so the record can be handed out again.
    virtual void Clear() = 0;

    ReferenceState PoolState() const noexcept { return mState.load(std::memory_order_acquire); }
    std::uint32_t Generation() const noexcept { return mCell->generation.load(std::memory_order_acquire); }
    // The pool collection that made the record, or none.
    const void* PoolOwner() const noexcept { return mOwner.load(std::memory_order_acquire); }
    // Whether the pool made the record (Acquire or Add). Only such records
    // may be released into it; one its caller made stays its caller's.
    bool IsFromPool() const noexcept { return PoolOwner() != nullptr; }

protected:
    IReference();
    IReference(const IReference&) = delete;
    IReference& operator=(const IReference&) = delete;

private:
    friend struct ReferenceAccess;
    template <class T>
    friend class RecordHandle;

    struct Cell {
        std::atomic<std::uint32_t> generation{1};
    };
    static constexpr std::uint32_t kDestroyed = 0;

    std::shared_ptr<Cell> mCell;
    std::atomic<ReferenceState> mState{ReferenceState::Detached};
    std::atomic<const void*> mOwner{nullptr};
};

// What the reference pool uses to keep a record's bookkeeping.
struct ReferenceAccess {
    // Atomically moves the record from `from` to `to`; false when it was not
    // in `from`.
    static bool Transition(IReference& record, ReferenceState from, ReferenceState to) noexcept {
        return record.mState.compare_exchange_strong(from, to, std::memory_order_acq_rel);
    }
    // For a record the caller holds alone (one just made, or taken from the
    // free records): no other thread can move it meanwhile.
    static void SetState(IReference& record, ReferenceState state) noexcept {
        record.mState.store(state, std::memory_order_release);
    }
    // Marks the record as made by the pool collection `owner`; set once,
    // before the record is handed out.
    static void SetOwner(IReference& record, const void* owner) noexcept {
        record.mOwner.store(owner, std::memory_order_release);
    }
    // Invalidates every handle taken before.
    static void NextGeneration(IReference& record) noexcept {
        auto& g = record.mCell->generation;
        std::uint32_t next = g.load(std::memory_order_relaxed) + 1;
        if (next == IReference::kDestroyed) next = 1;
        g.store(next, std::memory_order_release);
    }
};

// A checked, non-owning handle to a pooled record: valid until the record is
// released or destroyed, after which Get raises instead of reading a record
// that now belongs to someone else.
template <class T>
class RecordHandle {
public:
    RecordHandle() = default;
    explicit RecordHandle(T* record)
        : mRecord(record),
          mCell(record ? record->mCell : nullptr),
          mGeneration(record ? record->Generation() : 0) {}

    bool IsValid() const noexcept {
        return mCell && mCell->generation.load(std::memory_order_acquire) == mGeneration;
    }
    T* Get() const {
        if (!IsValid()) throw InvalidOperationException("The reference has been released.");
        return mRecord;
    }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const noexcept { return IsValid(); }

private:
    T* mRecord = nullptr;
    std::shared_ptr<const IReference::Cell> mCell;
    std::uint32_t mGeneration = 0;
};

}  // namespace Framework
