/*
 * Checks the records that a ping or a trace leaves behind: how raw probe durations become
 * statistics, how those are rounded, and how the records print as JSON. Build in the fixture turns
 * four duration slots into a record, and a manual clock pins the timestamp so that whole texts can
 * be compared exactly. The JSON is held against stored fixtures and is also handed to the system's
 * Python, which serves as an independent reader and as the reference for rounding.
 */
#include "net/diagnostics/JsonWriter.h"
#include "net/diagnostics/MathHelpers.h"
#include "net/diagnostics/PingResult.h"
#include "net/diagnostics/TraceResult.h"

#include "DiagnosticsTestSupport.h"
#include "framework/base/Clock.h"
#include "support/Command.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>

namespace {

using namespace NetworkDiagnostics;
using DiagnosticsTesting::Fixture;
namespace ip = boost::asio::ip;

const ip::address kTarget = ip::make_address("93.184.216.34");

class ResultRecords : public ::testing::Test {
protected:
    // Only what the cases vary is a parameter. The rest is fixed and expected back unchanged, for
    // example 128 as hop and 4321 as total_time_ms.
    PingResult Build(PingStatus code, std::array<double, 4> durations, int answered, int lost) {
        const std::array<std::uint8_t, 4> ttls{57, 57, 0, 0};
        return PingResultBuilder::BuildResult(code, 128, "93.184.216.34", kTarget, "example.test", durations, answered,
                                              lost, 4321, ttls, "PING");
    }

