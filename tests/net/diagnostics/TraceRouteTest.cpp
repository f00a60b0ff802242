/*
 * Drives TraceRouteRun::Run with a scripted prober and checks which hops and probes end up in the
 * trace and when it stops. A script decides the answer from the running probe number and the TTL,
 * so routers, silent hops and partial answers can be staged without a network. Pauses are
 * collected rather than slept. The last test uses the real platform and compares its hops with
 * those of the system's traceroute.
 */
#include "net/diagnostics/TraceRouteRun.h"

#include "FakeProber.h"
#include "support/Command.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

using namespace NetworkDiagnostics;
using DiagnosticsTesting::ProbeScript;
using DiagnosticsTesting::Reply;

const auto kTarget = boost::asio::ip::make_address("10.0.0.5");

class TraceRouteRunTest : public ::testing::Test {
protected:
    // Every call makes a new prober, but the probe count lives in script and the waits in pauses,
    // so both add up when a test calls this more than once. By default nothing is cancelled.
    TraceResult Run(int maxHops, std::function<bool()> cancelled = [] { return false; }) {
        auto prober = script.Platform().makeProber();
        return TraceRouteRun::Run(*prober, kTarget, "game.test", 1000, maxHops, cancelled,
                                  [this](std::chrono::milliseconds wait) { pauses.push_back(wait); });
    }

    ProbeScript script;
    std::vector<std::chrono::milliseconds> pauses;
};

// Leaves the script as it is, whose answer is a success from the target after 10 ms. All three
// probes are sent even though the first one already reached the host.
TEST_F(TraceRouteRunTest, AHostOneHopAwayEndsTheTraceAfterItsHop) {
    const auto trace = Run(30);
    ASSERT_EQ(trace.traceroute_node_results.size(), 1u);
    const auto& hop = trace.traceroute_node_results[0];
    EXPECT_EQ(trace.command_status, "SUCCESSFUL");
    EXPECT_EQ(trace.host, "game.test");
    EXPECT_EQ(trace.host_ip, "10.0.0.5");
    EXPECT_EQ(hop.target_ip, "10.0.0.5");
    EXPECT_TRUE(hop.is_final_route);
    EXPECT_EQ(hop.avg_delay, 10);
    EXPECT_EQ(hop.loss, 0);
    ASSERT_EQ(hop.single_node_list.size(), 3u);
    for (const auto& probe : hop.single_node_list) {
        EXPECT_EQ(probe.status, "SUCCESSFUL");
        EXPECT_TRUE(probe.is_final_route);
    }
    // One pause of 100 ms for each of the three probes, the last one included.
    EXPECT_EQ(pauses, std::vector<std::chrono::milliseconds>(3, std::chrono::milliseconds(100)));
}

TEST_F(TraceRouteRunTest, AnAnswerOnTheFirstTwoProbesOnlyMarksTheHopAndGoesOn) {
    // Hop 1 is a router; hop 2's host answers probes 1 and 2; hop 3 all.
    script.icmp = [](int n, int ttl) {
        // The probe number runs on across hops: 1 to 3 belong to hop 1, 4 to 6 to hop 2 and 7 to 9
        // to hop 3. So n == 6 is the third probe of hop 2.
        if (ttl == 1) return Reply(PingStatus::TimeExceeded, "192.168.1.1", 4);
        if (ttl == 2 && n == 6) return Reply(PingStatus::TimedOut, "0.0.0.0", 0);
        return Reply(PingStatus::Success, "10.0.0.5", ttl == 2 ? (n == 4 ? 10 : 13) : 20);
    };
    const auto trace = Run(30);
    // Hop 2 was marked final, but its third probe got no answer, so the trace went on to hop 3,
    // where all three succeed and end it.
    ASSERT_EQ(trace.traceroute_node_results.size(), 3u);
    EXPECT_EQ(trace.command_status, "SUCCESSFUL");

    const auto& router = trace.traceroute_node_results[0];
    EXPECT_EQ(router.target_ip, "192.168.1.1");
    EXPECT_FALSE(router.is_final_route);
    EXPECT_EQ(router.loss, 0);
    EXPECT_EQ(router.avg_delay, 4);
    // A router's answer is no success, so each probe says FAILED, yet it counts as answered: its
    // delay enters the average and the loss stays 0.
    for (const auto& probe : router.single_node_list) {
        EXPECT_EQ(probe.status, "FAILED");
        EXPECT_EQ(probe.delay, 4);
        EXPECT_EQ(probe.target_ip, "192.168.1.1");
    }

    const auto& partial = trace.traceroute_node_results[1];
    EXPECT_TRUE(partial.is_final_route);
    EXPECT_EQ(partial.loss, 1);
    // Only the answered probes count: (10 + 13) / 2 = 11.5.
    EXPECT_EQ(partial.avg_delay, 11.5);
    ASSERT_EQ(partial.single_node_list.size(), 3u);
    // The lost probe keeps the address and flag the hop had.
    EXPECT_EQ(partial.single_node_list[2].status, "FAILED");
    EXPECT_EQ(partial.single_node_list[2].target_ip, "10.0.0.5");
    EXPECT_TRUE(partial.single_node_list[2].is_final_route);
    EXPECT_EQ(partial.single_node_list[2].delay, 0);
}

