#pragma once

#include "platform/engine/object/Behaviour.h"
#include "platform/engine/math/Color.h"

#include <cstdint>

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
    OpaqueSortMode mOpaqueSortMode = OpaqueSortMode::Default;
};

}  // namespace Engine
