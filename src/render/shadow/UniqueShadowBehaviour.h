#pragma once

#include "platform/engine/asset/Material.h"
#include "platform/engine/asset/RenderTexture.h"
#include "platform/engine/math/Bounds.h"
#include "platform/engine/math/Matrix4x4.h"
#include "platform/engine/object/Behaviour.h"
#include "platform/engine/object/Camera.h"
#include "platform/engine/object/Light.h"
#include "platform/engine/object/Renderer.h"
#include "platform/render/Geometry.h"

#include <array>
#include <memory>
#include <optional>
#include <vector>

// Gives its object a shadow map of its own: a hidden orthographic camera
// along the light, framed on the object's shadow casters, renders depth into
// a private texture that the object's materials sample.
class UniqueShadowBehaviour : public Engine::Behaviour {
public:
    static constexpr const char* kKeyword = "_UNIQUE_SHADOW";

    // The shadow cameras the feature renders, each at most once.
    static inline std::vector<Engine::WeakRef<Engine::Camera>> cameras;
    static void AddShadowCamera(Engine::Camera* camera);
    static void RemoveShadowCamera(Engine::Camera* camera);
    static const std::vector<Engine::WeakRef<Engine::Camera>>& Cameras();
    void RemoveAllCamara();

    int inclusionMask = -1;
    float cullingDistance = 100;
    // Clamped to 16..the largest texture side when the texture is taken.
    int shadowSize = 2048;
    Engine::WeakRef<Engine::Transform> target;
    float boundScale = 1;
    float yOffset = 0.5f;
    float depthBias = 0.005f;
    float sceneCaptureDistance = 0;
    Engine::Vector3 offset;
    float radius = 0.1f;
    Engine::Bounds m_Bounds;
    Engine::Matrix4x4 m_ShadowMatrix;
    Engine::Matrix4x4 m_ShadowSpaceMatrix;
    Engine::RenderTextureFormat m_ShadowmapFormat = Engine::RenderTextureFormat::Shadowmap;
    std::shared_ptr<Engine::RenderTexture> m_UniqueShadowTexture;
    std::vector<std::shared_ptr<Engine::Material>> m_MaterialInstances;
    std::vector<Engine::WeakRef<Engine::Renderer>> m_Renderers;
    // When empty the scene's sun is followed.
    Engine::WeakRef<Engine::Light> lightSource;
    std::vector<Engine::Vector3> aabbBoundsList;
    std::optional<std::array<Engine::Rendering::Plane, 6>> planesCache;

    // The hidden shadow camera; none before the first start.
    Engine::Camera* camera() const { return m_Camera.Get(); }
    // The followed light while it casts shadows, else none.
    Engine::Light* light();
    Engine::Vector3 targetPosition() const;

    // A field changed in the editor: a new size takes effect.
    void OnValidate();

protected:
    void Start() override;
    void OnEnable() override;
    void Update() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void Initialise();
    void EnableStep();
    void AllocateTexture();
    void ReleaseTexture();
    void DefaultTarget();
    void FocusStep();
    void FitCamera(const Engine::Light& light);
    bool IsVisible();

    Engine::WeakRef<Engine::Camera> m_Camera;
    Engine::WeakRef<Engine::Light> m_Light;
};
