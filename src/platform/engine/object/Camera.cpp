#include "platform/engine/object/Camera.h"

#include "platform/engine/scene/Field.h"

namespace Engine {

void Camera::Register() {
    Framework::RegisterType<Camera, Behaviour>("Engine.Camera")
        .AddField(Field<&Camera::mClearFlags>("clearFlags"))
        .AddField(Field<&Camera::mBackgroundColor>("backgroundColor"))
        .AddField(Field<&Camera::mDepth>("depth"))
        .AddField(Field<&Camera::mOrthographic>("orthographic"))
        .AddField(Field<&Camera::mOrthographicSize>("orthographicSize"))
        .AddField(Field<&Camera::mFieldOfView>("fieldOfView"))
        .AddField(Field<&Camera::mNearClipPlane>("nearClipPlane"))
        .AddField(Field<&Camera::mFarClipPlane>("farClipPlane"));
}

}  // namespace Engine
