// The manifest request on the real HTTP manager and transport against a
// recording server on loopback, frames on fake time, waits bounded.
#include "launch/flow/LaunchFlowFixture.h"

#include "engine/device/DevicePerformanceLevelActiveSwitch.h"
#include "framework/http/IHttpManager.h"
#include "launch/flow/InitFlow.h"
#include "launch/flow/RequestManifestFlow.h"
#include "launch/manifest/ManifestFeatureToggle.h"
#include "net/engine/HttpClientHelper.h"

#include "support/ChildProcess.h"
#include "support/http/RecordingHttpServer.h"

#include <gmock/gmock.h>
#include <boost/asio/ip/tcp.hpp>

#include <chrono>
#include <regex>
#include <thread>

namespace {

using Corvel::RequestManifestFlow;
using Framework::Testing::RecordingHttpServer;
using GameLogic::InApp::ManifestFeature::ManifestFeatureToggle;
using Reply = RecordingHttpServer::Reply;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

constexpr const char* kHappy =
    R"({"success":true,"data":{"bundleCdn":"https://c1|https://c2|","bundleR":"1.0.9","clientChannel":"googleplay",
        "clientPlatform":"android","redirectSdkServerUrl":"https://sdk-a||https://sdk-b",
        "featureToggles":{"X":{"enabled":true,"parameters":{"sample_rate":"0.5"}}}}})";

// A port nothing listens on.
int ClosedPort() {
    // Port 0 makes the system pick a free port. The acceptor closes when the function returns, so
    // a connection to that number is refused, and a server started later can bind it.
    boost::asio::io_context context;
    boost::asio::ip::tcp::acceptor acceptor(context, {boost::asio::ip::make_address("127.0.0.1"), 0});
    return acceptor.local_endpoint().port();
}

// A test scripts replies on the recording server, calls Run to drive the flow manager, then
// compares three records: the paths the server saw, the trace events, and the shared ServerConfig
// with the toggle table. Run must come before Paths, since it sets the start of the time window
// that Paths checks against. The server is a member, so each test begins with an empty request
// list, while the cases inside one test share it.
class RequestManifestFlowIntegration : public LaunchTesting::LaunchFlowFixture {
protected:
    void CreateManagers() override {
        LaunchFlowFixture::CreateManagers();
        auto* http = Framework::FrameworkManager::CreateManager<Framework::Http::IHttpManager>();
        // The manager gets the real client helper, so requests leave through sockets and reach the
        // loopback server.
        http->SetHttpHelper(std::make_shared<EngineFramework::HttpClientHelper>());
    }

    void TearDown() override {
        // The toggle table is one instance for the whole process. Without the reset, switches from
        // one test would still be on in the next.
        ManifestFeatureToggle::Instance().ResetToggleStatus();
        LaunchFlowFixture::TearDown();
    }

