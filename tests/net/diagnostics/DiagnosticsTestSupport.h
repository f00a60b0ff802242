#pragma once

#include "net/diagnostics/UnixCommandLinePing.h"
#include "platform/engine/services/Console.h"
#include "support/TempFolder.h"

#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

namespace DiagnosticsTesting {

inline std::string Fixture(const std::string& name) {
    return Testing::ReadText(std::filesystem::path(CORVEL_DIAGNOSTICS_FIXTURES) / name);
}

// The engine console's lines while it lives; logged from any thread.
class ConsoleLines {
public:
    struct Line {
        Engine::LogType type;
        std::string text;
    };

    ConsoleLines() {
        mSubscription = Engine::Console::LogMessageReceived().Subscribe(
            [this](std::string_view condition, std::string_view, Engine::LogType type) {
                std::lock_guard lock(mMutex);
                mLines.push_back({type, std::string(condition)});
            });
    }

    std::vector<Line> Lines() const {
        std::lock_guard lock(mMutex);
        return mLines;
    }
    // The lines of that type that begin with `prefix`.
    std::vector<std::string> Starting(Engine::LogType type, std::string_view prefix) const {
        std::vector<std::string> found;
        for (const Line& line : Lines()) {
            if (line.type == type && std::string_view(line.text).starts_with(prefix)) found.push_back(line.text);
        }
        return found;
    }

private:
    mutable std::mutex mMutex;
    std::vector<Line> mLines;
    Framework::Subscription mSubscription;
};

// A stand-in for the ping utility: prints `output`, exits with `status`,
// and leaves the arguments it got in a file, one a line.
class FakeUtility {
public:
    FakeUtility(const std::string& output, int status, const std::string& name = "ping") {
        mFolder.Write("output", output);
        const auto script = mFolder.Write(name, "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + (mFolder / "args").string() +
                                                    "'\ncat '" + (mFolder / "output").string() + "'\nexit " +
                                                    std::to_string(status) + "\n");
        std::filesystem::permissions(script, std::filesystem::perms::owner_all);
        mPath = script.string();
    }

    NetworkDiagnostics::PingUtility Utility(bool busybox = false) const { return {mPath, mPath, busybox}; }
    std::vector<std::string> Arguments() const {
        std::vector<std::string> lines;
        std::string text = Testing::ReadText(mFolder / "args");
        for (std::size_t at = 0; at < text.size();) {
            const auto end = text.find('\n', at);
            lines.push_back(text.substr(at, end - at));
            at = end + 1;
        }
        return lines;
    }
    const std::string& Path() const { return mPath; }

private:
    Testing::TempFolder mFolder;
    std::string mPath;
};

}  // namespace DiagnosticsTesting
