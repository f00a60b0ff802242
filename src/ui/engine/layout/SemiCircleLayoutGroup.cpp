/*
 * Spreads the active children evenly along a circular arc by setting their local positions. Each
 * Arrange collects the children afresh, takes the span for their number and turns each index into
 * an angle.
 */
#include "ui/engine/layout/SemiCircleLayoutGroup.h"

#include "platform/engine/object/SceneObject.h"
#include "platform/engine/scene/Field.h"
#include "platform/ui/UIJson.h"

#include <cmath>
#include <numbers>

namespace EngineFramework {

void SemiCircleLayoutGroup::Arrange() {
    _activeChildren.clear();
    const Engine::Transform& transform = GetSceneObject().GetTransform();
    for (std::size_t i = 0; i < transform.ChildCount(); ++i) {
        Engine::Transform& child = transform.GetChild(i);
        if (child.GetSceneObject().ActiveSelf()) _activeChildren.push_back(&child);
    }
    const std::size_t n = _activeChildren.size();
    // Without an entry for this many children they all stay where they are.
    if (n == 0 || acrDegreesArray.size() < n) return;
    const float arc = acrDegreesArray[n - 1];
    // A single child avoids the division by n - 1 = 0. Its index is 0, so it sits at the start of
    // the arc.
    const float step = n == 1 ? arc : arc / static_cast<float>(n - 1);
    for (std::size_t k = 0; k < n; ++k) {
        // Centres the arc on 270 degrees, the bottom. An arc of 90 with three children has a step
        // of 45 and gives 225, 270 and 315; clockwise mirrors them to 135, 90 and 45, along the
        // top.
        float degrees = (180 - arc) / 2 + 180 + step * static_cast<float>(k);
        if (clockwise) degrees = 360 - degrees;
        const float radians = degrees * std::numbers::pi_v<float> / 180;
        _activeChildren[k]->SetLocalPosition(
            {radius * std::cos(radians) + centerOffset.x, radius * std::sin(radians) + centerOffset.y, 0});
    }
    _activeChildren.clear();
}

void SemiCircleLayoutGroup::Register() {
    Framework::RegisterType<SemiCircleLayoutGroup, Engine::Behaviour>("EngineFramework.SemiCircleLayoutGroup")
        .AddField(Engine::Field<&SemiCircleLayoutGroup::radius>("radius"))
        .AddField(Engine::Field<&SemiCircleLayoutGroup::acrDegreesArray>("acrDegreesArray"))
        .AddField(Engine::Field<&SemiCircleLayoutGroup::clockwise>("clockwise"))
        .AddField(Engine::Field<&SemiCircleLayoutGroup::centerOffset>("centerOffset"));
}

}  // namespace EngineFramework
