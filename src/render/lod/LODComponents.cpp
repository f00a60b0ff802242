/*
 * Decides what is shown by level of detail, camera height, visibility level or scene kind. The
 * mesh components register with CRScene when enabled and leave when disabled.
 * CRLODCtrWithCameraHeight splits its work: Refresh picks the levels that CRScene reads, and
 * LateUpdate works out whether the level changed. The remaining components compare scene state in
 * Update and switch renderers or particle objects below them.
 */
#include "render/lod/LODComponents.h"

#include "platform/engine/object/MeshFilter.h"
#include "platform/engine/object/SceneObject.h"
#include "platform/engine/object/Transform.h"
#include "platform/ui/graphics/Graphic.h"
#include "render/scene/CRScene.h"

namespace Corvel::SceneRenderer {

void SkinnedMeshLOD::OnEnable() {
    if (!skinnedRenderer) skinnedRenderer = GetComponent<Engine::SkinnedMeshRenderer>();
    if (!skinnedRenderer) return;
    CRScene::Register(this);
}

// Harmless for a character that has no renderer, since GetSkinnedMeshInfo finds no group for it.
void SkinnedMeshLOD::OnDisable() { CRScene::UnRegister(this); }

// Filters and records are paired by index alone, so a mismatch yields an empty list and nothing is
// registered, rather than meshes going to the wrong filters.
std::vector<Engine::MeshFilter*> SimpleMeshLOD::MatchingFilters() const {
    auto filters = GetSceneObject().GetComponentsInChildren<Engine::MeshFilter>(true);
    // A record list shorter than the filters cannot pair them all.
    if (filters.empty() || static_cast<int>(filters.size()) != mValidMeshCount || mLODInfos.size() < filters.size())
        return {};
    return filters;
}

void SimpleMeshLOD::RegisterMeshes() {
    const auto filters = MatchingFilters();
    for (std::size_t i = 0; i < filters.size(); ++i) CRScene::Register(filters[i], mLODInfos[i]);
}

void SimpleMeshLOD::UnRegisterMeshes() {
    const auto filters = MatchingFilters();
    for (std::size_t i = 0; i < filters.size(); ++i) CRScene::UnRegister(filters[i], mLODInfos[i]);
}

const CRLODCtrWithCameraHeight::LODSetting* CRLODCtrWithCameraHeight::CurrentLODSetting() const {
    if (mCurrentLODSettingIndex < 0 || static_cast<std::size_t>(mCurrentLODSettingIndex) >= lodSetting.size())
        return nullptr;
    return &lodSetting[static_cast<std::size_t>(mCurrentLODSettingIndex)];
}

void CRLODCtrWithCameraHeight::Refresh() {
    const Engine::Camera* camera = CRScene::SceneCamera();
    // Without a camera or settings the previous levels stay in force.
    if (!camera || lodSetting.empty()) return;
    const float y = camera->GetTransform().Position().y;
    // The first setting whose height lies strictly above the camera wins, and the last one covers
    // everything higher. With heights 10, 30 and 60, a camera at 5 gets index 0, at 10 index 1 and
    // at 100 index 2. This relies on the heights rising.
    std::size_t index = lodSetting.size() - 1;
    for (std::size_t i = 0; i < lodSetting.size(); ++i) {
        if (lodSetting[i].height > y) {
            index = i;
            break;
        }
    }
    mCurrentLODSettingIndex = static_cast<int>(index);
    mCurrentLODLevel = lodSetting[index].level;
    mCurrentSkinnedMeshLODLevel = lodSetting[index].skinnedMeshLodlevel;
}

// ChangedLod stays true from one LateUpdate to the next. The last level starts at -1, so a first
// level of 0 already counts as a change. The skinned level is not compared.
void CRLODCtrWithCameraHeight::LateUpdate() {
    mbChangeLod = mLastLODLevel != mCurrentLODLevel;
    mLastLODLevel = mCurrentLODLevel;
}

void CRCameraHeightDisableLOD::Start() {
    mMrs.clear();
    // Collected once; renderers added below later are not switched.
    for (Engine::MeshRenderer* renderer : GetSceneObject().GetComponentsInChildren<Engine::MeshRenderer>(false))
        mMrs.emplace_back(renderer);
}

void CRCameraHeightDisableLOD::Update() {
    const Engine::Camera* camera = CRScene::SceneCamera();
    if (!CRScene::Current() || !camera) return;
    // A camera exactly at visibleHeight still counts as visible.
    const bool visible = camera->GetTransform().Position().y <= visibleHeight;
    // Renderers are touched only when the camera crosses the height. As mLastVisible starts true,
    // nothing is written until the camera first rises above it.
    if (visible == mLastVisible) return;
    for (const auto& ref : mMrs) {
        if (Engine::MeshRenderer* renderer = ref.Get()) renderer->SetEnabled(visible);
    }
    mLastVisible = visible;
}

// Strictly below: with the default of 3, a visibility level of 2 shows the object and 3 hides it.
bool SceneObjectActiveLOD::NotLowerThenQualitySetting() const { return CRScene::objVisibleLevel < m_inVisibleLevel; }

void SceneObjectActiveLOD::SetQualityLevel() {
    const bool visible = NotLowerThenQualitySetting();
    const Engine::SceneObject& object = GetSceneObject();
    for (Engine::MeshRenderer* renderer : object.GetComponentsInChildren<Engine::MeshRenderer>(true))
        renderer->SetEnabled(visible);
    for (Engine::UI::Image* image : object.GetComponentsInChildren<Engine::UI::Image>(true)) image->SetEnabled(visible);
    // Collected first: deactivating one may change what lies below.
    std::vector<Engine::WeakRef<Engine::ParticleSystem>> particles;
    for (Engine::ParticleSystem* system : object.GetComponentsInChildren<Engine::ParticleSystem>(true))
        particles.emplace_back(system);
    for (const auto& ref : particles) {
        // Particle systems have their whole object switched, whereas meshes and images only have
        // the component disabled. The weak reference covers a system destroyed by an earlier
        // switch.
        if (Engine::ParticleSystem* system = ref.Get()) system->GetSceneObject().SetActive(visible);
    }
}

void SceneObjectActiveLOD::Update() {
    // Between changes of the visibility settings nothing is reapplied; OnEnable sets the first
    // state.
    if (CRScene::Current() && CRScene::lodDirty) SetQualityLevel();
}

bool CommonObjectActiveWithScene::SceneTypeInMask(int sceneType, int mask) {
    // Bit 31 is the sign bit: a signed test never counts it.
    if (sceneType < 0 || sceneType > 30) return false;
    // Mask 5 has bits 0 and 2 set: type 2 gives 4 & 5 = 4 and is shown, type 1 gives 2 & 5 = 0 and
    // is not.
    return ((1 << sceneType) & mask) > 0;
}

void CommonObjectActiveWithScene::OnEnable() {
    particleSyses.clear();
    for (Engine::ParticleSystem* system : GetSceneObject().GetComponentsInChildren<Engine::ParticleSystem>(true))
        particleSyses.emplace_back(system);
    mCollected = true;
}

// Applied on every update, so a change of scene kind or mask takes effect without a notification.
void CommonObjectActiveWithScene::Update() {
    const CRScene* scene = CRScene::Current();
    if (!mCollected || !scene || !scene->sceneParams) return;
    const bool show = SceneTypeInMask(scene->sceneParams->sceneType, sceneTypesMask);
    for (const auto& ref : particleSyses) {
        if (Engine::ParticleSystem* system = ref.Get()) system->SetRendererEnabled(show);
    }
}

}  // namespace Corvel::SceneRenderer
