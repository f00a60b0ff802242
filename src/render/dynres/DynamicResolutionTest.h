#pragma once

#include "framework/base/Delegate.h"
#include "platform/engine/object/Behaviour.h"
#include "platform/render/FrameTimings.h"
#include "platform/ui/graphics/Graphic.h"
#include "platform/ui/controls/Slider.h"

#include <array>
#include <cstdint>

// An on-screen driver for dynamic resolution: "Fire1" lowers the buffer
// scales a step, "Fire2" raises them, and the text shows the scales, the
// scaled resolution and the latest GPU and CPU frame times.
class DynamicResolutionTest : public Engine::Behaviour {
public:
    Engine::WeakRef<Engine::UI::Label> screenText;
    Engine::WeakRef<Engine::UI::Slider> slider;

    std::array<Engine::Rendering::FrameTiming, 3> frameTimings{};

    float maxResolutionWidthScale = 1.0f;
    float maxResolutionHeightScale = 1.0f;
    float minResolutionWidthScale = 0.5f;
    float minResolutionHeightScale = 0.5f;
    float scaleWidthIncrement = 0.1f;
    float scaleHeightIncrement = 0.1f;

    float m_widthScale = 1.0f;
    float m_heightScale = 1.0f;
    std::uint32_t m_frameCount = 0;
    static constexpr std::uint32_t kNumFrameTimings = 2;
    double m_gpuFrameTime = 0;
    double m_cpuFrameTime = 0;

protected:
    void Start() override;
    void Update() override;

private:
    void Show(bool withTimes);

    Framework::Subscription mSliderChanged;
};
