/*
 * Feeds tracked ids and their scale data to the facing-camera jobs along two paths. BuildAndRun
 * copies the map's data into a job, takes a transform list in the same order from a cache, and
 * leaves the job running with its handle in _lastJob. BuildAndRunSetInMainThread resolves the ids
 * to live transforms, has a job compute the scales, waits for it and writes the poses itself. Both
 * complete the previous job before they touch the shared buffers or start a new one.
 */
#include "render/billboard/FacingCameraTransformJobHost.h"

#include "platform/engine/Engine.h"
#include "platform/engine/object/Transform.h"
#include "platform/engine/services/Console.h"
#include "render/billboard/FacingCameraJobs.h"

#include <fmt/format.h>

#include <array>
#include <cstdlib>
#include <cmath>
#include <memory>
#include <span>
#include <utility>
#include <vector>

namespace EngineFramework {

namespace {

constexpr float kEpsilon = 1.1920929e-7f;

// Ids up to this many fit the fixed buffer; more go to a pooled one (the
// tracked set has no upper bound, so a buffer sized by it could overflow).
constexpr std::size_t kFixedIds = 128;

// Buffers kept from call to call; main thread only, like the host.
struct Pool {
    std::vector<std::int32_t> ids;
    std::unique_ptr<bool[]> valid;
    std::size_t validCapacity = 0;
    // The live tracked transforms by id, in the tracked set's order.
    std::vector<std::pair<std::int32_t, Engine::Transform*>> list;

    // Grows only when count exceeds the capacity and does not carry old flags over, so the caller
    // must fill the span before reading it. A later, larger request replaces the array and ends
    // the life of earlier spans.
    std::span<bool> Valid(std::size_t count) {
        if (count > validCapacity) {
            valid = std::make_unique<bool[]>(count);
            validCapacity = count;
        }
        return {valid.get(), count};
    }
    // Clearing keeps the vectors' capacity, so later calls reuse the memory.
    void Return() {
        ids.clear();
        list.clear();
    }
};

Pool& ThePool() {
    static Pool pool;
    return pool;
}

// The transform list of the last tracked set, kept while the set stays the
// same: resolving every id again each frame costs more than the job.
// Entries of objects destroyed since are skipped by the job.
struct ListCache {
    std::vector<std::int32_t> ids;
    std::optional<Engine::Entities::TransformAccessArray> list;

