/*
 * Exercises the upload of diagnostics records and the lookup of the external address against a
 * local peer that plays the HTTP server and records each request. The peer is scripted with
 * statuses and bodies; a test then calls the static functions and compares what the peer received
 * and what reached the console. The service addresses are static settings, so the fixture sets
 * them before and clears them after each test. Two tests at the end cover the JSON of the report
 * and of the address answer without any network.
 */
#include "net/diagnostics/NetworkDiagnostics.h"
#include "net/diagnostics/Report.h"

#include "DiagnosticsPeer.h"
#include "DiagnosticsTestSupport.h"
#include "support/Command.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>


namespace {

using namespace std::chrono_literals;
using NetworkDiagnostics::NetworkDiagnostics;
using DiagnosticsTesting::ConsoleLines;
using DiagnosticsTesting::DiagnosticsPeer;
using nlohmann::json;

class DiagnosticsUploadIntegrationThreads : public ::testing::Test {
protected:
    void SetUp() override {
        NetworkDiagnostics::SetSlsUrl(peer.TrackUrl());
        NetworkDiagnostics::SetIpLocationService(peer.Base(), "4242");
    }
    void TearDown() override {
        // Comes first, while the peer still exists and the addresses are still set, because work
        // started by RunAll may be running in the background.
        EXPECT_TRUE(NetworkDiagnostics::WaitIdle(60s));
        NetworkDiagnostics::SetSlsUrl("");
        NetworkDiagnostics::SetIpLocationService("", "");
    }

    // Picks only the warnings about retries, in the order they were logged.
    std::vector<std::string> Warnings() { return console.Starting(Engine::LogType::Warning, "Upload failed "); }

    DiagnosticsPeer peer;
    ConsoleLines console;
};

// The last argument counts the retries and not the attempts, so 3 allows 4 requests. The number in
// each warning is what remains after the retry about to start, hence 2, 1, 0. The fourth failure
// adds no such warning, and Upload returns without throwing.
TEST_F(DiagnosticsUploadIntegrationThreads, FailureStatusesAreRetriedThreeTimes) {
    peer.Script({500, 500, 500, 500});
    NetworkDiagnostics::Upload("net_check", "{}", "{\"method\":\"PING\"}", 3);
    EXPECT_EQ(peer.Uploads().size(), 4u);
    EXPECT_EQ(Warnings(), (std::vector<std::string>{
                              "Upload failed upload status 500, retrying 2 more times.",
                              "Upload failed upload status 500, retrying 1 more times.",
                              "Upload failed upload status 500, retrying 0 more times.",
                          }));
}

TEST_F(DiagnosticsUploadIntegrationThreads, ASuccessEndsTheRetries) {
    peer.Script({500, 200});
    NetworkDiagnostics::Upload("net_check", "{}", "{}", 3);
    EXPECT_EQ(peer.Uploads().size(), 2u);
    EXPECT_EQ(Warnings().size(), 1u);
}

TEST_F(DiagnosticsUploadIntegrationThreads, WithoutAnUploadUrlNothingIsSent) {
    // Returns the address now in force and not the one it replaced, which was the peer's.
    EXPECT_EQ(NetworkDiagnostics::SetSlsUrl(""), "");
    NetworkDiagnostics::Upload("net_check", "{}", "{}", 3);
    const auto lines = console.Starting(Engine::LogType::Error, "SLS URL is not set. Cannot upload event: ");
    ASSERT_EQ(lines.size(), 1u);
    // The error line carries the report body, so the event that could not be sent can still be
    // read in the log.
    EXPECT_NE(lines[0].find(R"("__source__":"network_diagnostics")"), std::string::npos);
    EXPECT_TRUE(peer.Uploads().empty());
}

// Differs from a bad status: with no HTTP answer at all the exception goes straight to the caller,
// and the three retries stay unused.
TEST_F(DiagnosticsUploadIntegrationThreads, ATransportFailureIsRaisedAndNotRetried) {
    int port = 0;
    {
        // Used only to obtain a port number on which nothing listens once the block ends.
        DiagnosticsTesting::LoopbackSocket bound(std::nullopt);
        port = bound.Port();
    }
    NetworkDiagnostics::SetSlsUrl("http://127.0.0.1:" + std::to_string(port) + "/track");
    EXPECT_THROW(NetworkDiagnostics::Upload("net_check", "{}", "{}", 3), std::exception);
    EXPECT_TRUE(Warnings().empty());
}

TEST_F(DiagnosticsUploadIntegrationThreads, TheBodyAsTheLogServiceReadsIt) {
    peer.Script({200});
    // Written as 12.0 on purpose: the text must arrive as it was passed in, and a writer that
    // parsed it and printed 12 would show up in the Python output.
    const std::string ext = R"({"method":"PING","max":12.0})";
    const std::string base = R"({"uid":"u-1","note":"a\"b"})";
    NetworkDiagnostics::Upload("net_check", base, ext, 3);
    const auto uploads = peer.Uploads();
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(uploads[0]["method"], "POST");
    EXPECT_EQ(uploads[0]["content_type"], "application/json; charset=utf-8");
    EXPECT_EQ(uploads[0]["query"]["APIVersion"], "0.6.0");

    Testing::TempFolder folder;
    const auto file = folder.Write("body.json", uploads[0]["body"].get<std::string>());
    // ext and base are JSON texts inside JSON strings, so the script decodes them a second time.
    // The quote in a"b has to survive both layers of escaping.
    const auto python = Framework::Testing::RunCommand(
        "/usr/bin/python3 -c '"
        "import json, sys\n"
        "b = json.load(open(sys.argv[1]))\n"
        "log = b[\"__logs__\"][0]\n"
        "print(list(b), list(b[\"__tags__\"].items()), len(b[\"__logs__\"]), list(log))\n"
        "print(all(type(v) is str for v in log.values()), log[\"event_time\"].isdigit(), log[\"event\"])\n"
        "print(json.loads(log[\"ext\"])[\"max\"], json.loads(log[\"base\"])[\"note\"], b[\"__source__\"])\n"
        "' " + file.string());
    ASSERT_EQ(python.status, 0);
    EXPECT_EQ(python.output,
              "['__tags__', '__logs__', '__source__'] [('event', 'apm_network')] 1 "
              "['event', 'event_time', 'ext', 'base']\n"
              "True True net_check\n"
              "12.0 a\"b network_diagnostics\n");
}

