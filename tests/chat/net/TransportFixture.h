/*
 * Drives engine frames from a clock that moves only when a test says so, so long delays pass at
 * once and end at exact moments. SetUp resets the engine and records log conditions in logLines;
 * Frames then moves the time and runs the frames in which due work happens, and CountLines
 * searches what was recorded. TearDown ends the subscription before it puts the log and the engine
 * back.
 */
#pragma once

#include "chat/common/log/LogUtil.h"
#include "chat/net/websocket/Transport.h"
#include "framework/base/Clock.h"
#include "platform/engine/Engine.h"
#include "platform/engine/services/Console.h"
#include "support/chat/FakeWebSocket.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace Lumenbay::Chat::Testing {

// Engine frames on a manual clock, the chat log captured.
class ChatFrameFixture : public ::testing::Test {
protected:
    ChatFrameFixture() : mScopedClock(clock) {}

    void SetUp() override {
        Engine::Reset();
        Engine::Console::SetEcho(false);
        Common::Log::LogUtil::Init(true);
        mListening = Engine::Console::LogMessageReceived().Subscribe(
            [this](std::string_view condition, std::string_view, Engine::LogType) { logLines.emplace_back(condition); });
    }
    void TearDown() override {
        mListening.Reset();
        Common::Log::LogUtil::Init(false);
        Engine::Console::SetEcho(true);
        Engine::Reset();
    }

    // Time moves before each frame, so the frame sees the new time. A total that is no multiple of
    // step is rounded up: 250ms in steps of 100ms runs three frames and ends at 300ms.
    void Frames(std::chrono::milliseconds total, std::chrono::milliseconds step = std::chrono::milliseconds(100)) {
        for (auto passed = std::chrono::milliseconds(0); passed < total; passed += step) {
            clock.Advance(step);
            Engine::RunFrame();
        }
    }

    int CountLines(const std::string& part) const {
        int count = 0;
        for (const auto& line : logLines) count += line.find(part) != std::string::npos;
        return count;
    }

    // Declared before mScopedClock, which is built from it and so has to be destroyed first.
    Framework::ManualClock clock;
    std::vector<std::string> logLines;

private:
    Framework::ScopedClock mScopedClock;
    Framework::Subscription mListening;
};

inline Net::Websocket::Config TestConfig(std::string url = "ws://127.0.0.1:1/chat") {
    Net::Websocket::Config config;
    config.URL = std::move(url);
    config.AppId = "7";
    config.RoleId = "42";
    config.ServerId = "3";
    config.AppVersion = "2.1.0";
    config.SdkVersion = "1.0";
    config.Platform = "Linux";
    config.Secret = "s3cr3t-value";
    config.PingDelay = 10000;
    config.ReconnectDelay = 5000;
    return config;
}

}  // namespace Lumenbay::Chat::Testing
