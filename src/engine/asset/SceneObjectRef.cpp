/*
 * Ties asset handles to the life of scene copies. Init records a copy's instance id beside its
 * handle; Tick asks the engine in one batch which ids are still alive and releases the handles of
 * the others. One static tracker keeps ids and handles in two parallel lists, so every change must
 * treat both alike. Handles their owner has released are noted in a set, from which the next Tick
 * drops the entries before its query.
 */
#include "engine/asset/SceneObjectRef.h"

#include "framework/base/Exceptions.h"
#include "framework/base/Reference.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Time.h"
#include "platform/engine/object/Transform.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <memory>
#include <span>
#include <unordered_set>
#include <vector>

namespace EngineFramework {

namespace {

using Framework::Asset::IAssetHandleBase;

struct TrackedHandle {
    // A record whose generation moved on belongs to someone else now.
    Framework::RecordHandle<Framework::IReference> record;
    // Not owned; to be used only after record.IsValid() has confirmed the generation.
    IAssetHandleBase* handle = nullptr;
};

struct Tracker {
    // Entry i here and entry i of idHandles describe the same copy.
    std::vector<std::int32_t> needTickIds;
    std::vector<TrackedHandle> idHandles;
    // Both buffers hold `length` entries; 0 means not allocated.
    std::vector<std::int32_t> frameTickIds;
    // A plain array, because std::vector<bool> packs its elements and cannot back a
    // std::span<bool>.
    std::unique_ptr<bool[]> frameTickResult;
    std::size_t length = 0;
    // The time, in seconds since startup, before which the buffers do not shrink; each resize
    // moves it on.
    float delayReduction = 0.0f;
    std::unordered_set<std::int32_t> frameManualReleasedHandle;
    bool insideLoopRelease = false;

    void Allocate(std::size_t newLength) {
        frameTickIds = std::vector<std::int32_t>(newLength, 0);
        frameTickResult = std::make_unique<bool[]>(newLength);
        length = newLength;
    }

    void Dispose() {
        frameTickIds = {};
        frameTickResult.reset();
        length = 0;
    }

    // Compacts both lists in order: ids 7, 8, 9 with 8 noted become 7, 9. The erase is lookup and
    // removal in one, so a noted id drops one entry.
    void PurgeManualReleases() {
        if (frameManualReleasedHandle.empty()) return;
        std::size_t write = 0;
        for (std::size_t read = 0; read < needTickIds.size(); ++read) {
            if (frameManualReleasedHandle.erase(needTickIds[read]) != 0) continue;
            if (write != read) {
                needTickIds[write] = needTickIds[read];
                idHandles[write] = std::move(idHandles[read]);
            }
            ++write;
        }
        needTickIds.resize(write);
        idHandles.resize(write);
    }

    std::size_t EnsureTickIds() {
        PurgeManualReleases();
        const float now = Engine::Time::RealtimeSinceStartup();
        const std::size_t count = needTickIds.size();
        // Shrinks by about half, at most once per delay step and never below the entry count:
        // length 16 with 5 entries becomes 8, and a step later 5.
        if (length >= 4 && length > count && delayReduction < now) {
            delayReduction = now + SceneObjectRef::DelayReductionStep;
            const auto half = static_cast<std::size_t>(std::ceil(static_cast<double>(length) * 0.5));
            Allocate(std::max({count, SceneObjectRef::MinKeepCount, half}));
        } else if (length < count) {
            delayReduction = now + SceneObjectRef::DelayReductionStep;
            // Grows to a power of two, at least 4: one entry gives 4, five give 8. Old contents
            // need no copying, as the ids are filled in anew below.
            Allocate(std::max<std::size_t>(std::bit_ceil(std::max(count, SceneObjectRef::MinKeepCount)), 4));
        }
        if (length > 0) std::copy(needTickIds.begin(), needTickIds.end(), frameTickIds.begin());
        return count;
    }
};

Tracker& State() {
    static Tracker tracker;
    return tracker;
}

// Closes the gap a Tick leaves, also when a release throws: entries below
// `visited` were not looked at, survivors were moved up to [kept, n).
struct TickScope {
    TickScope(Tracker& tracker, std::size_t n) : tracker(tracker), visited(n), kept(n) {
        tracker.insideLoopRelease = true;
    }
    ~TickScope() {
        const auto from = static_cast<std::ptrdiff_t>(visited);
        const auto to = static_cast<std::ptrdiff_t>(kept);
        tracker.needTickIds.erase(tracker.needTickIds.begin() + from, tracker.needTickIds.begin() + to);
        tracker.idHandles.erase(tracker.idHandles.begin() + from, tracker.idHandles.begin() + to);
        tracker.insideLoopRelease = false;
    }
    TickScope(const TickScope&) = delete;
    TickScope& operator=(const TickScope&) = delete;

