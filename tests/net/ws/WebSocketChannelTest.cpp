/*
 * Drives the WebSocket client, the WebSocketChannel and a CommonChannel over WsConnection against
 * local servers, and checks the events, close texts and handles that come out. The test thread
 * plays the engine's main thread: a Frame runs the posted work, then the channels' updates, then
 * the framework manager's. A log turns channel events into lines, and tests run frames until
 * enough lines are there before comparing them. One server covers ordinary traffic, while a raw
 * peer sends malformed frames or stays silent. Client settings are global, so tests change them
 * before connecting and TearDown restores the defaults.
 */
#include "framework/FrameworkTypes.h"
#include "framework/module/FrameworkManager.h"
#include "net/common/CommonChannel.h"
#include "net/ws/WebSocketChannel.h"
#include "net/ws/WebSocketSettings.h"
#include "net/ws/WsConnection.h"
#include "platform/engine/Engine.h"
#include "platform/engine/services/Console.h"

#include "support/net/ChannelEventLog.h"
#include "support/net/LoopbackListeners.h"
#include "support/PoolCounts.h"
#include "support/TempFolder.h"
#include "support/TestCertificates.h"
#include "support/net/TestCodec.h"
#include "support/WaitUntil.h"
#include "support/net/RawWebSocketPeer.h"
#include "support/net/WebSocketTestServer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <condition_variable>
#include <thread>

namespace Framework::Net {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::Testing::WebSocketTestServer;
using Testing::ChannelEventLog;
using Testing::TestCodec;
using Testing::TestMessage;

// Engine frames on this thread: the posted notifications, the channel's
// update, then the event manager's.
class WebSocketFixture : public ::testing::Test {
protected:
    // The order matters: the engine is reset before the framework types are registered, and the
    // event manager must exist before the log is built over it.
    void SetUp() override {
        Engine::Reset();
        RegisterFrameworkTypes();
        events = FrameworkManager::CreateManager<Event::IEventManager>();
        log = std::make_unique<ChannelEventLog>(events);
        consoleToken = Engine::Console::LogMessageReceived().Add(
            [this](std::string_view condition, std::string_view, Engine::LogType) {
                // The test reads the list under the same lock, so lines may be added from another
                // thread.
                std::lock_guard lock(consoleLock);
                console.emplace_back(condition);
            });
    }
    void TearDown() override {
        // The channels are destroyed but not yet freed, because the frames run below still update
        // them while their clients wind down.
        if (channel) channel->Destroy();
        if (common) common->Destroy();
        // No client may still post to the engine once the test is over.
        EXPECT_TRUE(FramesUntil([] { return Sockets::WebSocketClient::LiveCount() == 0; }));
        channel.reset();
        common.reset();
        Engine::Console::LogMessageReceived().Remove(consoleToken);
        // The log was built over the event manager, so it goes before the framework is shut down.
        log.reset();
        FrameworkManager::Shutdown();
        // The settings are shared by the whole process. Without this, a short timeout or small cap
        // set by one test would carry over into the next.
        WebSocketClientSettings() = DefaultWebSocketClientSettings();
        Engine::Reset();
    }

    // The elapse is passed as both time values. With the default of 0 the channels see no time
    // pass however many frames run, so their own time limits move just in tests that pass a value.
    void Frame(float elapse = 0) {
        Engine::RunFrame();
        if (channel) channel->Update(elapse, elapse);
        if (common) common->Update(elapse, elapse);
        FrameworkManager::Update(elapse, elapse, ++frame);
    }
    // Runs a frame between checks and gives up after 20 seconds of real time, so a condition that
    // cannot be met fails the test instead of hanging it.
    bool FramesUntil(const std::function<bool()>& done) {
        return ::Testing::WaitUntil(done, [&] { Frame(); }, std::chrono::seconds(20));
    }
    // Waits for a total number of lines since the log was last cleared, not for that many new
    // ones.
    bool Logged(std::size_t count) {
        return FramesUntil([&] { return log->lines.size() >= count; });
    }

