/*
 * Draws a character through a second camera into a small texture and lays that texture over the
 * character in the main view. OnEnable sets up the texture, mesh and material, and OnDisable gives
 * the texture and mesh back. Update decides on a timer whether the ghost shows; while it does,
 * each frame copies the main camera, merges the renderers' bounds and turns them into four
 * view-space corners. The same corners feed both the projection and the quad, so the picture and
 * the surface that shows it cover the same rectangle.
 */
#include "render/effects/GhostLineManager.h"

#include "platform/engine/Time.h"
#include "platform/engine/object/SceneObject.h"
#include "platform/engine/object/Transform.h"
#include "platform/render/CameraData.h"
#include "platform/render/Geometry.h"

#include <algorithm>
#include <limits>

using namespace Engine;
using Engine::Rendering::GeometryUtility;

namespace {

// The texture keeps this shape whatever the character's footprint is. The fitted projection
// stretches the footprint over the whole texture, and the quad, built from the same corners,
// undoes the stretch.
constexpr int kTextureWidth = 256;
constexpr int kTextureHeight = 512;
// Closer than this to the camera plane a corner cannot be projected.
constexpr float kInFront = -1e-6f;

}  // namespace

// Moves the box's corners into camera space and takes their extremes, since after a rotation any
// corner can be the outermost. The result runs lower left, lower right, upper left, upper right,
// the order that baseUV and the mesh's triangles count on.
std::array<Vector3, 4> GhostLineManager::ViewQuadCorners(const Bounds& bounds, const Matrix4x4& worldToCamera) {
    constexpr float inf = std::numeric_limits<float>::infinity();
    Vector3 lo{inf, inf, inf};
    Vector3 hi{-inf, -inf, -inf};
    for (const Vector3& corner : bounds.Corners()) {
        const Vector3 p = worldToCamera.MultiplyPoint(corner);
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    }
    const Bounds box = Bounds::FromMinMax(lo, hi);
    const Vector3 c = box.center;
    const Vector3 e = box.extents;
    return {Vector3{c.x - e.x, c.y - e.y, c.z}, Vector3{c.x + e.x, c.y - e.y, c.z}, Vector3{c.x - e.x, c.y + e.y, c.z},
            Vector3{c.x + e.x, c.y + e.y, c.z}};
}

std::optional<Matrix4x4> GhostLineManager::FitProjection(const std::array<Vector3, 4>& corners, float nearPlane,
                                                         float farPlane) {
    constexpr float inf = std::numeric_limits<float>::infinity();
    float minX = inf, maxX = -inf, minY = inf, maxY = -inf;
    for (const Vector3& corner : corners) {
        if (corner.z >= kInFront) return std::nullopt;
        // View space looks down negative z, so dividing by z flips the sign; the negated and
        // swapped arguments to Frustum flip it back. With a near plane of 1 and z of -4, corners
        // at x 2 and 4 give -0.5 and -1, and the frustum runs from 0.5 to 1.
        const float x = nearPlane * corner.x / corner.z;
        const float y = nearPlane * corner.y / corner.z;
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    }
    // Written as a negated greater-than so that NaN fails too: min and max then keep their
    // infinite starting values, and no matrix comes back.
    if (!(maxX > minX) || !(maxY > minY)) return std::nullopt;
    return Matrix4x4::Frustum(-maxX, -minX, -maxY, -minY, nearPlane, farPlane);
}

// A camera found by lookup is stored in the same field as an authored one, so the lookup runs
// again only when that reference is empty.
Camera* GhostLineManager::ResolveMainCamera() {
    if (!MainCamera) MainCamera = Rendering::MainCamera();
    return MainCamera.Get();
}

