/*
 * Runs TcpPing against real loopback sockets and checks the status, address and time it reports
 * when the connect is accepted, refused, left unanswered or impossible. The probe completes
 * asynchronously, and Await turns that into a plain return value. Most tests pass in a delay that
 * records the requested wait, so the spacing after a quick failure can be checked without sitting
 * it out.
 */
#include "net/diagnostics/BlockingWait.h"
#include "net/diagnostics/Ping.h"

#include "DiagnosticsTestSupport.h"

#include <gtest/gtest.h>


#include <stdexcept>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using namespace NetworkDiagnostics;
using namespace std::chrono_literals;
namespace ip = boost::asio::ip;
using DiagnosticsTesting::LoopbackSocket;

const ip::address kLoopback = ip::make_address("127.0.0.1");

// Records what the probe asks to wait and lets it go on at once.
struct RecordedDelay {
    // The delay may be called on another thread than the test's, so both sides take this lock
    // before touching asked.
    std::mutex mutex;
    std::vector<std::chrono::milliseconds> asked;

    // The returned function holds this, so the RecordedDelay must outlive the Ping; the tests
    // declare it first for that reason. The completion is already done when returned, which lets
    // the probe go on without a pause.
    Ping::Delay Function() {
        return [this](std::chrono::milliseconds wait) {
            std::lock_guard lock(mutex);
            asked.push_back(wait);
            Framework::Completion<> done;
            done.SetResult();
            return done;
        };
    }
};

// The 10 s bound lies well above the longest probe time-out used here, 2000 ms, so a probe that
// hangs ends as an exception instead of blocking the run.
PingReply Await(const Framework::Completion<PingReply>& completion) {
    auto reply = BlockingWait(completion, 10s);
    if (!reply) throw std::runtime_error("the probe did not end");
    return *reply;
}

TEST(TcpPingIntegrationThreads, AListenerAnswers) {
    LoopbackSocket listener(16);
    RecordedDelay delay;
    Ping ping(PingUtility{}, ProbeIoContext(), delay.Function());
    const auto reply = Await(ping.TcpPing(kLoopback, listener.Port(), 2000));
    EXPECT_EQ(reply.Status(), PingStatus::Success);
    EXPECT_EQ(reply.Address(), kLoopback);
    EXPECT_GT(reply.RoundtripTime(), 0);
    EXPECT_LT(reply.RoundtripTime(), 2000);
    // A TCP connect yields no TTL and no options, so both stay at their empty values.
    EXPECT_EQ(reply.Ttl(), 0);
    EXPECT_FALSE(reply.Options());
}

TEST(TcpPingIntegrationThreads, ARefusedConnectTimesOutAndWaitsOutTheRestOf100Ms) {
    int port = 0;
    {
        // The inner block closes the socket again and keeps only its port number, so that the
        // connect finds nobody there.
        LoopbackSocket bound(std::nullopt);
        port = bound.Port();
    }
    RecordedDelay delay;
    Ping ping(PingUtility{}, ProbeIoContext(), delay.Function());
    const auto reply = Await(ping.TcpPing(kLoopback, port, 2000));
    EXPECT_EQ(reply.Status(), PingStatus::TimedOut);
    EXPECT_EQ(reply.Address(), kLoopback);
    EXPECT_LT(reply.RoundtripTime(), 100);
    std::lock_guard lock(delay.mutex);
    ASSERT_EQ(delay.asked.size(), 1u);
    // The time is cut to whole milliseconds before the subtraction: a refusal after 2.7 ms asks
    // for 98 ms.
    EXPECT_EQ(delay.asked[0].count(), 100 - static_cast<long long>(reply.RoundtripTime()));
}

TEST(TcpPingIntegrationThreads, TheRealSpacingDelayHoldsTheReplyBack) {
    int port = 0;
    {
        LoopbackSocket bound(std::nullopt);
        port = bound.Port();
    }
    Ping ping(PingUtility{}, ProbeIoContext());
    const auto start = std::chrono::steady_clock::now();
    const auto reply = Await(ping.TcpPing(kLoopback, port, 2000));
    EXPECT_EQ(reply.Status(), PingStatus::TimedOut);
    // Without a delay function the probe really waits. The bound leaves 1 ms of slack below the
    // 100 ms spacing.
    EXPECT_GE(std::chrono::steady_clock::now() - start, 99ms);
}

TEST(TcpPingIntegrationThreads, AFullBacklogTimesOutAtTheTimeOut) {
    LoopbackSocket listener(0);
    // Once crowded, the listener neither accepts nor refuses the next connect, so only the 300 ms
    // time-out can end the probe.
    listener.Crowd(4);
    RecordedDelay delay;
    Ping ping(PingUtility{}, ProbeIoContext(), delay.Function());
    const auto reply = Await(ping.TcpPing(kLoopback, listener.Port(), 300));
    EXPECT_EQ(reply.Status(), PingStatus::TimedOut);
    EXPECT_GE(reply.RoundtripTime(), 300);
    EXPECT_LT(reply.RoundtripTime(), 2000);
    std::lock_guard lock(delay.mutex);
    // The probe already took longer than the 100 ms spacing, so nothing is left to wait for.
    EXPECT_TRUE(delay.asked.empty());
}

TEST(TcpPingIntegrationThreads, ProbesOfSeveralThreadsAtOnce) {
    LoopbackSocket listener(64);
    std::vector<std::thread> threads;
    std::vector<PingStatus> statuses(8);
    for (std::size_t i = 0; i < statuses.size(); ++i) {
        // The index is captured by value because the loop goes on changing it. The vector has its
        // full size beforehand, so each thread writes its own element and needs no lock; the
        // results are read only after the joins.
        threads.emplace_back([&, i] {
            Ping ping;
            statuses[i] = Await(ping.TcpPing(kLoopback, listener.Port(), 2000)).Status();
        });
    }
    for (auto& t : threads) t.join();
    for (const auto status : statuses) EXPECT_EQ(status, PingStatus::Success);
}

TEST(TcpPingIntegrationThreads, AnImpossiblePortIsUnreachable) {
    Ping ping(PingUtility{}, ProbeIoContext());
    // A port has 16 bits and ends at 65535, so no connect is possible and the time stays 0.
    const auto reply = Await(ping.TcpPing(kLoopback, 70000, 100));
    EXPECT_EQ(reply.Status(), PingStatus::DestinationNetworkUnreachable);
    EXPECT_EQ(reply.RoundtripTime(), 0);
}

}  // namespace
