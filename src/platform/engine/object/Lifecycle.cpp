/*
 * Runs behaviour callbacks and keeps the flags that stop them repeating. Activation changes walk
 * down the hierarchy, waking and enabling behaviours or disabling them; a first enable queues a
 * start, and frame callbacks reach only behaviours that are started and enabled. Callbacks can
 * re-enter this code, so flags are set before each call and lists are copied or indexed.
 */
#include "platform/engine/object/Lifecycle.h"

#include "platform/engine/services/Console.h"

#include <utility>

namespace Engine {

void World::Lifecycle::Call(Behaviour& behaviour, void (Behaviour::*callback)()) {
    try {
        (behaviour.*callback)();
    } catch (...) {
        Console::LogCurrentException();
    }
}

// Returns a separate list, so a callback that adds a component does not upset the caller's loop.
std::vector<Behaviour*> World::Lifecycle::BehavioursOf(const SceneObject& object) {
    std::vector<Behaviour*> result;
    for (const auto& component : object.mComponents) {
        if (auto* behaviour = dynamic_cast<Behaviour*>(component.get())) result.push_back(behaviour);
    }
    return result;
}

void World::Lifecycle::Add(Behaviour& behaviour) {
    // The remembered index lets Remove find the entry without a search.
    behaviour.mSlot = mBehaviours.size();
    mBehaviours.push_back(&behaviour);
}

void World::Lifecycle::Remove(Behaviour& behaviour) {
    // Blanked, not erased, because ForEachEligible may be part way through and other behaviours'
    // slots must stay valid.
    mBehaviours[behaviour.mSlot] = nullptr;
    mNeedsCompaction = true;
}

void World::Lifecycle::Wake(Behaviour& behaviour) {
    if (behaviour.mAwoken) return;
    behaviour.mAwoken = true;
    Call(behaviour, &Behaviour::Awake);
}

void World::Lifecycle::EnableIfDue(Behaviour& behaviour) {
    if (!behaviour.mEnabled || behaviour.mEnableCalled || !behaviour.GetSceneObject().mActiveInHierarchy) return;
    // Set before the call, so a nested call from OnEnable returns early instead of enabling twice.
    behaviour.mEnableCalled = true;
    Call(behaviour, &Behaviour::OnEnable);
    if (!behaviour.mStarted && !behaviour.mStartQueued) {
        behaviour.mStartQueued = true;
        mPendingStart.emplace_back(behaviour);
    }
}

void World::Lifecycle::DisableIfDue(Behaviour& behaviour) {
    if (!behaviour.mEnableCalled) return;
    behaviour.mEnableCalled = false;
    Call(behaviour, &Behaviour::OnDisable);
}

void World::Lifecycle::RefreshActivation(SceneObject& object) {
    const Transform* parent = object.mTransform->mParent;
    const bool parentActive = parent ? parent->GetSceneObject().mActiveInHierarchy : true;
    // An object outside a scene is never active, whatever its own flag says.
    const bool active = object.mScene && !object.mDying && object.mActiveSelf && parentActive;
    if (active == object.mActiveInHierarchy) return;
    object.mActiveInHierarchy = active;
    // Callbacks may switch the object again; each one re-checks the state
    // it relies on, so a nested switch wins.
    if (active) {
        for (Behaviour* behaviour : BehavioursOf(object)) {
            if (!object.mActiveInHierarchy) break;
            Wake(*behaviour);
            EnableIfDue(*behaviour);
        }
    } else {
        mRoutines.StopOnObject(object);
        for (Behaviour* behaviour : BehavioursOf(object)) {
            if (object.mActiveInHierarchy) break;
            DisableIfDue(*behaviour);
        }
    }
    // Copied because callbacks may reparent children; the parent check below skips those that have
    // moved away.
    const std::vector<Transform*> children = object.mTransform->mChildren;
    for (Transform* child : children) {
        if (child->mParent == object.mTransform) RefreshActivation(child->GetSceneObject());
    }
}

void World::Lifecycle::SetActive(SceneObject& object, bool active) {
    if (object.mActiveSelf == active) return;
    object.mActiveSelf = active;
    RefreshActivation(object);
}

void World::Lifecycle::SetEnabled(Behaviour& behaviour, bool enabled) {
    if (behaviour.mEnabled == enabled) return;
    behaviour.mEnabled = enabled;
    if (!behaviour.GetSceneObject().mActiveInHierarchy) return;
    if (enabled) EnableIfDue(behaviour);
    else DisableIfDue(behaviour);
}

void World::Lifecycle::RunStarts() {
    // Taking the queue first means starts queued by a Start callback wait for the next call.
    const std::vector<WeakRef<Behaviour>> pending = std::exchange(mPendingStart, {});
    for (const WeakRef<Behaviour>& entry : pending) {
        Behaviour* behaviour = entry.Get();
        // The behaviour may have been destroyed while it was queued.
        if (!behaviour) continue;
        behaviour->mStartQueued = false;
        // One disabled again before its first frame waits for its next enable.
        if (behaviour->mStarted || !behaviour->mEnableCalled) continue;
        behaviour->mStarted = true;
        Call(*behaviour, &Behaviour::Start);
    }
}

void World::Lifecycle::ForEachEligible(void (Behaviour::*callback)()) {
    const std::size_t count = mBehaviours.size();
    for (std::size_t i = 0; i < count; ++i) {
        // Read by index on each turn, since a callback may grow the vector and move its storage.
        Behaviour* behaviour = mBehaviours[i];
        if (!behaviour || !behaviour->mStarted || !behaviour->mEnableCalled) continue;
        Call(*behaviour, callback);
    }
}

void World::Lifecycle::Compact() {
    if (!mNeedsCompaction) return;
    mNeedsCompaction = false;
    std::erase(mBehaviours, nullptr);
    // Order is kept but positions shift: in A, none, B the slot of B goes from 2 to 1. Running
    // this inside ForEachEligible would make it skip entries.
    for (std::size_t i = 0; i < mBehaviours.size(); ++i) mBehaviours[i]->mSlot = i;
}

void World::Lifecycle::Clear() {
    mBehaviours.clear();
    mNeedsCompaction = false;
    mPendingStart.clear();
}

}  // namespace Engine