    // 2023-11-14T22:13:20.987Z
    Framework::ManualClock mClock{1'700'000'000'987};
    // Must stay below mClock, which it refers to: members are destroyed in reverse order, so the
    // scope ends while the clock still exists.
    Framework::ScopedClock mScope{mClock};
};

// The average divides by the answers: 20 + 30 + 40 over 3 is 30. The minimum looks at all four
// slots, so one left at 0 by a lost or unsent probe makes it 0. The deviation is the population
// form over the answered slots: 10, 12, 14, 16 give (9 + 1 + 1 + 9) / 4 = 5, whose root is 2.24,
// and 20, 30, 40 give the root of 200 / 3, which is 8.16.
TEST_F(ResultRecords, Statistics) {
    const struct {
        const char* name;
        PingStatus code;
        std::array<double, 4> durations;
        int answered;
        int lost;
        // Figures after rounding. TimedOut zeroes all four although three durations are present,
        // while TimeExceeded keeps them.
        double max, min, avg, stddev;
    } cases[] = {
        {"four answers", PingStatus::Success, {10, 12, 14, 16}, 4, 0, 16, 10, 13, 2.24},
        {"a failure status hides the answers", PingStatus::TimedOut, {10, 12, 14, 0}, 3, 1, 0, 0, 0, 0},
        {"the timed-out slot takes part", PingStatus::TimeExceeded, {0, 20, 30, 40}, 3, 1, 40, 0, 30, 8.16},
        {"cancelled after two", PingStatus::Success, {10, 20, 0, 0}, 2, 0, 20, 0, 15, 5},
        {"no answer at all", PingStatus::Success, {0, 0, 0, 0}, 0, 0, 0, 0, 0, 0},
        {"unreachable", PingStatus::DestinationUnreachable, {0, 0, 0, 0}, 0, 4, 0, 0, 0, 0},
        {"rounded to two decimals", PingStatus::Success, {0.125, 0.125, 0.125, 0.125}, 4, 0, 0.12, 0.12, 0.12, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto r = Build(c.code, c.durations, c.answered, c.lost);
        EXPECT_EQ(r.code, static_cast<int>(c.code));
        EXPECT_EQ(r.message, PingStatusName(c.code));
        EXPECT_DOUBLE_EQ(r.max, c.max);
        EXPECT_DOUBLE_EQ(r.min, c.min);
        EXPECT_DOUBLE_EQ(r.avg, c.avg);
        EXPECT_DOUBLE_EQ(r.stddev, c.stddev);
        // Loss does not depend on the status: the TimedOut case has zeroed figures and still
        // reports 1.
        EXPECT_EQ(r.loss, c.lost);
        // Counts the slots and not the answers, so it is 4 even for the run cancelled after two.
        EXPECT_EQ(r.count, 4);
        EXPECT_EQ(r.packet_size, 32);
        EXPECT_EQ(r.hop, 128);
        EXPECT_EQ(r.total_time_ms, 4321);
        // The clock's last 987 ms are cut off, not rounded up to the next second.
        EXPECT_EQ(r.timestamp, 1'700'000'000);
        EXPECT_EQ(r.host_ip, "93.184.216.34");
        EXPECT_EQ(r.external_ip, "");
    }
}

// Values such as 0.125 are exact in binary and so are true ties between two neighbours. Comparing
// text also checks that JsonWriter prints a double the way Python's repr does.
TEST_F(ResultRecords, HalvesRoundToTheEvenNeighbourAsPythonDoes) {
    const std::vector<double> values{0.125, 0.375, 0.625, 0.875, 1.125, -0.125, -0.375, 2.5, 10.0 / 3, 2.2360679};
    std::string list;
    // Six decimals keep the ties exact. 10.0 / 3 shrinks to 3.333333, which still rounds to 3.33
    // like the full value.
    for (double v : values) list += (list.empty() ? "" : ",") + std::to_string(v);
    // The line break inside the quotes is needed, since Python takes no for statement on the same
    // line as the import.
    const auto python = Framework::Testing::RunCommand("/usr/bin/python3 -c 'import sys\nfor v in [" + list +
                                                       "]: print(repr(round(v, 2)))'");
    ASSERT_EQ(python.status, 0);
    std::string ours;
    for (double v : values) {
        JsonWriter json;
        json.Double(MathHelpers::RoundTwoDecimals(v));
        ours += json.Text() + "\n";
    }
    EXPECT_EQ(ours, python.output);
    EXPECT_EQ(MathHelpers::RoundTwoDecimals(0.125), 0.12);
    EXPECT_EQ(MathHelpers::RoundTwoDecimals(0.375), 0.38);
}

TEST(MathHelpersTest, EmptyAndFilledArrays) {
    const std::vector<double> none;
    EXPECT_EQ(MathHelpers::Max(std::span<const double>(none)), 0);
    // An empty list of doubles has the largest double as its minimum, whereas an empty list of
    // bytes gives 0 below, so the two cannot be treated alike.
    EXPECT_EQ(MathHelpers::Min(std::span<const double>(none)), std::numeric_limits<double>::max());
    EXPECT_EQ(MathHelpers::Sum(std::span<const double>(none)), 0);
    const std::vector<double> negative{-3, -1, -2};
    // A maximum that started from 0 would give 0 here.
    EXPECT_EQ(MathHelpers::Max(std::span<const double>(negative)), -1);
    EXPECT_EQ(MathHelpers::Min(std::span<const double>(negative)), -3);
    EXPECT_EQ(MathHelpers::Sum(std::span<const double>(negative)), -6);

    const std::vector<std::uint8_t> noBytes;
    EXPECT_EQ(MathHelpers::Max(std::span<const std::uint8_t>(noBytes)), 0);
    EXPECT_EQ(MathHelpers::Min(std::span<const std::uint8_t>(noBytes)), 0);
    EXPECT_EQ(MathHelpers::Average(std::span<const std::uint8_t>(noBytes)), 0);
    const std::vector<std::uint8_t> bytes{64, 255, 1, 2};
    EXPECT_EQ(MathHelpers::Max(std::span<const std::uint8_t>(bytes)), 255);
    EXPECT_EQ(MathHelpers::Min(std::span<const std::uint8_t>(bytes)), 1);
    // The bytes add up to 322, more than a byte holds, so the sum needs a wider type: 322 / 4 =
    // 80.5.
    EXPECT_DOUBLE_EQ(MathHelpers::Average(std::span<const std::uint8_t>(bytes)), 80.5);
}

TEST_F(ResultRecords, PingJsonMatchesItsFixtureByteForByte) {
    auto record = Build(PingStatus::Success, {10, 12, 14, 16}, 4, 0);
    // The builder leaves this empty, so it is filled by hand to match the fixture.
    record.external_ip = "203.0.113.9";
    EXPECT_EQ(record.ToJsonDescription(), Fixture("ping-result.json"));
    EXPECT_EQ(record.ToString(), record.ToJsonDescription());
}

TEST_F(ResultRecords, TraceJsonMatchesItsFixturesByteForByte) {
    TracerouteNodeResult hop("127.0.0.1", 1, 0.061, 1, true);
    hop.AddSingleNodeResult(SingleNodeResult("", 1, 0, false, "FAILED"));
    hop.AddSingleNodeResult(SingleNodeResult("127.0.0.1", 1, 0.061, true, "SUCCESSFUL"));
    const auto trace = TraceResultBuilder::BuildTraceResult("localhost", "127.0.0.1", true, {hop});
    EXPECT_EQ(trace.ToJsonDescription(), Fixture("trace-result.json"));

    const auto empty = TraceResultBuilder::BuildTraceResult("unreached.test", "10.0.0.1", false, {});
    EXPECT_EQ(empty.ToJsonDescription(), Fixture("trace-empty.json"));
    // Even a default-built record takes its timestamp from the clock, which is why this test needs
    // the fixture class.
    EXPECT_EQ(TraceResult().ToJsonDescription(),
              R"({"method":"TRACEROUTE","host_ip":"","host":"","command_status":"","timestamp":1700000000,)"
              R"("external_ip":"","traceroute_node_results":[]})");
}

// JSON has no number for infinity or NaN, so these become strings, while a large finite value
// stays a number. Quotes, backslashes and control characters in a text must come out escaped.
TEST_F(ResultRecords, NonFiniteValuesAndTextsNeedingEscapes) {
    PingResult record;
    record.max = std::numeric_limits<double>::infinity();
    record.min = -std::numeric_limits<double>::infinity();
    record.avg = std::nan("");
    record.total_time_ms = 1e21;
    record.stddev = 0.1;
    record.host = "a\"b\\c\n\x01";
    const std::string json = record.ToJsonDescription();
    EXPECT_NE(json.find(R"("max":"Infinity","min":"-Infinity","avg":"NaN")"), std::string::npos) << json;
    EXPECT_NE(json.find(R"("total_time_ms":1e+21,"stddev":0.1,)"), std::string::npos) << json;
    EXPECT_NE(json.find(R"("host":"a\"b\\c\n\u0001")"), std::string::npos) << json;
}

TEST_F(ResultRecords, PythonReadsTheRecordsBackWithTheirKeyOrderAndTypes) {
    Testing::TempFolder folder;
    auto record = Build(PingStatus::TimeExceeded, {0, 20, 30, 40}, 3, 1);
    const auto ping = folder.Write("ping.json", record.ToJsonDescription());
    const auto trace = folder.Write("trace.json", Fixture("trace-result.json"));
    // The shell gets the script in single quotes, so the script itself may use only double quotes.
    // The two paths arrive as argv[1] and argv[2].
    const auto python = Framework::Testing::RunCommand(
        "/usr/bin/python3 -c '"
        "import json, sys\n"
        "p = json.load(open(sys.argv[1]))\n"
        "t = json.load(open(sys.argv[2]))\n"
        "print(list(p))\n"
        "print(type(p[\"max\"]).__name__, type(p[\"total_time_ms\"]).__name__, type(p[\"hop\"]).__name__, p[\"message\"])\n"
        "print(list(t), list(t[\"traceroute_node_results\"][0]), list(t[\"traceroute_node_results\"][0][\"single_node_list\"][0]))\n"
        "' " + ping.string() + " " + trace.string());
    ASSERT_EQ(python.status, 0);
    // The maximum is 40, yet Python must see a float, so a whole double has to be written with a
    // decimal point. Python keeps the keys in the order of the text, which makes the printed lists
    // a check of that order.
    EXPECT_EQ(python.output,
              "['method', 'code', 'hop', 'message', 'route_ip', 'host', 'packet_size', 'host_ip', 'max', 'min', 'avg', "
              "'loss', 'count', 'total_time_ms', 'stddev', 'timestamp', 'external_ip']\n"
              "float float int TimeExceeded\n"
              "['method', 'host_ip', 'host', 'command_status', 'timestamp', 'external_ip', 'traceroute_node_results'] "
              "['target_ip', 'hop', 'avg_delay', 'loss', 'is_final_route', 'single_node_list'] "
              "['target_ip', 'hop', 'delay', 'is_final_route', 'status']\n");
}

}  // namespace
