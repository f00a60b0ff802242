#pragma once

#include "platform/engine/asset/Material.h"
#include "platform/engine/object/Behaviour.h"
#include "platform/engine/object/Light.h"
#include "platform/engine/object/Transform.h"
#include "render/lights/AddLightPacking.h"

#include <array>
#include <vector>

namespace Corvel::SceneRenderer {

class CRAddLightsCtr;

// Takes its light out of the pipeline and hands it to the scene's
// additional-light controller.
class CRAddLight : public Engine::Behaviour {
public:
    using Type = AddLightType;

    Engine::WeakRef<Engine::Light> light;
    Type addLightType = Type::_Point_Outer;
    int index = 0;
    bool bRegister = false;

protected:
    void Awake() override;
    void OnEnable() override { TryRegister(); }
    void Update() override;
    void OnDisable() override;

private:
    void TryRegister();
};

// Packs the registered lights into the arrays and the grid the shaders
// read, every frame.
class CRAddLightsCtr : public Engine::Behaviour {
public:
    static constexpr int SPOTLIGHT_COUNT = SceneRenderer::SPOTLIGHT_COUNT;
    static constexpr int CUSTOM_MAX_VISIBLE_LIGHTS = SceneRenderer::CUSTOM_MAX_VISIBLE_LIGHTS;
    static constexpr int VISIBLE_LIGHT_RECT_COUNT = SceneRenderer::VISIBLE_LIGHT_RECT_COUNT;
    static constexpr int VISIBLE_LIGHT_RECT_SQRT_COUNT = SceneRenderer::VISIBLE_LIGHT_RECT_SQRT_COUNT;

    Engine::WeakRef<Engine::Transform> importantRectMinPos;
    Engine::WeakRef<Engine::Transform> importantRectMaxPos;
    AddLightArrays arrays;
    Engine::Vector4 _Custom_AdditionalLightRect{-1000, -1000, 1000, 1000};
    Engine::Vector4 _Custon_LIGHTING_PARAM0{0.3f, 1, 1, 1};
    bool dirty = true;
    // Per role, in registration order, so slot numbers are deterministic.
    std::array<std::vector<Engine::WeakRef<CRAddLight>>, 4> addLightMap;
    int pixSpotLightCount = 0;
    int vertexSpotLightCount = 0;

    void RegisterLight(CRAddLight* light);
    void UnRegisterLight(CRAddLight* light);
    void SetActorAddLightingScale(float scale) { _Custon_LIGHTING_PARAM0.x = scale; }
    void SetDirty() { dirty = true; }
    void RefreshImportantRect();
    void RefreshLightData();
    void SetShaderParams();

protected:
    void OnEnable() override;
    void Update() override;

private:
    template <class F>
    void Walk(F&& visit);
    bool mWarnedSpots = false;
};

}  // namespace Corvel::SceneRenderer