TEST_F(TraceRouteRunTest, ASilentHopAndTheMaximumReached) {
    script.icmp = [](int, int) { return Reply(PingStatus::TimedOut, "0.0.0.0", 0); };
    const auto trace = Run(2);
    EXPECT_EQ(trace.command_status, "FAILED");
    ASSERT_EQ(trace.traceroute_node_results.size(), 2u);
    for (const auto& hop : trace.traceroute_node_results) {
        EXPECT_EQ(hop.target_ip, "");
        EXPECT_EQ(hop.loss, 3);
        // With all three probes lost there is nothing to divide by, and the average must be 0 and
        // not NaN.
        EXPECT_EQ(hop.avg_delay, 0);
        EXPECT_FALSE(hop.is_final_route);
        for (const auto& probe : hop.single_node_list) {
            EXPECT_EQ(probe.status, "FAILED");
            EXPECT_EQ(probe.delay, 0);
            EXPECT_EQ(probe.target_ip, "");
        }
    }
    // Hops are numbered from 1, so index 1 holds hop 2.
    EXPECT_EQ(trace.traceroute_node_results[1].hop, 2);
}

TEST_F(TraceRouteRunTest, NoHopsAllowedGivesAnEmptyFailedTrace) {
    for (const int maxHops : {0, -1}) {
        const auto trace = Run(maxHops);
        EXPECT_EQ(trace.command_status, "FAILED");
        EXPECT_TRUE(trace.traceroute_node_results.empty());
    }
    // Covers both runs, for 0 and for -1: neither sent a single probe.
    EXPECT_EQ(script.IcmpCount(), 0);
}

// The cancel check is counted by its calls, so a further check added to Run would move the point
// where this trace stops.
TEST_F(TraceRouteRunTest, ACancelInsideAHopKeepsThatHop) {
    script.icmp = [](int n, int) {
        return n == 1 ? Reply(PingStatus::TimedOut, "0.0.0.0", 0) : Reply(PingStatus::TimeExceeded, "192.168.1.1", 6);
    };
    int asked = 0;
    // Asked before hop 1, its tries 1 and 2, then try 3: cancelled there.
    const auto trace = Run(30, [&] { return ++asked > 3; });
    ASSERT_EQ(trace.traceroute_node_results.size(), 1u);
    const auto& hop = trace.traceroute_node_results[0];
    // The two probes already made are kept and the third has no entry, although the average still
    // reckons with three: 6 / (3 - 1) = 3.
    EXPECT_EQ(hop.single_node_list.size(), 2u);
    EXPECT_EQ(hop.loss, 1);
    // One answered delay over 3 - 1 probes.
    EXPECT_EQ(hop.avg_delay, 3);
    EXPECT_EQ(trace.command_status, "FAILED");
}

// Hop addresses of `traceroute -n -q 1`, one a line.
std::vector<std::string> TracerouteHops(const std::string& output) {
    std::vector<std::string> hops;
    std::istringstream lines(output);
    std::string line;
    std::getline(lines, line);  // the heading
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string number, address;
        words >> number >> address;
        hops.push_back(address);
    }
    return hops;
}

// Skips where either tool is missing, because the trace depends on the ping utility and the
// expected hops on traceroute.
TEST(TraceRouteIntegration, LoopbackThroughTheSystemPingIsOneHop) {
    if (!UnixCommandLinePing::Ping4UtilityPath()) GTEST_SKIP() << "no ping utility installed (iputils-ping)";
    const auto reference = Framework::Testing::RunCommand("traceroute -n -q 1 127.0.0.1 2>/dev/null");
    if (reference.status != 0) GTEST_SKIP() << "traceroute is not installed";
    auto prober = DiagnosticsPlatform::System().makeProber();
    const auto trace = TraceRouteRun::Run(*prober, boost::asio::ip::make_address("127.0.0.1"), "127.0.0.1", 2000, 30,
                                          [] { return false; }, DiagnosticsPlatform::System().sleep);
    EXPECT_EQ(trace.command_status, "SUCCESSFUL");
    std::vector<std::string> hops;
    for (const auto& hop : trace.traceroute_node_results) hops.push_back(hop.target_ip);
    EXPECT_EQ(hops, std::vector<std::string>{"127.0.0.1"});
    // Comparing whole lists also catches an extra or a missing hop.
    EXPECT_EQ(hops, TracerouteHops(reference.output));
}

}  // namespace
