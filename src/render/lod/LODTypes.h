#pragma once

#include "platform/engine/asset/Mesh.h"
#include "platform/engine/object/EngineObject.h"
#include "platform/engine/object/MeshFilter.h"

#include "framework/asset/AssetHandle.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Corvel::SceneRenderer {

class SkinnedMeshLOD;

struct LODConfig {
    static constexpr int cMaxLODCount = 4;
    // A level brought into 0..cMaxLODCount - 1; summed in 64 bits so that
    // no pair of levels the game sets can overflow.
    static int Clamp(std::int64_t level) {
        return static_cast<int>(level < 0 ? 0 : (level >= cMaxLODCount ? cMaxLODCount - 1 : level));
    }
};

enum class SimpleMeshLODUnLoadMode : std::int32_t {
    _No_UnLoad = 0,
    _UnLoad_OnSceneObjectDisable = 1,
    _UnLoad_OnCRSceneDisable = 2,
};

struct SimpleMeshInfo;

// What one mesh filter of a SimpleMeshLOD shows at each level (named
// SimpleMeshLOD::LODInfo there). Missing entries of the two lists count as
// absent levels.
struct SimpleMeshLODInfo {
    std::string meshId;
    bool bMultiMeshFBX = false;
    std::vector<bool> bLODAssetIsExist = std::vector<bool>(LODConfig::cMaxLODCount, false);
    std::vector<std::string> lodMeshName = std::vector<std::string>(LODConfig::cMaxLODCount);

    SimpleMeshLODInfo() = default;
    // Keeps the first four of each list; the full names are authoring data.
    SimpleMeshLODInfo(std::string meshId, bool multiMesh, const std::vector<bool>& exists,
                      const std::vector<std::string>& names, const std::vector<std::string>& fullNames);

    bool HasLevel(int level) const {
        const auto i = static_cast<std::size_t>(level);
        return i < bLODAssetIsExist.size() && bLODAssetIsExist[i] && i < lodMeshName.size();
    }
};

// One level of a mesh id: pending (handle, no mesh), complete (both),
// released after completion (mesh only, while someone still holds it) or
// cancelled (neither).
struct LODMeshCacheInfo {
    int level = 0;
    std::weak_ptr<Engine::Mesh> mesh;
    Framework::Asset::AssetHandle* assetHandle = nullptr;
    SimpleMeshInfo* parent = nullptr;

    void CompleteLoad(Framework::Asset::AssetHandle* handle);
    Framework::Asset::AssetHandle::CompletedHandler Callback() {
        return Framework::Asset::AssetHandle::CompletedHandler::Bind<&LODMeshCacheInfo::CompleteLoad>(this);
    }
};

struct SimpleMeshInfo {
    std::array<LODMeshCacheInfo, LODConfig::cMaxLODCount> lodMeshInfo;
    // In registration order; destroyed filters are pruned as they are met.
    std::vector<Engine::WeakRef<Engine::MeshFilter>> meshFilters;
};

struct SkinnedMeshInfo {
    std::vector<Engine::WeakRef<SkinnedMeshLOD>> skinMeshLODs;
};

// Adds `item` unless it is there; prunes destroyed entries on the way.
template <class T>
bool AddUnique(std::vector<Engine::WeakRef<T>>& set, T* item) {
    std::erase_if(set, [](const Engine::WeakRef<T>& ref) { return !ref; });
    for (const auto& ref : set) {
        if (ref.Get() == item) return false;
    }
    set.emplace_back(item);
    return true;
}

template <class T>
bool RemoveItem(std::vector<Engine::WeakRef<T>>& set, T* item) {
    std::erase_if(set, [](const Engine::WeakRef<T>& ref) { return !ref; });
    return std::erase_if(set, [item](const Engine::WeakRef<T>& ref) { return ref.Get() == item; }) > 0;
}

}  // namespace Corvel::SceneRenderer
