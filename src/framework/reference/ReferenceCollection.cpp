#include "framework/reference/ReferenceCollection.h"

#include "framework/base/Exceptions.h"
#include "framework/utility/Text.h"

namespace Framework {

int ReferenceCollection::UnusedReferenceCount() const {
    std::lock_guard lock(mMutex);
    return static_cast<int>(mReferences.size());
}

void ReferenceCollection::CheckType(const Type& type) const {
    if (&type != mReferenceType) throw FrameworkException("Type is invalid.");
}

IReference* ReferenceCollection::TakeFree() {
    std::unique_ptr<IReference> record;
    {
        std::lock_guard lock(mMutex);
        if (mReferences.empty()) return nullptr;
        record = std::move(mReferences.front());
        mReferences.pop_front();
        Bump(mUsingReferenceCount, 1);
        Bump(mAcquireReferenceCount, 1);
    }
    ReferenceAccess::Transition(*record, ReferenceState::Free, ReferenceState::InUse);
    return record.release();
}

IReference* ReferenceCollection::HandOut(std::unique_ptr<IReference> record) {
    {
        std::lock_guard lock(mMutex);
        Bump(mAddReferenceCount, 1);
        Bump(mUsingReferenceCount, 1);
        Bump(mAcquireReferenceCount, 1);
    }
    ReferenceAccess::SetOwner(*record, this);
    ReferenceAccess::Transition(*record, ReferenceState::Detached, ReferenceState::InUse);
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
    // The state change is the one test of a second release: atomic, so two
    // threads releasing the same record cannot both put it in the queue.
    if (!ReferenceAccess::Transition(reference, ReferenceState::InUse, ReferenceState::Free) &&
        !ReferenceAccess::Transition(reference, ReferenceState::Detached, ReferenceState::Free)) {
        if (strict) throw FrameworkException("The reference has been released.");
        return;
    }
    ReferenceAccess::NextGeneration(reference);
    ReferenceAccess::SetOwner(reference, this);
    // Cleared outside the lock: a record's Clear may release records of its
    // own type (a node its children). A record whose Clear fails is dropped,
    // never handed out again.
    std::unique_ptr<IReference> record(&reference);
    record->Clear();
    std::lock_guard lock(mMutex);
    mReferences.push_back(std::move(record));
    Bump(mReleaseReferenceCount, 1);
    Bump(mUsingReferenceCount, -1);
}

void ReferenceCollection::Add(int count) {
    AddCreated(count, [this] { return Create(); });
}

void ReferenceCollection::Remove(int count) {
    if (count <= 0) return;
    std::deque<std::unique_ptr<IReference>> dropped;
    {
        std::lock_guard lock(mMutex);
        const auto n = std::min<std::size_t>(static_cast<std::size_t>(count), mReferences.size());
        for (std::size_t i = 0; i < n; ++i) {
            dropped.push_back(std::move(mReferences.front()));
            mReferences.pop_front();
        }
        Bump(mRemoveReferenceCount, static_cast<std::int32_t>(n));
    }
}

void ReferenceCollection::RemoveAll() {
    std::deque<std::unique_ptr<IReference>> dropped;
    {
        std::lock_guard lock(mMutex);
        dropped.swap(mReferences);
        Bump(mRemoveReferenceCount, static_cast<std::int32_t>(dropped.size()));
    }
}

void ReferenceCollection::ResetCounters() noexcept {
    std::lock_guard lock(mMutex);
    mUsingReferenceCount.store(0, std::memory_order_relaxed);
    mAcquireReferenceCount.store(0, std::memory_order_relaxed);
    mReleaseReferenceCount.store(0, std::memory_order_relaxed);
    mAddReferenceCount.store(0, std::memory_order_relaxed);
    mRemoveReferenceCount.store(0, std::memory_order_relaxed);
}

}  // namespace Framework
