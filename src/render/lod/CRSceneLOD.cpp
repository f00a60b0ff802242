// The level-of-detail registry of the scene controller.
#include "render/lod/AssetMgr.h"
#include "render/lod/LODComponents.h"
#include "render/scene/CRScene.h"

#include "framework/log/Log.h"

#include <algorithm>

namespace Corvel::SceneRenderer {
namespace {

// Destroyed filters are skipped, not pruned; AddUnique and RemoveItem do the pruning.
void ShowMesh(const SimpleMeshInfo& info, const std::shared_ptr<Engine::Mesh>& mesh) {
    for (const auto& ref : info.meshFilters) {
        if (Engine::MeshFilter* filter = ref.Get()) filter->SetSharedMesh(mesh);
    }
}

// The entry must hold a handle, which is dereferenced at once; callers test for it first.
void ReleaseEntry(LODMeshCacheInfo& entry) {
    // The handle may go back to a pool and serve another load: make sure
    // that load never reaches this entry.
    entry.assetHandle->RemoveCompleted(entry.Callback());
    AssetMgr::UnLoadResource(entry.assetHandle);
    // UnLoadResource keeps the reference when there is no asset manager. Clearing it here as well
    // means the entry never looks loaded again and is not released twice.
    entry.assetHandle = nullptr;
}

}  // namespace

// The lists are cut to four entries but not padded: two names leave lodMeshName with two entries,
// replacing the default four. HasLevel checks both sizes, so the absent levels read as missing.
SimpleMeshLODInfo::SimpleMeshLODInfo(std::string id, bool multiMesh, const std::vector<bool>& exists,
                                     const std::vector<std::string>& names, const std::vector<std::string>&)
    : meshId(std::move(id)), bMultiMeshFBX(multiMesh) {
    const auto keep = [](const auto& list) { return std::min<std::size_t>(list.size(), LODConfig::cMaxLODCount); };
    bLODAssetIsExist.assign(exists.begin(), exists.begin() + static_cast<std::ptrdiff_t>(keep(exists)));
    lodMeshName.assign(names.begin(), names.begin() + static_cast<std::ptrdiff_t>(keep(names)));
}

// Reached through Callback(), possibly while Register is still starting loads. The mesh is held
// weakly, so this record alone does not keep it alive.
void LODMeshCacheInfo::CompleteLoad(Framework::Asset::AssetHandle* handle) {
    std::shared_ptr<Engine::Mesh> loaded = handle ? handle->GetObject().As<Engine::Mesh>() : nullptr;
    mesh = loaded;
    assetHandle = handle;
    // A failed load ends here with a handle but no mesh, which later unloading treats like a load
    // still pending.
    if (!parent || !loaded) return;
    CRScene* scene = CRScene::Current();
    CRLODCtrWithCameraHeight* lod = scene ? scene->mLODWithCameraHeight.Get() : nullptr;
    // A mesh for level 2 that arrives while level 0 is current is stored but not shown.
    if (lod && lod->CurrentLODLevel() == level) ShowMesh(*parent, loaded);
}

// Characters are grouped by the name of their first mesh. The lookup creates a missing group, so
// unregistering an unknown character leaves an empty one behind. A null result means the character
// has no renderer or no first mesh.
CRScene::SkinnedMeshInfo* CRScene::GetSkinnedMeshInfo(SkinnedMeshLOD* lod) {
    if (!lod || !lod->skinnedRenderer || lod->LODMeshes.empty() || !lod->LODMeshes.front()) return nullptr;
    return &skinnedMeshInfos[lod->LODMeshes.front()->Name()];
}

void CRScene::Register(SkinnedMeshLOD* lod) {
    if (SkinnedMeshInfo* info = GetSkinnedMeshInfo(lod)) AddUnique(info->skinMeshLODs, lod);
}

void CRScene::UnRegister(SkinnedMeshLOD* lod) {
    if (SkinnedMeshInfo* info = GetSkinnedMeshInfo(lod)) RemoveItem(info->skinMeshLODs, lod);
}

// The first filter of a mesh id creates the entry and starts its loads. Later filters with the
// same id only join the list, and their level names are not read.
void CRScene::Register(Engine::MeshFilter* meshFilter, const SimpleMeshLODInfo& info) {
    if (!meshFilter || !meshFilter->SharedMesh()) return;
    if (auto found = simpleMeshInfos.find(info.meshId); found != simpleMeshInfos.end()) {
        AddUnique(found->second->meshFilters, meshFilter);
    } else {
        // In the map before any load starts: a load may complete inside
        // this call.
        SimpleMeshInfo& entry = *simpleMeshInfos.emplace(info.meshId, std::make_unique<SimpleMeshInfo>()).first->second;
        entry.meshFilters.emplace_back(meshFilter);
        // Level and parent are set for all entries before the first load, because CompleteLoad
        // reads them and may run inside the loop below.
        for (int i = 0; i < LODConfig::cMaxLODCount; ++i) {
            LODMeshCacheInfo& cache = entry.lodMeshInfo[static_cast<std::size_t>(i)];
            cache.level = i;
            cache.parent = &entry;
        }
        for (int i = 0; i < LODConfig::cMaxLODCount; ++i) {
            LODMeshCacheInfo& cache = entry.lodMeshInfo[static_cast<std::size_t>(i)];
            if (!info.HasLevel(i)) continue;
            const std::string& name = info.lodMeshName[static_cast<std::size_t>(i)];
            // A skipped level keeps a null handle and an empty mesh, so switching to it leaves the
            // filters on the mesh they have.
            if (!AssetMgr::HasResource(name)) continue;
            Framework::Asset::AssetHandle* handle = nullptr;
            AssetMgr::LoadResourceAsyc(name, Framework::TypeOf<Engine::Mesh>(), handle, cache.Callback());
            // CompleteLoad stores a handle too, but only on completion. Keeping it here lets a
            // load that is still pending be cancelled.
            cache.assetHandle = handle;
        }
    }
    // Makes UpdateSimpleMeshLOD run even if the level has not changed, so a filter that joins late
    // gets a mesh already loaded.
    dirty = true;
}

void CRScene::UnRegister(Engine::MeshFilter* meshFilter, const SimpleMeshLODInfo& info) {
    auto found = simpleMeshInfos.find(info.meshId);
    if (found == simpleMeshInfos.end()) return;
    SimpleMeshInfo& entry = *found->second;
    // A filter that was not in the list must not trigger an unload.
    if (!RemoveItem(entry.meshFilters, meshFilter)) return;
    // Loads are shared by all filters of the id, so they are released only when the last one
    // leaves. The entry itself stays in the map.
    if (entry.meshFilters.empty()) {
        UnLoadSimpleMeshLODUnnecessary(info.meshId, entry,
                                       s_UnLoadMode == SimpleMeshLODUnLoadMode::_UnLoad_OnSceneObjectDisable);
    }
}

// Pending loads are cancelled in either case; completed ones are released only when forceUnload is
// set.
void CRScene::UnLoadSimpleMeshLODUnnecessary(const std::string& key, SimpleMeshInfo& info, bool forceUnload) {
    for (LODMeshCacheInfo& entry : info.lodMeshInfo) {
        if (!entry.assetHandle) continue;
        // Read before the release, which may drop the last owner of the mesh and so change the
        // wording of the log line. A mesh that has already expired counts as pending.
        const bool hasMesh = !entry.mesh.expired();
        if (!forceUnload && hasMesh) continue;
        ReleaseEntry(entry);
        Framework::Log::Info("CRScene {0} LODMesh {1}", hasMesh ? "Unload" : "Cancle", key);
    }
}

void CRScene::UnLoadAllSimpleMeshLODUnnecessary() {
    if (s_UnLoadMode != SimpleMeshLODUnLoadMode::_UnLoad_OnCRSceneDisable) return;
    for (auto& [key, info] : simpleMeshInfos) UnLoadSimpleMeshLODUnnecessary(key, *info, true);
}

void CRScene::ClearSimpleMeshLODInfo() {
    for (auto& [key, info] : simpleMeshInfos) {
        for (LODMeshCacheInfo& entry : info->lodMeshInfo) {
            // Each handle may hold a callback bound to the address of its entry, so it has to be
            // detached before the map is cleared and the entries are destroyed.
            if (entry.assetHandle) ReleaseEntry(entry);
            entry.mesh.reset();
        }
    }
    simpleMeshInfos.clear();
}

void CRScene::UpdateSkinnedMeshLOD() {
    CRScene* current = Current();
    if (!current || !sceneParams) return;
    const CRLODCtrWithCameraHeight* lod = current->mLODWithCameraHeight.Get();
    // Clamped here and again after the per-kind offset, which matters: level 3 with offset 2 gives
    // 5, cut to 3, and an add of -1 then gives 2. A single clamp at the end would give 3.
    const int base = LODConfig::Clamp(std::int64_t{lod ? lod->CurrentSkinnedMeshLODLevel() : 0} + objLodOffset);
    for (auto& [key, info] : skinnedMeshInfos) {
        // Pruning first is what allows the loop below to use each character without a null check.
        std::erase_if(info.skinMeshLODs, [](const auto& ref) { return !ref; });
        for (const auto& ref : info.skinMeshLODs) {
            SkinnedMeshLOD* skinned = ref.Get();
            Engine::SkinnedMeshRenderer* renderer = skinned->skinnedRenderer.Get();
            if (!renderer) continue;
            const int add = skinned->bPawn ? sceneParams->pawnLodLevel : sceneParams->actorLodLevel;
            const auto index = static_cast<std::size_t>(LODConfig::Clamp(std::int64_t{base} + add));
            // A level without a mesh leaves the renderer as it is.
            if (index < skinned->LODMeshes.size() && skinned->LODMeshes[index])
                renderer->SetSharedMesh(skinned->LODMeshes[index]);
        }
    }
}

void CRScene::UpdateSimpleMeshLOD() {
    CRScene* current = Current();
    if (!current) return;
    const CRLODCtrWithCameraHeight* lod = current->mLODWithCameraHeight.Get();
    // With a controller, work is done only after a level change or a new registration. Without
    // one, the level is applied on every call.
    if (lod && !lod->ChangedLod() && !dirty) return;
    // Without a camera-height controller the level comes from the
    // parameter asset; without that there is no level to show.
    if (!lod && !sceneParams) return;
    // Cleared only after the early returns, so a request made while no level is available is kept
    // for a later call.
    dirty = false;
    const int level = lod ? lod->CurrentLODLevel() : sceneParams->objLodLevel;
    const auto index = static_cast<std::size_t>(LODConfig::Clamp(std::int64_t{level} + objLodOffset));
    for (auto& [key, info] : simpleMeshInfos) {
        // The lock fails for a level that is pending, released or absent, and its filters keep
        // their current mesh. A pending one can still be shown by CompleteLoad when it arrives.
        if (auto mesh = info->lodMeshInfo[index].mesh.lock()) ShowMesh(*info, mesh);
    }
}

}  // namespace Corvel::SceneRenderer
