/*
 * Sends real requests through the HTTP manager over both transports, and checks what reaches the
 * peer and what the handle reports. SetUp puts two HTTP components on one object, one per
 * transport, and Use switches between them by calling OnInit again, which affects later requests
 * but not those already sent. A test sends, runs frames until its handle is done, reads the result
 * and releases the handle. The Python peer echoes requests and keeps counters, which tests compare
 * before and after an action.
 */
#include "engine/EngineHostFixture.h"
#include "framework/http/IHttpManager.h"
#include "net/NetTypes.h"
#include "net/engine/EngineWebRequestHelper.h"
#include "net/engine/HttpComponent.h"
#include "platform/engine/Engine.h"
#include "platform/http/HttpClient.h"
#include "support/http/HttpPeerSuite.h"
#include "support/http/NginxServer.h"
#include "support/http/PythonHttpServer.h"
#include "support/WaitUntil.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace NetTest {
namespace {

using Framework::FrameworkManager;
using Framework::Http::HttpRequestParam;
using Framework::Http::IHttpHandle;
using Framework::Http::IHttpManager;
using Testing::Hex;
using Bytes = std::vector<std::uint8_t>;
using Headers = HttpRequestParam::HeaderMap;

enum class Transport { Default, Engine };

const char* NameOf(Transport transport) { return transport == Transport::Default ? "default" : "engine"; }

// The HTTP manager made by the HTTP component, with either transport, on a
// fresh engine, against one Python peer for the whole suite. Frames run
// while the tests wait, so that completions come back on the main thread.
class HttpTransportsIntegrationThreads : public EngineHostTest::EngineHostFixture {
protected:
    // The peer lives as long as the suite, so its counters carry over from one test to the next.
    // Tests must compare differences, not totals.
    static void SetUpTestSuite() { server = std::make_unique<Testing::PythonHttpServer>(); }
    static void TearDownTestSuite() { server.reset(); }

    void SetUp() override {
        EngineHostFixture::SetUp();
        Framework::Net::RegisterNetTypes();
        mSettings = Http::HttpClient::Shared().Settings();
        auto& object = Engine::SceneObject::Create("Http");
        mByName = &object.AddComponent<EngineFramework::HttpComponent>();
        mScene = &object.AddComponent<EngineFramework::HttpComponent>();
        mScene->SetCustomHttpCustomHelper(&object.AddComponent<EngineFramework::EngineWebRequestHelper>());
        mByName->OnInit();
        // Fetched once, although Use calls OnInit again later: the tests rely on that changing the
        // transport of this same manager.
        http = FrameworkManager::GetManager<IHttpManager>();
    }
    void TearDown() override {
        // The client is shared by the whole process, so a CA file set by one test would otherwise
        // still be in force in the next.
        Http::HttpClient::Shared().SetSettings(mSettings);
        EngineHostFixture::TearDown();
    }

    // Requests issued from now on go through this transport.
    void Use(Transport transport) { (transport == Transport::Default ? mByName : mScene)->OnInit(); }

    static std::string Url(std::string_view path) { return server->Url(path); }

    // The description passes to the manager with the request, so callers have just the returned
    // handle to release. The timeout is in seconds.
    IHttpHandle* Send(std::string url, std::string method, std::optional<Headers> headers, std::string text,
                      std::string responseType = "json", float timeout = 10) {
        return http->Request(url, HttpRequestParam::Create(method, std::move(headers), text, responseType, timeout));
    }
    IHttpHandle* SendBytes(std::string url, std::string method, std::optional<Headers> headers, Bytes bytes,
                           std::string responseType = "json") {
        return http->Request(url, HttpRequestParam::Create(method, std::move(headers), std::move(bytes), responseType, 10));
    }

    // Runs frames until every handle is done.
    bool Finish(const std::vector<IHttpHandle*>& handles) {
        // The handles must stay unreleased while this runs, since they are asked again after every
        // frame.
        return Testing::WaitUntil(
            [&] { return std::all_of(handles.begin(), handles.end(), [](IHttpHandle* h) { return h->IsDone(); }); },
            [&] { Frames(1); });
    }
    // The echo of a finished request.
    nlohmann::json Echo(IHttpHandle* handle) {
        // This and the next check don't stop the function, which has to return a value. Without a
        // text body the echo is a null JSON value.
        EXPECT_TRUE(Finish({handle}));
        EXPECT_EQ(handle->Error(), "");
        nlohmann::json echo = handle->Text() ? nlohmann::json::parse(*handle->Text()) : nlohmann::json();
        // The handle is used up here, so callers must not touch it after Echo returns.
        handle->Release();
        return echo;
    }
    static int Stat(const char* key) {
        Http::HttpRequest request;
        request.url = Url("/stats");
        // This request goes around the manager, so it never shows in the manager's list of pending
        // requests. The peer does not count it under "requests" either, or two readings in a row
        // could not be equal. A failed fetch or an unknown key gives -1.
        const Http::HttpOutcome outcome = Testing::Fetch(std::move(request));
        return outcome ? Testing::Json(*outcome).value(key, -1) : -1;
    }

