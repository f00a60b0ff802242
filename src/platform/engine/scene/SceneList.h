#pragma once

#include "platform/engine/World.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

// The scenes in load order, the home of kept objects, the active scene, the
// sources of scene descriptions and the loads and unloads the frames carry
// out one after another; also the search of objects through the scenes.
class World::SceneList {
public:
    SceneList(ObjectTable& objects, Lifecycle& lifecycle) : mObjects(objects), mLifecycle(lifecycle) {}

    SceneData* Find(std::int32_t handle) const;
    // Where new objects go.
    SceneData* Active() const noexcept { return mActive; }
    // Loaded scenes in load order, then the kept objects.
    std::vector<SceneData*> SearchOrder() const;
    std::vector<SceneData*> Loaded() const;
    bool SetActive(std::int32_t handle);
    // Tells the listeners when the active scene is no longer `old`.
    void RaiseActiveChanged(SceneData* old);

    void AddSource(std::function<std::optional<std::string>(std::string_view)> source);
    void LoadNow(std::string_view name, LoadSceneMode mode);
    std::shared_ptr<SceneOperation> Queue(SceneOperation::Kind kind, std::string name, LoadSceneMode mode,
                                          std::int32_t sceneHandle);
    // Carries out the operations queued before this frame's step, in order,
    // up to the first that has to wait.
    void Step();

    void KeepAcrossSceneLoads(SceneObject& object);
    void MakeLive(SceneObject& root, SceneData& scene);

    SceneObject* FindByName(std::string_view name) const;
    std::vector<Component*> ActiveComponents() const;

    // Forgets operations and sources; what they staged is left to the
    // object table.
    void DropOperations();
    // Destroys the objects of every scene, kept ones included, with their
    // callbacks.
    void DestroyObjects();
    // Only the kept objects' scene and a new empty active one. Handles keep
    // counting.
    void Restart();

private:
    SceneData& NewScene(std::string name, bool keep);
    void Erase(const SceneData& scene);
    // Carries one stage of a scene operation out; true once it is done.
    bool Advance(SceneOperation& operation);
    std::optional<std::string> Text(std::string_view name) const;
    void Read(SceneOperation& operation, const std::string& text);
    void UnloadNow(SceneData& scene);

    ObjectTable& mObjects;
    Lifecycle& mLifecycle;
    std::vector<std::unique_ptr<SceneData>> mScenes;  // load order
    std::unique_ptr<SceneData> mKeepScene;
    SceneData* mActive = nullptr;
    std::int32_t mNextHandle = 1;
    std::vector<std::function<std::optional<std::string>(std::string_view)>> mSources;
    std::deque<std::shared_ptr<SceneOperation>> mOperations;
};

}  // namespace Engine
