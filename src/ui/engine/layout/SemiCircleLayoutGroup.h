#pragma once

#include "platform/engine/math/Vector2.h"
#include "platform/engine/object/Behaviour.h"
#include "platform/engine/object/Transform.h"

#include <vector>

namespace EngineFramework {

// Places the active children of its object on an arc centred on the bottom
// of a circle (on its top when clockwise), left to right; the arc's span
// comes from an array by the number of children (entry n - 1 for n). It
// arranges when enabled and after every frame's updates, so moved children
// snap back.
class SemiCircleLayoutGroup final : public Engine::Behaviour {
public:
    float Radius() const noexcept { return radius; }
    void SetRadius(float value) noexcept { radius = value; }
    const std::vector<float>& ArcDegrees() const noexcept { return acrDegreesArray; }
    void SetArcDegrees(std::vector<float> value) { acrDegreesArray = std::move(value); }
    bool Clockwise() const noexcept { return clockwise; }
    void SetClockwise(bool value) noexcept { clockwise = value; }
    const Engine::Vector2& CenterOffset() const noexcept { return centerOffset; }
    void SetCenterOffset(const Engine::Vector2& value) noexcept { centerOffset = value; }

    void Arrange();

    static void Register();

protected:
    void OnEnable() override { Arrange(); }
    void LateUpdate() override { Arrange(); }

private:
    float radius = 100;
    std::vector<float> acrDegreesArray;
    bool clockwise = false;
    Engine::Vector2 centerOffset;
    std::vector<Engine::Transform*> _activeChildren;
};

}  // namespace EngineFramework
