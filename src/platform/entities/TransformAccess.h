#pragma once

#include "platform/engine/object/EngineObject.h"
#include "platform/engine/object/Transform.h"
#include "platform/entities/JobHandle.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace Engine::Entities {

// One entry of a transform access list, as a job's worker sees it. It
// reads only what its own entry and the transform's parents hold, never the
// engine's object table.
class TransformAccess {
public:
    struct Entry {
        std::int32_t instanceId = 0;
        WeakRef<EngineObject> object;  // what the id named when added
        Transform* transform = nullptr;
    };

    explicit TransformAccess(const Entry& entry) noexcept : mEntry(&entry) {}

    // The id named a transform that is still there.
    bool IsValid() const noexcept { return mEntry->transform != nullptr && mEntry->object.Get() != nullptr; }
    // Whether `instanceId` is this entry's id and its object is still there.
    bool NamesLiveObject(std::int32_t instanceId) const noexcept {
        return instanceId == mEntry->instanceId && mEntry->object.Get() != nullptr;
    }

    // Only on a valid entry.
    Quaternion Rotation() const noexcept { return mEntry->transform->UnsyncedRotation(); }
    void SetRotation(const Quaternion& world) const noexcept { mEntry->transform->SetUnsyncedRotation(world); }
    const Vector3& LocalScale() const noexcept { return mEntry->transform->mLocalScale; }
    void SetLocalScale(const Vector3& value) const noexcept { mEntry->transform->mLocalScale = value; }

private:
    const Entry* mEntry;
};

// Transforms by instance id, for jobs that write them on workers. Ids are
// resolved when added (main thread); an id that names no transform stays
// in the list as an invalid entry.
class TransformAccessArray {
public:
    explicit TransformAccessArray(int capacity);

    void Add(std::int32_t instanceId);
    int Length() const noexcept { return static_cast<int>(mEntries->size()); }
    const TransformAccess::Entry& operator[](int index) const { return (*mEntries)[static_cast<std::size_t>(index)]; }

private:
    template <class Job>
    friend JobHandle ScheduleTransformJob(Job job, const TransformAccessArray& transforms);
    // Entry indices grouped by their root, so that a parent and its
    // children are posed on one worker, in list order: group g is
    // order[starts[g] .. starts[g + 1]).
    struct Groups {
        std::vector<std::size_t> order;
        std::vector<std::size_t> starts;
        std::size_t Count() const noexcept { return starts.size() - 1; }
    };
    Groups GroupsByRoot() const;

    // Shared with the jobs scheduled over it, which may outlive the list.
    std::shared_ptr<std::vector<TransformAccess::Entry>> mEntries;
};

// Schedules job.Execute(index, access) for every entry of `transforms` and
// returns at once. Until the handle completes, every listed transform and
// its parents are held: main-thread access to any of them completes the
// job first.
template <class Job>
JobHandle ScheduleTransformJob(Job job, const TransformAccessArray& transforms) {
    struct Owned {
        Job job;
        std::shared_ptr<std::vector<TransformAccess::Entry>> entries;
        TransformAccessArray::Groups groups;
    };
    auto owned = std::make_shared<Owned>(Owned{std::move(job), transforms.mEntries, transforms.GroupsByRoot()});
    auto scheduled = std::make_shared<Detail::ScheduledJob>();
    for (const TransformAccess::Entry& entry : *owned->entries) {
        if (entry.transform && entry.object) scheduled->Hold(*entry.transform);
    }
    Owned* target = owned.get();
    scheduled->Start(
        target->groups.Count(),
        [target](std::size_t group) {
            const auto& [order, starts] = target->groups;
            for (std::size_t k = starts[group]; k != starts[group + 1]; ++k) {
                target->job.Execute(static_cast<int>(order[k]), TransformAccess((*target->entries)[order[k]]));
            }
        },
        std::move(owned));
    return JobHandle(std::move(scheduled));
}

}  // namespace Engine::Entities
