/*
 * Thickens a mesh by stacking passes of ApplyShadow, each at an offset on one of several
 * concentric ellipses, then hands the enlarged triangle list back to the vertex helper.
 * EffectDistance gives the radii of the outermost ring.
 */
#include "ui/engine/graphics/OutlineComponent.h"

#include "platform/engine/scene/Field.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace EngineFramework {

void OutlineComponent::SetCircleCount(int value) {
    // At least one ring, since ModifyMesh divides by this count.
    mCircleCount = std::max(1, value);
    MarkGraphic();
}
void OutlineComponent::SetFirstSample(int value) {
    mFirstSample = std::max(2, value);
    MarkGraphic();
}
void OutlineComponent::SetSampleIncrement(int value) {
    mSampleIncrement = std::max(1, value);
    MarkGraphic();
}

void OutlineComponent::ModifyMesh(Engine::UI::VertexHelper& vh) {
    if (!IsActiveAndEnabled()) return;
    // One list kept across rebuilds, reserved once per rebuild.
    vh.GetUIVertexStream(mVertices);
    if (mVertices.empty()) return;
    const Engine::Color first = mVertices.front().color;
    const int n = static_cast<int>(mVertices.size());
    const int c = mCircleCount;
    // The samples of all rings summed as a series, plus 1. The defaults give 3 + 5 + 7 + 9 = 24,
    // so 25 times n. Halving is exact because c * (c - 1) is even.
    mVertices.reserve(static_cast<std::size_t>(n) *
                      static_cast<std::size_t>(c * (mSampleIncrement * (c - 1) + 2 * mFirstSample) / 2 + 1));
    int start = 0;
    for (int ring = 1; ring <= c; ++ring) {
        const int samples = mFirstSample + (ring - 1) * mSampleIncrement;
        const float rx = EffectDistance().x * static_cast<float>(ring) / static_cast<float>(c);
        const float ry = EffectDistance().y * static_cast<float>(ring) / static_cast<float>(c);
        const float step = 2 * std::numbers::pi_v<float> / static_cast<float>(samples);
        // Odd rings start half a step round, so neighbouring rings do not both begin at angle 0: 3
        // samples lie at 60, 180 and 300 degrees.
        const float from = ring % 2 == 1 ? std::numbers::pi_v<float> / static_cast<float>(samples) : 0;
        for (int j = 0; j < samples; ++j) {
            const float angle = from + static_cast<float>(j) * step;
            ApplyShadow(mVertices, EffectColor(), start, start + n, rx * std::cos(angle), ry * std::sin(angle));
            start += n;
        }
    }
    // A last pass without offset, in the colour the first vertex had before any pass ran.
    if (mAddMult) ApplyShadow(mVertices, first, start, start + n, 0, 0);
    vh.Clear();
    vh.AddUIVertexTriangleStream(mVertices);
}

void OutlineComponent::Register() {
    Framework::RegisterType<OutlineComponent, Engine::UI::Shadow>("EngineFramework.OutlineComponent")
        .AddField(Engine::Field<&OutlineComponent::mCircleCount>("mCircleCount"))
        .AddField(Engine::Field<&OutlineComponent::mFirstSample>("mFirstSample"))
        .AddField(Engine::Field<&OutlineComponent::mSampleIncrement>("mSampleIncrement"))
        .AddField(Engine::Field<&OutlineComponent::mAddMult>("mAddMult"));
}

}  // namespace EngineFramework
