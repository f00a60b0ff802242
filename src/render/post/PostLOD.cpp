/*
 * Holds three behaviours that steer visual effects at run time. PostLOD upgrades its quality
 * records and then writes the one for the current level into the volume's profile.
 * MaterialEffectCtrl tracks a set of materials and pushes its properties to each when it joins.
 * ScreenEffectData writes colours into the scene camera's blended screen effect, where they
 * replace the parameter colours until it is disabled.
 */
#include "render/post/PostLOD.h"

#include "platform/engine/object/SceneObject.h"
#include "platform/engine/services/Console.h"
#include "platform/render/Bloom.h"
#include "platform/render/Vignette.h"
#include "platform/render/Volume.h"
#include "render/pipeline/post/ScreenEffect.h"
#include "render/scene/CRScene.h"

#include <algorithm>

namespace Corvel::SceneRenderer {

using RenderPipelineExtensions::OptBloomMode;

void PostLOD::OnEnable() {
    // Has to come first, so that the level is looked up in upgraded records.
    Check();
    SetQualityLevel();
}

void PostLOD::Update() {
    // The flag is only read here, so the settings are applied on each update for as long as it
    // stays set.
    if (CRScene::Current() && CRScene::lodDirty) SetQualityLevel();
}

void PostLOD::Check() {
    auto& q = m_QualitySettings;
    // Three or fewer records count as incomplete: the existing ones get their switches overwritten
    // along with the new ones.
    if (q.size() <= 3) {
        q.resize(4);
        const bool bloom[] = {true, true, false, false};
        const bool vignette[] = {true, true, true, false};
        for (std::size_t i = 0; i < 4; ++i) {
            q[i].m_BloomEnable = bloom[i];
            q[i].m_OtherScreenEffectEnable = false;
            q[i].m_VignetteEnable = vignette[i];
        }
    }
    // The version steps are separate ifs so that old data runs through both: version 0 becomes 1
    // here and _VERSION just below. Data already at _VERSION skips both and keeps its authored
    // values.
    if (version <= 0) {
        q[0].m_OtherScreenEffectEnable = false;
        q[1].m_OtherScreenEffectEnable = false;
        version = 1;
    }
    // Overwrites the bloom values of the two highest records only; records 2 and 3 keep theirs.
    if (version == 1) {
        q[0].m_BloomEnable = true;
        q[0].m_OptBloomMode = OptBloomMode::Opt_Blit_12;
        q[0].m_BloomScatter = 0.9f;
        q[1].m_BloomEnable = true;
        q[1].m_OptBloomMode = OptBloomMode::Opt_Blit_8;
        q[1].m_BloomScatter = 0.8f;
        version = _VERSION;
    }
    // Trimming comes last, so surplus records are dropped whatever the version.
    if (q.size() > 4) q.resize(4);
}

void PostLOD::SetQualityLevel() {
    if (!CRScene::Current()) return;
    const auto* volume = GetComponent<Engine::Rendering::Volume>();
    if (!volume) return;
    const int level = CRScene::postLevel;
    // The negative test must precede the cast, which would turn -1 into a huge index. The warning
    // is given once per component, as Update may come back here repeatedly.
    if (level < 0 || static_cast<std::size_t>(level) >= m_QualitySettings.size()) {
        if (!mWarnedLevel) {
            mWarnedLevel = true;
            Engine::Console::LogWarning("PostLOD " + Name() + ": post level " + std::to_string(level) +
                                        " has no quality setting; the volume is left as it is.");
        }
        return;
    }
    const QualitySetting& s = m_QualitySettings[static_cast<std::size_t>(level)];
    // The writes below change the profile object itself, so other holders of the same profile see
    // them too. Effects that the profile lacks are skipped.
    const auto& profile = volume->SharedProfile();
    if (!profile) return;
    if (auto* bloom = profile->TryGet<Engine::Rendering::Bloom>()) {
        bloom->active = s.m_BloomEnable;
        // Override is used for the mode, while the scatter line assigns only the value and leaves
        // that parameter's override state as it was.
        bloom->optBloomMode.Override(static_cast<std::int32_t>(s.m_OptBloomMode));
        bloom->scatter.value = s.m_BloomScatter;
    }
    if (auto* vignette = profile->TryGet<Engine::Rendering::Vignette>()) vignette->active = s.m_VignetteEnable;
    if (auto* effect = profile->TryGet<RenderPipelineExtensions::ScreenEffect>())
        effect->active = s.m_OtherScreenEffectEnable;
}

void MaterialEffectCtrl::EnableEffect(const std::shared_ptr<Engine::Material>& material, float fadeValue) {
    if (!material) return;
    // Written as a negation so that NaN also disables the effect, along with zero and negative
    // values.
    if (!(fadeValue > 0)) {
        DisableEffect(material);
        return;
    }
    // The full property set is written only when a material joins. Later calls update just the
    // fade, so edited properties reach a controlled material through SetToMaterial or by disabling
    // and enabling it again.
    if (std::find(ctrlMaterials.begin(), ctrlMaterials.end(), material) == ctrlMaterials.end()) {
        ctrlMaterials.push_back(material);
        SetToMaterial(*material);
    }
    material->SetFloat("_Effect_AddColorScale", fadeValue);
}

void MaterialEffectCtrl::DisableEffect(const std::shared_ptr<Engine::Material>& material) {
    if (!material) return;
    // Erasing a material that isn't in the list does nothing, and the keyword is turned off either
    // way.
    std::erase(ctrlMaterials, material);
    material->DisableKeyword(_Effect_Key);
}

// Switches are sent as 1 or 0 floats. The fade, _Effect_AddColorScale, is not written here, as it
// belongs to the EnableEffect call and not to the stored properties.
void MaterialEffectCtrl::SetToMaterial(Engine::Material& m) const {
    m.EnableKeyword(_Effect_Key);
    m.SetFloat("_Effect_TexScrollEnable", _Effect_TexScrollEnable ? 1.0f : 0.0f);
    m.SetTexture("_Effect_ScrollTex1", _Effect_ScrollTex1);
    m.SetColor("_Effect_ScrollColor1", _Effect_ScrollColor1);
    m.SetTexture("_Effect_ScrollTex2", _Effect_ScrollTex2);
    m.SetColor("_Effect_ScrollColor2", _Effect_ScrollColor2);
    m.SetFloat("_Effect_FresnelEnable", _Effect_FresnelEnable ? 1.0f : 0.0f);
    m.SetColor("_Effect_FresnelColor1", _Effect_FresnelColor1);
    m.SetColor("_Effect_FresnelColor2", _Effect_FresnelColor2);
    m.SetFloat("_Effect_FresnelMin", _Effect_FresnelMin);
    m.SetFloat("_Effect_FresnelMax", _Effect_FresnelMax);
    m.SetFloat("_Effect_LastEffectColorMultify", _Effect_LastEffectColorMultify);
    m.SetFloat("_Effect_LastEffectColorAdd", _Effect_LastEffectColorAdd);
}

// Changes only the other component's fields; its controlled materials are not updated. Textures
// are shared, not duplicated. A new effect property has to be added both here and in
// SetToMaterial.
void MaterialEffectCtrl::CopyTo(MaterialEffectCtrl& o) const {
    o._Effect_TexScrollEnable = _Effect_TexScrollEnable;
    o._Effect_ScrollTex1 = _Effect_ScrollTex1;
    o._Effect_ScrollColor1 = _Effect_ScrollColor1;
    o._Effect_ScrollTex2 = _Effect_ScrollTex2;
    o._Effect_ScrollColor2 = _Effect_ScrollColor2;
    o._Effect_FresnelEnable = _Effect_FresnelEnable;
    o._Effect_FresnelColor1 = _Effect_FresnelColor1;
    o._Effect_FresnelColor2 = _Effect_FresnelColor2;
    o._Effect_FresnelMin = _Effect_FresnelMin;
    o._Effect_FresnelMax = _Effect_FresnelMax;
    o._Effect_LastEffectColorMultify = _Effect_LastEffectColorMultify;
    o._Effect_LastEffectColorAdd = _Effect_LastEffectColorAdd;
}

namespace {

// Looks up the blended component and not the profile's, so animated colours never alter the
// profile. Gives null without a scene camera, and both callers then do nothing.
RenderPipelineExtensions::ScreenEffect* BlendedScreenEffect() {
    const Engine::Camera* camera = CRScene::SceneCamera();
    if (!camera) return nullptr;
    return Engine::Rendering::VolumeManager::StackFor(*camera).GetComponent<RenderPipelineExtensions::ScreenEffect>();
}

}  // namespace

void ScreenEffectData::Update() {
    if (auto* effect = BlendedScreenEffect()) {
        effect->baseColor0ForAnimation = baseColor0;
        effect->baseColor1ForAnimation = baseColor1;
        effect->baseColor2ForAnimation = baseColor2;
        // Set again on each update, together with the colours, so a changed scene camera's effect
        // is picked up too.
        effect->isAnimationEnabled = true;
    }
}

void ScreenEffectData::OnDisable() {
    // Clearing the flag is enough: ScreenEffect::Apply goes back to the parameter colours, and the
    // animated ones left behind are ignored.
    if (auto* effect = BlendedScreenEffect()) effect->isAnimationEnabled = false;
}

}  // namespace Corvel::SceneRenderer
