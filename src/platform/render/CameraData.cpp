/*
 * Gathers what rendering needs to know about a camera into one CameraData value: its settings,
 * target size, view and projection. Settings come from the camera's CameraPipelineData when it has
 * one, otherwise from defaults and the screen size. Device conventions live in one process-wide
 * state; they are applied when GPUProjectionMatrix converts a projection, so the projection stored
 * in CameraData is still free of them.
 */
#include "platform/render/CameraData.h"

#include "platform/engine/Engine.h"
#include "platform/engine/object/SceneObject.h"
#include "platform/engine/object/Transform.h"
#include "platform/engine/services/display/Screen.h"


namespace Engine::Rendering {
namespace {

struct Device {
    bool uvStartsAtTop = true;
    bool reversedZ = true;
    bool srgbConversion = false;
    bool stereo = false;
};

// Built on first use and shared by all the accessors below; it has no lock.
Device& State() {
    static Device device;
    return device;
}

}  // namespace

bool GraphicsDevice::UVStartsAtTop() { return State().uvStartsAtTop; }
void GraphicsDevice::SetUVStartsAtTop(bool value) { State().uvStartsAtTop = value; }
bool GraphicsDevice::ReversedZ() { return State().reversedZ; }
void GraphicsDevice::SetReversedZ(bool value) { State().reversedZ = value; }
bool GraphicsDevice::DisplayNeedsSRGBConversion() { return State().srgbConversion; }
void GraphicsDevice::SetDisplayNeedsSRGBConversion(bool value) { State().srgbConversion = value; }
bool GraphicsDevice::StereoEnabled() { return State().stereo; }
void GraphicsDevice::SetStereoEnabled(bool value) { State().stereo = value; }
// Assigning a fresh Device brings back the defaults declared in the struct, undoing every setter
// at once.
void GraphicsDevice::Reset() { State() = Device{}; }

Matrix4x4 GraphicsDevice::GPUProjectionMatrix(const Matrix4x4& projection, bool renderIntoTexture) {
    Matrix4x4 gpu = projection;
    if (renderIntoTexture && UVStartsAtTop()) {
        // Row 1 yields clip y, so negating it turns the image upside down to suit a texture whose
        // first row is at the top.
        for (int c = 0; c < 4; ++c) gpu(1, c) = -gpu(1, c);
    }
    // Clip depth -1..1 becomes 0..1, or 1..0 with reversed depth.
    const float scale = ReversedZ() ? -0.5f : 0.5f;
    // Mixes in row 3 because depth is divided by w later. With reversed depth and w = 1, near z =
    // -1 gives 0.5 + 0.5 = 1 and far z = 1 gives -0.5 + 0.5 = 0.
    for (int c = 0; c < 4; ++c) gpu(2, c) = scale * gpu(2, c) + 0.5f * gpu(3, c);
    return gpu;
}

Matrix4x4 OrthographicMatrix(float left, float right, float bottom, float top, float zNear, float zFar) {
    return Matrix4x4::Ortho(left, right, bottom, top, zNear, zFar);
}

Matrix4x4 PerspectiveMatrix(float fieldOfViewDegrees, float aspect, float zNear, float zFar) {
    return Matrix4x4::Perspective(fieldOfViewDegrees, aspect, zNear, zFar);
}

Camera* MainCamera() {
    for (Camera* camera : FindComponents<Camera>()) {
        // Disabled cameras and those without pipeline data are passed over; the first match in
        // search order wins, and null means there was none.
        if (!camera->IsActiveAndEnabled()) continue;
        const auto* settings = camera->GetComponent<CameraPipelineData>();
        if (settings && settings->Tag() == "MainCamera") return camera;
    }
    return nullptr;
}

CameraData CameraData::For(Camera& camera, float renderScale) {
    CameraData data;
    data.camera = &camera;
    data.renderScale = renderScale;
    data.isStereoEnabled = GraphicsDevice::StereoEnabled();
    // The full screen is the fallback; a pixel rectangle in the settings replaces it for both
    // target size and aspect.
    Rect rect{0, 0, static_cast<float>(Screen::Width()), static_cast<float>(Screen::Height())};
    if (const auto* settings = camera.GetComponent<CameraPipelineData>()) {
        data.renderType = settings->RenderType();
        data.cameraType = settings->Type();
        data.tag = settings->Tag();
        data.cameraStack = settings->CameraStack();
        data.postProcessEnabled = settings->RenderPostProcessing();
        if (settings->PixelRect()) rect = *settings->PixelRect();
    } else {
        data.tag = "Untagged";
    }
    data.pixelRect = rect;
    RenderTextureDescriptor& descriptor = data.cameraTargetDescriptor;
    // The cast drops the fraction: a width of 1334 at scale 0.75 is 1000.5 and becomes 1000.
    descriptor.width = static_cast<int>(rect.width * renderScale);
    descriptor.height = static_cast<int>(rect.height * renderScale);
    descriptor.colorFormat = RenderTextureFormat::ARGB32;
    descriptor.depthBufferBits = 32;
    descriptor.sRGB = true;

    const Transform& transform = camera.GetTransform();
    data.worldSpaceCameraPos = transform.Position();
    data.mView = camera.WorldToCameraMatrix();
    // A custom projection is taken as it is, so the aspect and clip planes are not consulted.
    if (camera.HasCustomProjection()) {
        data.mProjection = camera.ProjectionMatrix();
        return data;
    }
    // A rectangle of zero height would divide by zero, so the aspect falls back to 1.
    const float aspect = rect.height > 0 ? rect.width / rect.height : 1;
    if (camera.Orthographic()) {
        // The size is half the visible height: 5 with an aspect of 2 spans -10 to 10 across and -5
        // to 5 upwards.
        const float size = camera.OrthographicSize();
        data.mProjection = OrthographicMatrix(-size * aspect, size * aspect, -size, size, camera.NearClipPlane(),
                                              camera.FarClipPlane());
    } else {
        data.mProjection = PerspectiveMatrix(camera.FieldOfView(), aspect, camera.NearClipPlane(), camera.FarClipPlane());
    }
    return data;
}

}  // namespace Engine::Rendering
