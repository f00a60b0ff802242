#pragma once

#include "platform/engine/asset/Mesh.h"
#include "platform/engine/object/Behaviour.h"
#include "platform/engine/object/ParticleSystem.h"
#include "platform/engine/object/Renderer.h"
#include "platform/engine/object/SkinnedMeshRenderer.h"
#include "render/lod/LODTypes.h"

#include <memory>
#include <vector>

namespace Corvel::SceneRenderer {

// A skinned character whose renderer shows one of its four meshes by the
// scene's level of detail; entry 0 names its group.
class SkinnedMeshLOD : public Engine::Behaviour {
public:
    std::vector<std::shared_ptr<Engine::Mesh>> LODMeshes = std::vector<std::shared_ptr<Engine::Mesh>>(4);
    Engine::WeakRef<Engine::SkinnedMeshRenderer> skinnedRenderer;
    bool bPawn = false;

protected:
    void OnEnable() override;
    void OnDisable() override;
};

// Static meshes whose level meshes are loaded on demand, one record per
// mesh filter below it, in filter order.
class SimpleMeshLOD : public Engine::Behaviour {
public:
    using LODInfo = SimpleMeshLODInfo;

    std::vector<LODInfo> mLODInfos;
    int mValidMeshCount = 0;

    // Pairs filter i with record i, only when the filters below match the
    // authored count.
    void RegisterMeshes();
    void UnRegisterMeshes();

protected:
    void OnEnable() override { RegisterMeshes(); }
    void OnDisable() override { UnRegisterMeshes(); }

private:
    std::vector<Engine::MeshFilter*> MatchingFilters() const;
};

// Turns the camera height into level-of-detail levels, the shadow distance
// and the clip planes, from settings authored by rising height.
class CRLODCtrWithCameraHeight : public Engine::Behaviour {
public:
    struct LODSetting {
        float height = 0;
        int level = 0;
        int skinnedMeshLodlevel = 0;
        float shadowDistance = 0;
        float cameraNear = 0;
        float cameraFar = 0;
    };

    std::vector<LODSetting> lodSetting;
    int mCurrentLODLevel = 0;
    int mCurrentSkinnedMeshLODLevel = 0;
    int mLastLODLevel = -1;
    int mCurrentLODSettingIndex = 0;
    bool mbChangeLod = true;

    int CurrentLODLevel() const { return mCurrentLODLevel; }
    int CurrentSkinnedMeshLODLevel() const { return mCurrentSkinnedMeshLODLevel; }
    // None while there are no settings.
    const LODSetting* CurrentLODSetting() const;
    bool ChangedLod() const { return mbChangeLod; }
    void Refresh();

protected:
    void LateUpdate() override;
};

// Hides its mesh renderers while the scene camera is above a height.
class CRCameraHeightDisableLOD : public Engine::Behaviour {
public:
    float visibleHeight = 50;
    bool mLastVisible = true;
    std::vector<Engine::WeakRef<Engine::MeshRenderer>> mMrs;

protected:
    void Start() override;
    void Update() override;
};

// Shows what is below it only while the object visibility level is under
// its own.
class SceneObjectActiveLOD : public Engine::Behaviour {
public:
    int m_inVisibleLevel = 3;

    bool NotLowerThenQualitySetting() const;
    void SetQualityLevel();

protected:
    void OnEnable() override { SetQualityLevel(); }
    void Update() override;
};

// Shows its particles only in the scene kinds of its mask.
class CommonObjectActiveWithScene : public Engine::Behaviour {
public:
    int sceneTypesMask = 1;
    std::vector<Engine::WeakRef<Engine::ParticleSystem>> particleSyses;

    static bool SceneTypeInMask(int sceneType, int mask);

protected:
    void OnEnable() override;
    void Update() override;

private:
    bool mCollected = false;
};

void RegisterLODTypes();

}  // namespace Corvel::SceneRenderer
