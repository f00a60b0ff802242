/*
 * Checks how one run of the command-line ping becomes a reply, first from text alone and then
 * through a child process. The parser tests feed saved outputs and exit statuses to
 * ParsePingUtilityOutput, with no process involved. The integration tests start a shell script in
 * place of ping, which records its arguments and prints a chosen output, so both the command line
 * and the resulting reply can be compared. One last test uses the installed utility on loopback
 * and is skipped when there is none.
 */
#include "net/diagnostics/Ping.h"

#include "DiagnosticsTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace NetworkDiagnostics;
using DiagnosticsTesting::ConsoleLines;
using DiagnosticsTesting::FakeUtility;
using DiagnosticsTesting::Fixture;
namespace ip = boost::asio::ip;

const ip::address kTarget = ip::make_address("93.184.216.34");

// Exit 0 is a success for the target itself, with time and TTL read from the text. Exit 1 is
// TimeExceeded if the output reports it and TimedOut otherwise, and exit 2 is TimedOut. Options
// come back only with a success, and an address that cannot be found becomes 0.0.0.0.
TEST(PingUtilityOutput, FixturesOfRealOutputs) {
    const struct {
        const char* fixture;
        int exitStatus;
        PingStatus status;
        const char* address;
        double time;
        std::int64_t ttl;
        bool options;
    } cases[] = {
        {"iputils-success.txt", 0, PingStatus::Success, "93.184.216.34", 12.3, 57, true},
        {"busybox-success.txt", 0, PingStatus::Success, "93.184.216.34", 0.061, 64, true},
        {"iputils-ttl-exceeded.txt", 1, PingStatus::TimeExceeded, "192.168.1.1", 480, 0, false},
        // A router known by name: its address is not where the parser looks.
        {"iputils-ttl-exceeded-named.txt", 1, PingStatus::TimeExceeded, "0.0.0.0", 480, 0, false},
        {"ttl-exceeded-without-from.txt", 1, PingStatus::TimeExceeded, "0.0.0.0", 480, 0, false},
        {"iputils-silent.txt", 1, PingStatus::TimedOut, "0.0.0.0", 0, 0, false},
        {"busybox-silent.txt", 1, PingStatus::TimedOut, "0.0.0.0", 0, 0, false},
        {"iputils-unreachable.txt", 1, PingStatus::TimedOut, "0.0.0.0", 0, 0, false},
        {"iputils-silent.txt", 2, PingStatus::TimedOut, "0.0.0.0", 0, 0, false},
        // Success with no time printed.
        {"iputils-silent.txt", 0, PingStatus::Success, "93.184.216.34", 0, 0, true},
    };
    const ProbeOptions options(128, true);
    for (const auto& c : cases) {
        // The 480 is the run time measured by the caller. It becomes the round trip only for
        // TimeExceeded, where no time is printed; the first row keeps the 12.3 from its text.
        const auto reply = Ping::ParsePingUtilityOutput(kTarget, c.exitStatus, Fixture(c.fixture), options, 480);
        SCOPED_TRACE(std::string(c.fixture) + " exit " + std::to_string(c.exitStatus));
        EXPECT_EQ(reply.Status(), c.status);
        EXPECT_EQ(reply.Address().to_string(), c.address);
        EXPECT_DOUBLE_EQ(reply.RoundtripTime(), c.time);
        EXPECT_EQ(reply.Ttl(), c.ttl);
        EXPECT_EQ(reply.Options().has_value(), c.options);
        EXPECT_TRUE(reply.Buffer().empty());
    }
}

TEST(PingUtilityOutput, OtherExitStatusesAreUnknownAndLogged) {
    // Values other than 0, 1 and 2. The utility's own output becomes the logged error.
    for (const int status : {-1, 3, 127}) {
        // New for each status, so the count of 1 covers this iteration alone.
        ConsoleLines console;
        const auto reply = Ping::ParsePingUtilityOutput(kTarget, status, "ping: unknown option\n", std::nullopt, 3);
        EXPECT_EQ(reply.Status(), PingStatus::Unknown) << status;
        EXPECT_EQ(reply.Address().to_string(), "0.0.0.0");
        EXPECT_EQ(console.Starting(Engine::LogType::Error, "ping: unknown option").size(), 1u) << status;
    }
}

TEST(PingReplies, CreateAndAdapt) {
    const auto none = Ping::CreatePingReply(PingStatus::TimedOut, std::nullopt, 1.5, 3, std::nullopt);
    EXPECT_EQ(none.Address().to_string(), "0.0.0.0");
    EXPECT_EQ(none.RoundtripTime(), 1.5);

    // No platform reply at all maps to Unknown, not to an exception.
    const auto unknown = Ping::ToPingReply(std::nullopt);
    EXPECT_EQ(unknown.Status(), PingStatus::Unknown);
    EXPECT_EQ(unknown.Address().to_string(), "0.0.0.0");
    EXPECT_FALSE(unknown.Options());

    PlatformPingReply platform{PingStatus::Success, ip::make_address("::1"), 7, ProbeOptions(42, false)};
    const auto adapted = Ping::ToPingReply(platform);
    EXPECT_EQ(adapted.Status(), PingStatus::Success);
    EXPECT_EQ(adapted.Address().to_string(), "::1");
    EXPECT_EQ(adapted.RoundtripTime(), 7);
    // The platform reply has no TTL of its own; this one is taken from its options.
    EXPECT_EQ(adapted.Ttl(), 42);
    EXPECT_EQ(adapted.Options(), ProbeOptions(42, false));
}

