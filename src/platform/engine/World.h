#pragma once

#include "platform/engine/object/Behaviour.h"
#include "platform/engine/scene/InstantiateOperation.h"
#include "platform/engine/scene/SceneOperation.h"
#include "platform/engine/routine/RoutineRunner.h"
#include "platform/engine/object/SceneObject.h"
#include "platform/engine/object/Transform.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace Engine {

// One loaded (or loading) scene.
struct SceneData {
    std::int32_t handle = 0;
    std::string name;
    std::vector<SceneObject*> roots;
    bool loaded = false;
    bool keep = false;  // the home of objects kept across scene loads
};

// The engine's state: every object, the scenes, the per-frame lists and the
// main-thread queue. Internal to the engine; main thread only except where
// marked.
class World {
public:
    static World& Get();

    // Objects.
    SceneObject& NewObject(std::string name, bool isTemplate, SceneData* scene);
    void AttachComponent(SceneObject& owner, std::unique_ptr<Component> component);
    EngineObject* FindLive(std::int32_t id) const;
    bool IsLive(std::int32_t id) const { return mLive.contains(id); }

    // Activation and enabling.
    void SetActive(SceneObject& object, bool active);
    void SetEnabled(Behaviour& behaviour, bool enabled);
    void SetParent(Transform& child, Transform* parent, bool worldPositionStays);
    void KeepAcrossSceneLoads(SceneObject& object);
    // Puts a built root into `scene` and wakes what is active.
    void MakeLive(SceneObject& root, SceneData& scene);
    void RefreshActivation(SceneObject& root);

    // Copies: a staged copy of a hierarchy (not live), linked under a parent
    // or into the active scene; RefreshActivation then makes it go live.
    SceneObject& CopyHierarchy(const SceneObject& original);
    void Link(SceneObject& staged, Transform* parent);
    // Puts a staged object under a staged parent while a hierarchy is built.
    void AttachStaged(SceneObject& child, SceneObject& parent);
    std::shared_ptr<InstantiateOperation> StartInstantiation(const SceneObject& original, int count,
                                                             Transform* parent);

    // Destruction.
    void RequestDestroy(EngineObject& object);
    // Destroys at once, with callbacks (scene unloads, Reset).
    void DestroyNow(SceneObject& object);
    // Frees a hierarchy that never went live (a failed build); no callbacks.
    void Discard(SceneObject& root);

    // Scenes.
    SceneData* FindScene(std::int32_t handle) const;
    static Scene SceneOf(const SceneData& scene) { return Scene(scene.handle); }
    SceneData& ActiveScene() { return *mActiveScene; }
    std::vector<SceneData*> SearchOrder() const;
    std::vector<SceneData*> LoadedScenes() const;
    Scene SceneByHandle(std::int32_t handle) const { return Scene(handle); }
    bool SetActiveScene(std::int32_t handle);
    void AddSceneSource(std::function<std::optional<std::string>(std::string_view)> source);
    void LoadSceneNow(std::string_view name, LoadSceneMode mode);
    std::shared_ptr<SceneOperation> QueueSceneOperation(SceneOperation::Kind kind, std::string name,
                                                        LoadSceneMode mode, std::int32_t sceneHandle);
    SceneObject* FindByName(std::string_view name) const;
    std::vector<Component*> ActiveComponents() const;

    // Frame.
    void RunFrame();
    void Reset();
    bool IsMainThread() const { return std::this_thread::get_id() == mMainThread; }
    std::thread::id MainThread() const { return mMainThread; }
    void Post(std::function<void()> action);  // any thread
    void Deliver(const std::string& objectName, const std::string& methodName, const std::string& text);

    // Calls one callback, reporting an exception to the console.
    static void Call(Behaviour& behaviour, void (Behaviour::*callback)());

    struct TimeState {
        std::int64_t startNs = 0;
        std::int64_t lastFrameNs = 0;
        std::int64_t frameCount = 0;
        float deltaTime = 0;
        float unscaledDeltaTime = 0;
        float time = 0;
        float unscaledTime = 0;
        float timeScale = 1;
        float fixedDeltaTime = 0.02f;
        float maximumDeltaTime = 1.0f / 3.0f;
        float fixedAccumulator = 0;
    };
    TimeState& Time() { return mTime; }
    RoutineRunner& Routines() { return mRoutines; }

private:
    World();
    void Register(EngineObject& object);
    void Unregister(EngineObject& object);
    void DrainQueue();
    void AdvanceTime();
    void RunStarts();
    void Wake(Behaviour& behaviour);
    void EnableIfDue(Behaviour& behaviour);
    void DisableIfDue(Behaviour& behaviour);
    static std::vector<Behaviour*> BehavioursOf(const SceneObject& object);
    void ForEachEligible(void (Behaviour::*callback)());
    void RunDestroys();
    void DestroyComponentNow(Component& component);
    void RemoveFromParentOrScene(SceneObject& object);
    void SetSceneRecursive(SceneObject& object, SceneData* scene);
    SceneData& NewScene(std::string name, bool keep);
    void Compact();
    void StepInstantiations();
    void StepScenes();
    // Carries one stage of a scene operation out; true once it is done.
    bool AdvanceScene(SceneOperation& operation);
    std::optional<std::string> SceneText(std::string_view name);
    void ReadScene(SceneOperation& operation, const std::string& text);
    void UnloadNow(SceneData& scene);
    SceneObject& CopyObject(const SceneObject& original, SceneObject* stagedParent,
                            std::unordered_map<std::int32_t, EngineObject*>& copies,
                            std::vector<std::pair<const Component*, Component*>>& components);

    std::unordered_map<std::int32_t, EngineObject*> mLive;
    std::unordered_map<std::int32_t, std::unique_ptr<SceneObject>> mObjects;
    std::vector<Behaviour*> mBehaviours;  // creation order; none where destroyed
    bool mNeedsCompaction = false;
    std::vector<std::int32_t> mPendingStart;
    std::vector<std::int32_t> mPendingDestroy;
    std::vector<std::unique_ptr<SceneData>> mScenes;  // load order
    std::unique_ptr<SceneData> mKeepScene;
    SceneData* mActiveScene = nullptr;
    std::int32_t mNextSceneHandle = 1;
    TimeState mTime;
    RoutineRunner mRoutines;
    std::vector<std::shared_ptr<InstantiateOperation>> mInstantiations;
    std::vector<std::function<std::optional<std::string>(std::string_view)>> mSceneSources;
    std::deque<std::shared_ptr<SceneOperation>> mSceneOps;
    std::thread::id mMainThread;
    bool mInFrame = false;

    std::mutex mQueueMutex;
    std::vector<std::function<void()>> mQueue;
    std::vector<std::function<void()>> mDraining;  // main thread only
};

}  // namespace Engine
