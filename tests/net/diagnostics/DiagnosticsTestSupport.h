/*
 * Gives the diagnostics tests their surroundings: fixture texts, a capture of console lines, a
 * fake ping executable and loopback sockets in a chosen state. Each helper acquires its resource
 * in the constructor and holds it for its lifetime, so a test keeps the object in scope while the
 * code under test runs. The console capture is the one that guards its data with a mutex, because
 * lines can arrive from background threads.
 */
#pragma once

#include "net/diagnostics/UnixCommandLinePing.h"
#include "platform/engine/services/Console.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <thread>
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
        // The handler runs on whichever thread logs, and it captures this, so the object must stay
        // at its address while subscribed.
        mSubscription = Engine::Console::LogMessageReceived().Subscribe(
            [this](std::string_view condition, std::string_view, Engine::LogType type) {
                std::lock_guard lock(mMutex);
                mLines.push_back({type, std::string(condition)});
            });
    }

    // Returns a copy, so callers can walk the lines without the lock while other threads go on
    // logging.
    std::vector<Line> Lines() const {
        std::lock_guard lock(mMutex);
        return mLines;
    }
    // The lines of that type that begin with `prefix`.
    std::vector<std::string> Starting(Engine::LogType type, std::string_view prefix) const {
        std::vector<std::string> found;
        // Goes through Lines() and takes no lock of its own; the mutex is not recursive, so
        // locking here as well would deadlock.
        for (const Line& line : Lines()) {
            if (line.type == type && std::string_view(line.text).starts_with(prefix)) found.push_back(line.text);
        }
        return found;
    }

private:
    mutable std::mutex mMutex;
    std::vector<Line> mLines;
    // Declared last so that it is destroyed first: the subscription ends before the vector and
    // mutex its handler uses are gone.
    Framework::Subscription mSubscription;
};

// A stand-in for the ping utility: prints `output`, exits with `status`,
// and leaves the arguments it got in a file, one a line.
class FakeUtility {
public:
    FakeUtility(const std::string& output, int status, const std::string& name = "ping") {
        // The output goes through a file and cat, so quotes or percent signs in it need no shell
        // escaping.
        mFolder.Write("output", output);
        // With a folder /t and status 1 the script writes its arguments to '/t/args', cats
        // '/t/output' and exits 1. The redirection overwrites, so Arguments shows the latest run
        // only.
        const auto script = mFolder.Write(name, "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + (mFolder / "args").string() +
                                                    "'\ncat '" + (mFolder / "output").string() + "'\nexit " +
                                                    std::to_string(status) + "\n");
        // The script is started as a program, which needs the execute permission.
        std::filesystem::permissions(script, std::filesystem::perms::owner_all);
        mPath = script.string();
    }

    NetworkDiagnostics::PingUtility Utility(bool busybox = false) const { return {mPath, mPath, busybox}; }
    std::vector<std::string> Arguments() const {
        std::vector<std::string> lines;
        std::string text = Testing::ReadText(mFolder / "args");
        // The script's printf ends each argument with a newline, so find succeeds for each piece.
        // For "-c\n1\n" the pieces start at 0 and 3 and the loop stops at 5, the text's size.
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

// A loopback TCP socket of the test's own, listening or just bound.
class LoopbackSocket {
public:
    // With a backlog the socket listens; with nullopt it is bound but not listening, so its port
    // is taken yet connections to it are refused.
    explicit LoopbackSocket(std::optional<int> backlog) {
        mFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // The port stays zero, which asks the kernel for a free one; getsockname then reads back
        // which it chose.
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(::bind(mFd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        socklen_t len = sizeof addr;
        ::getsockname(mFd, reinterpret_cast<sockaddr*>(&addr), &len);
        mPort = ntohs(addr.sin_port);
        if (backlog) {
            EXPECT_EQ(::listen(mFd, *backlog), 0);
        }
    }
    ~LoopbackSocket() {
        for (int fd : mClients) ::close(fd);
        ::close(mFd);
    }
    int Port() const { return mPort; }

    // Connections that nobody accepts, to fill the accept queue.
    void Crowd(int count) {
        for (int i = 0; i < count; ++i) {
            // Non-blocking, because a connect to a full accept queue would otherwise hang here
            // instead of returning at once.
            const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
            sockaddr_in addr{};
            addr.sin_family = AF_INET;
            addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            addr.sin_port = htons(static_cast<uint16_t>(mPort));
            ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
            // Kept open until the destructor, since closing a client now would undo the crowding.
            mClients.push_back(fd);
        }
        // The connects only began above; the pause lets their handshakes reach the queue.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }

private:
    int mFd = -1;
    int mPort = 0;
    std::vector<int> mClients;
};

}  // namespace DiagnosticsTesting