void GhostLineManager::OnEnable() {
    RenderTextureDescriptor descriptor;
    descriptor.width = kTextureWidth;
    descriptor.height = kTextureHeight;
    descriptor.depthBufferBits = 0;
    descriptor.colorFormat = RenderTextureFormat::ARGB32;
    m_GhostLineRT = RenderTexture::GetTemporary(descriptor);
    if (Camera* ghost = GhostCamera.Get()) ghost->SetTargetTexture(m_GhostLineRT);

    // Decided at once, so the ghost need not wait for the timer in Update after being enabled.
    ApplyVisibility(DecideVisibility());
    CopyMainCamera();
    // The mesh has to exist before the filter below is given it.
    CreateQuadMesh();

    if (Transform* quad = Quad.Get()) {
        if (auto* filter = quad->GetSceneObject().GetComponent<MeshFilter>()) filter->SetSharedMesh(m_QuadMesh);
        Renderer* renderer = quad->GetSceneObject().GetComponent<Renderer>();
        m_QuadMeshRenderer = renderer;
        m_QuadMaterial = nullptr;
        if (renderer && !renderer->SharedMaterials().empty()) m_QuadMaterial = renderer->SharedMaterials().front();
        if (m_QuadMaterial) m_QuadMaterial->SetRenderTexture("_MainTex", m_GhostLineRT);
    }
}

void GhostLineManager::OnDisable() {
    // The camera lets go of the texture before it returns to the temporary pool, where another
    // user may pick it up.
    if (Camera* ghost = GhostCamera.Get()) ghost->SetTargetTexture(nullptr);
    if (m_GhostLineRT) RenderTexture::ReleaseTemporary(m_GhostLineRT);
    m_GhostLineRT.reset();
    // The filter lets go first, so the mesh goes now.
    if (Transform* quad = Quad.Get()) {
        // Clears the filter only if it still holds this object's mesh; one put there by other code
        // stays.
        if (auto* filter = quad->GetSceneObject().GetComponent<MeshFilter>();
            filter && filter->SharedMesh() == m_QuadMesh)
            filter->SetSharedMesh(nullptr);
    }
    m_QuadMesh.reset();
}

void GhostLineManager::Update() {
    // The frame that decides does not add its own time. With ActiveableTime 1 and frames of 0.25
    // s, five frames count up to 1.25 and the sixth decides.
    if (m_timeCounter > ActiveableTime) {
        m_timeCounter = 0;
        ApplyVisibility(DecideVisibility());
    } else {
        m_timeCounter += Time::DeltaTime();
    }
    if (!m_GhostInMainCamera) return;
    // Must come before the corners are computed, because they use the ghost camera's matrix and
    // its copied clip planes.
    CopyMainCamera();
    if (!ComputeCharacterBounds()) return;
    Camera* ghost = GhostCamera.Get();
    if (!ghost) return;
    // Expands a copy: m_CharacterBounds keeps the unexpanded box, which PlaceQuad hands to the
    // renderer.
    Bounds expanded = m_CharacterBounds;
    expanded.Expand(CharacterBoundExpand);
    const auto corners = ViewQuadCorners(expanded, ghost->WorldToCameraMatrix());
    if (!m_QuadMeshRenderer) return;
    if (auto projection = FitProjection(corners, ghost->NearClipPlane(), ghost->FarClipPlane()))
        ghost->SetProjectionMatrix(*projection);
    PlaceQuad(corners);
}

void GhostLineManager::ApplyVisibility(bool visible) {
    m_GhostInMainCamera = visible;
    if (Camera* ghost = GhostCamera.Get()) ghost->SetEnabled(visible);
}

bool GhostLineManager::DecideVisibility() {
    const Transform* character = Character.Get();
    if (!character || GhostRenderers.empty()) return false;
    Camera* main = ResolveMainCamera();
    if (!main) return false;
    const Vector3 position = character->Position();
    // The distance test spares far characters the frustum test; a character at exactly
    // ActivateDistance still passes. The box tested next is a fixed one around the character's
    // position, not the renderers' bounds.
    if (Vector3::Distance(position, main->GetTransform().Position()) > ActivateDistance) return false;
    return GeometryUtility::TestPlanesAABB(GeometryUtility::CalculateFrustumPlanes(*main),
                                           Bounds{position, Vector3{0.5f, 0.5f, 0.5f}});
}

