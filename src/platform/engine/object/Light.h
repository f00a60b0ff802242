/*
 * Keeps a light's settings as plain values that the setters store as given, with no range check or
 * notification. Placement is not stored here: both matrices are asked of the transform on each
 * call, so they follow the object as it moves.
 */
#pragma once

#include "platform/engine/math/Color.h"
#include "platform/engine/object/Behaviour.h"
#include "platform/engine/object/Transform.h"

#include <cstdint>

namespace Engine {

// The numbers are written out, so reordering the names does not change stored values.
enum class LightType : std::int32_t { Spot = 0, Directional = 1, Point = 2 };
enum class LightShadows : std::int32_t { None = 0, Hard = 1, Soft = 2 };

// A light; it shines along its transform's forward axis.
class Light final : public Behaviour {
public:
    // Shadow casters are culled by the view frustum instead of the light's
    // own bounds.
    bool UseViewFrustumForShadowCasterCull() const noexcept { return mViewFrustumShadowCull; }
    void SetUseViewFrustumForShadowCasterCull(bool value) noexcept { mViewFrustumShadowCull = value; }

    LightType Type() const noexcept { return mType; }
    void SetType(LightType value) noexcept { mType = value; }
    LightShadows Shadows() const noexcept { return mShadows; }
    void SetShadows(LightShadows shadows) noexcept { mShadows = shadows; }
    float Range() const noexcept { return mRange; }
    void SetRange(float value) noexcept { mRange = value; }
    // Full cone angles in degrees, for spot lights.
    float SpotAngle() const noexcept { return mSpotAngle; }
    void SetSpotAngle(float value) noexcept { mSpotAngle = value; }
    float InnerSpotAngle() const noexcept { return mInnerSpotAngle; }
    // Neither angle setter adjusts the other, so a caller that narrows the cone has to keep the
    // two consistent.
    void SetInnerSpotAngle(float value) noexcept { mInnerSpotAngle = value; }
    // In gamma space, as authored.
    const Engine::Color& Color() const noexcept { return mColor; }
    // The type needs its namespace here because the Color method hides the plain name inside the
    // class.
    void SetColor(const Engine::Color& value) noexcept { mColor = value; }
    float Intensity() const noexcept { return mIntensity; }
    void SetIntensity(float value) noexcept { mIntensity = value; }

    Matrix4x4 LocalToWorldMatrix() const { return GetTransform().LocalToWorldMatrix(); }
    Matrix4x4 WorldToLocalMatrix() const { return GetTransform().WorldToLocalMatrix(); }

private:
    bool mViewFrustumShadowCull = false;
    // Stated explicitly because zero in this enum is Spot, not Point.
    LightType mType = LightType::Point;
    LightShadows mShadows = LightShadows::None;
    float mRange = 10;
    float mSpotAngle = 30;
    float mInnerSpotAngle = 21.80208f;
    Engine::Color mColor{1, 1, 1, 1};
    float mIntensity = 1;
};

}  // namespace Engine