    // Builds a channel without connecting it. A second call frees the channel from the first, so
    // references to that one become invalid; tests that loop call Destroy before they get here
    // again.
    WebSocketChannel& MakeChannel() {
        channel = std::make_unique<WebSocketChannel>("ws");
        channel->AddDecoderAsyncHandler(&codec.async);
        channel->AddEncoderAsyncHandler(&codec.async);
        channel->AddReceivePostProcessingHandler(&codec);
        channel->AddSendPreProcesHandler(&codec);
        return *channel;
    }
    // A common channel over WsConnection with the test codec, connecting to `url`.
    void ConnectCommon(const std::string& url) {
        auto sockets = std::make_shared<SocketManager>();
        // The socket manager is told which connection type to make before the channel receives it
        // and connects.
        sockets->SetWebSocketType(&WsConnection::Make);
        common = std::make_unique<CommonChannel>("common");
        common->SetMeta(sockets, ChannelType::WebSocket);
        common->AddDecoderAsyncHandler(&codec.async);
        common->AddEncoderAsyncHandler(&codec.async);
        common->AddSendPreProcesHandler(&codec);
        common->Connect({std::make_shared<WebSocketConnectOption>(url)});
    }

    // Declared before the channels, which are given pointers to it, so it is destroyed after them.
    TestCodec codec;
    Event::IEventManager* events = nullptr;
    std::unique_ptr<ChannelEventLog> log;
    std::unique_ptr<WebSocketChannel> channel;
    std::unique_ptr<CommonChannel> common;
    std::mutex consoleLock;
    std::vector<std::string> console;
    std::uint64_t consoleToken = 0;
    int frame = 0;
};

// Every case runs with the worker threads (true) and on the main thread.
class WebSocketChannelIntegrationThreads : public WebSocketFixture, public ::testing::WithParamInterface<bool> {
protected:
    // Connects in the mode of the current parameter and waits for the event. It looks at the first
    // line of the log, so a test that connects more than once must clear the log first.
    WebSocketChannel& Connected(const std::string& url) {
        auto& ws = MakeChannel();
        ws.Connect({std::make_shared<WebSocketConnectOption>(url, GetParam())});
        EXPECT_TRUE(Logged(1));
        // The "-" stands where an error text would be, and the last number rises to 1 after a
        // ReConnect.
        EXPECT_EQ(log->lines.front(), "connected ws - 0");
        EXPECT_EQ(ws.HasWorkers(), GetParam());
        return ws;
    }

