// The chat core against corvel-devserver's chat service, started as a
// process: two clients in the world channel, a refused sign, and history
// after a reconnect.
#include "chat/net/ChatWebSocket.h"
#include "chat/net/TransportFixture.h"
#include "support/ChildProcess.h"
#include "support/Command.h"
#include "support/chat/TestChatApi.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <regex>

namespace Lumenbay::Chat::Api {
namespace {

using namespace std::chrono_literals;

// Goes to the server through its environment and to Client as the default, so both ends hold the
// same secret unless a test passes another.
constexpr const char* kSecret = "dev-chat-secret-for-tests";

// Each test starts its own server process and drives its clients by hand. The clients are updated
// only inside the loops of the tests, so a test that waits without pumping would wait for nothing.
class DevServerChatIntegrationThreads : public Chat::Testing::ChatFrameFixture {
protected:
    void SetUp() override {
        ChatFrameFixture::SetUp();
        ::setenv("CORVEL_DEVSERVER_CHAT_SECRET", kSecret, 1);
        // The variable is set only around the start of the child, which inherits it. Processes
        // that the test starts later do not get it.
        server.emplace(std::vector<std::string>{CORVEL_DEVSERVER});
        ::unsetenv("CORVEL_DEVSERVER_CHAT_SECRET");
        static const std::regex address("listening on http://127\\.0\\.0\\.1:([0-9]+)");
        // Other lines may come before the address, so up to five are read, each with a wait of ten
        // seconds. The loop ends early once the port is found or no line comes.
        for (int i = 0; i < 5 && port.empty(); ++i) {
            const auto line = server->ReadLine(10s);
            if (!line) break;
            std::smatch match;
            if (std::regex_search(*line, match, address)) port = match[1];
        }
        // A fatal failure here skips the test body, but TearDown still runs.
        ASSERT_FALSE(port.empty()) << "corvel-devserver did not come up";
    }
    void TearDown() override {
        // The clients go first, while the server and the frame fixture they work with are still
        // there. The server is checked because TearDown also runs after a SetUp that failed before
        // starting it.
        clients.clear();
        if (server) server->Stop();
        ChatFrameFixture::TearDown();
    }

    // Makes a client over a real socket, connects it as the given user and keeps it in the list.
    // The reference stays good when more clients are added, since the list holds pointers and the
    // object does not move. It ends when the client is removed from the list.
    Chat::Testing::TestChatApi& Client(std::int64_t userId, const std::string& name, const std::string& secret = kSecret) {
        auto client = std::make_unique<Chat::Testing::TestChatApi>(
            [](const std::string& url, const Net::Websocket::Headers& headers) -> std::shared_ptr<Net::IWebSocket> {
                return std::make_shared<Net::ChatWebSocket>(url, headers);
            });
        // The settings must be in place before Init and Connect. The 7 and the 3 are the same
        // appId and serverId that the curl request below sends as headers.
        client->settings = Setting::SettingInfo(7, 3, "ws://127.0.0.1:" + port + "/chat", std::nullopt, std::nullopt,
                                                false, secret, "2.1.0");
        client->Init();
        Protobuf::UserInfo user;
        user.set_userid(userId);
        user.set_username(name);
        client->Connect(std::move(user));
        clients.push_back(std::move(client));
        return *clients.back();
    }

    // Turns frames until the condition holds. The limit of 15 seconds is real time, while the
    // fixture's clock moves 10 ms a turn whatever the real time is. A timeout is a fatal failure
    // that returns from this function only, so the calling test goes on to its next line.
    void PumpUntil(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + 15s;
        while (!done()) {
            ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "timed out";
            clock.Advance(10ms);
            Engine::RunFrame();
            for (auto& c : clients) c->Update();
            // Gives the server process and the socket real time to work between two turns.
            std::this_thread::sleep_for(1ms);
        }
    }

