#pragma once

#include "platform/engine/asset/Material.h"
#include "platform/engine/math/Color.h"
#include "platform/engine/object/Behaviour.h"
#include "render/pipeline/post/OptBloomMode.h"

#include <memory>
#include <vector>

namespace Corvel::SceneRenderer {

// Switches bloom, vignette and the screen effect of its object's volume by
// the post-processing level.
class PostLOD : public Engine::Behaviour {
public:
    static constexpr int _VERSION = 2;

    struct QualitySetting {
        bool m_BloomEnable = false;
        RenderPipelineExtensions::OptBloomMode m_OptBloomMode = RenderPipelineExtensions::OptBloomMode::None;
        float m_BloomScatter = 0;
        bool m_OtherScreenEffectEnable = false;
        bool m_VignetteEnable = false;
    };

    int version = 0;
    std::vector<QualitySetting> m_QualitySettings;

    // Brings authored records to four, at the current version.
    void Check();
    void SetQualityLevel();

protected:
    void Awake() override { SetEnabled(true); }
    void OnEnable() override;
    void Update() override;

private:
    bool mWarnedLevel = false;
};

// Applies one set of effect properties to the materials handed to it.
class MaterialEffectCtrl : public Engine::Behaviour {
public:
    static constexpr const char* _Effect_Key = "_ALLEFFECT";

    int Tag = 0;
    std::vector<std::shared_ptr<Engine::Material>> ctrlMaterials;
    bool _Effect_TexScrollEnable = false;
    std::shared_ptr<const Engine::Texture2D> _Effect_ScrollTex1;
    Engine::Color _Effect_ScrollColor1{1, 1, 1, 1};
    std::shared_ptr<const Engine::Texture2D> _Effect_ScrollTex2;
    Engine::Color _Effect_ScrollColor2{1, 1, 1, 1};
    bool _Effect_FresnelEnable = false;
    Engine::Color _Effect_FresnelColor1{1, 1, 1, 1};
    Engine::Color _Effect_FresnelColor2{1, 1, 1, 1};
    float _Effect_FresnelMin = 0;
    float _Effect_FresnelMax = 1;
    float _Effect_LastEffectColorMultify = 0;
    float _Effect_LastEffectColorAdd = 1;

    void EnableEffect(const std::shared_ptr<Engine::Material>& material, float fadeValue);
    void DisableEffect(const std::shared_ptr<Engine::Material>& material);
    void SetToMaterial(Engine::Material& material) const;
    // The effect fields only: not the tag, not the controlled set.
    void CopyTo(MaterialEffectCtrl& other) const;
};

// Drives the screen effect's colours from its own, which animations set.
class ScreenEffectData : public Engine::Behaviour {
public:
    Engine::Color baseColor0{1, 1, 1, 1};
    Engine::Color baseColor1{1, 1, 1, 1};
    Engine::Color baseColor2{1, 1, 1, 1};

protected:
    void Update() override;
    void OnDisable() override;
};

}  // namespace Corvel::SceneRenderer
