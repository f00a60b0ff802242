#pragma once

#include "framework/asset/AssetHandle.h"
#include "framework/base/Object.h"
#include "framework/base/Type.h"

#include <memory>
#include <string_view>

namespace Corvel::SceneRenderer {

// Level-of-detail meshes through the framework's asset manager, asked for
// on every call. Without one nothing is loaded and every name is valid.
class AssetMgr {
public:
    static constexpr std::string_view PackageName = "Oakby";

    static bool HasResource(std::string_view name);
    // Starts the load and hands back its handle; the asset itself arrives
    // only through `callback`, which may run inside this call. Always none.
    static std::shared_ptr<Framework::Object> LoadResourceAsyc(
        std::string_view name, const Framework::Type& type, Framework::Asset::AssetHandle*& resHandle,
        Framework::Asset::AssetHandle::CompletedHandler callback);
    // Releases the handle and clears the caller's reference; without an
    // asset manager the reference stays.
    static void UnLoadResource(Framework::Asset::AssetHandle*& handle);
};

}  // namespace Corvel::SceneRenderer
