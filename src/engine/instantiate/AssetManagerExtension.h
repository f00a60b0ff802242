#pragma once

#include "engine/instantiate/ILoadSceneObjectHandle.h"
#include "framework/asset/IAssetHandle.h"
#include "framework/asset/IAssetManager.h"
#include "framework/base/SharedObject.h"
#include "platform/engine/math/Quaternion.h"
#include "platform/engine/math/Vector3.h"
#include "platform/engine/object/SceneObject.h"
#include "platform/engine/object/Transform.h"

#include <functional>
#include <string_view>

namespace EngineFramework {

// Instantiation of scene-object templates loaded through the asset manager.
// Every copy is handed to SceneObjectRef, which releases the template's
// handle once the copy is destroyed; callers never release it themselves.
// Main thread only.
class AssetManagerExtension {
public:
    using IAssetManager = Framework::Asset::IAssetManager;
    using SceneObjectCallback = std::function<void(Engine::SceneObject*)>;

    // Whether a request outside the queue may instantiate asynchronously.
    static inline bool ENABLE_ASYNC_INSTANTIATE = true;
    // Whether finished loads go through the registered queue; false with
    // none, and setting it then does nothing.
    static bool USE_INSTANTIATE_QUEUE();
    static void SetUSE_INSTANTIATE_QUEUE(bool value);

    // Load and copy at once, with the position and rotation as world
    // placement under `parent`. Raises FrameworkException when the load
    // yields no template.
    static Engine::SceneObject* Instantiate(IAssetManager* assetManager, std::string_view packageName,
                                            std::string_view assetName, Engine::Transform* parent,
                                            const Engine::Vector3& localPosition,
                                            const Engine::Quaternion& localRotation);
    static Engine::SceneObject* Instantiate(IAssetManager* assetManager, std::string_view packageName,
                                            std::string_view assetName, Engine::Transform* parent = nullptr);
    static Engine::SceneObject* Instantiate(IAssetManager* assetManager, std::string_view assetName,
                                            Engine::Transform* parent, const Engine::Vector3& localPosition,
                                            const Engine::Quaternion& localRotation);
    static Engine::SceneObject* Instantiate(IAssetManager* assetManager, std::string_view assetName,
                                            Engine::Transform* parent = nullptr);

    // Load asynchronously and copy in the load's completion (never queued,
    // never cancelled); `completed` gets the copy, or none after a failure.
    static void InstantiateAsync(IAssetManager* assetManager, std::string_view packageName,
                                 std::string_view assetName, Engine::Transform* parent,
                                 const Engine::Vector3& localPosition, const Engine::Quaternion& localRotation,
                                 SceneObjectCallback completed);
    static void InstantiateAsync(IAssetManager* assetManager, std::string_view packageName,
                                 std::string_view assetName, Engine::Transform* parent, SceneObjectCallback completed);
    static void InstantiateAsync(IAssetManager* assetManager, std::string_view packageName,
                                 std::string_view assetName, SceneObjectCallback completed);
    static void InstantiateAsync(IAssetManager* assetManager, std::string_view assetName, Engine::Transform* parent,
                                 const Engine::Vector3& localPosition, const Engine::Quaternion& localRotation,
                                 SceneObjectCallback completed);
    static void InstantiateAsync(IAssetManager* assetManager, std::string_view assetName, Engine::Transform* parent,
                                 SceneObjectCallback completed);
    static void InstantiateAsync(IAssetManager* assetManager, std::string_view assetName,
                                 SceneObjectCallback completed);

    // Pooled requests whose copy takes the given local placement; through
    // the queue when it is active. The owner releases the request.
    static ILoadSceneObjectHandle* InstantiateAsync(IAssetManager* assetManager, std::string_view packageName,
                                                    std::string_view assetName, Engine::Transform* parent,
                                                    const Engine::Vector3& localPosition,
                                                    const Engine::Quaternion& localRotation,
                                                    const Engine::Vector3& localScale,
                                                    Framework::SharedObject userData = {},
                                                    bool syncInstantiate = false);
    static ILoadSceneObjectHandle* InstantiateAsync(IAssetManager* assetManager, std::string_view packageName,
                                                    std::string_view assetName, Engine::Transform* parent,
                                                    Framework::SharedObject userData = {});
    static ILoadSceneObjectHandle* InstantiateAsync(IAssetManager* assetManager, std::string_view packageName,
                                                    std::string_view assetName, Framework::SharedObject userData = {});
    // The package is the asset manager's answer; none fails the request.
    static ILoadSceneObjectHandle* InstantiateAsync(IAssetManager* assetManager, std::string_view assetName,
                                                    Engine::Transform* parent, const Engine::Vector3& localPosition,
                                                    const Engine::Quaternion& localRotation,
                                                    const Engine::Vector3& localScale,
                                                    Framework::SharedObject userData = {});
    static ILoadSceneObjectHandle* InstantiateAsync(IAssetManager* assetManager, std::string_view assetName,
                                                    Engine::Transform* parent, const Engine::Vector3& localPosition,
                                                    const Engine::Quaternion& localRotation,
                                                    Framework::SharedObject userData = {});
    static ILoadSceneObjectHandle* InstantiateAsync(IAssetManager* assetManager, std::string_view assetName,
                                                    Engine::Transform* parent, Framework::SharedObject userData = {});
    static ILoadSceneObjectHandle* InstantiateAsync(IAssetManager* assetManager, std::string_view assetName,
                                                    Framework::SharedObject userData = {});

    // Routes a finished template load of a request: into the queue when it
    // is active and the request is not synchronous, else to the step.
    static void LoadComplete(Framework::Asset::IAssetHandleBase* assetHandle);
    // Instantiates the request's copy, or ends it with the load's error.
    static void ContinueProcessHandleInstantiate(Framework::Asset::IAssetHandle<Engine::SceneObject> assetHandle,
                                                 bool allowAsyncInstantiate);
};

}  // namespace EngineFramework
