#pragma once

#include "platform/engine/math/Vector3.h"
#include "platform/engine/object/Behaviour.h"
#include "platform/engine/object/Camera.h"
#include "platform/engine/object/Light.h"
#include "render/lod/LODTypes.h"
#include "render/scene/CRSceneParams.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Corvel::SceneRenderer {

class CRAddLightsCtr;
class CREnvironment;
class CRLODCtrWithCameraHeight;
class CRSceneCtrlOverride;
class HeightFog;
class SimpleTerrainParams;

// The scene controller: one on the root of every scene template shown. It
// holds the quality levels the game sets, writes the scene-wide shader
// globals and camera settings each frame, and keeps the level-of-detail
// registry. Main thread only.
class CRScene : public Engine::Behaviour {
public:
    struct LODSetting {
        int level = 0;
    };
    using SkinnedMeshInfo = SceneRenderer::SkinnedMeshInfo;
    using SimpleMeshInfo = SceneRenderer::SimpleMeshInfo;
    using LODMeshCacheInfo = SceneRenderer::LODMeshCacheInfo;

    // Quality levels, written by the game and not validated here.
    static inline int terrainLevel = 0;
    static inline int postLevel = 0;
    static inline int objVisibleLevel = 0;
    static inline int particleSystemVisibleLevel = 0;
    static inline int objLodOffset = 0;
    static inline int shaderLevel = 0;
    static inline bool lodDirty = false;
    static inline int targetDispelLevel = 2;
    static inline int currentFogDispelLevel = 2;
    static inline int lastFogDispelLevel = 2;

    // The level-of-detail registry; it outlives scenes.
    static inline std::map<std::string, SkinnedMeshInfo> skinnedMeshInfos;
    // Boxed: pending loads call back into their entry.
    static inline std::map<std::string, std::unique_ptr<SimpleMeshInfo>> simpleMeshInfos;
    static inline bool dirty = true;
    static inline SimpleMeshLODUnLoadMode s_UnLoadMode = SimpleMeshLODUnLoadMode::_No_UnLoad;

    // The controller enabled or updated last; none once it was destroyed.
    static CRScene* Current();
    // The camera set, else the main camera, looked up on every read.
    static Engine::Camera* SceneCamera();
    static void SetSceneCamera(Engine::Camera* camera);
    static void NotifyFogDispelLevel(int level);
    static void StaticLateUpdate();
    static void Destroy();

    static void Register(SkinnedMeshLOD* lod);
    static void UnRegister(SkinnedMeshLOD* lod);
    static SkinnedMeshInfo* GetSkinnedMeshInfo(SkinnedMeshLOD* lod);
    static void Register(Engine::MeshFilter* meshFilter, const SimpleMeshLODInfo& info);
    static void UnRegister(Engine::MeshFilter* meshFilter, const SimpleMeshLODInfo& info);
    static void SetAllSceneSimpleMeshLODLoadMode(SimpleMeshLODUnLoadMode mode) { s_UnLoadMode = mode; }
    static void UnLoadSimpleMeshLODUnnecessary(const std::string& key, SimpleMeshInfo& info, bool forceUnload);
    static void UnLoadAllSimpleMeshLODUnnecessary();
    static void ClearSimpleMeshLODInfo();

    HeightFog* HeightFogCtrl() const { return childFog.Get(); }
    void SetHeightFogCtrl(HeightFog* fog);
    CRAddLightsCtr* AddLightsCtr() const { return addLightsCtr.Get(); }
    void SetAddLightsCtr(CRAddLightsCtr* controller);
    CREnvironment* Environment() const { return environment.Get(); }
    CRLODCtrWithCameraHeight* LODWithCameraHeight() const { return mLODWithCameraHeight.Get(); }
    float CoverMelting() const { return coverMelting; }
    void SetCoverMelting(float value) { coverMelting = value; }
    void SetAnsioScale(float value) { ansioScale = value; }
    HeightFog* GetHeightFog();
    CRAddLightsCtr* GetAddLightsCtr();

    void Register(CRSceneCtrlOverride* ctrlOverride);
    void UnRegister(CRSceneCtrlOverride* ctrlOverride);
    bool HasOverride();

    void RefreshCoverParams();
    void SetRenderParms();
    // The negated forward axis turned by (height, rotation, 0) in degrees,
    // offset by the main light's own angles when there is one.
    Engine::Vector3 ComputeDirection(float height, float rotation) const;

    void UpdateSkinnedMeshLOD();
    void UpdateSimpleMeshLOD();

    Engine::WeakRef<HeightFog> childFog;
    Engine::WeakRef<CRAddLightsCtr> addLightsCtr;
    std::vector<Engine::WeakRef<CRSceneCtrlOverride>> sceneCtrlOverride;
    std::shared_ptr<CRSceneParams> sceneParams;
    std::shared_ptr<SimpleTerrainParams> terrainParams;
    Engine::WeakRef<Engine::Light> mainLight;
    float coverMelting = 1;
    float ansioScale = 1;
    Engine::WeakRef<CRLODCtrWithCameraHeight> mLODWithCameraHeight;
    Engine::WeakRef<CREnvironment> environment;
    std::optional<float> _shadowDistance;

    // Authoring copies of the cover settings; the run-time code reads the
    // parameter asset instead.
    bool coverFoldout = false;
    std::shared_ptr<const Engine::Texture2D> coverLumSpecAnsio;
    std::shared_ptr<const Engine::Texture2D> coverNrm;
    std::shared_ptr<const Engine::Texture2D> sceneNoise;
    float sceneNoiseTiling = 1;
    float specLightHeight = 0;
    float specLightRotation = 0;
    Engine::Vector4 coverGlobalParams0{1, 1, 1, 1};
    Engine::Vector4 coverGlobalParams1{1, 1, 1, 1};
    Engine::Vector4 coverGlobalParams2{1, 1, 1, 1};
    Engine::Color coverColor0{0, 0, 0, 0};
    Engine::Color coverColor1{0, 0, 0, 0};
    Engine::Color coverShadowColor{0, 0, 0, 0};
    Engine::Color coverSpecColor{0, 0, 0, 0};
    Engine::Color coverSpecColor1{0, 0, 0, 0};
    float targetCoverMeltingScale = 1;
    float currentCoverMeltingScale = 1;

protected:
    void OnEnable() override;
    void Update() override;
    void LateUpdate() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    static void ApplyShaderLevel();
    bool ParamsPresent();

    static inline Engine::WeakRef<CRScene> sScene;
    static inline Engine::WeakRef<Engine::Camera> sSceneCamera;
    bool mWarnedNoParams = false;
};

// Marks the scene's day-time state: 0 is night, 1 is day.
class CREnvironment : public Engine::Behaviour {
public:
    float GetDayTimeWeight() const { return dayTimeWeight; }
    void SetDayTimeWeight(float weight) { dayTimeWeight = weight; }

    float dayTimeWeight = 1;
};

// While enabled, the current controller leaves the camera's clip planes,
// the shadow distance and the shadow region alone.
class CRSceneCtrlOverride : public Engine::Behaviour {
protected:
    void OnEnable() override;
    void OnDisable() override;
};

// A marker on the scene's spot lights.
class CRSceneSpotLight : public Engine::Behaviour {};

void RegisterSceneTypes();

}  // namespace Corvel::SceneRenderer