    // Enters the manifest flow with these manifest URLs and steps frames
    // (real time passing too) until `done` or five seconds.
    template <class Done>
    bool Run(std::vector<std::string> manifestUrls, Done done) {
        // Each Run installs a new shared config, so nothing an earlier answer wrote is carried
        // over. ResVersion 3.2.1 is the value Paths expects back as clientVersion; change the two
        // together.
        auto config = std::make_shared<Corvel::Flows::ServerConfig>();
        config->ManifestUrl = std::move(manifestUrls);
        config->SDKUrl = {"http://127.0.0.1:9/sdk"};
        config->ResVersion = "3.2.1";
        Corvel::Flows::ServerConfig::SetConfig(config);
        trace.clear();
        updates.clear();
        // Only the first Run of a test starts the flow manager; later ones reuse it. SDKFlow is
        // registered because the manifest flow moves on to it.
        if (flows->GetCurrentFlow() == nullptr) {
            std::vector<std::unique_ptr<Framework::Flow::FlowBase>> list;
            list.push_back(std::make_unique<Corvel::SDKFlow>());
            Start(std::move(list), Framework::TypeOf<LaunchTesting::ParkFlow>());
        }
        // The last case may have ended in SDKFlow or, after a forced update, in
        // RequestManifestFlow itself. Parking leaves that flow before a new manifest flow is added
        // and entered.
        flows->SwitchFlow<LaunchTesting::ParkFlow>();
        // Read before the flow is entered, so no request of this Run can carry an earlier ts.
        windowStart = clock.UnixMilliseconds();
        flows->AddFlow(std::make_unique<RequestManifestFlow>());
        flows->SwitchFlow<RequestManifestFlow>();
        // The limit is measured in real time, because the sockets work in real time while the
        // frames run on a fake clock.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        // The condition is tested before the deadline, so one that already holds returns true
        // without a step.
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            Step();
            // The pause gives the transport and the server real time to answer between frames;
            // without it the loop would spin through fake frames while a reply is still on its
            // way.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }

    // The trace with each manifest URL as its path and error texts elided.
    std::vector<std::string> Trace() const {
        static const std::regex url(R"(manifest_url=https?://[^/ ]+(/[^? ]*)\S*)");
        static const std::regex error(R"(request_error=.*$)");
        std::vector<std::string> lines;
        for (const auto& line : trace) {
            lines.push_back(std::regex_replace(std::regex_replace(line, url, "manifest_url=$1"), error, "request_error=*"));
        }
        return lines;
    }

    // The path of each request; its query checked on the way.
    std::vector<std::string> Paths(const RecordingHttpServer& server, std::size_t from = 0) {
        // The whole target has to match, so a missing, extra or reordered parameter fails. Group 1
        // is the path and group 2 the digits of ts.
        static const std::regex query(R"(^(/[^?]*)\?clientPlatform=android&clientVersion=3\.2\.1&clientChannel=googleplay&ts=(\d+)$)");
        std::vector<std::string> paths;
        const auto targets = server.Targets();
        // A caller that runs several cases on one server passes the earlier request count as
        // `from`. Older requests would fail the time check, as windowStart belongs to the latest
        // Run.
        for (std::size_t i = from; i < targets.size(); ++i) {
            const std::string& target = targets[i];
            std::smatch match;
            if (!std::regex_match(target, match, query)) {
                // A bad target is reported and left out, and the remaining ones are still checked.
                ADD_FAILURE() << target;
                continue;
            }
            // The ts is in Unix milliseconds of the fake clock and must lie between the start of
            // this Run and now, both ends included.
            const auto ts = std::stoll(match[2].str());
            EXPECT_GE(ts, windowStart) << target;
            EXPECT_LE(ts, clock.UnixMilliseconds()) << target;
            paths.push_back(match[1].str());
        }
        return paths;
    }

    bool InSdk() const { return Current() == "SDKFlow"; }

    RecordingHttpServer server;
    std::int64_t windowStart = 0;
};

TEST_F(RequestManifestFlowIntegration, TheHappyPathAppliesServersContentAndSwitches) {
    server.Script("/m", {Reply{200, kHappy}});
    ASSERT_TRUE(Run({server.Url("/m")}, [&] { return InSdk(); }));
    EXPECT_THAT(Paths(server), ElementsAre("/m"));
    // ElementsAre allows no further events, so a second request or a detour through another flow
    // would fail here.
    EXPECT_THAT(Trace(), ElementsAre("game_flow_start flow_name=RequestManifestFlow",
                                     "request_manifest_flow_begin_request flow_name=RequestManifestFlow manifest_url=/m",
                                     "request_manifest_flow_end_request flow_name=RequestManifestFlow "
                                     "request_manifest_success=true manifest_url=/m",
                                     "game_flow_end flow_name=RequestManifestFlow flow_duration_ms=*",
                                     "game_flow_start flow_name=SDKFlow"));
    const auto config = Corvel::Flows::ServerConfig::Config();
    EXPECT_THAT(config->CdnUrl, ElementsAre("https://c1/android/googleplay", "https://c2/android/googleplay"));
    // These replace the loopback SDK address that Run put in the config.
    EXPECT_THAT(config->SDKUrl, ElementsAre("https://sdk-a", "https://sdk-b"));
    // The version moves from the 3.2.1 set by Run to the answer's bundleR.
    EXPECT_EQ(config->ResVersion, "1.0.9");
    EXPECT_TRUE(ManifestFeatureToggle::Instance().IsFeatureEnabled("X"));
    // A switch the answer doesn't mention reads as off.
    EXPECT_FALSE(ManifestFeatureToggle::Instance().IsFeatureEnabled("VideoFallback"));
    // The engine side asks through a callable of its own, which must give the same answer for X as
    // the table does.
    EXPECT_TRUE(Framework::Engine::DevicePerformance::DevicePerformanceLevelActiveSwitch::IsFeatureEnabledImpl()("X"));
}

// A loopback manifest server may not send the request on to plain http
// elsewhere: the hop fails naming the rule, and the next URL is asked.
TEST_F(RequestManifestFlowIntegration, ARedirectToPlainHttpOffLoopbackIsNeverFollowed) {
    // Names under .invalid are reserved and never resolve, so the test can't reach a real host
    // even if the redirect were followed.
    server.Script("/m", {Reply{302, "", Reply::Kind::Answer, "http://manifest.invalid/m"}});
    server.Script("/b", {Reply{200, kHappy}});
    ASSERT_TRUE(Run({server.Url("/m"), server.Url("/b")}, [&] { return InSdk(); }));
    EXPECT_THAT(Paths(server), ElementsAre("/m", "/b"));
    std::vector<std::string> ends;
    // The raw trace is read here, because Trace() replaces the error text that this test has to
    // check.
    for (const auto& line : trace) {
        if (line.starts_with("request_manifest_flow_end_request")) ends.push_back(line);
    }
    ASSERT_EQ(ends.size(), 2u);
    EXPECT_THAT(ends[0], ::testing::HasSubstr("request_manifest_success=false"));
    EXPECT_THAT(ends[0], ::testing::HasSubstr("Refused a redirect to http://manifest.invalid: the URL rule allows only "
                                              "https, or http only to a loopback host."));
    EXPECT_THAT(ends[1], ::testing::HasSubstr("request_manifest_success=true"));
}

// All cases run on one server and one flow manager. Each checks that the end was reached in time,
// which paths were asked, which events were traced and where the flow stands.
TEST_F(RequestManifestFlowIntegration, Scenarios) {
    // The connection is refused before any server sees it, so this URL shows up in the events as
    // /gone but not among the paths.
    const std::string closed = "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/gone";
    // The address contains /api/ because the redirect builds the new manifest URL from what stands
    // before it: .../api/x becomes .../api/linden2/v1/manifest. A redirect list without /api/,
    // such as srv-b|srv-c, leaves the manifest URL as it was, and /m is asked again.
    const std::string api = server.Url("/api/x");
    // Two kinds of failure are told apart. A transport error or a status 500 leaves a failed end
    // event and moves to the next URL. A status 200 whose body can't be used leaves no end event
    // and the same URL is asked again, which is why /m is asked three times although /b is in the
    // list. A forced update needs both the URL and the CheckForceUpdate switch; with the URL alone
    // the flow goes on to SDKFlow.
    const struct {
        const char* name;
        std::vector<std::string> urls;
        // Replies for one path are used up in order: the case with three replies for /m gets the
        // answer without data first, then the garbage, then kHappy.
        std::vector<std::pair<std::string, std::vector<Reply>>> scripts;
        std::vector<std::string> paths;  // requests the server saw
        std::vector<std::string> ends;   // the end and force-update events, in order
        // This also picks the condition the case waits for.
        const char* flow;                // where the flow stands at the end
    } cases[] = {
        {"500 then the next URL", {server.Url("/a"), server.Url("/b")}, {{"/a", {Reply{500, "{}"}}}, {"/b", {Reply{200, kHappy}}}},
         {"/a", "/b"},
         {"request_manifest_flow_end_request request_manifest_success=false manifest_url=/a request_error=*",
          "request_manifest_flow_end_request request_manifest_success=true manifest_url=/b"},
         "SDKFlow"},
        {"refused connection then the next URL", {closed, server.Url("/b")}, {{"/b", {Reply{200, kHappy}}}}, {"/b"},
         {"request_manifest_flow_end_request request_manifest_success=false manifest_url=/gone request_error=*",
          "request_manifest_flow_end_request request_manifest_success=true manifest_url=/b"},
         "SDKFlow"},
        {"closed without an answer", {server.Url("/a"), server.Url("/b")},
         {{"/a", {Reply{0, "", Reply::Kind::Refuse}}}, {"/b", {Reply{200, kHappy}}}}, {"/a", "/b"},
         {"request_manifest_flow_end_request request_manifest_success=false manifest_url=/a request_error=*",
          "request_manifest_flow_end_request request_manifest_success=true manifest_url=/b"},
         "SDKFlow"},
        {"redirect", {server.Url("/m")},
         {{"/m", {Reply{200, R"({"success":true,"data":{"redirectServerUrl":")" + api + R"(|srv-b|","bundleR":"r2",
                             "featureToggles":{"R":{"enabled":true}}}})"}}},
          {"/api/linden2/v1/manifest", {Reply{200, kHappy}}}},
         {"/m", "/api/linden2/v1/manifest"},
         {"request_manifest_flow_end_request request_redirect=" + api + "|srv-b| request_manifest_success=redirect "
          "manifest_url=/m",
          "request_manifest_flow_end_request request_manifest_success=true manifest_url=/api/linden2/v1/manifest"},
         "SDKFlow"},
        {"redirect without /api/", {server.Url("/m")},
         {{"/m", {Reply{200, R"({"success":true,"data":{"redirectServerUrl":"srv-b|srv-c"}})"}, Reply{200, kHappy}}}},
         {"/m", "/m"},
         {"request_manifest_flow_end_request request_redirect=srv-b|srv-c request_manifest_success=redirect manifest_url=/m",
          "request_manifest_flow_end_request request_manifest_success=true manifest_url=/m"},
         "SDKFlow"},
        {"success false without data", {server.Url("/m")}, {{"/m", {Reply{200, R"({"success":false})"}}}}, {"/m"}, {}, "SDKFlow"},
        {"success without data, garbage, then an answer", {server.Url("/m"), server.Url("/b")},
         {{"/m", {Reply{200, R"({"success":true})"}, Reply{200, "<html>"}, Reply{200, kHappy}}}}, {"/m", "/m", "/m"},
         {"request_manifest_flow_end_request request_manifest_success=true manifest_url=/m"}, "SDKFlow"},
        {"unsafe bundleR is retried", {server.Url("/m")},
         {{"/m", {Reply{200, R"({"success":true,"data":{"bundleR":"../up"}})"}, Reply{200, kHappy}}}}, {"/m", "/m"},
         {"request_manifest_flow_end_request request_manifest_success=true manifest_url=/m"}, "SDKFlow"},
        {"forced update", {server.Url("/m")},
         {{"/m", {Reply{200, R"({"success":true,"data":{"forceUpdateUrl":"https://store/app",
                                 "featureToggles":{"CheckForceUpdate":{"enabled":true}}}})"}}}},
         {"/m"},
         {"request_manifest_flow_force_update force_update_url=https://store/app manifest_url=/m"}, "RequestManifestFlow"},
        {"force-update URL without the check", {server.Url("/m")},
         {{"/m", {Reply{200, R"({"success":true,"data":{"forceUpdateUrl":"https://store/app"}})"}}}}, {"/m"},
         {"request_manifest_flow_end_request request_manifest_success=true manifest_url=/m"}, "SDKFlow"},
        {"plain http off loopback is never sent", {"http://192.0.2.1/far", server.Url("/b")}, {{"/b", {Reply{200, kHappy}}}},
         {"/b"},
         {"request_manifest_flow_end_request request_manifest_success=false manifest_url=/far request_error=*",
          "request_manifest_flow_end_request request_manifest_success=true manifest_url=/b"},
         "SDKFlow"},
    };
    for (const auto& c : cases) {
        for (const auto& [path, replies] : c.scripts) server.Script(path, replies);
        // The server's list still holds the requests of earlier cases, so the count is taken
        // before Run and only later entries are compared.
        const auto before = server.Targets().size();
        const std::string flow = c.flow;
        const bool finished = Run(c.urls, [&] {
            // A forced update stays in the manifest flow, so waiting for SDKFlow would use up the
            // five seconds. Such a case waits for its event in the trace.
            if (flow == "SDKFlow") return InSdk();
            return std::any_of(trace.begin(), trace.end(), [](const std::string& l) { return l.find("force_update") != std::string::npos; });
        });
        // The checks don't stop the test, so one failing case still lets the others run, and the
        // name tells which one failed.
        EXPECT_TRUE(finished) << c.name;
        const auto paths = Paths(server, before);
        EXPECT_THAT(paths, ElementsAreArray(c.paths)) << c.name;
        std::vector<std::string> ends;
        for (const auto& line : Trace()) {
            // The blank after force_update matches the end of the event name and not the
            // force_update_url field.
            if (line.find("end_request") != std::string::npos || line.find("force_update ") != std::string::npos) {
                // Takes the flow_name field out of the line: "request_manifest_flow_end_request
                // flow_name=RequestManifestFlow request_manifest_success=true" becomes
                // "request_manifest_flow_end_request request_manifest_success=true". It needs
                // another field after flow_name, as the second part starts at the blank behind it.
                ends.push_back(line.substr(0, line.find(" flow_name=")) + line.substr(line.find(" ", line.find("flow_name="))));
            }
        }
        EXPECT_THAT(ends, ElementsAreArray(c.ends)) << c.name;
        EXPECT_EQ(Current(), c.flow) << c.name;
    }
}

TEST_F(RequestManifestFlowIntegration, TheForcedUpdateAndTheRedirectLeaveTheirMarks) {
    const std::string api = server.Url("/api/x");
    // The first answer carries content and a switch next to its redirect, so the checks below can
    // tell whether any of it outlives the second answer.
    server.Script("/m", {Reply{200, R"({"success":true,"data":{"redirectServerUrl":")" + api + R"(|srv-b|",
                                      "bundleCdn":"https://c1","clientPlatform":"android","clientChannel":"googleplay",
                                      "bundleR":"r2","featureToggles":{"R":{"enabled":true}}}})"}});
    server.Script("/api/linden2/v1/manifest",
                  {Reply{200, R"({"success":true,"data":{"forceUpdateUrl":"https://store/app",
                                "featureToggles":{"CheckForceUpdate":{"enabled":true}}}})"}});
    // The flow never reaches SDKFlow here, so the wait is for the update screen to be recorded.
    ASSERT_TRUE(Run({server.Url("/m")}, [&] { return !updates.empty(); }));
    const auto config = Corvel::Flows::ServerConfig::Config();
    // The redirect list is split at the bars, and its trailing bar adds no empty entry.
    EXPECT_THAT(config->WebUrl, ElementsAre(api, "srv-b"));
    // Only the first address contains /api/, so a single manifest URL is built, and it replaces
    // the list Run had set.
    EXPECT_THAT(config->ManifestUrl, ElementsAre(server.Url("/api/linden2/v1/manifest")));
    EXPECT_TRUE(config->CdnUrl.empty());  // the second answer has no content URLs
    // Neither the 3.2.1 from Run nor the r2 of the first answer is left.
    EXPECT_FALSE(config->ResVersion);
    // The table holds the latest answer's switches only; R came with the first.
    EXPECT_FALSE(ManifestFeatureToggle::Instance().IsFeatureEnabled("R"));
    EXPECT_THAT(updates, ElementsAre("ForceUpdatePanel"));
    EXPECT_EQ(Current(), "RequestManifestFlow");
}

// In the old form a switch is a plain string in place of an object. "ON" is an accepted word and
// "2" a positive integer, while "0" and "yes" count as off. The rest of the answer is still
// applied, so bundleR sets the version.
TEST_F(RequestManifestFlowIntegration, AnOldFormAnswerEnablesItsTrueValues) {
    server.Script("/m", {Reply{200, R"({"success":true,"data":{"bundleR":"r5",
                                      "featureToggles":{"A":"ON","B":"2","C":"0","D":"yes"}}})"}});
    ASSERT_TRUE(Run({server.Url("/m")}, [&] { return InSdk(); }));
    const auto& toggle = ManifestFeatureToggle::Instance();
    EXPECT_TRUE(toggle.IsFeatureEnabled("A"));
    EXPECT_TRUE(toggle.IsFeatureEnabled("B"));
    EXPECT_FALSE(toggle.IsFeatureEnabled("C"));
    EXPECT_FALSE(toggle.IsFeatureEnabled("D"));
    EXPECT_EQ(Corvel::Flows::ServerConfig::Config()->ResVersion, "r5");
    EXPECT_TRUE(Corvel::Flows::ServerConfig::Config()->CdnUrl.empty());
}

TEST_F(RequestManifestFlowIntegration, LeavingWhileARequestStallsDropsIt) {
    server.Script("/s", {Reply{0, "", Reply::Kind::Stall}});
    // Waiting until the server has seen the request makes sure that it is under way when the flow
    // is left.
    ASSERT_TRUE(Run({server.Url("/s")}, [&] { return !server.Targets().empty(); }));
    flows->SwitchFlow<LaunchTesting::ParkFlow>();
    // A completion that still reached the flow would have to show up during these steps, as an end
    // event in the trace.
    Step(30);
    EXPECT_EQ(Current(), "ParkFlow");
    for (const auto& line : trace) EXPECT_EQ(line.find("end_request"), std::string::npos) << line;
    server.Stop();  // wakes the stalled connection
}

TEST_F(RequestManifestFlowIntegration, AnEmptyManifestListSendsNothing) {
    // False is the wanted result: nothing is ever sent, so this test takes the full five seconds.
    EXPECT_FALSE(Run({}, [&] { return !server.Targets().empty(); }));
    EXPECT_TRUE(server.Targets().empty());
    // With nothing to ask, the flow stays where it is, and the log message is the sign of it.
    EXPECT_EQ(Current(), "RequestManifestFlow");
    bool logged = false;
    for (const auto& entry : recording.Sink().Entries()) logged |= entry.message.find("No manifest URL") != std::string::npos;
    EXPECT_TRUE(logged);
}

TEST_F(RequestManifestFlowIntegration, TheManifestComesFromPythonsHttpServer) {
    // Written before the server starts, as its reply comes from this folder. Python's server
    // ignores the query when it looks up a file, so the manifest parameters don't get in the way.
    folder.Write("site/manifest.json", kHappy);
    const int port = ClosedPort();
    Testing::ChildProcess python({"/usr/bin/python3", "-m", "http.server", "--bind", "127.0.0.1", std::to_string(port),
                                            "--directory", (folder / "site").string()});
    // Until it listens, bounded.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (;;) {
        // Every try uses a new socket, and the error code overload reports a refused connection
        // without throwing, so the loop can wait and try again.
        boost::asio::io_context context;
        boost::asio::ip::tcp::socket probe(context);
        boost::system::error_code error;
        probe.connect({boost::asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(port)}, error);
        if (!error) break;
        ASSERT_LT(std::chrono::steady_clock::now(), deadline);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_TRUE(Run({"http://127.0.0.1:" + std::to_string(port) + "/manifest.json"}, [&] { return InSdk(); }));
    EXPECT_THAT(Corvel::Flows::ServerConfig::Config()->CdnUrl,
                ElementsAre("https://c1/android/googleplay", "https://c2/android/googleplay"));
    python.Stop();
}

// Run can't be used here, since it starts in ParkFlow; this test needs InitFlow as the first flow
// and so has its own bounded loop.
TEST_F(RequestManifestFlowIntegration, InitFlowSetsEnglishAndGoesOnWithoutAnUpdateScreen) {
    // An answer with success false and no data lets the manifest flow go on, so the chain reaches
    // SDKFlow without any content.
    server.Script("/m", {Reply{200, R"({"success":false})"}});
    auto config = std::make_shared<Corvel::Flows::ServerConfig>();
    config->ManifestUrl = {server.Url("/m")};
    config->SDKUrl = {"http://127.0.0.1:9/sdk"};
    Corvel::Flows::ServerConfig::SetConfig(config);
    std::vector<std::unique_ptr<Framework::Flow::FlowBase>> list;
    list.push_back(std::make_unique<Corvel::InitFlow>());
    list.push_back(std::make_unique<RequestManifestFlow>());
    list.push_back(std::make_unique<Corvel::SDKFlow>());
    Start(std::move(list), Framework::TypeOf<Corvel::InitFlow>());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!InSdk() && std::chrono::steady_clock::now() < deadline) {
        Step();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_TRUE(InSdk());
    bool warned = false;
    for (const auto& m : console) warned |= m.type == Engine::LogType::Warning && m.condition.find("No UpdateUI") != std::string::npos;
    EXPECT_TRUE(warned);
    // InitFlow is gone from the manager once it has been left.
    EXPECT_FALSE(flows->HasFlow<Corvel::InitFlow>());
    // The other flows leave events in the same trace, so only the presence of these two is
    // checked.
    EXPECT_THAT(trace, ::testing::IsSupersetOf({"game_flow_start flow_name=InitFlow",
                                                "game_flow_end flow_name=InitFlow flow_duration_ms=*"}));
}

}  // namespace
