/*
 * Checks the debug overlays by stepping a fixed clock, calling their update methods and reading
 * back what they drew. The frame-rate tests depend on exact elapsed time, so time moves through
 * the fixture's clock before a frame runs. The panel tests push values into the overdraw display
 * and compare its text and its history, which a later frame hands to the compute shader. The
 * shader's recorded dispatches and the images' textures then show whether that data reached the
 * screen side.
 */
#include "render/debug/DebugOverlays.h"

#include "platform/engine/EngineFixture.h"
#include "platform/engine/services/display/GUI.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>

namespace {

class DebugOverlaysTest : public EngineTest::EngineFixture {
protected:
    // Sixteenths of a second keep the clock's float seconds exact.
    void Sixteenths(int frames) {
        // The clock moves before the frame runs, so the overlay sees the new time within that same
        // frame.
        for (int i = 0; i < frames; ++i) {
            clock.Advance(std::chrono::microseconds(62500));
            Engine::RunFrame();
        }
    }
};

TEST_F(DebugOverlaysTest, FrameRateLabelRefreshesAfterItsInterval) {
    auto& fps = Engine::SceneObject::Create("fps").AddComponent<ShowFPS>();
    Sixteenths(2);
    // Only 0.0625 s have passed since the first frame, which is too short for a reading, yet the
    // label is already drawn with its bare prefix.
    EXPECT_EQ(fps.m_FPS, "");
    ASSERT_EQ(Engine::GUI::Labels().size(), 1u);
    EXPECT_EQ(Engine::GUI::Labels().front().text, "FPS: ");

    // Three frames counted over 0.125 s.
    Sixteenths(1);
    EXPECT_EQ(fps.m_FPS, "24.0");
    const Engine::GUILabel& label = Engine::GUI::Labels().front();
    EXPECT_EQ(label.text, "FPS: 24.0");
    EXPECT_EQ(label.position, (Engine::Rect{0, 0, 150, 150}));
    EXPECT_EQ(label.style.fontSize, 30);
    EXPECT_EQ(label.style.normal.textColor, (Engine::Color{1, 0, 0, 1}));
    EXPECT_EQ(label.backgroundColor, (Engine::Color{0, 0, 0, 1}));
    EXPECT_EQ(label.skinLabelAlignment, Engine::TextAnchor::UpperLeft);
    // The frame count starts again at zero after a refresh, so the next reading covers new frames
    // only.
    EXPECT_EQ(fps.m_FrameUpdate, 0);

    // With the interval raised to 0.15 s, the 0.125 s frame that follows is counted but does not
    // refresh the text. The next sixteenth brings the total to 0.1875 s, and 2 / 0.1875 rounds to
    // 10.7.
    fps.m_UpdateShowDeltaTime = 0.15f;
    clock.Advance(std::chrono::milliseconds(125));
    Engine::RunFrame();
    EXPECT_EQ(fps.m_FPS, "24.0");
    // Two frames over 0.1875 s.
    Sixteenths(1);
    EXPECT_EQ(fps.m_FPS, "10.7");
}

TEST_F(DebugOverlaysTest, CountsAreColouredAboveTheirThresholds) {
    Engine::SceneObject& panel = Engine::SceneObject::Create("panel");
    auto& info = Engine::SceneObject::Create("info").AddComponent<Engine::UI::Label>();
    auto& display = panel.AddComponent<OverDrawDataDisplay>();
    display.OverDrawDataInfo = info;

    struct Case {
        int particles;
        int emitters;
        const char* text;
    };
    // The bounds are exclusive: 300 particles and 20 emitters stay plain, while one more of either
    // turns yellow; 501 and 31 turn red. The plain case runs last, so colour tags or text left
    // over from an earlier call would show.
    const Case cases[] = {
        {301, 21,
         "<color=#ffff00>Particles:301</color>\n----------------\n<color=#ffff00>Emmiters:21</color>\n"
         "----------------\nOverDrawNum:2.5\n"},
        {501, 31,
         "<color=#ff0000>Particles:501</color>\n----------------\n<color=#ff0000>Emmiters:31</color>\n"
         "----------------\nOverDrawNum:2.5\n"},
        {300, 20, "Particles:300\n----------------\nEmmiters:20\n----------------\nOverDrawNum:2.5\n"},
    };
    for (const Case& c : cases) {
        // The emitter count is passed before the particle count, the reverse of the order in the
        // text.
        display.UpdateDataInfo(c.emitters, c.particles, 2.5f);
        EXPECT_EQ(info.Text(), c.text) << c.particles;
        EXPECT_EQ(display.builder, c.text);
    }
}

TEST_F(DebugOverlaysTest, HistoryKeepsTheNewest256) {
    auto& display = Engine::SceneObject::Create("panel").AddComponent<OverDrawDataDisplay>();
    // The first frame fills the history with 256 zero vectors, so its length is fixed before a
    // value arrives.
    Frames(1);
    ASSERT_EQ(display.OverDrawNum.size(), 256u);
    EXPECT_EQ(display.OverDrawNum.back(), (Engine::Vector4{}));
    for (int i = 1; i <= 300; ++i) display.UpdateODNum(static_cast<float>(i));
    ASSERT_EQ(display.OverDrawNum.size(), 256u);
    // Of the values 1 to 300 the oldest 44 are dropped, which leaves 45 at the front and 300 at
    // the back. The value sits in x and the other components stay zero.
    EXPECT_EQ(display.OverDrawNum.front(), (Engine::Vector4{45, 0, 0, 0}));
    EXPECT_EQ(display.OverDrawNum.back(), (Engine::Vector4{300, 0, 0, 0}));

    // A longer history set from outside shrinks to the limit at once.
    display.OverDrawNum.assign(300, Engine::Vector4{1, 0, 0, 0});
    display.UpdateODNum(7);
    ASSERT_EQ(display.OverDrawNum.size(), 256u);
    EXPECT_EQ(display.OverDrawNum.back(), (Engine::Vector4{7, 0, 0, 0}));
}

TEST_F(DebugOverlaysTest, KernelsPlotTheHistoryAndTheRampEachFrame) {
    Engine::SceneObject& panel = Engine::SceneObject::Create("panel");
    auto& display = panel.AddComponent<OverDrawDataDisplay>();
    auto& plot = Engine::SceneObject::Create("plot").AddComponent<Engine::UI::RawImage>();
    auto& ramp = Engine::SceneObject::Create("ramp").AddComponent<Engine::UI::RawImage>();
    display.OverDrawDataImage = plot;
    display.DisplayRampImage = ramp;
    Frames(1);
    ASSERT_TRUE(display.DataDisplayTex);
    EXPECT_EQ(display.DataDisplayTex->Width(), 256);
    EXPECT_EQ(display.DataDisplayTex->Height(), 128);
    EXPECT_EQ(display.DataDisplayTex->Descriptor().colorFormat, Engine::RenderTextureFormat::RGBA8SNorm);
    EXPECT_EQ(display.DataDisplayTex->Descriptor().depthBufferBits, 0);
    EXPECT_EQ(display.DataDisplayTex->GetFilterMode(), Engine::FilterMode::Point);
    EXPECT_EQ(display.DisplayRampTex->Width(), 128);
    EXPECT_EQ(display.DisplayRampTex->Height(), 16);
    // No compute shader: nothing dispatched, nothing shown.
    EXPECT_EQ(plot.RenderTexture(), nullptr);

    display.cps = std::make_shared<Engine::ComputeShader>("OverDraw", std::vector<std::string>{"ColorSetterWithX", "DataShow"});
    // The value goes in before the frame, so the array sent with the dispatch must already end
    // with it.
    display.UpdateODNum(9);
    Frames(1);
    const auto& dispatches = display.cps->Dispatches();
    ASSERT_EQ(dispatches.size(), 2u);
    EXPECT_EQ(dispatches[0].kernel, "DataShow");
    // Group counts are the texture size divided by 8: 256x128 gives 32x16 here, and the 128x16
    // ramp gives 16x2 below.
    EXPECT_EQ((std::array{dispatches[0].groupsX, dispatches[0].groupsY, dispatches[0].groupsZ}), (std::array{32, 16, 1}));
    EXPECT_EQ(dispatches[0].floats.at("pixelHeight"), 128);
    EXPECT_EQ(dispatches[0].vectorArrays.at("IndexData").size(), 256u);
    EXPECT_EQ(dispatches[0].vectorArrays.at("IndexData").back(), (Engine::Vector4{9, 0, 0, 0}));
    EXPECT_EQ(dispatches[0].textures.at("Result"), display.DataDisplayTex);
    // The ramp is dispatched second although its kernel is listed first in the shader, so the
    // order comes from the display and not from the kernel list.
    EXPECT_EQ(dispatches[1].kernel, "ColorSetterWithX");
    EXPECT_EQ((std::array{dispatches[1].groupsX, dispatches[1].groupsY, dispatches[1].groupsZ}), (std::array{16, 2, 1}));
    EXPECT_EQ(dispatches[1].textures.at("Result"), display.DisplayRampTex);
    EXPECT_EQ(plot.RenderTexture(), display.DataDisplayTex);
    EXPECT_EQ(ramp.RenderTexture(), display.DisplayRampTex);
}

}  // namespace