    static constexpr const char* kWorld = "C7_serverId_w1";
    std::optional<::Testing::ChildProcess> server;
    std::string port;
    std::vector<std::unique_ptr<Chat::Testing::TestChatApi>> clients;
};

TEST_F(DevServerChatIntegrationThreads, AWorldMessageReachesTheOtherClientAndItsHistoryAfterAReconnect) {
    auto& a = Client(42, "ann");
    auto& b = Client(43, "bob");
    // Both must be in the channel before the send, or B could miss the push.
    PumpUntil([&] { return a.IsInChannel(1, kWorld) && b.IsInChannel(1, kWorld); });

    // The change that carries the message, once it came.
    const auto carrying = [](const Chat::Testing::TestChatApi& c, MessageChangeType type) -> Models::CMessagePtr {
        // Changes without a new message are passed over, so the content is read only where there
        // is one.
        for (const auto& change : c.changes) {
            if (change.changeType == type && change.newMessage && change.newMessage->Content() == "hello harbour")
                return change.newMessage;
        }
        return nullptr;
    };
    // Empty until the callback has run, which tells "no answer yet" from an answer of false.
    std::optional<bool> sent;
    a.ReqSendChatMsgToWorld("hello harbour", 1, [&](bool ok) { sent = ok; }, {});
    // The answer to A and the push to B may come in either order, so the wait is for both.
    PumpUntil([&] { return sent && carrying(b, MessageChangeType::Push) != nullptr; });
    EXPECT_TRUE(*sent);
    // Searched from the back, so the id comes from the newest of A's changes that holds the text.
    const auto own = std::find_if(a.changes.rbegin(), a.changes.rend(), [](const auto& c) {
        return c.newMessage && c.newMessage->Content() == "hello harbour";
    });
    ASSERT_NE(own, a.changes.rend());
    const auto id = own->newMessage->MessageID();
    EXPECT_GT(id, 1000);
    EXPECT_EQ(carrying(b, MessageChangeType::Push)->MessageID(), id);

    // B again, on a new connection: the message is in the world's history,
    // after the channel's welcome.
    clients.pop_back();
    // The removal destroyed the object that b refers to, so b must not be used from here on. The
    // user id is the same as before.
    auto& again = Client(43, "bob");
    PumpUntil([&] { return again.initialized > 0; });
    const auto list = again.MessageData()->GetHistoryChatMessageList(kWorld);
    ASSERT_NE(list, nullptr);
    // Two entries are the welcome and the message. The message is then looked up by its id, which
    // must be the one both clients saw live.
    ASSERT_EQ(list->size(), 2u);
    const auto found = std::find_if(list->begin(), list->end(), [&](const auto& m) { return m->MessageID() == id; });
    ASSERT_NE(found, list->end());
    EXPECT_EQ((*found)->Content(), "hello harbour");
}

TEST_F(DevServerChatIntegrationThreads, AWrongSignIsRefusedWith401) {
    // The body goes to /dev/null and only the status code is printed, so the output can be
    // compared with "401" as a whole.
    const std::string common = "curl -s -o /dev/null -w '%{http_code}' -H 'Connection: Upgrade' -H 'Upgrade: websocket' "
                               "-H 'Sec-WebSocket-Version: 13' -H 'Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==' "
                               "-H 'appId: 7' -H 'roleId: 42' -H 'serverId: 3' -H 'appVersion: 1' -H 'sdkVersion: 2.1.0' "
                               "-H 'pf: android' -H 'requestId: 1' -H 'signTime: 1700000000000' ";
    // The time limit keeps the test from hanging if the server were to accept the upgrade and hold
    // the connection open.
    const auto wrong = Framework::Testing::RunCommand(common + "-H 'sign: 0123456789abcdef0123456789abcdef' "
                                                      "--max-time 5 http://127.0.0.1:" + port + "/chat");
    EXPECT_EQ(wrong.output, "401");
    // The same opening without its sign header.
    const auto unsigned_ = Framework::Testing::RunCommand(common + "--max-time 5 http://127.0.0.1:" + port + "/chat");
    EXPECT_EQ(unsigned_.output, "401");

    // A client with another secret never logs in.
    auto& stranger = Client(44, "eve", "not-the-secret");
    // There is no event to wait for when a login must not happen, so the loop runs a fixed length:
    // 100 turns are one second on the fixture's clock and at least 200 ms of real time.
    for (int i = 0; i < 100; ++i) {
        clock.Advance(10ms);
        Engine::RunFrame();
        stranger.Update();
        std::this_thread::sleep_for(2ms);
    }
    EXPECT_TRUE(stranger.logins.empty());
}

// Our own Python client, with hashlib's sign and protoc's classes: an
// independent reading of the service's framing.
TEST_F(DevServerChatIntegrationThreads, APythonClientLogsInJoinsAndSends) {
    // The script runs as a process of its own, with a limit of 30 seconds, and prints its findings
    // as one JSON document.
    const auto result = Framework::Testing::RunCommand(
        "timeout 30 /usr/bin/python3 " CORVEL_TEST_SUPPORT_DIR "/chat/devserver_chat_client.py --pb2 " CORVEL_CHAT_PB2_DIR
        " --secret " + std::string(kSecret) + " --url ws://127.0.0.1:" + port + "/chat");
    // Fatal, because the output of a failed run need not be JSON and the parse below would throw.
    // The output is shown as the reason.
    ASSERT_EQ(result.status, 0) << result.output;
    const auto answer = nlohmann::json::parse(result.output);
    EXPECT_TRUE(answer["login"].get<bool>());
    EXPECT_EQ(answer["uid"], 51);
    EXPECT_EQ(answer["joinReqId"], 5);
    EXPECT_EQ(answer["joined"], nlohmann::json::array({"C7_serverId_w1"}));
    EXPECT_EQ(answer["sendReqId"], 6);
    EXPECT_TRUE(answer["sent"].get<bool>());
    EXPECT_GT(answer["messageId"].get<std::int64_t>(), 1000);
}

}  // namespace
}  // namespace Lumenbay::Chat::Api
