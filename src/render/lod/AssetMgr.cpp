/*
 * Forwards existence checks, loads and releases to the framework's asset manager, which is looked
 * up afresh each time, so nothing is cached here.
 */
#include "render/lod/AssetMgr.h"

#include "framework/asset/IAssetManager.h"
#include "framework/module/FrameworkManager.h"

namespace Corvel::SceneRenderer {
namespace {

Framework::Asset::IAssetManager* Manager() {
    return Framework::FrameworkManager::GetManager<Framework::Asset::IAssetManager>();
}

}  // namespace

bool AssetMgr::HasResource(std::string_view name) {
    auto* manager = Manager();
    // A name that passes without a manager still loads nothing: LoadResourceAsyc then leaves the
    // handle null.
    return manager == nullptr || manager->IsAssetValid(name);
}

std::shared_ptr<Framework::Object> AssetMgr::LoadResourceAsyc(std::string_view name, const Framework::Type& type,
                                                              Framework::Asset::AssetHandle*& resHandle,
                                                              Framework::Asset::AssetHandle::CompletedHandler callback) {
    resHandle = nullptr;
    auto* manager = Manager();
    if (manager == nullptr) return nullptr;
    Framework::Asset::AssetHandle* handle = manager->LoadAssetAsync(type, PackageName, name, {});
    if (handle == nullptr) return nullptr;
    handle->AddCompleted(callback);
    // Set only after the callback is attached, so a callback that runs during AddCompleted still
    // finds the caller's handle null and must use the one passed to it.
    resHandle = handle;
    return nullptr;
}

void AssetMgr::UnLoadResource(Framework::Asset::AssetHandle*& handle) {
    auto* manager = Manager();
    if (manager == nullptr) return;
    manager->UnLoadAsset(handle);
    handle = nullptr;
}

}  // namespace Corvel::SceneRenderer
