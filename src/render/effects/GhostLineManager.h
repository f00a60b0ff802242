#pragma once

#include "platform/engine/asset/Material.h"
#include "platform/engine/asset/Mesh.h"
#include "platform/engine/asset/RenderTexture.h"
#include "platform/engine/math/Bounds.h"
#include "platform/engine/object/Behaviour.h"
#include "platform/engine/object/Camera.h"
#include "platform/engine/object/Renderer.h"

#include <array>
#include <memory>
#include <optional>
#include <vector>

// Shows a ghost image of a character in the main view: a ghost camera that
// follows the main camera renders the character into a small texture with a
// projection fitted around it, and a quad on the character's screen
// footprint shows that texture.
class GhostLineManager : public Engine::Behaviour {
public:
    Engine::WeakRef<Engine::Transform> Character;
    std::vector<Engine::WeakRef<Engine::Renderer>> GhostRenderers;
    float ActiveableTime = 1;
    float ActivateDistance = 3;
    float CharacterBoundExpand = 1.2f;
    Engine::WeakRef<Engine::Camera> GhostCamera;
    // None: the main camera.
    Engine::WeakRef<Engine::Camera> MainCamera;
    Engine::WeakRef<Engine::Transform> Quad;

    Engine::Bounds m_CharacterBounds;
    Engine::WeakRef<Engine::Renderer> m_QuadMeshRenderer;
    std::shared_ptr<Engine::Material> m_QuadMaterial;
    float m_timeCounter = 0;
    bool m_GhostInMainCamera = true;
    std::shared_ptr<Engine::Mesh> m_QuadMesh;
    std::shared_ptr<Engine::RenderTexture> m_GhostLineRT;

    static constexpr std::array<Engine::Vector2, 4> baseUV{{{0, 0}, {1, 0}, {0, 1}, {1, 1}}};
    static constexpr std::array<Engine::Vector3, 4> basePos{{{-1, -1, 0}, {1, -1, 0}, {-1, 1, 0}, {1, 1, 0}}};

    // The four view-space corners of the box's footprint, at its centre depth.
    static std::array<Engine::Vector3, 4> ViewQuadCorners(const Engine::Bounds& bounds,
                                                          const Engine::Matrix4x4& worldToCamera);
    // An off-centre frustum through the corners; none when a corner is not
    // in front of the camera or the corners enclose no area.
    static std::optional<Engine::Matrix4x4> FitProjection(const std::array<Engine::Vector3, 4>& corners,
                                                          float nearPlane, float farPlane);

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    bool DecideVisibility();
    void ApplyVisibility(bool visible);
    void CopyMainCamera();
    bool ComputeCharacterBounds();
    void CreateQuadMesh();
    void PlaceQuad(const std::array<Engine::Vector3, 4>& corners);
    Engine::Camera* ResolveMainCamera();
};
