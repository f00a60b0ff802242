#pragma once

#include "engine/loaders/HeldAsset.h"
#include "framework/asset/IAssetManager.h"
#include "platform/engine/asset/Material.h"
#include "platform/engine/object/Behaviour.h"
#include "platform/engine/object/Renderer.h"

#include <memory>
#include <string>
#include <string_view>

namespace EngineFramework {

// Loads a material into the renderer of its object; it can put back the
// material the renderer had when the component was created.
class MaterialLoader : public Engine::Behaviour {
public:
    bool AsyncLoad() const noexcept { return mAsynLoad; }
    void SetAsyncLoad(bool value) noexcept { mAsynLoad = value; }
    Framework::Asset::IAssetHandle<Engine::Material> AssetHandle() const { return mHandle.Get(); }
    // The loaded material, or none.
    std::shared_ptr<Engine::Material> Asset() const { return mHandle.Object(); }

    // Before creation these only store their names; a request for what the
    // current handle holds is ignored.
    void Load(std::string_view assetName);
    void Load(std::string_view packageName, std::string_view assetName);
    void RestoreMaterial();

    static void Register();

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void LoadMaterial(std::string_view packageName, std::string_view assetName);
    void OnCompleted(Framework::Asset::IAssetHandleBase* handle);

    bool mAsynLoad = false;
    bool mAutoLoad = false;
    std::string mPackageName;
    std::string mAssetName;
    HeldAsset<Engine::Material> mHandle;
    Framework::Asset::IAssetManager* mAssetManager = nullptr;
    Engine::WeakRef<Engine::Renderer> mRenderer;
    bool mInited = false;
    std::shared_ptr<Engine::Material> oriMaterial;
};

}  // namespace EngineFramework