    Tracker& tracker;
    std::size_t visited;
    std::size_t kept;
};

}  // namespace

void SceneObjectRef::Init(Engine::SceneObject& sceneObject,
                          Framework::Asset::IAssetHandle<Engine::SceneObject> assetHandle) {
    IAssetHandleBase* handle = assetHandle.Get();
    // Both checks come before the first push, so a refused handle leaves the lists unchanged.
    if (handle == nullptr) throw Framework::ArgumentNullException("assetHandle");
    auto* record = dynamic_cast<Framework::IReference*>(handle);
    if (record == nullptr) throw Framework::InvalidOperationException("The asset handle is not a pooled record.");

    Tracker& tracker = State();
    const std::int32_t id = sceneObject.InstanceId();
    tracker.needTickIds.push_back(id);
    handle->SetInstanceId(id);
    tracker.idHandles.push_back({Framework::RecordHandle<Framework::IReference>(record), handle});

    if (sceneObject.ActiveInHierarchy()) return;
    // Wakes the copy once so its components run their wake callbacks.
    Engine::Transform& transform = sceneObject.GetTransform();
    Engine::Transform* parent = transform.Parent();
    // Under an inactive parent the copy would stay inactive whatever its own flag, so it is
    // detached first; `true` keeps the world placement.
    if (parent != nullptr) transform.SetParent(nullptr, true);
    // A copy whose own flag is set becomes active through the detaching alone; the others are
    // switched on and back off.
    if (!sceneObject.ActiveSelf()) {
        sceneObject.SetActive(true);
        sceneObject.SetActive(false);
    }
    if (parent != nullptr) transform.SetParent(parent, true);
}

void SceneObjectRef::SetManualReleasedHandle(std::int32_t handleId) {
    Tracker& tracker = State();
    // Tick removes the entry it is releasing by itself; an id noted now would stay in the set with
    // no entry to match.
    if (tracker.insideLoopRelease) return;
    tracker.frameManualReleasedHandle.insert(handleId);
}

void SceneObjectRef::Tick() {
    Tracker& tracker = State();
    const std::size_t n = tracker.EnsureTickIds();
    if (n == 0) return;
    // Only the first n slots are passed, since the buffers can be longer than the list.
    Engine::InstanceIdsToValid(std::span<const std::int32_t>(tracker.frameTickIds.data(), n),
                               std::span<bool>(tracker.frameTickResult.get(), n));
    TickScope scope(tracker, n);
    // Survivors move towards the end. With A, B, C, D and B dead, C and D stay, A moves to index
    // 1, and the scope erases index 0, leaving A, C, D.
    for (std::size_t i = n; i-- > 0;) {
        scope.visited = i;
        if (tracker.frameTickResult[i]) {
            if (--scope.kept != i) {
                tracker.needTickIds[scope.kept] = tracker.needTickIds[i];
                tracker.idHandles[scope.kept] = std::move(tracker.idHandles[i]);
            }
            continue;
        }
        // Taken out of the list first, so it stays valid if the release leads to an Init that
        // reallocates the list.
        const TrackedHandle dead = std::move(tracker.idHandles[i]);
        if (dead.record.IsValid()) dead.handle->Release();
    }
}

void SceneObjectRef::CleanUp() {
    Tracker& tracker = State();
    tracker.Dispose();
    tracker.needTickIds.clear();
    // The handles still tracked go back to their pools; dropped, they would be lost.
    std::vector<TrackedHandle> handles;
    // The swap empties the tracker before the first release runs.
    handles.swap(tracker.idHandles);
    for (const TrackedHandle& tracked : handles)
        if (tracked.record.IsValid()) tracked.handle->Release();
}

std::size_t SceneObjectRef::TrackedCount() { return State().needTickIds.size(); }

std::size_t SceneObjectRef::BufferLength() { return State().length; }

}  // namespace EngineFramework
