// corvel-client as a process: a bounded run and a run ended by SIGINT.
#include "support/ChildProcess.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

// Nothing listens there: the launch chain keeps asking for its manifest, so
// the run ends by its frame count or the signal alone.
constexpr const char* kNoServer = "http://127.0.0.1:9/manifest";

// Points the client's folders into a temporary one through the environment, which the child
// process inherits, so a run does not touch the user's own files.
class ClientIntegration : public ::testing::Test {
protected:
    void SetUp() override {
#if defined(__SANITIZE_ADDRESS__)
        GTEST_SKIP() << "the client embeds a JVM, which does not run under the address sanitizer";
#endif
        // The client's persistent and cache folders go under these.
        for (const char* name : {"HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_CONFIG_HOME"}) {
            ::setenv(name, (folder / name).string().c_str(), 1);
        }
    }

    // Returns the lines up to and including the first that contains the given text. It also stops
    // when the output ends, so a caller has to check that the text was really found.
    static std::vector<std::string> LinesUntil(Testing::ChildProcess& client, const std::string& last) {
        std::vector<std::string> lines;
        while (auto line = client.ReadLine()) {
            lines.push_back(*line);
            if (line->find(last) != std::string::npos) break;
        }
        return lines;
    }
    static bool Has(const std::vector<std::string>& lines, const std::string& part) {
        for (const auto& line : lines) {
            if (line.find(part) != std::string::npos) return true;
        }
        return false;
    }

    Testing::TempFolder folder;
};

TEST_F(ClientIntegration, BootsPrintsItsStagesAndEndsAfterItsFrames) {
    Testing::ChildProcess client({CORVEL_CLIENT, "--frames", "120", "--manifest-url", kNoServer});
    const auto lines = LinesUntil(client, "shut down");
    // Each stage is looked for anywhere in the output, so this proves that it was printed but not
    // in which order.
    for (const char* stage : {"application configured", "Java bridge embedded", "types registered",
                              "load-time hooks run", "built-in servers and analytics ids installed",
                              "start scene \"Start\"", "running", "entry started the registry", "quitting after 120 frames", "shut down"}) {
        EXPECT_TRUE(Has(lines, stage)) << stage;
    }
    const int status = client.Wait();
    // The exit code has a meaning only if the process exited by itself, so this is asserted before
    // the code is read.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST_F(ClientIntegration, SigintEndsARunningClientCleanly) {
    Testing::ChildProcess client({CORVEL_CLIENT, "--manifest-url", kNoServer});
    // The signal waits until the client reports that it is running, so it does not land in the
    // middle of start-up.
    ASSERT_TRUE(Has(LinesUntil(client, "running"), "running"));
    ASSERT_EQ(::kill(client.Pid(), SIGINT), 0);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Polls every 20 ms for up to 10 seconds, giving the client time to shut down.
    while (client.Running() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    const int status = client.Wait();
    // A process killed by SIGINT's default action would fail here, so passing means the client
    // handled the signal and exited.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
