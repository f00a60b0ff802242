/*
 * Drives the dynamic resolution component with scripted buttons, frame timings and a slider, and
 * checks its scales, the shared buffer scales and the text it shows. The timing and buffer
 * managers hold static state, so the fixture resets them on both sides of a test. A driver gets
 * its label and slider before the first frame, because Start already writes to the label. From
 * then on a frame takes the input, resizes the buffers if a scale changed, and rewrites the text.
 */
#include "render/dynres/DynamicResolutionTest.h"

#include "platform/engine/services/Input.h"
#include "platform/render/FrameTimings.h"
#include "platform/render/RenderFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Engine::Input;
using Engine::Rendering::FrameTiming;
using Engine::Rendering::FrameTimingManager;
using Engine::Rendering::ScalableBufferManager;

class DynamicResolutionDriverTest : public Engine::Rendering::Testing::RenderFixture {
protected:
    void SetUp() override {
        RenderFixture::SetUp();
        FrameTimingManager::Reset();
        ScalableBufferManager::Reset();
        Engine::UI::Label::Register();
        Engine::UI::Slider::Register();
        text = &Engine::SceneObject::Create("text").AddComponent<Engine::UI::Label>();
    }
    void TearDown() override {
        FrameTimingManager::Reset();
        ScalableBufferManager::Reset();
        RenderFixture::TearDown();
    }
    // The references are assigned after the component is added but before a frame runs, which is
    // early enough for Start. A null slider leaves the driver on buttons alone.
    DynamicResolutionTest& NewDriver(Engine::UI::Slider* slider = nullptr) {
        auto& driver = Engine::SceneObject::Create("driver").AddComponent<DynamicResolutionTest>();
        driver.screenText = text;
        driver.slider = slider;
        return driver;
    }

    Engine::UI::Label* text = nullptr;
};

TEST_F(DynamicResolutionDriverTest, ButtonsStepTheBufferScalesWithinTheirBounds) {
    auto& driver = NewDriver();
    struct Step {
        bool fire1, fire2;
        float scale;         // both scales after the frame
        float bufferFactor;  // the buffers' scale after the frame
    };
    constexpr float kUntouched = 0.25f;  // set by hand: a resize would overwrite it
    // Fire1 lowers both scales by 0.1 down to 0.5, and Fire2 raises them by 0.1 up to 1.0. State
    // carries over from row to row, so the rows must stay in this order.
    const Step steps[] = {
        {false, false, 1.0f, 1.0f}, {true, false, 0.9f, 0.9f}, {true, false, 0.8f, 0.8f}, {true, false, 0.7f, 0.7f},
        {true, false, 0.6f, 0.6f},  {true, false, 0.5f, 0.5f}, {true, false, 0.5f, 0.5f},  // held at the minimum
        {false, true, 0.6f, 0.6f},
        {true, true, 0.6f, kUntouched},  // down and back up: no change, no resize
        {false, true, 0.7f, 0.7f},  {false, true, 0.8f, 0.8f}, {false, true, 0.9f, 0.9f}, {false, true, 1.0f, 1.0f},
        {false, true, 1.0f, 1.0f},  // held at the maximum
    };
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE(i);
        const Step& step = steps[i];
        // Puts a value in the buffers that the driver would never choose. If it still stands after
        // the frame, no resize took place.
        if (step.bufferFactor == kUntouched) ScalableBufferManager::ResizeBuffers(kUntouched, kUntouched);
        if (step.fire1) Input::PressButton("Fire1");
        if (step.fire2) Input::PressButton("Fire2");
        Frames();
        // Repeated float steps of 0.1 do not land exactly on the decimal values, hence the
        // tolerance.
        EXPECT_NEAR(driver.m_widthScale, step.scale, 1e-5f);
        EXPECT_NEAR(driver.m_heightScale, step.scale, 1e-5f);
        EXPECT_NEAR(ScalableBufferManager::WidthScaleFactor(), step.bufferFactor, 1e-5f);
        EXPECT_NEAR(ScalableBufferManager::HeightScaleFactor(), step.bufferFactor, 1e-5f);
        // Brings the buffers back in line with the driver's own scale before the next row.
        if (step.bufferFactor == kUntouched) ScalableBufferManager::ResizeBuffers(step.scale, step.scale);
    }
    EXPECT_GE(driver.m_widthScale, driver.minResolutionWidthScale);
}

TEST_F(DynamicResolutionDriverTest, TextShowsScalesResolutionAndTheNewestTimings) {
    auto& driver = NewDriver();
    // The buffers are scaled behind the driver's back, so its own scale stays 1.000 while the
    // resolution follows the buffers: 1080 * 0.5 = 540 and 1920 * 0.75 = 1440.
    ScalableBufferManager::ResizeBuffers(0.5f, 0.75f);
    Frames();  // Start, then the first update
    EXPECT_EQ(text->Text(), "Scale: 1.000x1.000\nResolution: 540x1440\nScaleFactor: 0.500x0.750\nGPU: 0.000 CPU: 0.000");

    // The first two frames read no timings; then two are needed.
    FrameTimingManager::Script({3, 9, 100, 200});
    Frames();
    EXPECT_EQ(FrameTimingManager::CaptureCount(), 0);
    // On this third frame the driver does capture, but one scripted timing is not the two it
    // needs. It logs the skip and leaves its stored times at zero.
    Frames();
    EXPECT_EQ(FrameTimingManager::CaptureCount(), 1);
    EXPECT_EQ(console.back().condition, "Skipping frame 3, didn't get enough frame timings.");
    EXPECT_EQ(driver.m_gpuFrameTime, 0);

    // The first number is the CPU time and the second the GPU time. With this entry two timings
    // exist, and the values shown come from the newer one, not from 3 and 9.
    FrameTimingManager::Script({6.25, 12.5, 300, 400});
    Frames();
    EXPECT_EQ(driver.m_gpuFrameTime, 12.5);
    EXPECT_EQ(driver.m_cpuFrameTime, 6.25);
    EXPECT_EQ(text->Text(),
              "Scale: 1.000x1.000\nResolution: 540x1440\nScaleFactor: 0.500x0.750\nGPU: 12.500 CPU: 6.250");
}

TEST_F(DynamicResolutionDriverTest, TheSliderSetsTheRenderScaleWhileTheDriverLives) {
    Activate();
    auto& slider = Engine::SceneObject::Create("slider").AddComponent<Engine::UI::Slider>();
    auto& driver = NewDriver(&slider);
    Frames();
    slider.SetValue(0.625f);
    EXPECT_EQ(Engine::Rendering::RenderPipeline::ActiveAsset()->renderScale, 0.625f);

    // After the driver has gone the slider no longer reaches it.
    Engine::Destroy(&driver.GetSceneObject());
    // A frame passes after the destroy call so that the removal has been carried out before the
    // slider moves again.
    Frames();
    slider.SetValue(0.75f);
    EXPECT_EQ(Engine::Rendering::RenderPipeline::ActiveAsset()->renderScale, 0.625f);
}

// An ordinary driver's Update rewrites the label in the same frame as Start. With Update emptied,
// the text written by Start stays readable.
struct StartOnly : DynamicResolutionTest {
    void Update() override {}
};

TEST_F(DynamicResolutionDriverTest, StartShowsTheScalesAndTheBufferResolution) {
    auto& driver = Engine::SceneObject::Create("driver").AddComponent<StartOnly>();
    driver.screenText = text;
    Frames();
    // The text from Start has no scale factor or timing lines and ends in a line break.
    EXPECT_EQ(text->Text(), "Scale: 1.000x1.000\nResolution: 1080x1920\n");
}

}  // namespace
