/*
 * Runs the network diagnostics end to end with scripted probes, and checks what reaches a local
 * HTTP server and the console. The fixture points the process-wide settings at its own script and
 * server and puts them back afterwards. Runs go on in the background, so a test starts them, waits
 * for idle and only then reads uploads, ports or lookups. The remaining tests call the admission
 * check and the host reduction directly, without any run.
 */
#include "net/diagnostics/NetworkDiagnostics.h"

#include "DiagnosticsPeer.h"
#include "DiagnosticsTestSupport.h"
#include "FakeProber.h"
#include "framework/base/Clock.h"
#include "support/Command.h"

#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <thread>

namespace {

using namespace std::chrono_literals;
using NetworkDiagnostics::NetworkDiagnostics;
using DiagnosticsTesting::ConsoleLines;
using DiagnosticsTesting::DiagnosticsPeer;
using DiagnosticsTesting::ProbeScript;
using DiagnosticsTesting::Reply;
using ::NetworkDiagnostics::PingStatus;
using nlohmann::json;

const nlohmann::ordered_json kBase = {{"uid", "u-1"}, {"zone", 3}};

// Every run gets scripted probes and names and reports to the peer.
class DiagnosticsRunsIntegrationThreads : public ::testing::Test {
protected:
    void SetUp() override {
        NetworkDiagnostics::SetPlatform(script.Platform());
        NetworkDiagnostics::SetSlsUrl(peer.TrackUrl());
        NetworkDiagnostics::SetIpLocationService(peer.Base(), "4242");
        // Code 0 with an address is the answer that fills external_ip in the records.
        peer.Script(json::array(), 200, R"({"code":0,"detail":"ok","data":{"ip":"203.0.113.9"}})");
    }
    void TearDown() override {
        // A test may end early with the gate closed; held probes would then keep WaitIdle from
        // finishing. The platform is replaced only after the runs are idle, because they use this
        // fixture's script.
        script.Open();
        EXPECT_TRUE(NetworkDiagnostics::WaitIdle(20s));
        NetworkDiagnostics::SetPlatform(std::nullopt);
        NetworkDiagnostics::SetSlsUrl("");
        NetworkDiagnostics::SetIpLocationService("", "");
        NetworkDiagnostics::SetSendEnabled(true);
    }

    // The records of the uploads, by method.
    std::map<std::string, std::vector<json>> Records() {
        std::map<std::string, std::vector<json>> byMethod;
        for (const auto& upload : peer.Uploads()) {
            // JSON is nested as text twice: the record's body is a JSON string, and so is the ext
            // field of its first log entry. The ext object holds the method it is grouped by.
            const auto body = json::parse(upload["body"].get<std::string>());
            const auto ext = json::parse(body["__logs__"][0]["ext"].get<std::string>());
            byMethod[ext["method"]].push_back(ext);
        }
        return byMethod;
    }
    bool Idle() { return NetworkDiagnostics::WaitIdle(20s); }

