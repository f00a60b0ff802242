/*
 * Drives the chat transport over real sockets against a server peer that a test can command to
 * hold, push, corrupt, close or abort. Two kinds of time are in play: PumpUntil waits in real time
 * for traffic, while Wait moves a manual clock on which the heartbeat and the reconnect depend.
 * Make builds a transport, makes it the current one and starts its connection; only the current
 * one is pumped. Results gather in the fixture's counters, pushes and log lines, which the tests
 * compare or clear between steps.
 */
#include "chat/models/CError.h"
#include "chat/net/ChatWebSocket.h"
#include "chat/net/websocket/PBNames.h"
#include "chat/net/websocket/Transport.h"
#include "chat/net/TransportFixture.h"
#include "support/Command.h"
#include "support/TempFolder.h"
#include "support/chat/ChatServer.h"
#include "support/net/RawWebSocketPeer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <stdexcept>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace Lumenbay::Chat::Net::Websocket {
namespace {

using namespace std::chrono_literals;
using Chat::Testing::ChatServer;
using nlohmann::json;

// The transport over the real socket against the Python chat peer.
class ChatTransportIntegrationThreads : public Chat::Testing::ChatFrameFixture {
protected:
    // An empty authority file leaves the option unset, which is how a test gets a client that does
    // not know the test server's certificate.
    std::shared_ptr<Transport> Make(ChatServer& server, std::string caFile = {}) {
        ChatWebSocket::Options options;
        options.caFile = std::move(caFile);
        return Make(server.Url(), std::move(options));
    }
    std::shared_ptr<Transport> Make(const std::string& serverUrl, ChatWebSocket::Options options) {
        auto config = Chat::Testing::TestConfig(serverUrl);
        auto transport = Transport::Create(
            config, [this](std::shared_ptr<const Models::IResponse<Object>> push) { pushes.push_back(push); },
            [this, options](const std::string& url, const Headers& headers) -> std::shared_ptr<IWebSocket> {
                auto socket = std::make_shared<ChatWebSocket>(url, headers, options);
                // Lets a test find the socket behind a transport.
                made.push_back(socket);
                return socket;
            },
            [this] {
                ++heartbeats;
                // Goes out through `current`, so a heartbeat belongs to the transport that Make
                // set last. No callbacks are given, as the tests look for the ping at the peer
                // instead.
                current->SendAsync<Object>(std::string(PBNames::WSPingReq), Protobuf::WSPingReq(), {});
            },
            [this] { ++reconnects; });
        // Set before Connect, because the heartbeat callback and Pump both work on it.
        current = transport;
        // The opening is already under way when Make returns. Tests that need to know its end call
        // Connect again and watch what that returns.
        transport->Connect();
        return transport;
    }
    // One pass of the main thread: the frame, then the socket's queue.
    void Pump() {
        Engine::RunFrame();
        if (current) current->Update();
    }
    template <class F>
    void PumpUntil(F done, std::chrono::milliseconds timeout = 10s) {
        // Measured on the real clock, since the peer and the network do not follow the manual one.
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (!done()) {
            ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "timed out";
            Pump();
            std::this_thread::sleep_for(1ms);
        }
    }
    // Handed to the peer's waiting calls, so that the transport keeps moving on this one thread
    // while a command waits for its effect.
    std::function<void()> Pumper() {
        return [this] { Pump(); };
    }
    // Advances the manual clock in frames, pumping.
    void Wait(std::chrono::milliseconds total) {
        // Moves in steps of 100 ms with a frame after each, so timers see time pass as they would
        // in use. A total between two steps is rounded up: 250 ms becomes three steps, 300 ms in
        // all.
        for (auto passed = 0ms; passed < total; passed += 100ms) {
            clock.Advance(100ms);
            Pump();
        }
    }