    static inline std::unique_ptr<Testing::PythonHttpServer> server;
    IHttpManager* http = nullptr;
    // As they were before the test.
    Http::HttpSettings mSettings;

private:
    EngineFramework::HttpComponent* mByName = nullptr;
    EngineFramework::HttpComponent* mScene = nullptr;
};

TEST_F(HttpTransportsIntegrationThreads, TheDefaultTransportPostsTextAsUtf8Json) {
    // The escapes are the UTF-8 bytes of two non-ASCII characters. The peer's echo is compared as
    // hex, so any re-encoding on the way would show.
    const std::string text = "{\"name\":\"Zo\xC3\xAB \xE2\x9C\x93\"}";
    // The lower-case method arrives as POST, and the caller's Content-Type gives way to the JSON
    // one. A header name with a space in it is left out while the rest of the request is still
    // sent.
    const nlohmann::json echo =
        Echo(Send(Url("/echo"), "post", Headers{{"Content-Type", "text/plain"}, {"X-A", "1"}, {"Bad Name", "x"}}, text));
    EXPECT_EQ(echo["method"], "POST");
    EXPECT_EQ(echo["body"], Hex(text));
    EXPECT_EQ(echo["headers"].value("content-type", ""), "application/json; charset=utf-8");
    EXPECT_EQ(echo["headers"].value("x-a", ""), "1");
    EXPECT_FALSE(echo["headers"].contains("bad name"));

    // A byte body gets no content type. The zero byte in front would cut the body short if it were
    // handled as a C string.
    const nlohmann::json raw = Echo(SendBytes(Url("/echo"), "POST", std::nullopt, Bytes{0x00, 0xFF}));
    EXPECT_EQ(raw["body"], "00ff");
    EXPECT_FALSE(raw["headers"].contains("content-type"));
}

TEST_F(HttpTransportsIntegrationThreads, OtherMethodsGoAsGetWithoutABodyOnTheDefaultTransport) {
    for (const char* method : {"PUT", "DELETE", "patch", "GET"}) {
        SCOPED_TRACE(method);
        const nlohmann::json echo = Echo(Send(Url("/echo"), method, Headers{{"X-A", "1"}}, "body"));
        EXPECT_EQ(echo["method"], "GET");
        EXPECT_EQ(echo["body"], "");
        // Not even an empty body is announced, although the request was given the text "body". The
        // headers, in contrast, are kept.
        EXPECT_FALSE(echo["headers"].contains("content-length"));
        EXPECT_EQ(echo["headers"].value("x-a", ""), "1");
    }
}

TEST_F(HttpTransportsIntegrationThreads, AFailureStatusGivesAnErrorNamingItAndNoBody) {
    // Both transports fail on the same status but word it differently: the engine one gives the
    // status line. Callers that compare error texts depend on the transport in use.
    for (const auto& [transport, error] : {std::pair{Transport::Default, "The server answered 404 (Not Found)."},
                                           std::pair{Transport::Engine, "HTTP/1.1 404 Not Found"}}) {
        SCOPED_TRACE(NameOf(transport));
        Use(transport);
        IHttpHandle* handle = Send(Url("/status/404"), "GET", std::nullopt, "", "text");
        ASSERT_TRUE(Finish({handle}));
        EXPECT_EQ(handle->Error(), error);
        EXPECT_EQ(handle->Text(), std::nullopt);
        EXPECT_EQ(handle->Bytes(), std::nullopt);
        handle->Release();
    }
}

TEST_F(HttpTransportsIntegrationThreads, TheDefaultTransportTakesMillisecondsTheEngineOneWholeSeconds) {
    struct Case {
        Transport transport;
        float timeout;
        int answerMs;
        bool passes;
    };
    // On the default transport 2.9 s is 2900 ms, enough for an answer after 2500 ms, while the
    // engine one cuts it to 2 s and gives up first. A limit of 0.4 s fails on both, so the engine
    // transport does not take the lost fraction to mean no limit.
    const std::vector<Case> cases = {{Transport::Default, 2.9f, 2500, true},
                                     {Transport::Default, 0.4f, 1500, false},
                                     {Transport::Engine, 2.9f, 2500, false},
                                     {Transport::Engine, 0.4f, 1500, false}};
    // All at once, so that the test takes as long as the longest.
    std::vector<IHttpHandle*> handles;
    for (const Case& c : cases) {
        // The transport changes while earlier requests are still pending, and those go on with the
        // one they were sent through.
        Use(c.transport);
        handles.push_back(
            Send(Url("/slow?ms=" + std::to_string(c.answerMs)), "GET", std::nullopt, "", "json", c.timeout));
    }
    ASSERT_TRUE(Finish(handles));
    // Handles were added in the order of the cases, so one index fits both lists. A case passes
    // with an empty error and a text, and fails with an error and no text.
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(std::string(NameOf(cases[i].transport)) + " " + std::to_string(cases[i].timeout) + " s");
        EXPECT_EQ(handles[i]->Error().empty(), cases[i].passes) << handles[i]->Error();
        EXPECT_EQ(handles[i]->Text().has_value(), cases[i].passes);
        handles[i]->Release();
    }
}

