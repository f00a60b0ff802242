#pragma once

#include "platform/engine/object/Behaviour.h"
#include "platform/engine/scene/InstantiateOperation.h"
#include "platform/engine/scene/SceneOperation.h"
#include "platform/engine/routine/MainThreadDelays.h"
#include "platform/engine/routine/MainThreadQueue.h"
#include "platform/engine/routine/RoutineRunner.h"
#include "platform/engine/object/SceneObject.h"
#include "platform/engine/object/Transform.h"
#include "platform/engine/services/display/FrameTime.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace Engine {

class SceneAssets;

// One loaded (or loading) scene.
struct SceneData {
    std::int32_t handle = 0;
    std::string name;
    std::vector<SceneObject*> roots;
    std::shared_ptr<SceneAssets> assets;  // released when the scene goes
    bool loaded = false;
    bool keep = false;  // the home of objects kept across scene loads
};

// The engine's state: every object, the scenes, the per-frame lists and the
// main-thread queue. Internal to the engine; main thread only except where
// marked.
class World {
public:
    static World& Get();
    ~World();

    // Objects.
    SceneObject& NewObject(std::string name, bool isTemplate, SceneData* scene);
    void AttachComponent(SceneObject& owner, std::unique_ptr<Component> component);
    EngineObject* FindLive(std::int32_t id) const;
    bool IsLive(std::int32_t id) const;
    std::size_t LiveObjectCount() const;

    // Activation and enabling.
    void SetActive(SceneObject& object, bool active);
    void SetEnabled(Behaviour& behaviour, bool enabled);
    void SetParent(Transform& child, Transform* parent, bool worldPositionStays);
    // The root list of the object's scene, or none (a template, a child).
    std::vector<SceneObject*>* RootsOf(const SceneObject& object);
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
    SceneData& ActiveScene();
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
    MainThreadDelays& Delays() { return mDelays; }
    void Deliver(const std::string& objectName, const std::string& methodName, const std::string& text);

    // Calls one callback, reporting an exception to the console.
    static void Call(Behaviour& behaviour, void (Behaviour::*callback)());
    // Tells every active and enabled behaviour of the application's pause.
    void RaiseApplicationPause(bool paused);

    using TimeState = FrameTime::State;
    TimeState& Time() { return mTime.Values(); }
    RoutineRunner& Routines() { return mRoutines; }

private:
    // The parts that reach into the private state of objects and operations,
    // which those open to the World alone; nested, they share that access.
    class Lifecycle;
    class ObjectTable;
    class SceneList;
    class Instantiator;

    World();

    FrameTime mTime;
    MainThreadQueue mQueue;
    MainThreadDelays mDelays;
    RoutineRunner mRoutines;
    std::unique_ptr<Lifecycle> mLifecycle;
    std::unique_ptr<ObjectTable> mObjects;
    std::unique_ptr<SceneList> mScenes;
    std::unique_ptr<Instantiator> mInstantiator;
    std::thread::id mMainThread;
    bool mInFrame = false;
};

}  // namespace Engine
