#include "framework/reference/ReferencePool.h"

#include "framework/base/Exceptions.h"
#include "framework/utility/Text.h"

#include <atomic>
#include <mutex>
#include <unordered_map>

namespace Framework {

namespace {

// Collections are made once per type and never destroyed, so a record can
// find its own through its owner without the table lock; ClearAll empties
// them, resets their counters and takes them off the table, which is what a
// fresh collection looks like.
struct Table {
    std::mutex mutex;
    std::unordered_map<const Type*, std::unique_ptr<ReferenceCollection>> all;
    std::vector<ReferenceCollection*> listed;
};

// Never destroyed: records held by other statics may come back while the
// process exits.
Table& TheTable() {
    static Table& table = *new Table;
    return table;
}

std::atomic<bool> gStrictCheck{false};

void ListLocked(Table& table, ReferenceCollection& collection, std::atomic<bool>& listed) {
    if (listed.load(std::memory_order_relaxed)) return;
    // A collection someone made on their own is not the pool's to list.
    const auto it = table.all.find(&collection.ReferenceType());
    if (it == table.all.end() || it->second.get() != &collection) return;
    table.listed.push_back(&collection);
    listed.store(true, std::memory_order_release);
}

}  // namespace

bool ReferencePool::EnableStrictCheck() noexcept { return gStrictCheck.load(std::memory_order_relaxed); }

void ReferencePool::SetEnableStrictCheck(bool value) noexcept { gStrictCheck.store(value, std::memory_order_relaxed); }

int ReferencePool::Count() {
    Table& table = TheTable();
    std::lock_guard lock(table.mutex);
    return static_cast<int>(table.listed.size());
}

std::vector<const ReferenceCollection*> ReferencePool::Pools() {
    Table& table = TheTable();
    std::lock_guard lock(table.mutex);
    return {table.listed.begin(), table.listed.end()};
}

ReferenceCollection& ReferencePool::GetReferenceCollection(const Type* referenceType) {
    if (referenceType == nullptr) throw FrameworkException("ReferenceType is invalid.");
    Table& table = TheTable();
    std::lock_guard lock(table.mutex);
    auto& slot = table.all[referenceType];
    if (!slot) slot = std::make_unique<ReferenceCollection>(*referenceType);
    ListLocked(table, *slot, slot->mListed);
    return *slot;
}

void ReferencePool::List(ReferenceCollection& collection) {
    Table& table = TheTable();
    std::lock_guard lock(table.mutex);
    ListLocked(table, collection, collection.mListed);
}

void ReferencePool::InternalCheckReferenceType(const Type* referenceType) {
    if (!EnableStrictCheck()) return;
    if (referenceType == nullptr) throw FrameworkException("Reference type is invalid.");
    if (!referenceType->IsClass() || referenceType->IsAbstract()) {
        throw FrameworkException("Reference type is not a non-abstract class type.");
    }
    if (!TypeOf<IReference>().IsAssignableFrom(*referenceType)) {
        throw FrameworkException(Utility::Text::Format("Reference type '{0}' is invalid.", referenceType->FullName()));
    }
}

IReference* ReferencePool::Acquire(const Type* referenceType) {
    InternalCheckReferenceType(referenceType);
    return GetReferenceCollection(referenceType).Acquire();
}

void ReferencePool::Release(IReference* reference) {
    // A record comes back to the collection that made it. One the pool never
    // made (an event on its caller's stack) is refused in either mode: taking
    // it in would hand out, and one day delete, memory the pool does not own.
    // A live record's type is concrete and an IReference by construction, so
    // the strict type check has nothing to find here.
    auto* owner = reference == nullptr ? nullptr
                                       : static_cast<ReferenceCollection*>(const_cast<void*>(reference->PoolOwner()));
    if (owner == nullptr || !owner->mListed.load(std::memory_order_acquire)) [[unlikely]] {
        ReleaseSlow(reference);
        return;
    }
    owner->Release(*reference, gStrictCheck.load(std::memory_order_relaxed));
}

void ReferencePool::ReleaseSlow(IReference* reference) {
    if (reference == nullptr) throw FrameworkException("Reference is invalid.");
    auto* owner = static_cast<ReferenceCollection*>(const_cast<void*>(reference->PoolOwner()));
    if (owner == nullptr) throw InvalidOperationException("The reference is not from the pool.");
    List(*owner);
    owner->Release(*reference, gStrictCheck.load(std::memory_order_relaxed));
}

void ReferencePool::Add(const Type* referenceType, int count) {
    InternalCheckReferenceType(referenceType);
    GetReferenceCollection(referenceType).Add(count);
}

void ReferencePool::Remove(const Type* referenceType, int count) {
    InternalCheckReferenceType(referenceType);
    GetReferenceCollection(referenceType).Remove(count);
}

void ReferencePool::RemoveAll(const Type* referenceType) {
    InternalCheckReferenceType(referenceType);
    GetReferenceCollection(referenceType).RemoveAll();
}

// Both reach the collections off the table too: a release racing a ClearAll
// may have put a record into one after it was taken off, and a thread that
// ends gives its cached records back to its collections, listed or not.
void ReferencePool::ReleaseUnused() {
    Table& table = TheTable();
    std::lock_guard lock(table.mutex);
    for (auto& [type, collection] : table.all) collection->RemoveAll();
}

void ReferencePool::ClearAll() {
    Table& table = TheTable();
    std::lock_guard lock(table.mutex);
    for (auto& [type, collection] : table.all) {
        collection->DropAllAndReset();
        collection->mListed.store(false, std::memory_order_release);
    }
    table.listed.clear();
}

}  // namespace Framework