    DiagnosticsPeer peer;
    ProbeScript script;
    ConsoleLines console;
};

TEST_F(DiagnosticsRunsIntegrationThreads, RunAllReportsThreeRecords) {
    NetworkDiagnostics::RunAll("game.test", 7000, kBase, "net_check", 1000, 3);
    ASSERT_TRUE(Idle());
    auto records = Records();
    ASSERT_EQ(records["PING"].size(), 1u);
    ASSERT_EQ(records["TCPPING"].size(), 1u);
    ASSERT_EQ(records["TRACEROUTE"].size(), 1u);
    const auto& ping = records["PING"][0];
    EXPECT_EQ(ping["host"], "game.test");
    EXPECT_EQ(ping["host_ip"], "10.0.0.5");
    EXPECT_EQ(ping["route_ip"], "10.0.0.5");
    EXPECT_EQ(ping["hop"], 128);
    EXPECT_EQ(ping["avg"], 10.0);
    EXPECT_EQ(ping["external_ip"], "203.0.113.9");
    EXPECT_EQ(records["TCPPING"][0]["hop"], 0);
    EXPECT_EQ(records["TRACEROUTE"][0]["command_status"], "SUCCESSFUL");
    // Four entries of 7000, one for each TCP probe of the run.
    EXPECT_EQ(script.TcpPorts(), std::vector<int>(4, 7000));
}

TEST_F(DiagnosticsRunsIntegrationThreads, AHeldKeyRefusesItsSecondStartUntilItsRunEnds) {
    script.Close();
    NetworkDiagnostics::RunAll("game.test", 7000, kBase, "t", 1000, 1);
    // One held probe from each of the three runs: ping, TCP ping and traceroute. From here on all
    // three keys are known to be taken.
    ASSERT_TRUE(script.WaitForProbes(3));
    NetworkDiagnostics::RunAll("game.test", 7000, kBase, "t", 1000, 1);
    // The second call's task has no probe to wait for; give it time to be
    // refused (when it is slower, the test cannot fail wrongly).
    std::this_thread::sleep_for(300ms);
    script.Open();
    ASSERT_TRUE(Idle());
    // Three uploads, not six: the second call added nothing.
    EXPECT_EQ(peer.Uploads().size(), 3u);

    // Keys are free again at once.
    NetworkDiagnostics::RunAll("game.test", 7000, kBase, "t", 1000, 1);
    ASSERT_TRUE(Idle());
    EXPECT_EQ(peer.Uploads().size(), 6u);
}

// The manual clock moves only by Advance. A start is admitted at 0 s, another at 59 s is still
// refused, and at 60 s the key is free even though the first run has not ended. Two of the three
// calls therefore look up the host and upload.
TEST_F(DiagnosticsRunsIntegrationThreads, AnAdmissionSixtySecondsOldNoLongerBlocks) {
    Framework::ManualClock clock;
    // Declared after the clock so that it is undone before the clock is destroyed.
    Framework::ScopedClock scope(clock);
    script.Close();
    NetworkDiagnostics::Ping("game.test", "{}", "t", 1000);
    ASSERT_TRUE(script.WaitForProbes(1));
    clock.Advance(59s);
    NetworkDiagnostics::Ping("game.test", "{}", "t", 1000);
    clock.Advance(1s);
    NetworkDiagnostics::Ping("game.test", "{}", "t", 1000);
    ASSERT_TRUE(script.WaitForProbes(2));
    script.Open();
    ASSERT_TRUE(Idle());
    EXPECT_EQ(script.Resolved().size(), 2u);
    EXPECT_EQ(Records()["PING"].size(), 2u);
}

TEST_F(DiagnosticsRunsIntegrationThreads, AUrlGivesItsHostAndItsPort) {
    const struct {
        const char* host;
        int port;
    } cases[] = {{"https://game.test", 443}, {"http://game.test", 80}, {"https://game.test:8443/path?q=1", 8443}};
    for (const auto& c : cases) {
        // A fresh script for each case starts with empty records. Idle() has to come before the
        // end of the loop body, since the runs refer to this script.
        ProbeScript one;
        NetworkDiagnostics::SetPlatform(one.Platform());
        NetworkDiagnostics::RunAll(c.host, 7000, kBase, "t", 1000, 1);
        ASSERT_TRUE(Idle());
        EXPECT_EQ(one.TcpPorts(), std::vector<int>(4, c.port)) << c.host;
        // Each of the three runs does its own lookup, and it asks for the bare host, without
        // scheme, port or path.
        EXPECT_EQ(one.Resolved(), std::vector<std::string>(3, "game.test")) << c.host;
    }
    for (const auto& [method, records] : Records()) {
        for (const auto& r : records) EXPECT_EQ(r["host"], "game.test") << method;
    }
}

TEST_F(DiagnosticsRunsIntegrationThreads, ACancelAfterTwoProbesUploadsThePartialRecord) {
    script.icmp = [](int n, int) { return Reply(PingStatus::Success, "10.0.0.5", n == 1 ? 10 : 20); };
    script.afterIcmp = [](int n) {
        // Cancels from inside the second probe, so the run sees it before it would send a third.
        if (n == 2) NetworkDiagnostics::Cancel();
    };
    NetworkDiagnostics::Ping("game.test", "{}", "t", 1000);
    ASSERT_TRUE(Idle());
    EXPECT_EQ(script.IcmpCount(), 2);
    const auto ping = Records()["PING"].at(0);
    // The count stays at the planned four, while the average covers just the two replies: (10 +
    // 20) / 2 = 15. Probes never sent are not counted as lost.
    EXPECT_EQ(ping["count"], 4);
    EXPECT_EQ(ping["loss"], 0);
    EXPECT_EQ(ping["min"], 0.0);
    EXPECT_EQ(ping["max"], 20.0);
    EXPECT_EQ(ping["avg"], 15.0);
}

TEST_F(DiagnosticsRunsIntegrationThreads, ACancelBeforeANewRunAllLeavesTheNewRunsGoing) {
    NetworkDiagnostics::ResetCancelToken();
    // Nothing is running yet, so this cancel hits only the token; the RunAll that follows must not
    // inherit it.
    NetworkDiagnostics::Cancel();
    NetworkDiagnostics::RunAll("game.test", 7000, kBase, "t", 1000, 1);
    ASSERT_TRUE(Idle());
    // Four probes from the ping run and three from the traceroute, the full number of each.
    EXPECT_EQ(script.IcmpCount(), 4 + 3);
    EXPECT_EQ(Records()["TCPPING"].at(0)["loss"], 0);
}

TEST_F(DiagnosticsRunsIntegrationThreads, SendingCanBeSwitchedOffAndOn) {
    NetworkDiagnostics::SetSendEnabled(false);
    NetworkDiagnostics::RunAll("game.test", 7000, kBase, "t", 1000, 1);
    ASSERT_TRUE(Idle());
    // Switched off, the runs stop before the lookup; it is not just the upload that is left out.
    EXPECT_TRUE(script.Resolved().empty());
    EXPECT_TRUE(peer.Uploads().empty());
    NetworkDiagnostics::SetSendEnabled(true);
    NetworkDiagnostics::RunAll("game.test", 7000, kBase, "t", 1000, 1);
    ASSERT_TRUE(Idle());
    EXPECT_EQ(peer.Uploads().size(), 3u);
}

TEST_F(DiagnosticsRunsIntegrationThreads, AHostThatCannotBeResolvedOrIsMalformedLogsOneLinePerRun) {
    const struct {
        const char* host;
        const char* named;
        // False where the host is refused for its form, before any lookup: a leading dash, a
        // space, a semicolon, a scheme other than http or https, or nothing after the scheme.
        bool resolverAsked;
    } cases[] = {
        {"nowhere.test", "nowhere.test", true},
        {"-oProxyCommand=x", "-oProxyCommand=x", false},
        {"a b", "a b", false},
        {"host;rm", "host;rm", false},
        {"ftp://game.test", "ftp://game.test", false},
        {"http://", "http://", false},
    };
    for (const auto& c : cases) {
        ProbeScript one;
        NetworkDiagnostics::SetPlatform(one.Platform());
        ConsoleLines lines;
        NetworkDiagnostics::RunAll(c.host, 7000, kBase, "t", 1000, 1);
        ASSERT_TRUE(Idle());
        const std::string tail = std::string("Could not resolve host: ") + c.named;
        for (const char* prefix : {"Error during ping operation: ", "Error during tcp-ping operation: ",
                                   "Error during traceroute operation: "}) {
            // Comparing with a one-element vector also fails on a repeated line, so each run logs
            // exactly once.
            EXPECT_EQ(lines.Starting(Engine::LogType::Error, std::string(prefix) + tail),
                      std::vector<std::string>{std::string(prefix) + tail})
                << c.host;
        }
        EXPECT_EQ(one.Resolved().empty(), !c.resolverAsked) << c.host;
        EXPECT_EQ(one.IcmpCount(), 0);
    }
    EXPECT_TRUE(peer.Uploads().empty());
}

TEST_F(DiagnosticsRunsIntegrationThreads, ABaseObjectThatCannotBeWrittenGivesTheDiagnosticsLine) {
    // These bytes are not valid UTF-8, and nlohmann's dump throws on them by default. The failure
    // concerns the whole call, so one line is logged rather than one for each run.
    nlohmann::ordered_json bad = {{"name", "\xff\xfe"}};
    NetworkDiagnostics::RunAll("game.test", 7000, bad, "t", 1000, 1);
    ASSERT_TRUE(Idle());
    EXPECT_EQ(console.Starting(Engine::LogType::Error, "Error during network diagnostics: ").size(), 1u);
    EXPECT_TRUE(peer.Uploads().empty());
}

TEST(DiagnosticsAdmission, KeysAreHeldForSixtySeconds) {
    Framework::ManualClock clock;
    Framework::ScopedClock scope(clock);
    EXPECT_TRUE(NetworkDiagnostics::CheckReq("ping_a.testx"));
    EXPECT_FALSE(NetworkDiagnostics::CheckReq("ping_a.testx"));
    EXPECT_TRUE(NetworkDiagnostics::CheckReq("ping_a.testy"));
    clock.Advance(59s);
    // A refused check does not renew the hold: the key admitted at 0 s is still free at 60 s, not
    // 60 s after this attempt.
    EXPECT_FALSE(NetworkDiagnostics::CheckReq("ping_a.testx"));
    clock.Advance(1s);
    EXPECT_TRUE(NetworkDiagnostics::CheckReq("ping_a.testx"));
    // Frees the key at once, with no need to advance the clock.
    NetworkDiagnostics::ResetReq("ping_a.testx");
    EXPECT_TRUE(NetworkDiagnostics::CheckReq("ping_a.testx"));
    // Held keys are process-wide, so they are released for tests that run later.
    NetworkDiagnostics::ResetReq("ping_a.testx");
    NetworkDiagnostics::ResetReq("ping_a.testy");
}

TEST(DiagnosticsAdmissionThreads, ConcurrentStartsOfOneKeyAdmitOne) {
    for (int round = 0; round < 20; ++round) {
        constexpr int kThreads = 8;
        std::atomic<int> admitted{0};
        // Lets all eight threads go at the same moment, to make them meet inside CheckReq. Looking
        // up and taking the key must be one atomic step, or more than one would be admitted.
        std::barrier start(kThreads);
        std::vector<std::thread> threads;
        for (int i = 0; i < kThreads; ++i) {
            threads.emplace_back([&] {
                start.arrive_and_wait();
                if (NetworkDiagnostics::CheckReq("tcpping_race.test")) ++admitted;
                // Exercises the cancel token from several threads too; its value is not checked.
                NetworkDiagnostics::ResetCancelToken();
                (void)NetworkDiagnostics::IsCancelled();
            });
        }
        for (auto& t : threads) t.join();
        EXPECT_EQ(admitted.load(), 1);
        // Without this the key would still be held in the next round and nobody would be admitted.
        NetworkDiagnostics::ResetReq("tcpping_race.test");
    }
}

// The 9 passed in is the fallback port. A lower-case http or https scheme replaces it with 80 or
// 443, and a port in the URL wins over both. IPv6 brackets are removed. An upper-case scheme is
// not recognised, so the text comes back whole with port 9.
TEST(DiagnosticsHosts, Reduction) {
    const struct {
        const char* given;
        const char* host;
        int port;
    } cases[] = {
        {"game.test", "game.test", 9},
        {"https://game.test", "game.test", 443},
        {"http://game.test", "game.test", 80},
        {"http://game.test:81/x", "game.test", 81},
        {"https://[::1]:444", "::1", 444},
        {"HTTPS://game.test", "HTTPS://game.test", 9},
    };
    for (const auto& c : cases) {
        const auto target = ::NetworkDiagnostics::ReduceHost(c.given, 9);
        EXPECT_EQ(target.host, c.host) << c.given;
        EXPECT_EQ(target.port, c.port) << c.given;
    }
    // Colons have to pass because bare IPv6 addresses are hosts too.
    for (const char* ok : {"game.test", "127.0.0.1", "::1", "a-b.c", "localhost"}) {
        EXPECT_TRUE(::NetworkDiagnostics::IsAcceptableHost(ok)) << ok;
    }
    for (const char* bad : {"", "-c", "a b", "a/b", "a;b", "$(x)", "é.test"}) {
        EXPECT_FALSE(::NetworkDiagnostics::IsAcceptableHost(bad)) << bad;
    }
}

}  // namespace
