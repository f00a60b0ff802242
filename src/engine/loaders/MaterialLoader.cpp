/*
 * Puts a loaded material on the renderer of the same object and remembers the one it replaced.
 * Requests end in LoadMaterial, which swaps the held handle, and the completion then sets the
 * material, within the call itself when the handle is already done. The package and asset names
 * double as the stored request before Awake and as the record of the latest load after it.
 */
#include "engine/loaders/MaterialLoader.h"

#include "framework/log/Log.h"
#include "framework/module/FrameworkManager.h"
#include "platform/engine/object/SceneObject.h"
#include "platform/engine/scene/Field.h"

namespace EngineFramework {

void MaterialLoader::Register() {
    Framework::RegisterType<MaterialLoader, Engine::Behaviour>("EngineFramework.MaterialLoader")
        .AddField(Engine::Field<&MaterialLoader::mAsynLoad>("mAsynLoad"))
        .AddField(Engine::Field<&MaterialLoader::mAutoLoad>("mAutoLoad"))
        .AddField(Engine::Field<&MaterialLoader::mPackageName>("mPackageName"))
        .AddField(Engine::Field<&MaterialLoader::mAssetName>("mAssetName"));
}

void MaterialLoader::Awake() {
    mInited = true;
    mRenderer = GetSceneObject().GetComponent<Engine::Renderer>();
    mAssetManager = Framework::FrameworkManager::GetManager<Framework::Asset::IAssetManager>();
    // Taken before the first load below, since afterwards the renderer may already carry a loaded
    // material.
    if (mRenderer) oriMaterial = mRenderer->SharedMaterial();
    if (!mAutoLoad || mAssetName.empty()) return;
    if (mPackageName.empty()) mPackageName = RequireAssetManager(mAssetManager).GetPackageName(mAssetName);
    // LoadMaterial writes these two fields from its arguments, so it gets copies and not views
    // into them.
    if (!mPackageName.empty()) LoadMaterial(std::string(mPackageName), std::string(mAssetName));
}

void MaterialLoader::Load(std::string_view assetName) {
    if (!mInited) {
        mAssetName = assetName;
        return;
    }
    if (assetName.empty()) return;
    // The lookup runs only while no package is stored: after a load from package "a", a single
    // name is asked of "a" as well.
    if (mPackageName.empty()) mPackageName = RequireAssetManager(mAssetManager).GetPackageName(assetName);
    if (mPackageName.empty() || mHandle.IsFor(mPackageName, assetName)) return;
    LoadMaterial(std::string(mPackageName), assetName);
}

void MaterialLoader::Load(std::string_view packageName, std::string_view assetName) {
    if (!mInited) {
        mPackageName = packageName;
        mAssetName = assetName;
        return;
    }
    if (packageName.empty() || assetName.empty() || mHandle.IsFor(packageName, assetName)) return;
    LoadMaterial(packageName, assetName);
}

void MaterialLoader::LoadMaterial(std::string_view packageName, std::string_view assetName) {
    // Takes the old completion off first, so a slow earlier load can't set its material over the
    // newer one.
    mHandle.Release();
    auto& assets = RequireAssetManager(mAssetManager);
    auto handle = mAsynLoad ? assets.LoadAssetAsync<Engine::Material>(packageName, assetName, {})
                            : assets.LoadAssetSync<Engine::Material>(packageName, assetName);
    mPackageName = packageName;
    mAssetName = assetName;
    // Comes last because a finished handle completes inside Hold, and the warning there reads the
    // names stored just above.
    mHandle.Hold(handle, HeldAsset<Engine::Material>::Handler::Bind<&MaterialLoader::OnCompleted>(this));
}

void MaterialLoader::OnCompleted(Framework::Asset::IAssetHandleBase* handle) {
    Engine::Renderer* renderer = mRenderer.Get();
    if (renderer == nullptr) return;
    auto material = mHandle.Object();
    if (!material) {
        // The renderer keeps drawing with what it has rather than with nothing.
        Framework::Log::Warning("MaterialLoader: the material {0} of package {1} did not load: {2}", mAssetName,
                                mPackageName, handle->Error());
        return;
    }
    renderer->SetMaterial(std::move(material));
}

// Does nothing when the renderer is gone or had no material at Awake. The loaded handle stays
// held, so Asset() still returns its material.
void MaterialLoader::RestoreMaterial() {
    Engine::Renderer* renderer = mRenderer.Get();
    if (renderer != nullptr && oriMaterial) renderer->SetMaterial(oriMaterial);
}

void MaterialLoader::OnDestroy() {
    // Also unsubscribes, so no completion reaches this component once it is destroyed.
    mHandle.Release();
    mAssetManager = nullptr;
    mRenderer = nullptr;
}

}  // namespace EngineFramework