    WebSocketTestServer server;
};

TEST_P(WebSocketChannelIntegrationThreads, EchoesCompleteHandlesSharedByClientSerialId) {
    auto& ws = Connected(server.Url("/echo"));
    // Both messages carry serial id 5, so the second send returns the handle that is already
    // waiting for that id.
    INetHandle* first = ws.SendWithHandle(TestMessage{5, "answer"});
    INetHandle* second = ws.SendWithHandle(TestMessage{5, "answer again"});
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    ASSERT_TRUE(Logged(3));
    EXPECT_THAT(log->lines, ElementsAre("connected ws - 0", "push ws 5 answer", "push ws 5 answer again"));
    EXPECT_TRUE(first->IsDone());
    EXPECT_FALSE(first->Error().has_value());
    // The first echo completes the handle; the second one with the same id is still pushed as an
    // event but does not replace the response.
    EXPECT_EQ(std::any_cast<std::string>(first->Response()), "answer");
    // Released once, because both pointers name the same handle.
    first->Release();
}

TEST_P(WebSocketChannelIntegrationThreads, ATextFrameIsRefused) {
    Connected(server.Url("/text"));
    // The refusal appears as a console message, so the test searches the console rather than the
    // event log.
    ASSERT_TRUE(FramesUntil([&] {
        std::lock_guard lock(consoleLock);
        return std::any_of(console.begin(), console.end(), [](const std::string& line) {
            return line.find("Only support binary.") != std::string::npos;
        });
    }));
}

TEST_P(WebSocketChannelIntegrationThreads, CloseCodesAndAbortReachTheClosedEvent) {
    struct Case {
        const char* path;
        const char* closed;
    };
    for (const Case c : {Case{"/close1000", "closed ws -"}, Case{"/close1001", "closed ws going away"}}) {
        // Cleared because Connected expects its own event on the first line and the close is then
        // looked up at index 1.
        log->lines.clear();
        Connected(server.Url(c.path));
        ASSERT_TRUE(Logged(2)) << c.path;
        // A close with code 1000 is logged without an error, whereas 1001 carries the reason the
        // server gave.
        EXPECT_EQ(log->lines[1], c.closed);
        EXPECT_EQ(channel->State(), WebSocketChannel::WebSocketState::None);
        // The next round replaces the channel, so this one is ended first.
        channel->Destroy();
    }
    log->lines.clear();
    Connected(server.Url("/abort"));
    ASSERT_TRUE(Logged(2));
    EXPECT_THAT(log->lines[1], HasSubstr("closed ws "));
    EXPECT_NE(log->lines[1], "closed ws -") << "an end without a close frame carries the transport's error";
}

TEST_P(WebSocketChannelIntegrationThreads, ALocalCloseThePeerAnswersIsANormalClosure) {
    auto& ws = Connected(server.Url("/echo"));
    ws.Close();
    ASSERT_TRUE(Logged(2));
    EXPECT_EQ(log->lines[1], "closed ws -");
    EXPECT_EQ(ws.State(), WebSocketChannel::WebSocketState::None);
}

TEST_P(WebSocketChannelIntegrationThreads, ARequeuedPackageThatAnAnswerPrunesIsNeitherSentNorReleasedTwice) {
    auto& ws = Connected(server.Url("/echo"));
    ws.SetLoginStatus(LoginStatus::OnLine);
    ws.Send(TestMessage{1, "a"});
    // Gives the channel one update to send the package before the login status changes.
    Frame();
    // Coming back online queues the cached package again; its echo is then
    // waiting and prunes it in the update that would send it.
    ws.SetLoginStatus(LoginStatus::Offline);
    ws.SetLoginStatus(LoginStatus::OnLine);
    // Runs engine frames without updating the channel. The echo can arrive and take a receive
    // buffer, which Made() shows, while the requeued package stays unsent. The next full Frame
    // then meets both in the same update.
    ASSERT_TRUE(::Testing::WaitUntil([&] { return ws.Buffers().Made() > 0; }, [] { Engine::RunFrame(); },
                                     std::chrono::seconds(20)));
    ASSERT_TRUE(Logged(2));
    for (int i = 0; i < 20; ++i) Frame();
    // Anything logged after the connect must be the echo, so a close caused by a damaged package
    // would be caught here.
    for (std::size_t i = 1; i < log->lines.size(); ++i) EXPECT_EQ(log->lines[i], "push ws 1 a");
    ws.Destroy();
    // With the channel destroyed, no package may still be taken from the pool.
    EXPECT_EQ(Framework::Testing::PooledInUse<Testing::TestPackage>(), 0);
}

TEST_P(WebSocketChannelIntegrationThreads, AFragmentedMessageArrivesWhole) {
    // The server sends at once; the push is published at once and may come
    // before the queued connected event of the same frame.
    auto& ws = MakeChannel();
    ws.Connect({std::make_shared<WebSocketConnectOption>(server.Url("/fragmented"), GetParam())});
    ASSERT_TRUE(Logged(2));
    EXPECT_THAT(log->lines, ::testing::UnorderedElementsAre("connected ws - 0", "push ws 9 fragmented"));
}

TEST_P(WebSocketChannelIntegrationThreads, AZeroLengthMessageIsDroppedByTheAsynchronousDecoder) {
    auto& ws = Connected(server.Url("/empty"));
    // A dropped message leaves no line to wait for, so the echo of this one marks the point where
    // the log can be compared.
    ws.Send(TestMessage{4, "after"});
    ASSERT_TRUE(Logged(2));
    EXPECT_THAT(log->lines, ElementsAre("connected ws - 0", "push ws 4 after"));
}

TEST_P(WebSocketChannelIntegrationThreads, AMessagePastTheCapClosesWith1009) {
    // Set before the connect, so the client is created with the small cap.
    WebSocketClientSettings().maxMessageSize = 1000;
    auto& ws = Connected(server.Url("/echo"));
    // With 5,000 characters against a cap of 1,000 bytes, the close arrives in place of an echo.
    ws.Send(TestMessage{1, std::string(5000, 'x')});
    ASSERT_TRUE(Logged(2));
    EXPECT_EQ(log->lines[1], "closed ws Message too big");
}

TEST_P(WebSocketChannelIntegrationThreads, TheSynchronousDecoderWins) {
    auto& ws = MakeChannel();
    // The channel now has a synchronous decoder beside the asynchronous one from MakeChannel. The
    // decode count of zero below shows that the asynchronous one is not used at all.
    ws.AddDecoderHandler(&codec);
    ws.Connect({std::make_shared<WebSocketConnectOption>(server.Url("/echo"), GetParam())});
    ASSERT_TRUE(Logged(1));
    ws.Send(TestMessage{2, "sync"});
    ASSERT_TRUE(Logged(2));
    EXPECT_EQ(log->lines[1], "push ws 2 sync");
    EXPECT_EQ(codec.async.decodes, 0);
}

TEST_P(WebSocketChannelIntegrationThreads, HandlesWaitOnlyWhileConnectedAndDestroyAnswersThem) {
    auto& ws = MakeChannel();
    ws.Connect({std::make_shared<WebSocketConnectOption>(server.Url("/sink"), GetParam())});
    // No frame has run since Connect, so the channel is still connecting and the send yields no
    // handle. Serial id 1 is therefore free to be used again below.
    EXPECT_EQ(ws.SendWithHandle(TestMessage{1, "early"}), nullptr) << "nothing is queued while connecting";
    ASSERT_TRUE(Logged(1));
    INetHandle* one = ws.SendWithHandle(TestMessage{1, "a"});
    INetHandle* two = ws.SendWithHandle(TestMessage{2, "b"});
    ASSERT_NE(one, nullptr);
    ASSERT_NE(two, one);
    // Gives both packages time to go out, so that Destroy meets handles that are still waiting for
    // an answer.
    for (int i = 0; i < 10; ++i) Frame();
    ws.Destroy();
    // The handles stay usable after the channel is destroyed. They end with an error and an empty
    // response, and the test still has to release them.
    for (INetHandle* handle : {one, two}) {
        EXPECT_TRUE(handle->IsDone());
        EXPECT_EQ(handle->Error(), "Channel is destroyed.");
        EXPECT_FALSE(handle->Response().has_value());
        handle->Release();
    }
}

TEST_P(WebSocketChannelIntegrationThreads, CloseWhileConnectingNeverEndsConnected) {
    auto& ws = MakeChannel();
    ws.Connect({std::make_shared<WebSocketConnectOption>(server.Url("/echo"), GetParam())});
    // No frame runs between Connect and Close, so the opening has had no chance to be reported on
    // this thread.
    ws.Close();
    // The workers are gone as soon as Close returns, while the state needs further frames to reach
    // None.
    EXPECT_FALSE(ws.HasWorkers());
    ASSERT_TRUE(FramesUntil([&] { return ws.State() == WebSocketChannel::WebSocketState::None; }));
    // An opening that completed late would be logged in these frames and break the two checks that
    // follow.
    for (int i = 0; i < 20; ++i) Frame();
    EXPECT_TRUE(log->lines.empty());
    EXPECT_EQ(ws.State(), WebSocketChannel::WebSocketState::None);
}

TEST_P(WebSocketChannelIntegrationThreads, SteadyEchoTrafficReusesItsReceiveArrays) {
    auto& ws = Connected(server.Url("/echo"));
    // Waits for each echo before the next message goes out, so one round trip is under way at a
    // time.
    const auto echo = [&](std::uint32_t serial) {
        ws.Send(TestMessage{serial, std::string(100, 'e')});
        return Logged(log->lines.size() + 1);
    };
    ASSERT_TRUE(echo(1));
    // Counted after the first echo, when the arrays needed for this traffic have been made. The 28
    // further echoes must manage with them.
    const auto made = ws.Buffers().Made();
    for (std::uint32_t i = 2; i < 30; ++i) ASSERT_TRUE(echo(i));
    EXPECT_EQ(ws.Buffers().Made(), made);
}

// Names the two runs of each case Workers and MainThread in the test output.
INSTANTIATE_TEST_SUITE_P(Modes, WebSocketChannelIntegrationThreads, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Workers" : "MainThread"; });

using WebSocketChannelIntegration = WebSocketFixture;

TEST_F(WebSocketChannelIntegration, ANeverAnsweringListenerTimesOutOnScaledTime) {
    ::Testing::SilentListener silent;
    auto& ws = MakeChannel();
    ws.Connect({std::make_shared<WebSocketConnectOption>("ws://127.0.0.1:" + std::to_string(silent.Port()) + "/", false)});
    // Each frame counts as one second, so 29 pass without a result and the thirtieth reaches the
    // limit, although hardly any real time goes by. The extra frame with no elapsed time then
    // delivers the queued event.
    for (int i = 0; i < 29; ++i) Frame(1.0f);
    EXPECT_TRUE(log->lines.empty());
    Frame(1.0f);
    Frame(0);
    EXPECT_THAT(log->lines, ElementsAre("connected ws WebSocket connect timeout 0"));
    // About 100 ms of real time in which the abandoned socket may still post something.
    for (int i = 0; i < 20; ++i) {
        Frame(0);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(log->lines.size(), 1u) << "the abandoned socket's notifications change nothing";
    EXPECT_EQ(ws.State(), WebSocketChannel::WebSocketState::None);
}

TEST_F(WebSocketChannelIntegration, ThroughACommonChannelCloseTextsNameTheStatusAndTextFramesDecode) {
    WebSocketTestServer server;
    // Text frames are decoded on this route, whereas WebSocketChannel refuses them.
    ConnectCommon(server.Url("/textcodec"));
    ASSERT_TRUE(Logged(2));
    EXPECT_THAT(log->lines, ElementsAre("connected common - 0", "push common 3 texted"));
    common->Send(TestMessage{6, "round"});
    ASSERT_TRUE(Logged(3));
    EXPECT_EQ(log->lines[2], "push common 6 round");

    common->Connect({std::make_shared<WebSocketConnectOption>(server.Url("/close1001"))});
    // Three lines are already there. The new connection's close is expected as the fifth, at index
    // 4, and the line between them is not compared.
    ASSERT_TRUE(Logged(5));
    EXPECT_EQ(log->lines[4], "closed common Closed: StatusCode: Away, Reason: going away");
}

// The client itself: notifications on the main thread, and wss verified.
class WebSocketClientIntegration : public WebSocketFixture {
protected:
    // "open", "error ..." or "timeout", with every notification checked to
    // run on the main thread.
    std::string Open(const std::string& url) {
        auto client = MakeWebSocketClient(url);
        std::string outcome;
        // The handlers refer to locals of this function, so they are cleared before it returns; a
        // later notification would otherwise write to dead variables.
        client->SetHandlers({[&] {
                                 // Combined with its earlier value, so one notification on a wrong
                                 // thread keeps the flag false for the rest of the test.
                                 onMain = onMain && Engine::IsMainThread();
                                 outcome = "open";
                             },
                             [&](std::uint16_t, const std::string&) { onMain = onMain && Engine::IsMainThread(); },
                             [&](const std::string& message) {
                                 onMain = onMain && Engine::IsMainThread();
                                 outcome = "error " + message;
                             },
                             [&](bool, std::vector<std::uint8_t>) { onMain = onMain && Engine::IsMainThread(); }});
        std::stop_source source;
        client->Connect(source.get_token());
        if (!FramesUntil([&] { return !outcome.empty(); })) outcome = "timeout";
        // Sends a message and closes so that the other notifications are given a chance to run and
        // be checked too. An error during these frames replaces "open" as the outcome.
        if (outcome == "open") {
            client->Send(TestCodec::Bytes(1, "ping"));
            client->Close(1000, "done");
            for (int i = 0; i < 20; ++i) Frame();
        }
        client->ClearHandlers();
        return outcome;
    }
    bool onMain = true;
};

TEST_F(WebSocketClientIntegration, WssIsVerifiedAgainstTheTrustedAuthorities) {
    ::Testing::TempFolder folder;
    const auto certificates = ::Testing::TestCertificates::Make(folder.Path());
    WebSocketTestServer server(certificates.certificateFile, certificates.keyFile);
    // The test authority is trusted just for connections made while this is set. Clearing it
    // further down sends the same server back to verification by the system store.
    WebSocketClientSettings().caFile = certificates.caFile.string();
    EXPECT_EQ(Open(server.Url("/echo")), "open");
    // The same certificate passes for the server's default address and fails for "localhost", so
    // the name is checked as well as the signature.
    EXPECT_THAT(Open(server.Url("/echo", "localhost")), HasSubstr("error ")) << "the certificate names no host";
    WebSocketClientSettings().caFile.clear();
    EXPECT_THAT(Open(server.Url("/echo")), HasSubstr("error ")) << "the system store does not know the private authority";
    EXPECT_TRUE(onMain);
}

TEST_F(WebSocketClientIntegration, AnOpeningPastItsLimitFailsOnce) {
    ::Testing::SilentListener silent;
    Sockets::WebSocketSettings settings;
    // Uses its own settings object instead of the global one, so nothing has to be put back
    // afterwards.
    settings.openingTimeout = std::chrono::milliseconds(300);
    // Created directly, so the test supplies the function that carries notifications to the main
    // thread. They run inside Engine::RunFrame, which is why frames are needed to see the outcome.
    auto client = Sockets::WebSocketClient::Create(
        "ws://127.0.0.1:" + std::to_string(silent.Port()) + "/",
        [](std::function<void()> notification) { Engine::PostToMainThread(std::move(notification)); }, settings);
    std::vector<std::string> outcomes;
    client->SetHandlers({[&] { outcomes.emplace_back("open"); },
                         [&](std::uint16_t, const std::string&) { outcomes.emplace_back("close"); },
                         [&](const std::string& message) { outcomes.push_back("error " + message); }, nullptr});
    std::stop_source source;
    client->Connect(source.get_token());
    ASSERT_TRUE(FramesUntil([&] { return !outcomes.empty(); }));
    // Further frames give a second notification, such as a close after the error, the chance to
    // appear in the list.
    for (int i = 0; i < 10; ++i) Frame();
    EXPECT_THAT(outcomes, ElementsAre("error The opening handshake timed out."));
    EXPECT_EQ(client->ReadyState(), Sockets::WebSocketReadyState::Closed);
    client->ClearHandlers();
}

TEST_F(WebSocketClientIntegration, KeepAlivePingsHoldAnAnsweringPeerPastTheIdleLimit) {
    WebSocketTestServer server;
    // The loop below lasts at least 100 * 10 ms, or one second, which is five of these idle
    // limits.
    WebSocketClientSettings().idleTimeout = std::chrono::milliseconds(200);
    auto& ws = MakeChannel();
    ws.Connect({std::make_shared<WebSocketConnectOption>(server.Url("/sink"), false)});
    ASSERT_TRUE(Logged(1));
    // Several idle limits of silence from the peer but for its pongs.
    for (int i = 0; i < 100; ++i) {
        Frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_THAT(log->lines, ElementsAre("connected ws - 0"));
    EXPECT_EQ(ws.State(), WebSocketChannel::WebSocketState::Connected);
}

TEST_F(WebSocketClientIntegration, OnlyWsAndWssAddressesAreTaken) {
    // The scheme is turned down through the error handler rather than by an exception, so the
    // caller sees it the same way as a failed connect.
    EXPECT_EQ(Open("http://127.0.0.1:1/"), "error Only ws and wss addresses are supported.");
    EXPECT_TRUE(onMain);
}

}  // namespace
}  // namespace Framework::Net

namespace Framework::Net {
namespace {

// A peer that keeps the socket open and never answers: every end must come
// from the client's own limits, set short here.
class WebSocketAgainstRawPeer : public WebSocketFixture {
protected:
    void SetUp() override {
        WebSocketFixture::SetUp();
        // Bounds the wait for a close answer that this peer does not give. The inherited TearDown
        // restores the default.
        WebSocketClientSettings().closingTimeout = std::chrono::milliseconds(300);
    }
    // Connects on the main thread without workers. The path tells the peer what to do and comes
    // back in its reports.
    WebSocketChannel& Connected(const std::string& path) {
        auto& ws = MakeChannel();
        ws.Connect({std::make_shared<WebSocketConnectOption>(peer.Url(path), false)});
        EXPECT_TRUE(Logged(1));
        EXPECT_EQ(log->lines.front(), "connected ws - 0");
        return ws;
    }

    ::Testing::RawWebSocketPeer peer;
};

TEST_F(WebSocketAgainstRawPeer, ABadFrameSendsItsCodeThenEndsTheChannelWhichReconnects) {
    struct Case {
        std::string what;
        std::string frame;  // hex, as the server sends it
        std::string code;   // of the client's close frame
    };
    // The code says how the client judged the frame: 1002 for a protocol error, 1007 for data that
    // does not fit its type and 1009 for a message too big to take. The 252 zero digits are 126
    // bytes, one more than a control frame may carry.
    const Case cases[] = {
        {"reserved bits", "c200", "1002"},
        {"a masked server frame", "828001020304", "1002"},
        {"invalid UTF-8 in text", "8102c328", "1007"},
        {"a 2^63 length", "827f8000000000000000", "1009"},
        {"a control frame over 125 bytes", "897e007e" + std::string(252, '0'), "1002"},
        {"a fragmented control frame", "0900", "1002"},
        {"a reserved opcode", "8300", "1002"},
        {"a stray continuation", "8000", "1002"},
        {"a bad close payload", "880100", "1002"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Connected and the indexes below count from an empty log, and the path repeats the frame
        // so that the peer's reports can be matched to the case.
        log->lines.clear();
        const std::string path = "/hold/" + c.frame;
        auto& ws = Connected(path);
        EXPECT_EQ(peer.NextReport(), "close " + path + " " + c.code);
        ASSERT_TRUE(Logged(2));
        EXPECT_THAT(log->lines[1], ::testing::StartsWith("closed ws "));
        EXPECT_NE(log->lines[1], "closed ws -") << "a bad frame is no normal closure";
        EXPECT_EQ(ws.State(), WebSocketChannel::WebSocketState::None);
        // This report follows the close because the peer does not answer it: the client waits out
        // its closing limit and then drops the socket.
        EXPECT_EQ(peer.NextReport(), "eof " + path) << "the client lets the held socket go";
        // ReConnect takes no address and returns to the one given to Connect, as the reports with
        // the same path show.
        ws.ReConnect();
        ASSERT_TRUE(Logged(3));
        EXPECT_EQ(log->lines[2], "connected ws - 1");
        // The new connection meets the same frame and ends the same way.
        EXPECT_EQ(peer.NextReport(), "close " + path + " " + c.code);
        ASSERT_TRUE(Logged(4));
        EXPECT_THAT(log->lines[3], ::testing::StartsWith("closed ws "));
        EXPECT_EQ(peer.NextReport(), "eof " + path);
        // Ends this channel before the next case replaces it.
        channel->Destroy();
    }
}

TEST_F(WebSocketAgainstRawPeer, OurCloseThatIsNeverAnsweredEndsAsSentAndTheChannelReconnects) {
    auto& ws = Connected("/hold/-");
    ws.Close();
    // The state changes at once, but the closed event waits until the closing limit of 300 ms has
    // run out.
    EXPECT_EQ(ws.State(), WebSocketChannel::WebSocketState::Closing);
    ASSERT_TRUE(Logged(2));
    EXPECT_EQ(log->lines[1], "closed ws -") << "the close we sent was 1000";
    EXPECT_EQ(ws.State(), WebSocketChannel::WebSocketState::None);
    EXPECT_EQ(peer.NextReport(), "close /hold/- 1000");
    EXPECT_EQ(peer.NextReport(), "eof /hold/-");
    ws.ReConnect();
    ASSERT_TRUE(Logged(3));
    EXPECT_EQ(log->lines[2], "connected ws - 1");
}

TEST_F(WebSocketAgainstRawPeer, ACommonChannelsCloseFreesItsClientWhenTheCloseIsNeverAnswered) {
    ConnectCommon(peer.Url("/hold/-"));
    ASSERT_TRUE(Logged(1));
    EXPECT_EQ(log->lines[0], "connected common - 0");
    common->Close();
    EXPECT_EQ(peer.NextReport(), "close /hold/- 1000");
    // The common channel still exists at this point, so the client has to end by its own limit and
    // not because its owner is destroyed.
    EXPECT_TRUE(FramesUntil([] { return Sockets::WebSocketClient::LiveCount() == 0; }));
    EXPECT_EQ(peer.NextReport(), "eof /hold/-");
}

TEST_F(WebSocketAgainstRawPeer, ASilentPeerEndsTheConnectionAfterTheIdleLimit) {
    // The peer sends nothing, not even answers to pings, so the idle limit runs out. In the
    // keep-alive test the answers hold the connection open past a shorter limit.
    WebSocketClientSettings().idleTimeout = std::chrono::milliseconds(400);
    auto& ws = Connected("/hold/-");
    ASSERT_TRUE(Logged(2));
    EXPECT_THAT(log->lines[1], ::testing::StartsWith("closed ws "));
    EXPECT_NE(log->lines[1], "closed ws -");
    EXPECT_EQ(ws.State(), WebSocketChannel::WebSocketState::None);
}

// The game's own decoder, on the decode thread: its first package publishes
// an event and then waits for the main thread to be past that event's
// handler, as a decoder waits for a lock the main thread holds there. The
// handler closes the channel.
class WaitingDecoder final : public IDecoderAsyncHandler, public Object {
public:
    WaitingDecoder(Event::IEventManager* events, TestCodec& codec) : mEvents(events), mCodec(codec) {}
    Task<IPackage*> Decode(IO::BinaryReader& reader) override { co_return DecodeSync(reader); }
    IPackage* DecodeSync(IO::BinaryReader& reader) override {
        // The exchange lets just the first package publish and wait; later ones from the flood are
        // decoded straight away.
        if (!mPublished.exchange(true)) {
            // The channel name "decoder" sets this event apart from the channel's own connected
            // event, which reaches the same handler.
            mEvents->Publish(this, NetChannelConnectedEventArgs::Build("decoder", std::nullopt, false));
            // The lock is taken after publishing. If the handler has finished by then, the
            // predicate is already true and the wait returns at once, so no wake-up is lost.
            std::unique_lock lock(mLock);
            // Bounded, so that a close that waits for this thread ends.
            waitedOut = !mHandled.wait_for(lock, std::chrono::seconds(10), [&] { return mHandlerDone; });
        }
        return mCodec.async.DecodeSync(reader);
    }
    // Marks itself done after Close has returned. If Close waited for the decode thread, that
    // thread would in turn be waiting for this mark, until its ten seconds ran out and waitedOut
    // became true.
    void CloseOnItsEvent(Object*, Event::IEventArgs& e) {
        if (static_cast<NetChannelConnectedEventArgs&>(e).ChannelName() != "decoder") return;
        channel->Close();
        std::lock_guard lock(mLock);
        mHandlerDone = true;
        mHandled.notify_all();
    }
    bool HandlerDone() {
        std::lock_guard lock(mLock);
        return mHandlerDone;
    }

    // Must be set before the channel connects, because the handler closes the channel through it.
    WebSocketChannel* channel = nullptr;
    std::atomic<bool> waitedOut{false};

private:
    Event::IEventManager* mEvents;
    TestCodec& mCodec;
    std::atomic<bool> mPublished{false};
    std::mutex mLock;
    std::condition_variable mHandled;
    bool mHandlerDone = false;
};

TEST_F(WebSocketAgainstRawPeer, AHandlerClosingTheChannelWaitsForNoneOfItsThreads) {
    // A local object the channel points to, so the channel is destroyed further down, before the
    // test returns.
    WaitingDecoder decoder(events, codec);
    events->Subscribe(NetChannelConnectedEventArgs::EventId(), MakeDelegate<&WaitingDecoder::CloseOnItsEvent>(&decoder));
    // Built by hand because MakeChannel would install the codec's decoder instead of the waiting
    // one.
    channel = std::make_unique<WebSocketChannel>("ws");
    channel->AddDecoderAsyncHandler(&decoder);
    channel->AddEncoderAsyncHandler(&codec.async);
    channel->AddSendPreProcesHandler(&codec);
    decoder.channel = channel.get();
    // Each frame is the codec's (2, "f").
    channel->Connect({std::make_shared<WebSocketConnectOption>(peer.Url("/flood/82050200000066"), true)});
    ASSERT_TRUE(FramesUntil([&] { return decoder.HandlerDone(); }));
    // Close has let the workers go even though it was called while the decode thread was still
    // inside the decoder.
    EXPECT_FALSE(channel->HasWorkers());
    for (int i = 0; i < 5; ++i) Frame();
    channel->Destroy();
    // Read after Destroy, when the decoder's first call has had its chance to finish and record
    // how its wait ended.
    EXPECT_FALSE(decoder.waitedOut) << "the close joined the decode thread from inside the handler";
    // Removes the handler while the decoder still exists; the subscription lasts as long as the
    // event manager, which outlives this test body.
    events->Unsubscribe(NetChannelConnectedEventArgs::EventId(), MakeDelegate<&WaitingDecoder::CloseOnItsEvent>(&decoder));
}

TEST_F(WebSocketAgainstRawPeer, AnAnswerNamingAnExtensionNeverOfferedFailsTheConnect) {
    auto& ws = MakeChannel();
    ws.Connect({std::make_shared<WebSocketConnectOption>(peer.Url("/deflate"), false)});
    ASSERT_TRUE(Logged(1));
    // A handshake that fails is reported by the connected event with an error text in place of
    // "-", and no closed event is expected.
    EXPECT_EQ(log->lines[0], "connected ws The server accepted an extension that was not offered. 0");
    EXPECT_EQ(ws.State(), WebSocketChannel::WebSocketState::None);
}

}  // namespace
}  // namespace Framework::Net