TEST_F(HttpTransportsIntegrationThreads, ReleasingAPendingRequestDropsItsConnection) {
    const int dropped = Stat("dropped");
    const int started = Stat("slow_started");
    // Kept in a variable so that its pool state can still be watched once the handle is gone.
    HttpRequestParam* param = HttpRequestParam::Create("GET", std::nullopt, "", "json", 10);
    IHttpHandle* handle = http->Request(Url("/slow?ms=5000"), param);
    // Released before the peer had started on it, the request might have no connection to drop.
    // With the answer due after 5 s and a timeout of 10 s, it is still pending when released.
    ASSERT_TRUE(Testing::WaitUntil([&] { return Stat("slow_started") > started; }, [&] { Frames(1); }));
    handle->Release();
    // The handle leaves the list within Release, with no frame run, while the connection closes
    // some time later.
    EXPECT_THAT(http->TotalRequests().Items(), ::testing::IsEmpty());
    EXPECT_TRUE(Testing::WaitUntil([&] { return Stat("dropped") > dropped; }, [&] { Frames(1); }));
    // The dropped request still completes, into nothing, and gives its
    // description back.
    EXPECT_TRUE(Testing::WaitUntil([&] { return param->PoolState() == Framework::ReferenceState::Free; },
                                   [&] { Frames(1); }));
}

TEST_F(HttpTransportsIntegrationThreads, RefusedRequestsFailAtOnceAndSendNothing) {
    struct Case {
        const char* name;
        Transport transport;
        std::string url;
        std::optional<Headers> headers;
        std::string error;
    };
    // A line break refuses the whole request, unlike the name with a space above, which is merely
    // left out. A CR LF in a value would otherwise begin a header line of its own. The error shows
    // the control character in escaped form, a line feed as \x0A.
    const std::vector<Case> cases = {
        {"CR LF in a header", Transport::Default, Url("/echo"), Headers{{"X-A", "1\r\nX-Injected: 1"}},
         "The header 'X-A' contains a line break or a NUL character."},
        {"LF in a header name", Transport::Default, Url("/echo"), Headers{{"X-A\n", "1"}},
         "The header 'X-A\\x0A' contains a line break or a NUL character."},
        {"a file URL", Transport::Default, "file:///etc/hostname", std::nullopt,
         "Only http and https URLs are supported."},
        {"a file URL", Transport::Engine, "file:///etc/hostname", std::nullopt,
         "Only http and https URLs are supported."},
    };
    const int requests = Stat("requests");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(NameOf(c.transport)) + ", " + c.name);
        Use(c.transport);
        IHttpHandle* handle = Send(c.url, "GET", c.headers, "");
        ASSERT_TRUE(Finish({handle}));
        EXPECT_EQ(handle->Error(), c.error);
        EXPECT_EQ(handle->Text(), std::nullopt);
        handle->Release();
    }
    // The same count as before the loop shows that none of the four requests reached the peer.
    EXPECT_EQ(Stat("requests"), requests);
}

