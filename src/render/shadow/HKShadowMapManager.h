#pragma once

#include "platform/engine/asset/Material.h"
#include "platform/engine/asset/RenderTexture.h"
#include "platform/engine/asset/Texture2D.h"
#include "platform/engine/object/Behaviour.h"

#include <memory>

// Decodes one level of the packed building-shadow data into a single
// channel texture, blurs it and publishes it to the building shaders.
class HKShadowMapManager : public Engine::Behaviour {
public:
    static constexpr const char* KEY_WORLD = "_BUILDING_SHADOW_MAP";

    std::shared_ptr<const Engine::Texture2D> ShadowMap;
    std::shared_ptr<const Engine::Shader> ShadowDecodShader;
    float DecodeBlurRadius = 0.5f;
    float ShadowBlurRadius = 0.5f;
    int Level = 10;
    std::shared_ptr<Engine::RenderTexture> ShadowMapRT;

    void SetCurrentBuildingShadow();
    // At most level 15.
    void SetNextLevelShadow();
    // At least level 0.
    void SetPreviousLevelShadow();
    // Not clamped.
    void SetBuildingShadowByIndex(int index);
    void Fill(int level);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    std::shared_ptr<Engine::Material> m_DecodeMaterial;
};
