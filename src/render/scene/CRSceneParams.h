/*
 * Holds the settings of one scene template as plain public data with starting values and no range
 * checks. A CRScene reaches it through its shared sceneParams pointer, so scenes given the same
 * object also share every change made to it. RegisterSceneTypes binds fields of this class to name
 * strings.
 */
#pragma once

#include "platform/engine/asset/Material.h"
#include "platform/engine/asset/Texture2D.h"
#include "platform/engine/math/Color.h"
#include "platform/engine/object/EngineObject.h"
#include "platform/engine/object/Light.h"

#include "framework/base/Object.h"

#include <array>
#include <memory>

namespace Corvel::SceneRenderer {

// The authored settings of one scene template, read by its controller.
class CRSceneParams : public Framework::Object {
public:
    // Sizes fogDispelLevel, so its valid indices run from 0 to 2; the fog levels in CRScene start
    // at 2, the last of them.
    static constexpr int FogDispelLevelCount = 3;

    int sceneType = 0;
    float shadowDistance = 180;
    float cameraNear = 0.3f;
    float cameraFar = 1000;
    Engine::Color effectColorScale{0.5f, 0.5f, 0.5f, 1};
    float actorAddLightingScale = 0.3f;
    float shadowRenderOffsetX = 0.1f;
    float shadowRenderOffsetY = 0.1f;
    float shadowRenderSizeXScale = 0.8f;
    float shadowRenderSizeYScale = 0.8f;
    bool LODFoldOut = false;
    int objLodLevel = 1;
    int actorLodLevel = 1;
    int pawnLodLevel = 2;
    float outlineNightDark = 1;
    // The empty braces set all three entries to 0.
    std::array<float, FogDispelLevelCount> fogDispelLevel{};
    float fogDispelLevelLerpTime = 3;
    bool coverFoldout = false;
    // Held weakly: these settings do not keep the light alive, so readers must expect none.
    Engine::WeakRef<Engine::Light> mainLight;
    std::shared_ptr<const Engine::Texture2D> coverLumSpecAnsio;
    std::shared_ptr<const Engine::Texture2D> coverNrm;
    std::shared_ptr<const Engine::Texture2D> sceneNoise;
    float sceneNoiseTiling = 1;
    float specLightHeight = 0;
    float specLightRotation = 0;
    Engine::Vector4 coverParams0{1, 1, 1, 1};
    Engine::Vector4 coverParams1{1, 1, 1, 1};
    Engine::Vector4 coverParams2{1, 1, 1, 1};
    Engine::Vector4 coverParams3{1, 1, 1, 1};
    Engine::Color coverColor0{0, 0, 0, 0};
    Engine::Color coverColor1{0, 0, 0, 0};
    Engine::Color coverShadowColor{0, 0, 0, 0};
    Engine::Color coverSpecColor{0, 0, 0, 0};
    Engine::Color coverSpecColor1{0, 0, 0, 0};
    bool outlineFoldOut = false;
    Engine::Vector4 otherParam0{1, 1, 1, 1};
    float colorScaleAddFor3DUIText = 0;
};

}  // namespace Corvel::SceneRenderer