    const Engine::Entities::TransformAccessArray& For(const FacingCameraTransformJobHost::TrackingMap& tracked) {
        const auto count = static_cast<std::size_t>(tracked.Count());
        // Ids are compared in iteration order, not as a set: the job pairs entry i of the list
        // with index i of its arrays, so a cached {4, 7} against a tracked {7, 4} needs a rebuild.
        bool same = list.has_value() && ids.size() == count;
        if (same) {
            std::size_t at = 0;
            for (const auto& entry : tracked) {
                if (ids[at++] != entry.first) {
                    same = false;
                    break;
                }
            }
        }
        if (!same) {
            ids.clear();
            ids.reserve(count);
            // Replaces the old list, so no job may still be using it; BuildAndRun has completed
            // the last one before it comes here.
            list.emplace(static_cast<int>(count));
            for (const auto& entry : tracked) {
                ids.push_back(entry.first);
                list->Add(entry.first);
            }
        }
        return *list;
    }
};

ListCache& TheListCache() {
    static ListCache cache;
    return cache;
}

Engine::Vector2 MinMax(const FacingCameraData& data) {
    return {static_cast<float>(data.MinCameraSize()), static_cast<float>(data.MaxCameraSize())};
}

}  // namespace

float FacingCameraTransformJobHost::InverseLerp(float a, float b, float value) noexcept {
    // Equal ends give 0 instead of a division by zero. A band of (10, 10) thus yields 0 for any
    // size, and FacingCameraScale uses the (x, y) scale without hiding the object.
    return std::fabs(a - b) > kEpsilon ? (value - a) / (b - a) : 0.0f;
}

void FacingCameraTransformJobHost::CompleteAtExit() {
    // Registered after the job runtime and the scene objects came up, so it
    // runs before their teardown; the static handle would wait later.
    static const bool registered = [] {
        // The static's initialiser runs once, so repeated BuildAndRun calls add a single handler.
        std::atexit([] { StopAndClear(); });
        return true;
    }();
    (void)registered;
}

void FacingCameraTransformJobHost::CompleteLastJob() {
    _lastJob.Complete();
    _lastJob = {};
}

// Waits first and lets go second, because the job may still be walking the list. The list in
// ListCache stays, so the next run can reuse it.
void FacingCameraTransformJobHost::StopAndClear() {
    CompleteLastJob();
    _lastTransformAccessArray.reset();
}

void FacingCameraTransformJobHost::BuildAndRun(const Engine::Quaternion& cameraRotation,
                                               const TrackingMap& trackingTransMap, float size, bool checkValidObject) {
    StopAndClear();
    const auto length = static_cast<std::size_t>(trackingTransMap.Count());
    const Engine::Entities::TransformAccessArray& transforms = TheListCache().For(trackingTransMap);
    // The arrays are filled in the map's iteration order, the same order the cached list was built
    // in, so index i means one object in all of them. The job owns these copies and does not read
    // the map once it is scheduled.
    FacingCameraTransformJob job;
    job.ScaleRange.reserve(length);
    job.MinMaxSize.reserve(length);
    job.KeepShow.reserve(length);
    if (checkValidObject) job.InstanceId.reserve(length);
    for (const auto& [id, data] : trackingTransMap) {
        if (checkValidObject) job.InstanceId.push_back(id);
        job.ScaleRange.push_back(data.ScaleRange());
        job.MinMaxSize.push_back(MinMax(data));
        job.KeepShow.push_back(data.KeepShow());
    }
    job.TargetRotation = cameraRotation;
    job.Size = size;
    // Must agree with the condition that filled InstanceId, because Execute indexes that array
    // whenever the flag is set.
    job.CheckValidObject = checkValidObject;
    CompleteAtExit();
    _lastJob = Engine::Entities::ScheduleTransformJob(std::move(job), transforms);
    _lastTransformAccessArray.emplace(transforms);
}

void FacingCameraTransformJobHost::BuildAndRun(const Engine::Quaternion& cameraRotation,
                                               const TrackingMap& trackingTransMap, float size, bool checkValidObject,
                                               bool finishedNow) {
    BuildAndRun(cameraRotation, trackingTransMap, size, checkValidObject);
    if (finishedNow) StopAndClear();
}

void FacingCameraTransformJobHost::BuildAndRunSetInMainThread(const Engine::Quaternion& cameraRotation,
                                                              const TrackingMap& trackingTransMap, float size) {
    // The previous transform list is left as it is.
    CompleteLastJob();
    Pool& pool = ThePool();
    pool.Return();

    const auto count = static_cast<std::size_t>(trackingTransMap.Count());
    std::array<std::int32_t, kFixedIds> fixedIds{};
    std::span<std::int32_t> ids;
    if (count <= kFixedIds) {
        ids = std::span(fixedIds).first(count);
    } else {
        pool.ids.resize(count);
        ids = pool.ids;
    }
    std::size_t at = 0;
    for (const auto& entry : trackingTransMap) ids[at++] = entry.first;
    const std::span<bool> valid = pool.Valid(count);
    Engine::InstanceIdsToValid(ids, valid);

    // Dead ids are dropped silently; live objects of another kind are counted, so that one warning
    // covers them all.
    int notTransforms = 0;
    std::int32_t firstNotTransform = 0;
    for (std::size_t i = 0; i < count; ++i) {
        if (!valid[i]) continue;
        auto* transform = dynamic_cast<Engine::Transform*>(Engine::FindObjectFromInstanceId(ids[i]));
        if (!transform) {
            if (notTransforms++ == 0) firstNotTransform = ids[i];
            continue;
        }
        pool.list.emplace_back(ids[i], transform);
    }
    if (notTransforms > 0) {
        Engine::Console::LogWarning(fmt::format(
            "FacingCameraTransformJobHost: {} tracked id(s) name objects that are not transforms (first {}); skipped",
            notTransforms, firstNotTransform));
    }

    // From here an index counts live transforms, not tracked entries: with ids 5, 6, 7 and 6 dead,
    // index 1 is id 7. That is why the data below is looked up by id instead of by walking the
    // map.
    const std::size_t length = pool.list.size();
    std::vector<Engine::Vector3> localScale(length);
    FacingCameraCalculateJob job;
    job.ScaleRange.reserve(length);
    job.MinMaxSize.reserve(length);
    job.KeepShow.reserve(length);
    for (std::size_t i = 0; i < length; ++i) {
        const auto [id, transform] = pool.list[i];
        const FacingCameraData& data = trackingTransMap[id];
        job.ScaleRange.push_back(data.ScaleRange());
        localScale[i] = transform->LocalScale();
        job.MinMaxSize.push_back(MinMax(data));
        job.KeepShow.push_back(data.KeepShow());
    }
    // The job's span points into localScale, so the vector must keep its size and outlive the job.
    // CompleteLastJob below makes sure of that, and of finished values before the loop reads them.
    job.LocalScale = localScale;
    job.Size = size;
    _lastJob = Engine::Entities::Schedule(std::move(job));
    CompleteLastJob();

    for (std::size_t i = 0; i < length; ++i) {
        Engine::Transform* transform = pool.list[i].second;
        transform->SetLocalScale(localScale[i]);
        transform->SetRotation(cameraRotation);
    }
    // Drops the raw transform pointers now, since the objects may be destroyed before the next
    // call.
    pool.Return();
}

}  // namespace EngineFramework
