#pragma once

#include "engine/EngineHostFixture.h"
#include "framework/log/Log.h"
#include "platform/engine/services/Console.h"

#include <cstdlib>
#include <ctime>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace EngineHostTest {

// The process's time zone for the guard's life.
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* zone) {
        if (const char* previous = std::getenv("TZ")) mPrevious = previous;
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    ~ScopedTimeZone() {
        if (mPrevious) ::setenv("TZ", mPrevious->c_str(), 1);
        else ::unsetenv("TZ");
        ::tzset();
    }
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

private:
    std::optional<std::string> mPrevious;
};

// An engine host whose clock reads 2023-11-14 22:13:20 UTC, with every
// console message kept whole.
class LogSinkFixture : public EngineHostFixture {
protected:
    struct ConsoleMessage {
        std::string condition;
        std::string stackTrace;
        Engine::LogType type;
    };

    void SetUp() override {
        EngineHostFixture::SetUp();
        clock.SetUnixMilliseconds(1'700'000'000'000);
        mMessages = Engine::Console::LogMessageReceived().Subscribe(
            [this](std::string_view condition, std::string_view stackTrace, Engine::LogType type) {
                std::lock_guard lock(mMutex);
                mConsole.push_back({std::string(condition), std::string(stackTrace), type});
            });
    }

    void TearDown() override {
        Framework::Log::Destroy();
        mMessages.Reset();
        for (auto type : {Engine::LogType::Log, Engine::LogType::Warning, Engine::LogType::Error,
                          Engine::LogType::Exception}) {
            Engine::Console::SetFullStackTrace(type, false);
        }
        EngineHostFixture::TearDown();
    }

    std::vector<ConsoleMessage> Console() const {
        std::lock_guard lock(mMutex);
        return mConsole;
    }

    // What the server sink caches for each console error and exception so far.
    std::vector<std::string> ErrorEntries() const {
        std::vector<std::string> entries;
        for (const auto& m : Console()) {
            if (m.type == Engine::LogType::Error || m.type == Engine::LogType::Exception)
                entries.push_back(m.condition + "\n" + m.stackTrace);
        }
        return entries;
    }

private:
    mutable std::mutex mMutex;
    std::vector<ConsoleMessage> mConsole;
    Framework::Subscription mMessages;
};

// The same, in a local zone three hours east of UTC, where the clock reads
// 01:13:20. The zone is switched before the test starts any thread.
class LocalTimeLogSinkFixture : public LogSinkFixture {
protected:
    static constexpr const char* kLocalTime = "01:13:20";

private:
    ScopedTimeZone mZone{"XYZ-3"};
};

inline std::string Joined(const std::vector<std::string>& parts, std::size_t from = 0,
                          std::size_t count = std::string::npos) {
    std::string text;
    for (std::size_t i = from; i < parts.size() && i - from < count; ++i) text += parts[i];
    return text;
}

}  // namespace EngineHostTest