TEST_F(HttpTransportsIntegrationThreads, TheResponseTypeGivesBytesOrTextOnBothTransports) {
    // This server's certificate comes with its own CA, which the client learns about just through
    // caFile below.
    Testing::NginxServer nginx({.tls = true, .serverDirectives = {}});
    const std::string body = "{\"ok\":true}";
    std::ofstream(nginx.DocumentRoot() / "answer.json") << body;
    struct Case {
        Transport transport;
        const char* responseType;
        bool trusted;
    };
    std::vector<Case> cases;
    // Four trusted response types and one untrusted request for each transport make ten cases.
    for (const Transport transport : {Transport::Default, Transport::Engine}) {
        for (const char* type : {"arraybuffer", "json", "blob", "text"}) cases.push_back({transport, type, true});
        cases.push_back({transport, "json", false});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(NameOf(c.transport)) + ", " + c.responseType + (c.trusted ? "" : ", untrusted"));
        // Starting from the saved settings keeps the CA file of the case before out of an
        // untrusted case.
        Http::HttpSettings settings = mSettings;
        if (c.trusted) settings.caFile = nginx.CaFile().string();
        Http::HttpClient::Shared().SetSettings(settings);
        Use(c.transport);
        IHttpHandle* handle = Send(nginx.Url("/answer.json"), "GET", std::nullopt, "", c.responseType);
        ASSERT_TRUE(Finish({handle}));
        // "json" and "text" fill Text, "arraybuffer" and "blob" fill Bytes, and the other one
        // stays empty.
        const bool text = std::string_view(c.responseType) == "json" || std::string_view(c.responseType) == "text";
        if (!c.trusted) {
            // The wording of a certificate error is left open. What counts is that there is an
            // error and that no part of the body is handed out.
            EXPECT_NE(handle->Error(), "");
            EXPECT_FALSE(handle->Text() || handle->Bytes());
        } else if (text) {
            EXPECT_EQ(handle->Text(), body) << handle->Error();
            EXPECT_EQ(handle->Bytes(), std::nullopt);
        } else {
            EXPECT_EQ(handle->Bytes(), Bytes(body.begin(), body.end())) << handle->Error();
            EXPECT_EQ(handle->Text(), std::nullopt);
        }
        handle->Release();
    }
}

TEST_F(HttpTransportsIntegrationThreads, TheEngineTransportPostsHeadersAsAFormElseTheRawBody) {
    Use(Transport::Engine);
    // On this transport the headers of a POST become form fields, so a with the value 1 is sent as
    // the body "a=1" and the given text is dropped.
    const nlohmann::json form = Echo(Send(Url("/echo"), "POST", Headers{{"a", "1"}}, "not sent"));
    EXPECT_EQ(form["body"], Hex("a=1"));
    EXPECT_EQ(form["headers"].value("content-type", ""), "application/x-www-form-urlencoded");

    // An empty header map counts as no headers, so the raw body is sent just as with nullopt
    // below.
    const nlohmann::json raw = Echo(SendBytes(Url("/echo"), "post", Headers{}, Bytes{0x00, 0xFF, 0x10}));
    EXPECT_EQ(raw["body"], "00ff10");

    const nlohmann::json text = Echo(Send(Url("/echo"), "POST", std::nullopt, "plain"));
    EXPECT_EQ(text["body"], Hex("plain"));

    // A GET here sends neither the body nor the headers, whereas the default transport passes X-A
    // on.
    const nlohmann::json get = Echo(Send(Url("/echo"), "get", Headers{{"X-A", "1"}}, "not sent"));
    EXPECT_EQ(get["method"], "GET");
    EXPECT_EQ(get["body"], "");
    EXPECT_FALSE(get["headers"].contains("x-a"));
}

TEST_F(HttpTransportsIntegrationThreads, AnotherMethodOnTheEngineTransportCompletesWithItsError) {
    Use(Transport::Engine);
    const int requests = Stat("requests");
    // Cleared so that the last console entry can be taken for the one made by this request.
    console.clear();
    IHttpHandle* handle = Send(Url("/echo"), "PATCH", std::nullopt, "");
    // Checked without running a frame: an unsupported method completes within the call. The
    // message goes to the handle and, as an exception entry, to the console.
    EXPECT_TRUE(handle->IsDone());
    EXPECT_EQ(handle->Error(), "Request is unsupported.");
    handle->Release();
    ASSERT_FALSE(console.empty());
    EXPECT_THAT(console.back().condition, ::testing::HasSubstr("Request is unsupported."));
    EXPECT_EQ(console.back().type, Engine::LogType::Exception);
    EXPECT_EQ(Stat("requests"), requests);
}

TEST_F(HttpTransportsIntegrationThreads, CompletionsOfMainThreadRequestsComeBackOnTheMainThread) {
    for (const Transport transport : {Transport::Default, Transport::Engine}) {
        SCOPED_TRACE(NameOf(transport));
        Use(transport);
        IHttpHandle* handle = Send(Url("/echo"), "GET", std::nullopt, "");
        // Left empty until the callback runs, so a callback that never came fails the comparison
        // as well as one on another thread.
        std::optional<bool> onMainThread;
        handle->AddCompleted([&](IHttpHandle*) { onMainThread = Engine::IsMainThread(); });
        ASSERT_TRUE(Finish({handle}));
        EXPECT_EQ(onMainThread, true);
        handle->Release();
    }
}

}  // namespace
}  // namespace NetTest
