/*
 * Hands out entities as slots in parallel arrays and runs the frame. A handle is a slot index plus
 * a generation; destroying an entity moves its slot's generation on, so old handles stop matching
 * while the slot is reused. Creating and destroying are refused while a job runs, and both raise
 * the structure version, which tells queries that their snapshots are stale. Update empties the
 * frame allocator before the systems run in order.
 */
#include "platform/entities/World.h"

#include "framework/base/Exceptions.h"

#include <atomic>
#include <string>

namespace Engine::Entities {

std::size_t ComponentTypes::Next() {
    static std::atomic<std::size_t> next{0};
    return next.fetch_add(1, std::memory_order_relaxed);
}

World::~World() = default;

// The counter fills the upper 32 bits: the first world starts at 1 << 32, the next at 2 << 32,
// which leaves each about four billion structural changes before it reaches its neighbour's range.
std::uint64_t World::FirstVersion() {
    static std::atomic<std::uint64_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed) << 32;
}

Entity World::CreateEntity(std::string_view name) {
    RefuseStructuralChange("create an entity");
    std::uint32_t index;
    if (!mFree.empty()) {
        // A reused slot keeps the generation DestroyEntity left: slot 3 destroyed at generation 1
        // comes back as {3, 2}, and {3, 1} stays dead.
        index = mFree.back();
        mFree.pop_back();
    } else {
        index = static_cast<std::uint32_t>(mGenerations.size());
        mGenerations.push_back(1);
        mAlive.push_back(0);
        mNames.emplace_back();
    }
    ++mStructureVersion;
    mAlive[index] = 1;
    mNames[index].assign(name);
    ++mLiveCount;
    return {index, mGenerations[index]};
}

void World::DestroyEntity(Entity entity) {
    RefuseStructuralChange("destroy an entity");
    if (!Exists(entity)) return;
    ++mStructureVersion;
    for (auto& pool : mPools) {
        if (pool) pool->Remove(entity.Index);
    }
    mAlive[entity.Index] = 0;
    mNames[entity.Index].clear();
    // Generation 0 means "never handed out"; skip it when wrapping.
    if (++mGenerations[entity.Index] == 0) mGenerations[entity.Index] = 1;
    mFree.push_back(entity.Index);
    --mLiveCount;
}

bool World::Exists(Entity entity) const noexcept {
    return entity.Index < mGenerations.size() && mAlive[entity.Index] != 0 &&
           mGenerations[entity.Index] == entity.Generation;
}

std::string_view World::GetName(Entity entity) const {
    RequireExists(entity);
    return mNames[entity.Index];
}

void World::Update() {
    mFrameAllocator.Reset();
    for (auto& system : mSystems) {
        if (system->ShouldRun(*this)) system->OnUpdate(*this);
    }
}

void World::RefuseStructuralChange(const char* what) const {
    if (IsJobRunning()) {
        throw Framework::InvalidOperationException(std::string("cannot ") + what + " while a job is running");
    }
}

void World::RequireExists(Entity entity) const {
    if (!Exists(entity)) {
        throw Framework::InvalidOperationException("the entity does not exist");
    }
}

void World::ThrowMissing(const char* what) {
    throw Framework::InvalidOperationException(std::string("the entity has no such ") + what);
}

void World::ThrowSingletonExists() {
    throw Framework::InvalidOperationException("the singleton exists already");
}

}  // namespace Engine::Entities
