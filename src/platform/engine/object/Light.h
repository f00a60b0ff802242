#pragma once

#include "platform/engine/object/Behaviour.h"
#include "platform/engine/object/Transform.h"

#include <cstdint>

namespace Engine {

enum class LightType : std::int32_t { Spot = 0, Directional = 1, Point = 2 };
enum class LightShadows : std::int32_t { None = 0, Hard = 1, Soft = 2 };

// A light; it shines along its object's forward axis.
class Light : public Behaviour {
public:
    LightType Type() const noexcept { return mType; }
    void SetType(LightType type) noexcept { mType = type; }
    LightShadows Shadows() const noexcept { return mShadows; }
    void SetShadows(LightShadows shadows) noexcept { mShadows = shadows; }

    Matrix4x4 LocalToWorldMatrix() const { return GetTransform().LocalToWorldMatrix(); }
    Matrix4x4 WorldToLocalMatrix() const { return GetTransform().WorldToLocalMatrix(); }

private:
    LightType mType = LightType::Directional;
    LightShadows mShadows = LightShadows::None;
};

}  // namespace Engine