void GhostLineManager::CopyMainCamera() {
    Camera* main = ResolveMainCamera();
    Camera* ghost = GhostCamera.Get();
    if (!main || !ghost) return;
    ghost->SetFieldOfView(main->FieldOfView());
    ghost->SetNearClipPlane(main->NearClipPlane());
    ghost->SetFarClipPlane(main->FarClipPlane());
    ghost->SetOrthographic(main->Orthographic());
    ghost->SetOrthographicSize(main->OrthographicSize());
    Transform& to = ghost->GetTransform();
    const Transform& from = main->GetTransform();
    to.SetPosition(from.Position());
    to.SetRotation(from.Rotation());
    to.SetLocalScale(from.LocalScale());
}

// The first live renderer replaces last frame's box and the rest grow it, so nothing old is
// carried over. When no renderer is left it returns false and the old box stays.
bool GhostLineManager::ComputeCharacterBounds() {
    if (!Character || GhostRenderers.empty()) return false;
    bool first = true;
    for (const auto& ref : GhostRenderers) {
        const Renderer* renderer = ref.Get();
        if (!renderer) continue;
        if (first) {
            m_CharacterBounds = renderer->Bounds();
            first = false;
        } else {
            m_CharacterBounds.Encapsulate(renderer->Bounds());
        }
    }
    return !first;
}

void GhostLineManager::CreateQuadMesh() {
    m_QuadMesh = std::make_shared<Mesh>();
    m_QuadMesh->SetName("GhostQuad");
    m_QuadMesh->SetVertices({basePos.begin(), basePos.end()});
    m_QuadMesh->SetUV({baseUV.begin(), baseUV.end()});
    m_QuadMesh->SetUV2({baseUV.begin(), baseUV.end()});
    // Two triangles share the edge between vertices 1 and 2, both clockwise with x right and y up.
    // PlaceQuad later replaces the positions and second UVs but not these indices, so its corners
    // must keep the same order.
    m_QuadMesh->SetTriangles({2, 1, 0, 3, 1, 2});
}

void GhostLineManager::PlaceQuad(const std::array<Vector3, 4>& corners) {
    Transform* quad = Quad.Get();
    Camera* ghost = GhostCamera.Get();
    Renderer* renderer = m_QuadMeshRenderer.Get();
    if (!quad || !ghost || !renderer || !m_QuadMesh) return;
    // Character is not checked here: Update gets this far only after ComputeCharacterBounds has
    // found it set.
    const Vector3 position = Character->Position();
    quad->SetPosition(position);
    // Takes the corners from camera space through the world into the quad's own space, which
    // cancels the quad's rotation and scale. The quad must already have been moved, as its matrix
    // depends on its position.
    const Matrix4x4 toQuad = quad->WorldToLocalMatrix() * ghost->CameraToWorldMatrix();
    std::vector<Vector3> vertices;
    for (const Vector3& corner : corners) vertices.push_back(toQuad.MultiplyPoint(corner));
    m_QuadMesh->SetVertices(std::move(vertices));
    renderer->SetBounds(m_CharacterBounds);
    const Vector3 v = ghost->WorldToCameraMatrix().MultiplyPoint(position);
    std::vector<Vector2> uv2;
    // The second UVs hold each corner's offset from the character's position in view units: a
    // corner at x 0.4 with the character at x 1 gives -0.6.
    for (const Vector3& corner : corners) uv2.push_back({corner.x - v.x, corner.y - v.y});
    m_QuadMesh->SetUV2(std::move(uv2));
    if (m_QuadMaterial) m_QuadMaterial->SetRenderTexture("_MainTex", m_GhostLineRT);
}