TEST_F(DiagnosticsUploadIntegrationThreads, IpLocationAnswers) {
    const struct {
        const char* name;
        int status;
        const char* body;
        std::optional<std::string> ip;
        // Null means that no error may be logged. Only a failing HTTP status logs one; a refusing
        // code, unreadable JSON or absent data just give no address.
        const char* error;
    } cases[] = {
        {"an address", 200, R"({"code":0,"detail":"ok","data":{"ip":"203.0.113.9","country":"X","adcode":"1"}})",
         "203.0.113.9", nullptr},
        {"another code", 200, R"({"code":1,"detail":"denied","data":{"ip":"203.0.113.9"}})", std::nullopt, nullptr},
        {"server error", 500, "oops", std::nullopt, "Failed to get hostname: InternalServerError"},
        {"not found", 404, "", std::nullopt, "Failed to get hostname: NotFound"},
        {"bad JSON", 200, "{code:", std::nullopt, nullptr},
        {"success without data", 200, R"({"code":0,"detail":"ok"})", std::nullopt, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ConsoleLines lines;
        // The empty array scripts no upload statuses; the status and body after it are the answer
        // to the address lookup.
        peer.Script(json::array(), c.status, c.body);
        const auto answer = NetworkDiagnostics::GetExternalIp();
        // No answer at all and an answer without an address are the same to this test. The case
        // with code 1 names an address, yet it must not be handed out.
        const auto ip = answer ? answer->ExternalIp() : std::nullopt;
        EXPECT_EQ(ip, c.ip);
        const auto errors = lines.Starting(Engine::LogType::Error, "");
        if (c.error) {
            EXPECT_EQ(errors, std::vector<std::string>{c.error});
        } else {
            EXPECT_TRUE(errors.empty());
        }
        const auto records = peer.Records();
        ASSERT_EQ(records.size(), 1u);
        // The one configured id is sent under both names.
        EXPECT_EQ(records[0]["query"], json({{"appId", "4242"}, {"gameId", "4242"}}));
    }
}

TEST_F(DiagnosticsUploadIntegrationThreads, WithoutTheLocationServiceNoLookupIsMade) {
    NetworkDiagnostics::SetIpLocationService("", "");
    EXPECT_FALSE(NetworkDiagnostics::GetExternalIp());
    EXPECT_TRUE(peer.Records().empty());
}

TEST_F(DiagnosticsUploadIntegrationThreads, RunAllOnLoopbackPostsThreeRecords) {
    DiagnosticsTesting::LoopbackSocket listener(16);
    peer.Script(json::array(), 200, R"({"code":0,"data":{"ip":"198.51.100.7"}})");

    NetworkDiagnostics::RunAll("127.0.0.1", listener.Port(), {{"uid", "u-1"}}, "net_check", 1000, 3);
    // RunAll leaves its work to the background, so the uploads may be read only once it is idle.
    ASSERT_TRUE(NetworkDiagnostics::WaitIdle(60s));

    std::map<std::string, json> byMethod;
    for (const auto& upload : peer.Uploads()) {
        const auto body = json::parse(upload["body"].get<std::string>());
        EXPECT_EQ(body["__logs__"][0]["event"], "net_check");
        EXPECT_EQ(json::parse(body["__logs__"][0]["base"].get<std::string>()), json({{"uid", "u-1"}}));
        const auto ext = json::parse(body["__logs__"][0]["ext"].get<std::string>());
        // Keyed by method because the three uploads may arrive in any order.
        byMethod[ext["method"]] = ext;
    }
    ASSERT_EQ(byMethod.size(), 3u);
    EXPECT_EQ(byMethod["TCPPING"]["code"], 0);
    EXPECT_EQ(byMethod["TCPPING"]["loss"], 0);
    for (const auto& [method, ext] : byMethod) {
        EXPECT_EQ(ext["host"], "127.0.0.1") << method;
        EXPECT_EQ(ext["host_ip"], "127.0.0.1") << method;
        // The address scripted for the lookup has to reach all three records, not only the first
        // to finish.
        EXPECT_EQ(ext["external_ip"], "198.51.100.7") << method;
    }
    // The leading colons are needed: in this file the bare name means the class brought in by the
    // using declaration, not the namespace. The ping and trace results are checked only where a
    // ping utility exists, because those probes run through it.
    if (::NetworkDiagnostics::UnixCommandLinePing::Ping4UtilityPath()) {
        EXPECT_EQ(byMethod["PING"]["message"], "Success");
        EXPECT_EQ(byMethod["TRACEROUTE"]["command_status"], "SUCCESSFUL");
    }
}

TEST(ReportBody, KeysInOrderAndEveryValueAString) {
    ::NetworkDiagnostics::Report report;
    // The escape in base is six plain characters in a raw string. It must travel as text, so its
    // backslash is doubled in the output instead of being turned into a letter.
    report.Logs.push_back({"evt", "1700000000", R"({"a":1})", R"({"b":"\u00e9"})"});
    EXPECT_EQ(report.ToJson(),
              R"({"__tags__":{"event":"apm_network"},"__logs__":[{"event":"evt","event_time":"1700000000",)"
              R"("ext":"{\"a\":1}","base":"{\"b\":\"\\u00e9\"}"}],"__source__":"network_diagnostics"})");
}