TEST(PingStatusNames, NamesAndNumbers) {
    EXPECT_EQ(PingStatusName(PingStatus::TimedOut), "TimedOut");
    EXPECT_EQ(PingStatusName(PingStatus::TimeExceeded), "TimeExceeded");
    EXPECT_EQ(PingStatusName(PingStatus::Unknown), "Unknown");
    // A value without a name is printed as its number.
    EXPECT_EQ(PingStatusName(static_cast<PingStatus>(11003)), "11003");
}

// The fake utility is a shell script the probe runs as a child process.
TEST(PingUtilityIntegration, TheProbeRunsTheUtilityFromAnArgumentVector) {
    // The timeout of 5000 ms is passed as whole seconds, "-W 5". The TTL argument appears only
    // with options, -M is left out for busybox, and the target comes last. Each argument is a
    // separate string, so no shell splits or expands it.
    const struct {
        const char* name;
        const char* target;
        std::optional<ProbeOptions> options;
        bool busybox;
        std::vector<std::string> arguments;
    } cases[] = {
        {"run's probe", "10.1.2.3", ProbeOptions(128, true), false,
         {"-c", "1", "-W", "5", "-t", "128", "-M", "dont", "-s", "16", "10.1.2.3"}},
        {"fragmenting allowed", "10.1.2.3", ProbeOptions(7, false), false,
         {"-c", "1", "-W", "5", "-t", "7", "-M", "do", "-s", "16", "10.1.2.3"}},
        {"IPv6 keeps -t, never -M", "fe80::1", ProbeOptions(128, true), false,
         {"-c", "1", "-W", "5", "-t", "128", "-s", "16", "fe80::1"}},
        {"no options", "10.1.2.3", std::nullopt, false, {"-c", "1", "-W", "5", "-s", "16", "10.1.2.3"}},
        {"busybox", "10.1.2.3", ProbeOptions(128, true), true,
         {"-c", "1", "-W", "5", "-t", "128", "-s", "16", "10.1.2.3"}},
    };
    for (const auto& c : cases) {
        FakeUtility utility(Fixture("iputils-success.txt"), 0);
        Ping ping(utility.Utility(c.busybox), ProbeIoContext());
        const auto reply = ping.SendWithPingUtility(ip::make_address(c.target), 5000, c.options);
        EXPECT_EQ(utility.Arguments(), c.arguments) << c.name;
        EXPECT_EQ(reply.Status(), PingStatus::Success) << c.name;
        // The fixture's text speaks of another address, so this shows that a success carries the
        // address asked for, not one read from the output.
        EXPECT_EQ(reply.Address().to_string(), c.target) << c.name;
        EXPECT_EQ(reply.Options(), c.options) << c.name;
    }
}

TEST(PingUtilityIntegration, AReportedTtlExceededCarriesTheMeasuredTime) {
    FakeUtility utility(Fixture("iputils-ttl-exceeded.txt"), 1);
    Ping ping(utility.Utility(), ProbeIoContext());
    const auto reply = ping.SendWithPingUtility(kTarget, 1000, ProbeOptions(1, true));
    EXPECT_EQ(reply.Status(), PingStatus::TimeExceeded);
    EXPECT_EQ(reply.Address().to_string(), "192.168.1.1");
    // Whole milliseconds of the utility's run, parsed times aside.
    EXPECT_EQ(reply.RoundtripTime(), std::floor(reply.RoundtripTime()));
    EXPECT_GE(reply.RoundtripTime(), 0);
}

TEST(PingUtilityIntegration, WithoutAUtilityTheProbeIsUnreachableAndLogged) {
    ConsoleLines console;
    Ping ping(PingUtility{}, ProbeIoContext());
    const auto reply = ping.SendWithPingUtility(kTarget, 1000, ProbeOptions(128, true));
    // Having no utility at all is caught inside the probe and reported as unreachable, with the
    // reason in the log. The caller gets a reply, not an exception.
    EXPECT_EQ(reply.Status(), PingStatus::DestinationUnreachable);
    EXPECT_EQ(reply.Address().to_string(), "0.0.0.0");
    const auto lines = console.Starting(Engine::LogType::Error, "An exception occurred during a Ping request. ");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("The system's ping utility could not be found."), std::string::npos);
}

TEST(PingUtilityIntegration, AUtilityThatCannotStartIsUnknown) {
    ConsoleLines console;
    // Here a path is known but nothing exists at it, so the failure comes from starting the
    // process and gives Unknown instead of DestinationUnreachable. The IPv4 target uses the first
    // of the two paths.
    Ping ping(PingUtility{"/nonexistent/ping", std::nullopt, false}, ProbeIoContext());
    const auto reply = ping.SendWithPingUtility(kTarget, 1000, std::nullopt);
    EXPECT_EQ(reply.Status(), PingStatus::Unknown);
    EXPECT_EQ(console.Starting(Engine::LogType::Error, "cannot start /nonexistent/ping").size(), 1u);
}

TEST(PingUtilityIntegration, TheSystemUtilityPingsLoopback) {
    if (!UnixCommandLinePing::Ping4UtilityPath()) GTEST_SKIP() << "no ping utility installed (iputils-ping)";
    Ping ping;
    const auto reply = ping.SendWithPingUtility(ip::make_address("127.0.0.1"), 2000, ProbeOptions(128, true));
    EXPECT_EQ(reply.Status(), PingStatus::Success);
    EXPECT_EQ(reply.Address().to_string(), "127.0.0.1");
    // The TTL of the answering packet, which on Linux loopback is 64 by default; the 128 in the
    // options applies to the request.
    EXPECT_EQ(reply.Ttl(), 64);
    EXPECT_GT(reply.RoundtripTime(), 0);
}

}  // namespace
