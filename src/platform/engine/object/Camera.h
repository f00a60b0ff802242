#pragma once

#include "platform/engine/object/Behaviour.h"
#include "platform/engine/asset/RenderTexture.h"
#include "platform/engine/math/Color.h"
#include "platform/engine/math/Matrix4x4.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace Engine {

enum class CameraClearFlags : std::int32_t { Skybox = 1, SolidColor = 2, Depth = 3, Nothing = 4 };
enum class OpaqueSortMode : std::int32_t { Default = 0, FrontToBack = 1, NoDistanceSort = 2 };

// A camera's settings. Nothing is drawn; the renderer stand-ins read them.
class Camera : public Behaviour {
public:
    CameraClearFlags ClearFlags() const noexcept { return mClearFlags; }
    void SetClearFlags(CameraClearFlags value) noexcept { mClearFlags = value; }
    const Color& BackgroundColor() const noexcept { return mBackgroundColor; }
    void SetBackgroundColor(const Color& value) noexcept { mBackgroundColor = value; }
    // Cameras draw in ascending depth order.
    float Depth() const noexcept { return mDepth; }
    void SetDepth(float value) noexcept { mDepth = value; }
    bool Orthographic() const noexcept { return mOrthographic; }
    void SetOrthographic(bool value) noexcept { mOrthographic = value; }
    // Half the view's height in world units, for an orthographic camera.
    float OrthographicSize() const noexcept { return mOrthographicSize; }
    void SetOrthographicSize(float value) noexcept { mOrthographicSize = value; }
    // Vertical, in degrees, for a perspective camera.
    float FieldOfView() const noexcept { return mFieldOfView; }
    void SetFieldOfView(float value) noexcept { mFieldOfView = value; }
    float NearClipPlane() const noexcept { return mNearClipPlane; }
    void SetNearClipPlane(float value) noexcept { mNearClipPlane = value; }
    float FarClipPlane() const noexcept { return mFarClipPlane; }
    void SetFarClipPlane(float value) noexcept { mFarClipPlane = value; }

    // Layers it draws, one bit per layer.
    int CullingMask() const noexcept { return mCullingMask; }
    void SetCullingMask(int mask) noexcept { mCullingMask = mask; }
    // None: the screen.
    const std::shared_ptr<RenderTexture>& TargetTexture() const noexcept { return mTargetTexture; }
    void SetTargetTexture(std::shared_ptr<RenderTexture> texture) { mTargetTexture = std::move(texture); }
    bool UseOcclusionCulling() const noexcept { return mOcclusionCulling; }
    void SetUseOcclusionCulling(bool value) noexcept { mOcclusionCulling = value; }
    bool AllowMSAA() const noexcept { return mAllowMSAA; }
    void SetAllowMSAA(bool value) noexcept { mAllowMSAA = value; }
    bool AllowHDR() const noexcept { return mAllowHDR; }
    void SetAllowHDR(bool value) noexcept { mAllowHDR = value; }

    // Width over height: the set value, else that of the target texture or
    // the screen.
    float Aspect() const;
    void SetAspect(float aspect) noexcept { mAspect = aspect; }
    void ResetAspect() noexcept { mAspect.reset(); }

    // From the transform (view space looks down -z) unless set.
    Matrix4x4 WorldToCameraMatrix() const;
    void SetWorldToCameraMatrix(const Matrix4x4& matrix) noexcept { mWorldToCamera = matrix; }
    void ResetWorldToCameraMatrix() noexcept { mWorldToCamera.reset(); }
    Matrix4x4 CameraToWorldMatrix() const { return WorldToCameraMatrix().Inverse(); }
    // From the lens settings and the aspect unless set.
    Matrix4x4 ProjectionMatrix() const;
    void SetProjectionMatrix(const Matrix4x4& matrix) noexcept { mProjection = matrix; }
    void ResetProjectionMatrix() noexcept { mProjection.reset(); }
    bool HasCustomProjection() const noexcept { return mProjection.has_value(); }
    bool HasCustomWorldToCamera() const noexcept { return mWorldToCamera.has_value(); }

    // Every camera setting of `other` (not the enabled flag); the
    // placement of the object too.
    void CopyFrom(const Camera& other);

    // The camera being rendered, as the pipeline sets it; none outside.
    static Camera* Current();
    static void SetCurrent(Camera* camera);
    OpaqueSortMode GetOpaqueSortMode() const noexcept { return mOpaqueSortMode; }
    void SetOpaqueSortMode(OpaqueSortMode value) noexcept { mOpaqueSortMode = value; }

    static void Register();

private:
    CameraClearFlags mClearFlags = CameraClearFlags::Skybox;
    Color mBackgroundColor{0, 0, 0, 1};
    float mDepth = 0;
    bool mOrthographic = false;
    float mOrthographicSize = 5;
    float mFieldOfView = 60;
    float mNearClipPlane = 0.3f;
    float mFarClipPlane = 1000;
    int mCullingMask = -1;
    std::shared_ptr<RenderTexture> mTargetTexture;
    bool mOcclusionCulling = true;
    bool mAllowMSAA = true;
    bool mAllowHDR = true;
    std::optional<float> mAspect;
    std::optional<Matrix4x4> mWorldToCamera;
    std::optional<Matrix4x4> mProjection;
    OpaqueSortMode mOpaqueSortMode = OpaqueSortMode::Default;
};

}  // namespace Engine
