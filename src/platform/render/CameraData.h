#pragma once

#include "platform/engine/asset/RenderTexture.h"
#include "platform/engine/math/Matrix4x4.h"
#include "platform/engine/math/Rect.h"
#include "platform/engine/object/Behaviour.h"
#include "platform/engine/object/Camera.h"
#include "platform/render/Drawing.h"

#include <optional>
#include <string>
#include <vector>

namespace Engine::Rendering {

class VolumeStack;

enum class CameraRenderType { Base, Overlay };
enum class CameraType { Game = 1, SceneView = 2, Preview = 4, Reflection = 16 };

// How the device maps clip space. One fixed convention: depth 0..1 and, when
// drawing into a texture, y flipped on devices whose UVs start at the top;
// the reversed-depth switch maps the near plane to 1.
class GraphicsDevice {
public:
    static bool UVStartsAtTop();
    static void SetUVStartsAtTop(bool value);
    static bool ReversedZ();
    static void SetReversedZ(bool value);
    // The display's back buffer needs an sRGB conversion blit.
    static bool DisplayNeedsSRGBConversion();
    static void SetDisplayNeedsSRGBConversion(bool value);
    static bool StereoEnabled();
    static void SetStereoEnabled(bool value);
    static void Reset();

    // The projection as the GPU takes it.
    static Matrix4x4 GPUProjectionMatrix(const Matrix4x4& projection, bool renderIntoTexture);
};

// Projections in the engine's convention (right-handed view space looking
// down -z, clip depth -1..1).
Matrix4x4 OrthographicMatrix(float left, float right, float bottom, float top, float zNear, float zFar);
Matrix4x4 PerspectiveMatrix(float fieldOfViewDegrees, float aspect, float zNear, float zFar);

// The first active and enabled camera tagged "MainCamera", or none.
Camera* MainCamera();

// The pipeline's settings of one camera, on the camera's object.
class CameraPipelineData : public Behaviour {
public:
    CameraRenderType RenderType() const noexcept { return mRenderType; }
    void SetRenderType(CameraRenderType type) noexcept { mRenderType = type; }
    // Overlay cameras drawn after this base camera, in order.
    std::vector<WeakRef<Camera>>& CameraStack() noexcept { return mStack; }
    const std::vector<WeakRef<Camera>>& CameraStack() const noexcept { return mStack; }
    CameraType Type() const noexcept { return mType; }
    void SetType(CameraType type) noexcept { mType = type; }
    const std::string& Tag() const noexcept { return mTag; }
    void SetTag(std::string tag) { mTag = std::move(tag); }
    bool RenderPostProcessing() const noexcept { return mPostProcessing; }
    void SetRenderPostProcessing(bool value) noexcept { mPostProcessing = value; }
    // The renderer of the pipeline asset it uses; -1 for the asset's default.
    int RendererIndex() const noexcept { return mRendererIndex; }
    void SetRendererIndex(int index) noexcept { mRendererIndex = index; }
    // None: the whole screen.
    const std::optional<Rect>& PixelRect() const noexcept { return mPixelRect; }
    void SetPixelRect(std::optional<Rect> rect) noexcept { mPixelRect = rect; }
    bool RenderShadows() const noexcept { return mRenderShadows; }
    void SetRenderShadows(bool value) noexcept { mRenderShadows = value; }
    bool RequiresDepthTexture() const noexcept { return mRequiresDepth; }
    void SetRequiresDepthTexture(bool value) noexcept { mRequiresDepth = value; }
    bool RequiresOpaqueTexture() const noexcept { return mRequiresOpaque; }
    void SetRequiresOpaqueTexture(bool value) noexcept { mRequiresOpaque = value; }

private:
    CameraRenderType mRenderType = CameraRenderType::Base;
    std::vector<WeakRef<Camera>> mStack;
    CameraType mType = CameraType::Game;
    std::string mTag = "Untagged";
    bool mPostProcessing = false;
    int mRendererIndex = -1;
    std::optional<Rect> mPixelRect;
    bool mRenderShadows = true;
    bool mRequiresDepth = false;
    bool mRequiresOpaque = false;
};

// What the passes of one camera's rendering know of it.
struct CameraData {
    Camera* camera = nullptr;
    CameraRenderType renderType = CameraRenderType::Base;
    CameraType cameraType = CameraType::Game;
    std::string tag;
    std::vector<WeakRef<Camera>> cameraStack;
    Rect pixelRect;
    RenderTextureDescriptor cameraTargetDescriptor;
    bool postProcessEnabled = false;
    float renderScale = 1;
    SortingCriteria defaultOpaqueSortFlags = SortingCriteria::CommonOpaque;
    // Set by the renderer: its colour attachment is a texture, not the
    // camera's final target.
    bool renderIntoTexture = false;
    bool isStereoEnabled = false;
    Vector3 worldSpaceCameraPos;

    Matrix4x4 GetViewMatrix() const { return mView; }
    Matrix4x4 GetProjectionMatrix() const { return mProjection; }
    Matrix4x4 GetGPUProjectionMatrix() const {
        return GraphicsDevice::GPUProjectionMatrix(mProjection, IsCameraProjectionMatrixFlipped());
    }
    bool IsCameraProjectionMatrixFlipped() const { return renderIntoTexture && GraphicsDevice::UVStartsAtTop(); }

    // From the camera, its pipeline data (when it has one) and the screen.
    static CameraData For(Camera& camera, float renderScale);

    Matrix4x4 mView;
    Matrix4x4 mProjection;
};

// The main light's shadows as the pipeline asset sets them.
struct ShadowData {
    bool supportsMainLightShadows = true;
    float shadowDistance = 50;
    int mainLightShadowmapResolution = 2048;
    int cascadeCount = 1;
};

struct RenderingData {
    CameraData cameraData;
    ShadowData shadowData;
    CullingResults cullResults;
    VolumeStack* volumeStack = nullptr;
};

}  // namespace Engine::Rendering
