#pragma once

#include "platform/ui/graphics/MeshEffect.h"

namespace EngineFramework {

// A thick, round outline: rings of shifted copies of the element's mesh,
// each ring with more samples than the one inside it.
class OutlineComponent final : public Engine::UI::Shadow {
public:
    int CircleCount() const noexcept { return mCircleCount; }
    void SetCircleCount(int value);
    int FirstSample() const noexcept { return mFirstSample; }
    void SetFirstSample(int value);
    int SampleIncrement() const noexcept { return mSampleIncrement; }
    void SetSampleIncrement(int value);

    void ModifyMesh(Engine::UI::VertexHelper& vh) override;

    static void Register();

private:
    int mCircleCount = 4;
    int mFirstSample = 3;
    int mSampleIncrement = 2;
    bool mAddMult = true;
    std::vector<Engine::UI::UIVertex> mVertices;
};

}  // namespace EngineFramework
