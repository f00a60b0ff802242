/*
 * Derives a camera's aspect, view matrix and projection matrix. An override in an optional wins
 * when set; otherwise the value is worked out afresh on each call, so moving the transform or
 * changing the lens needs no invalidation. The projection builds on the aspect, which in turn
 * follows the target texture or the screen.
 */
#include "platform/engine/object/Camera.h"

#include "platform/engine/object/EngineObject.h"
#include "platform/engine/object/Transform.h"
#include "platform/engine/scene/Field.h"
#include "platform/engine/services/display/Screen.h"

namespace Engine {
namespace {

// Held weakly, so a camera destroyed while current reads as null instead of dangling.
WeakRef<Camera>& CurrentCamera() {
    static WeakRef<Camera> current;
    return current;
}

}  // namespace

float Camera::Aspect() const {
    if (mAspect) return *mAspect;
    // A texture without height falls through to the screen, which avoids dividing by zero; 1024 by
    // 512 gives 2.
    if (mTargetTexture && mTargetTexture->Height() > 0)
        return static_cast<float>(mTargetTexture->Width()) / static_cast<float>(mTargetTexture->Height());
    return Screen::Height() > 0 ? static_cast<float>(Screen::Width()) / static_cast<float>(Screen::Height()) : 1.0f;
}

Matrix4x4 Camera::WorldToCameraMatrix() const {
    if (mWorldToCamera) return *mWorldToCamera;
    const Transform& transform = GetTransform();
    Matrix4x4 flipZ;
    flipZ(2, 2) = -1;
    // The scale is passed as one, so scaling the object does not scale the view. After the
    // inverse, negating the z row puts a point 5 units in front of the camera at z = -5.
    return flipZ * Matrix4x4::TRS(transform.Position(), transform.Rotation(), Vector3::One()).InverseAffine();
}

Matrix4x4 Camera::ProjectionMatrix() const {
    if (mProjection) return *mProjection;
    const float aspect = Aspect();
    if (mOrthographic) {
        // With size 5 and aspect 2 the view spans -10 to 10 across and -5 to 5 upwards.
        return Matrix4x4::Ortho(-mOrthographicSize * aspect, mOrthographicSize * aspect, -mOrthographicSize,
                                mOrthographicSize, mNearClipPlane, mFarClipPlane);
    }
    return Matrix4x4::Perspective(mFieldOfView, aspect, mNearClipPlane, mFarClipPlane);
}

void Camera::CopyFrom(const Camera& other) {
    if (&other == this) return;
    mClearFlags = other.mClearFlags;
    mBackgroundColor = other.mBackgroundColor;
    mDepth = other.mDepth;
    mOrthographic = other.mOrthographic;
    mOrthographicSize = other.mOrthographicSize;
    mFieldOfView = other.mFieldOfView;
    mNearClipPlane = other.mNearClipPlane;
    mFarClipPlane = other.mFarClipPlane;
    mCullingMask = other.mCullingMask;
    // Both cameras then share one texture; it is not duplicated.
    mTargetTexture = other.mTargetTexture;
    mOcclusionCulling = other.mOcclusionCulling;
    mAllowMSAA = other.mAllowMSAA;
    mAllowHDR = other.mAllowHDR;
    // Overrides are copied even when empty, so one set here is cleared if the other camera has
    // none.
    mAspect = other.mAspect;
    mWorldToCamera = other.mWorldToCamera;
    mProjection = other.mProjection;
    Transform& transform = GetTransform();
    const Transform& source = other.GetTransform();
    transform.SetPosition(source.Position());
    transform.SetRotation(source.Rotation());
}

Camera* Camera::Current() { return CurrentCamera().Get(); }
void Camera::SetCurrent(Camera* camera) { CurrentCamera() = camera; }


void Camera::Register() {
    Framework::RegisterType<Camera, Behaviour>("Engine.Camera")
        .AddField(Field<&Camera::mClearFlags>("clearFlags"))
        .AddField(Field<&Camera::mBackgroundColor>("backgroundColor"))
        .AddField(Field<&Camera::mDepth>("depth"))
        .AddField(Field<&Camera::mOrthographic>("orthographic"))
        .AddField(Field<&Camera::mOrthographicSize>("orthographicSize"))
        .AddField(Field<&Camera::mFieldOfView>("fieldOfView"))
        .AddField(Field<&Camera::mNearClipPlane>("nearClipPlane"))
        .AddField(Field<&Camera::mFarClipPlane>("farClipPlane"))
        .AddField(Field<&Camera::mCullingMask>("cullingMask"));
}

}  // namespace Engine
