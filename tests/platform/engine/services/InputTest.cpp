/*
 * Checks that a simulated button press stays hidden until the next frame runs, shows during that
 * one frame and is gone in the one after.
 */
#include "platform/engine/services/Input.h"

#include "platform/engine/EngineFixture.h"

#include "framework/base/Exceptions.h"

#include <gtest/gtest.h>

namespace {

class InputTest : public EngineTest::EngineFixture {};

TEST_F(InputTest, APressShowsDuringTheNextFrameOnly) {
    using Engine::Input;
    Input::PressButton("Fire1");
    EXPECT_FALSE(Input::GetButtonDown("Fire1"));  // not before the frame runs
    Frames();
    EXPECT_TRUE(Input::GetButtonDown("Fire1"));
    EXPECT_FALSE(Input::GetButtonDown("Fire2"));
    Frames();
    EXPECT_FALSE(Input::GetButtonDown("Fire1"));

    Input::PressButton("Fire2");
    // The reset drops a press still waiting for its frame.
    Engine::Reset();
    Frames();
    EXPECT_FALSE(Input::GetButtonDown("Fire2"));
    EXPECT_THROW(Input::GetButtonDown("Jump"), Framework::ArgumentException);
    // Button names are case-sensitive, so "fire1" is unknown although "Fire1" exists.
    EXPECT_THROW(Input::PressButton("fire1"), Framework::ArgumentException);
}

}  // namespace
