#pragma once

#include "platform/engine/asset/Material.h"
#include "platform/engine/math/Color.h"
#include "platform/engine/math/Vector2.h"
#include "platform/engine/math/Vector3.h"

#include "framework/base/Object.h"

#include <optional>
#include <vector>

namespace Corvel::SceneRenderer {

// One fog layer.
struct ExpHeightFogSetting {
    bool enable = false;
    float fogHeight = 0;
    float fogMaxObserverHeightDifference = 3000;
    float fogDensity = 8;
    float fogHeightFalloffSlider = 0;
    float fogHeightFalloff = 0.008f;
    float fogDepthStart = 0;
    float fogDepthRange = 5;
};

// The authored fog parameters: four layers and the shared terms.
class ExpHeightFogParams : public Framework::Object {
public:
    static constexpr int FOG_COUNT = 4;

    std::vector<ExpHeightFogSetting> expHeightFogSettings = std::vector<ExpHeightFogSetting>(FOG_COUNT);
    Engine::Color fogColor{1, 1, 1, 1};
    Engine::Color directionalInscatteringColor{1, 235.0f / 255.0f, 4.0f / 255.0f, 1};
    float directionalInscatteringExponent = 10;
    float directionalInscatteringStartDistance = 0;
    float directionalInscatteringDistanceEffectScale = 0.1f;
    float cameraMinHeightForNoiseFog = 10;
    float noiseFogHeightScaleInCameraMinHeight = 0.5f;
    float cameraMaxHeightForNoiseFog = 30;
    Engine::Color noiseFogColor{0.5f, 0.5f, 0.5f, 1};
    float noiseFogHeight = 2;
    float noiseFogTiling = 1;
    float noiseFogSpeed = 1;
    float noiseFogIntensity = 1;
    float noiseFogShadow = 1;

    // Authored data with fewer layers gets default ones.
    void PadLayers();
    // This asset becomes the blend of two, t clamped to 0..1.
    void Lerp(const ExpHeightFogParams& from, const ExpHeightFogParams& to, float t);
    void CopyFrom(const ExpHeightFogParams& from);
};

// Clamps the slider to 0..1 and turns it into a per-unit falloff between
// the one that leaves 0.04 % density at height span H and 125 / H; returns
// -falloff * H.
float ComputeCollapsedFogParameterPower(float H, float& falloff, float& slider);

// What the fog sees of the scene at one render.
struct HeightFogInputs {
    Engine::Vector3 position;  // of the fog object
    Engine::Vector3 forward;   // of the fog object, in world space
    std::optional<float> cameraY;
    bool hasMaskTexture = false;
    float fogMaskIntensity = 1;
    Engine::Vector2 fogMaskMinPosXZ{0, 0};
    Engine::Vector2 fogMaskMaxPosXZ{1, 1};
};

// The fog's globals, one value per layer in each layer vector.
struct HeightFogGlobals {
    Engine::Vector4 inscatteringLightDirection;
    Engine::Vector4 directionalInscatteringColor;
    Engine::Vector4 rayOriginTerms;
    Engine::Vector4 heightFalloffs;
    Engine::Vector4 maxObserverHeight;
    Engine::Vector4 depthParam1;
    Engine::Vector4 depthParam2;
    Engine::Vector4 parameters5;
    Engine::Vector4 colorParameter;
    Engine::Vector4 noiseParameter;
    Engine::Vector4 noiseColorParameter;
    Engine::Vector4 maskMinPosAndSize;
    Engine::Vector2 maskMinPos;
    Engine::Vector2 maskMaxPos;
    float fogStartHeight = 0;
    // Layers whose depth range is not above 0 (bit i for layer i): their
    // depth terms are 0.
    unsigned badDepthRanges = 0;
};

// Packs the parameters; the enabled layers' slider and falloff are
// rewritten in `params`, as the fog's editors expect.
HeightFogGlobals PackHeightFog(ExpHeightFogParams& params, const HeightFogInputs& inputs);

}  // namespace Corvel::SceneRenderer