    std::shared_ptr<Transport> current;
    // Weak, so that the list does not keep a socket alive after its transport has dropped it.
    std::vector<std::weak_ptr<ChatWebSocket>> made;
    std::vector<std::shared_ptr<const Models::IResponse<Object>>> pushes;
    int heartbeats = 0;
    int reconnects = 0;
};

// The outcome of one request. Counts are kept instead of flags so that a second answer or a second
// error would show.
struct Heard {
    int successes = 0;
    int errors = 0;
    std::int32_t code = 0;
    std::shared_ptr<const Models::IResponse<Object>> data;
};

// The callbacks keep a reference to `heard`, so it must stay at its address for as long as the
// request can still be answered.
void Request(Transport& transport, Heard& heard, std::string_view name, const google::protobuf::Message& payload) {
    transport.SendAsync<Object>(
        std::string(name), payload,
        [&heard](auto data) {
            ++heard.successes;
            heard.data = data;
        },
        [&heard](std::int32_t code, const std::string&) {
            ++heard.errors;
            heard.code = code;
        });
}

// Takes the first header with exactly this name. A missing one gives an empty string, which
// std::stoi would throw on.
std::string HeaderOf(const json& handshake, const std::string& name) {
    for (const auto& pair : handshake["headers"])
        if (pair[0] == name) return pair[1];
    return {};
}

TEST_F(ChatTransportIntegrationThreads, HandshakeRequestsAndTheFrameOnTheWire) {
    ChatServer server;
    auto transport = Make(server);
    PumpUntil([&] { return transport->IsAvailable(); });
    const json handshake = server.WaitFor([](const json& e) { return e["event"] == "handshake"; });
    EXPECT_TRUE(handshake["signOk"]);
    EXPECT_EQ(handshake["path"], "/chat");
    // Ours in our order, among the handshake's own.
    std::vector<std::string> ours;
    // The handshake also carries headers of the WebSocket protocol itself. Filtering by these
    // names leaves ours in the order of arrival, which is then compared as a whole.
    const std::vector<std::string> nine = {"appId", "roleId", "serverId", "appVersion", "sdkVersion", "pf", "requestId", "signTime", "sign"};
    for (const auto& pair : handshake["headers"])
        if (std::find(nine.begin(), nine.end(), pair[0]) != nine.end()) ours.push_back(pair[0]);
    EXPECT_EQ(ours, nine);
    for (const auto& [name, value] : transport->HandshakeHeaders()) EXPECT_EQ(HeaderOf(handshake, name), value) << name;
    // Handshakes and requests draw from one counter. If the handshake has 12, the request below
    // has 13 and the second transport's handshake has 14.
    const int header = std::stoi(HeaderOf(handshake, "requestId"));

    Heard heard;
    Request(*transport, heard, PBNames::ConfigReq, Protobuf::ConfigReq());
    PumpUntil([&] { return heard.successes + heard.errors > 0; });
    ASSERT_EQ(heard.successes, 1);
    EXPECT_EQ(heard.data->Data()->GetDescriptor()->name(), "ConfigRet");
    // The client may have its answer before the peer's record of the request has been read, so
    // that record is waited for before the frames are counted.
    server.WaitFor([](const json& e) { return e.value("msgId", "") == "ConfigReq"; });
    const auto frames = server.Frames("ConfigReq");
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0]["reqId"], header + 1);

    // protoc reads what we sent with the schema.
    std::string bytes;
    const std::string hex = frames[0]["hex"];
    // Two hex digits make one byte, so "0a" becomes 10.
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) bytes.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    const ::Testing::TempFolder folder;
    const auto path = folder.Write("frame.bin", bytes);
    // Decodes the sent bytes with a separate tool and the schema, so an encoding mistake shared by
    // both ends of this test could not hide.
    const auto decoded = Framework::Testing::RunCommand(std::string(CORVEL_PROTOC) + " --proto_path=" CORVEL_CHAT_SCHEMA_DIR
                                                        " --decode=protobuf.NetMsg msg-wrapper.proto < '" + path.string() + "'");
    EXPECT_EQ(decoded.status, 0);
    EXPECT_NE(decoded.output.find("msgId: \"ConfigReq\""), std::string::npos) << decoded.output;
    EXPECT_NE(decoded.output.find("reqId: " + std::to_string(header + 1)), std::string::npos) << decoded.output;

    // A second transport continues the count.
    transport.reset();
    auto second = Make(server);
    PumpUntil([&] { return second->IsAvailable(); });
    // Starts looking at the newest event known so far, or the first transport's handshake would
    // end the wait at once.
    const json next = server.WaitFor([](const json& e) { return e["event"] == "handshake"; }, {}, 10s,
                                     server.events.size() - 1);
    (void)next;
    const auto handshakes = server.Of("handshake");
    ASSERT_EQ(handshakes.size(), 2u);
    EXPECT_EQ(std::stoi(HeaderOf(handshakes[1], "requestId")), header + 2);
    // Neither the shared secret nor the signature made for the handshake may turn up in the log.
    for (const auto& line : logLines) {
        EXPECT_EQ(line.find("s3cr3t"), std::string::npos) << line;
        EXPECT_EQ(line.find(HeaderOf(handshake, "sign")), std::string::npos) << line;
    }
}

