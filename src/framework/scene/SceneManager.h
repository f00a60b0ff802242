/*
 * Declares the scene module, which takes load and unload requests through its public calls and
 * works on them from its per-frame update. Handles are shared pointers kept in three lists, so one
 * handle can sit in a list while the code that asked for it holds it too. The private passes work
 * on those lists, and OnSceneLoaded takes the asset handle of a load.
 */
#pragma once

#include "framework/asset/IAssetManager.h"
#include "framework/module/FrameworkModule.h"
#include "framework/module/IUpdateModule.h"
#include "framework/scene/ISceneManager.h"
#include "framework/scene/SceneHandle.h"

#include <memory>
#include <optional>
#include <vector>

namespace Framework::Scene {

// Each update runs one unload pass when unloads are pending, else one load
// pass. Requests dropped behind a main-scene load end with an error, so
// whoever waits on them is let go.
class SceneManager final : public FrameworkModule, public ISceneManager, public IUpdateModule {
public:
    using ISceneManager::LoadSceneAsync;
    using ISceneManager::SetActiveScene;
    using ISceneManager::UnloadScene;
    using ISceneManager::UnSuspend;

    // Public, so code waiting on a request can compare its error with this text.
    static constexpr std::string_view SupersededError = "superseded by a main-scene load";

    int Priority() const override { return 0; }
    void Init() override;
    void InitDone() override;
    void Shutdown() override;
    void Update(float elapseSeconds, float realElapseSeconds, int frameCount) override;

    void SetSceneHelper(std::shared_ptr<ISceneHelper> sceneHelper) override;
    bool IsLoaded(std::string_view sceneName) const override;
    HandlePtr LoadSceneAsync(std::string_view packageName, std::string_view sceneName, LoadSceneMode loadSceneMode,
                             bool suspendLoad, SharedObject userData) override;
    HandlePtr LoadSceneAsync(std::string_view sceneName, LoadSceneMode loadSceneMode, bool suspendLoad,
                             SharedObject userData) override;
    void UnloadScene(const HandlePtr& sceneHandle) override;
    void UnloadScene(std::string_view assetName) override;
    bool UnSuspend(std::string_view assetName) override;
    // Hands out a reference, not a copy, so a caller that wants to keep the list should copy it.
    const std::vector<SceneInfo>& GetAllLoadedSceneInfo() override;
    void SetActiveScene(std::string_view assetName) override;
    void SetActiveScene(ISceneHandle* sceneHandle) override;

private:
    using Handles = std::vector<std::shared_ptr<SceneHandle>>;

    Asset::IAssetManager& RequireAssetManager() const;
    void ReleasePass();
    void LoadPass();
    void ReleaseAsset(SceneHandle& handle);
    void OnSceneLoaded(Asset::AssetHandle* assetHandle);
    static SceneStatus StatusOf(const SceneHandle& handle);
    // The raw pointer lets a caller look a handle up without sharing in its ownership.
    static bool Contains(const Handles& handles, const SceneHandle* handle);
    static void Remove(Handles& handles, const SceneHandle* handle);

    Handles mScenes;
    // Borrowed and null at first; destroying this object does not delete it.
    Asset::IAssetManager* mAssetManager = nullptr;
    std::shared_ptr<ISceneHelper> mSceneHelper;
    // The optional tells a list not yet built from one that was built and is empty.
    std::optional<std::vector<SceneInfo>> mCacheSceneInfos;
    Handles mSceneToLoad;
    Handles mSceneToRelease;
};

}  // namespace Framework::Scene
