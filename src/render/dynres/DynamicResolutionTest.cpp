/*
 * Lets someone step the buffer scales with two buttons and see on screen what the platform makes
 * of them. Update turns presses into clamped scales, resizes the buffers when a scale has moved,
 * reads the frame timings and then has Show redraw the text. The slider hooked up in Start works
 * on a different setting, the render scale of the active pipeline asset, and leaves the two
 * stepped scales alone.
 */
#include "render/dynres/DynamicResolutionTest.h"

#include "framework/utility/Text.h"
#include "platform/engine/services/Console.h"
#include "platform/engine/services/Input.h"
#include "platform/engine/services/display/Screen.h"
#include "platform/render/RenderPipeline.h"

#include <algorithm>
#include <cmath>
#include <span>

using Engine::Rendering::FrameTimingManager;
using Engine::Rendering::ScalableBufferManager;
using Framework::Utility::Text;

namespace {

// Rounds up, so a half pixel counts as a whole one: 0.5 of 1081 gives 541.
int Scaled(float factor, int size) { return static_cast<int>(std::ceil(factor * static_cast<float>(size))); }

}  // namespace

void DynamicResolutionTest::Show(bool withTimes) {
    Engine::UI::Label* text = screenText.Get();
    if (!text) return;
    // The size comes from the factors the buffer manager reports, not from m_widthScale and
    // m_heightScale, so the text can show the requested and the reported scale side by side.
    const int width = Scaled(ScalableBufferManager::WidthScaleFactor(), Engine::Screen::Width());
    const int height = Scaled(ScalableBufferManager::HeightScaleFactor(), Engine::Screen::Height());
    if (!withTimes) {
        text->SetText(Text::Format("Scale: {0:F3}x{1:F3}\nResolution: {2}x{3}\n", m_widthScale, m_heightScale, width,
                                   height));
        return;
    }
    text->SetText(Text::Format("Scale: {0:F3}x{1:F3}\nResolution: {2}x{3}\nScaleFactor: {4:F3}x{5:F3}\nGPU: {6:F3} CPU: {7:F3}",
                               m_widthScale, m_heightScale, width, height, ScalableBufferManager::WidthScaleFactor(),
                               ScalableBufferManager::HeightScaleFactor(), m_gpuFrameTime, m_cpuFrameTime));
}

void DynamicResolutionTest::Start() {
    Show(false);
    if (Engine::UI::Slider* bar = slider.Get()) {
        mSliderChanged = bar->OnValueChanged().Subscribe([](float value) {
            // The asset is looked up at each change, so a pipeline switched later is the one that
            // gets the value; with no active asset the value is dropped.
            if (const auto& asset = Engine::Rendering::RenderPipeline::ActiveAsset()) asset->renderScale = value;
        });
    }
}

void DynamicResolutionTest::Update() {
    const float widthBefore = m_widthScale;
    const float heightBefore = m_heightScale;
    if (Engine::Input::GetButtonDown("Fire1")) {
        // The limit itself is stored once a step would pass it: 0.55 less 0.1 gives 0.5. Another
        // press there changes nothing, so the exact comparison below sees no change and skips the
        // resize.
        m_widthScale = std::max(minResolutionWidthScale, m_widthScale - scaleWidthIncrement);
        m_heightScale = std::max(minResolutionHeightScale, m_heightScale - scaleHeightIncrement);
    }
    if (Engine::Input::GetButtonDown("Fire2")) {
        m_widthScale = std::min(maxResolutionWidthScale, m_widthScale + scaleWidthIncrement);
        m_heightScale = std::min(maxResolutionHeightScale, m_heightScale + scaleHeightIncrement);
    }
    const bool changed = m_widthScale != widthBefore || m_heightScale != heightBefore;
    if (changed) ScalableBufferManager::ResizeBuffers(m_widthScale, m_heightScale);

    ++m_frameCount;
    // The first two updates pass without a read; the third is the first to ask for two timings.
    if (m_frameCount > kNumFrameTimings) {
        FrameTimingManager::CaptureFrameTimings();
        const std::uint32_t got = FrameTimingManager::GetLatestTimings(kNumFrameTimings, frameTimings);
        // On a short read the previous GPU and CPU times stay and are shown again.
        if (got < kNumFrameTimings) {
            Engine::Console::Log(Text::Format("Skipping frame {0}, didn't get enough frame timings.", m_frameCount));
        } else {
            m_gpuFrameTime = frameTimings[0].gpuFrameTime;
            m_cpuFrameTime = frameTimings[0].cpuFrameTime;
        }
    }
    Show(true);
}
