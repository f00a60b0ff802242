#pragma once

#include "platform/engine/asset/Texture2D.h"
#include "platform/engine/math/Vector2.h"
#include "platform/engine/object/Behaviour.h"
#include "platform/engine/object/Camera.h"
#include "platform/engine/object/Transform.h"
#include "render/fog/ExpHeightFog.h"

#include "framework/base/Delegate.h"

#include <functional>
#include <memory>
#include <vector>

namespace Corvel::SceneRenderer {

// The scene's exponential height fog: packs its four layers into globals
// at the start of each scene-camera render and keeps its keyword on only
// while that camera renders.
class HeightFog : public Engine::Behaviour {
public:
    static constexpr const char* s_Keyword = "_EXP_HEIGHT_FOG";
    static constexpr const char* s_Keyword_Off_Editor = "_EXP_HEIGHT_FOG_OFF_EDITOR";
    static constexpr int FOG_COUNT = ExpHeightFogParams::FOG_COUNT;
    // Run each time a fog is enabled, for the game code.
    static inline std::function<void()> s_ActiveOneCallback;

    std::vector<Engine::WeakRef<Engine::Camera>> cameras;
    Engine::WeakRef<Engine::Transform> location;
    bool bRenderingInSceneView = true;
    std::shared_ptr<const Engine::Texture2D> fogOffsetMaskTex;
    float fogMaskIntensity = 1;
    Engine::Vector2 fogMaskMinPosXZ{0, 0};
    Engine::Vector2 fogMaskMaxPosXZ{1, 1};
    std::shared_ptr<ExpHeightFogParams> fogSetting;
    std::shared_ptr<ExpHeightFogParams> overrideFogSetting;
    bool useNoise = false;
    std::shared_ptr<const Engine::Texture2D> NoiseTexture;

    ExpHeightFogParams* FogSetting() const { return overrideFogSetting ? overrideFogSetting.get() : fogSetting.get(); }
    void SetOverrideFogSetting(std::shared_ptr<ExpHeightFogParams> params) { overrideFogSetting = std::move(params); }
    void Refresh();

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void Unsubscribe();

    Framework::Subscription mBegin;
    Framework::Subscription mEnd;
    bool mWarnedDepthRange = false;
};

}  // namespace Corvel::SceneRenderer