TEST_F(ChatTransportIntegrationThreads, PushesAreToldFromAnswersAndStrayFramesChangeNothing) {
    ChatServer server;
    // Holding the answer keeps one request pending, which the stray frames below then try to
    // settle.
    server.Command({{"cmd", "hold"}, {"msgId", "HistoryMsgReq"}});
    auto transport = Make(server);
    PumpUntil([&] { return transport->IsAvailable() && pushes.size() >= 2; });  // login and init
    Heard waiting, answered;
    Request(*transport, waiting, PBNames::HistoryMsgReq, Protobuf::HistoryMsgReq());
    Request(*transport, answered, PBNames::ConfigReq, Protobuf::ConfigReq());
    PumpUntil([&] { return answered.successes == 1; });
    const int waitingId = server.WaitFor([](const json& e) { return e.value("msgId", "") == "HistoryMsgReq"; })["reqId"];
    const int answeredId = server.Frames("ConfigReq").at(0)["reqId"];
    // The login pushes and earlier log lines are dropped, so the counts below start from zero.
    pushes.clear();
    logLines.clear();

    const auto pump = Pumper();
    // Carries the id of the waiting request and still has to arrive as a push: the kind of message
    // decides, not the number.
    server.Command({{"cmd", "push"}, {"msgId", "FriendPush"}, {"reqId", waitingId}, {"payload", {{"friendId", "5"}}}}, pump);
    server.Command({{"cmd", "answer"}, {"msgId", "ConfigRet"}, {"reqId", answeredId}}, pump);  // late, double
    // An unknown name must not settle the request even though its id fits, and the next frame has
    // a known name but an id nobody waits for.
    server.Command({{"cmd", "unknown"}, {"msgId", "NoSuchRet"}, {"reqId", waitingId}}, pump);
    server.Command({{"cmd", "answer"}, {"msgId", "HistoryMsgRet"}, {"reqId", waitingId + 1000}}, pump);
    server.Command({{"cmd", "garbage"}, {"hex", "ffffffff01"}}, pump);
    // The name and the id fit here and the payload cannot be read. The request must stay open
    // instead of ending in an error.
    server.Command({{"cmd", "corrupt"}, {"msgId", "HistoryMsgRet"}, {"reqId", waitingId}}, pump);
    // A text frame has to be taken like a binary one, and as the last frame sent it also marks
    // that the earlier ones have been through.
    server.Command({{"cmd", "text"}, {"msgId", "MutedPush"}, {"payload", {{"uid", "9"}}}}, pump);
    PumpUntil([&] { return pushes.size() == 2; });
    // Further frames give anything wrongly accepted the time to show up before the checks.
    for (int i = 0; i < 20; ++i) Pump();
    EXPECT_EQ(pushes[0]->Data()->GetDescriptor()->name(), "FriendPush");
    EXPECT_EQ(pushes[1]->Data()->GetDescriptor()->name(), "MutedPush");
    EXPECT_EQ(waiting.successes + waiting.errors, 0);
    EXPECT_EQ(answered.successes, 1);
    // The garbage and the corrupt payload, one line each.
    EXPECT_EQ(logLines.size(), 2u);
    // This line belongs to the corrupt payload. The answer with the unknown id is dropped without
    // a word.
    EXPECT_EQ(CountLines("HistoryMsgRet"), 1);

    // The proper answer still gets through, which proves that none of the frames above used up the
    // request.
    server.Command({{"cmd", "answer"}, {"msgId", "HistoryMsgRet"}, {"reqId", waitingId}}, pump);
    PumpUntil([&] { return waiting.successes == 1; });
    EXPECT_EQ(waiting.errors, 0);
}

TEST_F(ChatTransportIntegrationThreads, OneHeartbeatAfterOpenAndNoneAfterAnEarlyClose) {
    ChatServer server;
    auto transport = Make(server);
    PumpUntil([&] { return transport->IsAvailable(); });
    // The heartbeat is due ten seconds after the opening: none at 9.9 seconds, one at 10.1.
    Wait(9900ms);
    EXPECT_EQ(heartbeats, 0);
    Wait(200ms);
    EXPECT_EQ(heartbeats, 1);
    // The counter shows that the callback ran, this wait shows that the ping reached the peer.
    server.WaitFor([](const json& e) { return e.value("msgId", "") == "WSPingReq"; }, Pumper());
    // Twice the delay passes without another one, so the timer fires once per opening and does not
    // repeat by itself.
    Wait(20000ms);
    EXPECT_EQ(heartbeats, 1);

    auto early = Make(server);
    PumpUntil([&] { return early->IsAvailable(); });
    server.Command({{"cmd", "close"}, {"code", 1001}}, Pumper());
    PumpUntil([&] { return !early->IsAvailable(); });
    // Well past the ten seconds at which the closed link would have had its heartbeat.
    Wait(15000ms);
    EXPECT_EQ(heartbeats, 1);
    EXPECT_EQ(server.Frames("WSPingReq").size(), 1u);
}