TEST(ClientIpAddressReading, MembersAndTypes) {
    using ::NetworkDiagnostics::ClientIpAddress;
    // The unknown member "extra" must be ignored and must not cause a rejection.
    const auto full = ClientIpAddress::FromJson(
        R"({"code":0,"detail":"d","data":{"ip":"1.2.3.4","country":"c","province":"p","city":"ci","district":"di","adcode":"110000"},"extra":1})");
    ASSERT_TRUE(full);
    EXPECT_EQ(full->Detail, "d");
    ASSERT_TRUE(full->Data);
    EXPECT_EQ(full->Data->AdCode, "110000");
    EXPECT_EQ(full->Data->District, "di");
    EXPECT_EQ(full->ExternalIp(), "1.2.3.4");

    // Apart from code the members may be missing, and a data of null reads like one that is
    // absent.
    EXPECT_EQ(ClientIpAddress::FromJson(R"({"code":7})")->Code, 7);
    EXPECT_FALSE(ClientIpAddress::FromJson(R"({"code":0,"data":null})")->ExternalIp());
    // A wrong type anywhere rejects the whole answer instead of leaving out one member: code may
    // be neither "0" nor 1.5, and an ip of 5 is not turned into text. Texts whose top level is no
    // object are refused too.
    for (const char* bad : {"", "[]", "null", R"({"code":"0"})", R"({"code":0,"data":[1]})",
                            R"({"code":0,"data":{"ip":5}})", R"({"code":1.5})"}) {
        EXPECT_FALSE(ClientIpAddress::FromJson(bad)) << bad;
    }
}

}  // namespace