// A port that takes TCP connections and never answers: listening, it never
// accepts, so the system completes each connection and nothing more.
class SilentListener {
public:
    // The port is left at zero, so the system picks a free one, and getsockname reads it back for
    // the address. The calls are chained with ||, so the first failure skips the rest and throws.
    SilentListener() {
        mSocket = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (mSocket < 0 || ::bind(mSocket, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            ::listen(mSocket, 8) != 0 || ::getsockname(mSocket, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            throw std::runtime_error("no silent listener");
        mPort = ntohs(address.sin_port);
    }
    ~SilentListener() { ::close(mSocket); }
    // The object owns the descriptor, and a copy would close it a second time.
    SilentListener(const SilentListener&) = delete;
    SilentListener& operator=(const SilentListener&) = delete;
    std::string Url() const { return "ws://127.0.0.1:" + std::to_string(mPort) + "/chat"; }

private:
    int mSocket = -1;
    int mPort = 0;
};

// Each way an opening or a link can fail ends in one error (for a failed
// opening), one abnormal close, the end of Connect and two reconnects.
TEST_F(ChatTransportIntegrationThreads, FailedOpeningsAndDeadLinksCloseAndReconnect) {
    struct Case {
        const char* name;
        bool opens;  // a dead link after the opening, else a failed opening
    };
    const Case cases[] = {{"rejected opening", false}, {"server that never answers the opening", false},
                          {"link that goes silent once open", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case fills just one of these three. They are declared before the transport, so they
        // are still there when it is destroyed.
        std::optional<ChatServer> server;
        std::optional<SilentListener> silent;
        std::optional<::Testing::RawWebSocketPeer> raw;
        ChatWebSocket::Options options;
        // Both limits run in real time, so they are set far below the ten seconds that PumpUntil
        // allows.
        options.openingTimeout = 300ms;
        options.idleTimeout = 400ms;
        std::string url;
        if (std::string(c.name) == "rejected opening") {
            server.emplace();
            server->Command({{"cmd", "reject"}, {"status", 401}});
            url = server->Url();
        } else if (!c.opens) {
            silent.emplace();
            url = silent->Url();
        } else {
            raw.emplace();
            url = raw->Url("/hold/-");
        }
        reconnects = 0;
        auto transport = Make(url, options);
        int errors = 0, closes = 0;
        WebSocketCloseCode code = WebSocketCloseCode::NotSet;
        // Holds the socket for the whole case. No frame is pumped between Make and the two
        // subscriptions, so they are in place before the first event is handed out.
        auto socket = made.back().lock();
        auto onError = socket->OnError().Subscribe([&](const std::string&) { ++errors; });
        auto onClose = socket->OnClose().Subscribe([&](WebSocketCloseCode closed) {
            // A failed opening reports its error before it closes. A link that dies after the
            // opening reports no error, only the close.
            EXPECT_EQ(errors, c.opens ? 0 : 1) << "the error comes first";
            ++closes;
            code = closed;
        });
        const auto connected = transport->Connect();
        // What Connect returned is done when the link ends, not when it opens, so the opening
        // needs a wait of its own.
        if (c.opens) PumpUntil([&] { return transport->IsAvailable(); });
        PumpUntil([&] { return connected.IsDone(); });
        EXPECT_EQ(errors, c.opens ? 0 : 1);
        EXPECT_EQ(closes, 1);
        EXPECT_EQ(code, WebSocketCloseCode::Abnormal);
        Wait(5100ms);
        EXPECT_EQ(reconnects, c.opens ? 1 : 2);
        // The fixture's reference would keep the transport alive into the next case, after its
        // peer is gone.
        current.reset();
    }
}

TEST_F(ChatTransportIntegrationThreads, AfterAnAbortAndARestartEveryRequestHasItsErrorOnce) {
    ChatServer server;
    server.Command({{"cmd", "hold"}, {"msgId", "HistoryMsgReq"}});
    auto transport = Make(server);
    PumpUntil([&] { return transport->IsAvailable(); });
    // Sized at once because Request keeps references to the elements, and growing the vector would
    // move them.
    std::vector<Heard> heard(3);
    for (auto& h : heard) Request(*transport, h, PBNames::HistoryMsgReq, Protobuf::HistoryMsgReq());
    // All three have to be at the peer before the abort, so that each one is truly in flight when
    // the connection breaks.
    PumpUntil([&] { server.ReadAvailable(); return server.Frames("HistoryMsgReq").size() == 3; });
    server.Command({{"cmd", "abort"}}, Pumper());
    PumpUntil([&] { return !transport->IsAvailable() && heard[2].errors == 1; });
    // A timeout inside PumpUntil leaves only that helper. This check ends the test there instead
    // of going on with a link in the wrong state.
    ASSERT_FALSE(HasFatalFailure());
    for (const auto& h : heard) {
        EXPECT_EQ(h.errors, 1);
        EXPECT_EQ(h.successes, 0);
        EXPECT_EQ(h.code, Models::CError::NotLogin.Code());
    }

    server.Command({{"cmd", "restart"}, {"pause", 0.5}}, Pumper());
    auto again = Make(server);
    Heard connecting;
    // Sent while the connection is still opening. The error is there without a single frame in
    // between, so such a request is refused at once and not queued.
    Request(*again, connecting, PBNames::ConfigReq, Protobuf::ConfigReq());
    EXPECT_EQ(connecting.errors, 1);
    PumpUntil([&] { return again->IsAvailable(); });
    ASSERT_FALSE(HasFatalFailure());
    Heard after;
    Request(*again, after, PBNames::ConfigReq, Protobuf::ConfigReq());
    PumpUntil([&] { return after.successes == 1; });
    // The new connection must not bring back requests that already had their error.
    for (const auto& h : heard) EXPECT_EQ(h.errors + h.successes, 1);
    EXPECT_EQ(connecting.successes + connecting.errors, 1);
}

TEST_F(ChatTransportIntegrationThreads, SecureSocketsTrustOnlyTheGivenAuthority) {
    ChatServer server(ChatServer::Options{.tls = true});
    // Given the authority that the test server's certificate belongs to, the connection opens and
    // carries a request.
    auto trusted = Make(server, server.CaFile());
    PumpUntil([&] { return trusted->IsAvailable(); });
    Heard heard;
    Request(*trusted, heard, PBNames::ConfigReq, Protobuf::ConfigReq());
    PumpUntil([&] { return heard.successes == 1; });

    // The same server without its authority file: the handshake has to fail, and the reconnect
    // follows as for other failed openings.
    auto untrusted = Make(server);
    const auto connected = untrusted->Connect();
    PumpUntil([&] { return connected.IsDone(); });
    EXPECT_FALSE(untrusted->IsAvailable());
    Wait(5100ms);
    EXPECT_EQ(reconnects, 2);
}

TEST_F(ChatTransportIntegrationThreads, PlainSocketsOnlyReachThisMachine) {
    EXPECT_TRUE(ChatWebSocket::IsLoopbackUrl("ws://127.0.0.1:80/chat"));
    EXPECT_TRUE(ChatWebSocket::IsLoopbackUrl("ws://[::1]:80/chat"));
    EXPECT_TRUE(ChatWebSocket::IsLoopbackUrl("ws://localhost/"));
    EXPECT_FALSE(ChatWebSocket::IsLoopbackUrl("ws://192.0.2.1/chat"));
    // The host has to match as a whole, not just begin like a loopback address.
    EXPECT_FALSE(ChatWebSocket::IsLoopbackUrl("ws://127.0.0.1.example.com/chat"));
    // A user part in front of the host is refused even though the host itself is this machine.
    EXPECT_FALSE(ChatWebSocket::IsLoopbackUrl("ws://user@127.0.0.1/chat"));
    // Refused before any traffic: error, then close.
    ChatWebSocket socket("ws://192.0.2.1:9/chat", {});
    std::vector<std::string> heard;
    auto onError = socket.OnError().Subscribe([&](const std::string&) { heard.push_back("error"); });
    auto onClose = socket.OnClose().Subscribe([&](WebSocketCloseCode) { heard.push_back("close"); });
    const auto connected = socket.Connect();
    // The events wait in the socket's queue until this call hands them to the subscribers, here
    // without a transport or a frame.
    socket.DispatchMessageQueue();
    EXPECT_TRUE(connected.IsDone());
    EXPECT_EQ(heard, (std::vector<std::string>{"error", "close"}));
}

}  // namespace
}  // namespace Lumenbay::Chat::Net::Websocket
