/*
 * Runs one or two chat clients over real sockets against a scripted server process and checks
 * login order, reconnects, failed requests and group handling. A test scripts the server with
 * commands, starts the client and then pumps: one pass moves the manual clock, runs an engine
 * frame, updates the client and reads what the server reported. Socket traffic takes real time
 * while reconnect delays follow the manual clock, so waiting for an event and letting time pass
 * are separate helpers. Start has to run before the pumping helpers, and its server must stay
 * alive while they are used.
 */
#include "chat/models/CError.h"
#include "chat/net/ChatWebSocket.h"
#include "chat/net/TransportFixture.h"
#include "support/chat/ChatServer.h"
#include "support/chat/TestChatApi.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace Lumenbay::Chat::Api {
namespace {

using namespace std::chrono_literals;
using Chat::Testing::ChatServer;
using nlohmann::json;

// The chat core over the real socket against the Python chat peer; frames
// on the manual clock, the socket's I/O in real time.
class ChatApiIntegrationThreads : public Chat::Testing::ChatFrameFixture {
protected:
    // Builds a fresh client, replacing one left from before, and keeps a plain pointer to the
    // server without owning it.
    void Start(ChatServer& server, Protobuf::UserInfo user) {
        mServer = &server;
        client = std::make_unique<Chat::Testing::TestChatApi>(
            [](const std::string& url, const Net::Websocket::Headers& headers) -> std::shared_ptr<Net::IWebSocket> {
                return std::make_shared<Net::ChatWebSocket>(url, headers);
            });
        // The settings hold the server's address, so they are filled in before Init and Connect
        // lead to a socket being created with it.
        client->settings = Setting::SettingInfo(7, 3, server.Url(), std::nullopt, std::nullopt, false, "s3cr3t-value",
                                                "2.1.0");
        client->Init();
        client->Connect(std::move(user));
    }
    static Protobuf::UserInfo User(std::string alliance = "") {
        Protobuf::UserInfo user;
        user.set_userid(42);
        user.set_username("ann");
        user.set_allianceid(std::move(alliance));
        return user;
    }
    // One main-thread pass; the manual clock moves by `step`.
    void Pump(std::chrono::milliseconds step = 0ms) {
        // The clock moves first, so the frame and the client update of this pass already see the
        // new time.
        clock.Advance(step);
        Engine::RunFrame();
        // A pass may also run while there is no client, for instance after a reset.
        if (client) client->Update();
        mServer->ReadAvailable(2ms);
    }
    // Handed to server commands so that the client can get passes during the command. The clock
    // stands still in them, so no reconnect delay runs down.
    std::function<void()> Pumper() {
        return [this] { Pump(); };
    }
    void PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds step = 0ms) {
        // The comma operator reads the server's reports before `done` is evaluated, so the
        // condition judges fresh data. With the default step of 0 the manual clock does not move
        // here, however long the real wait takes.
        ASSERT_TRUE(Chat::Testing::PumpChatUntil(
            *client, [&] { return mServer->ReadAvailable(2ms), done(); }, 15s, [&] { clock.Advance(step); }))
            << "timed out";
    }
    // Manual time passes in frames while the socket works.
    void Wait(std::chrono::milliseconds total) {
        // Time moves in steps of 100 ms, rounded up: 4800 ms is 48 passes, and 250 ms would be 3
        // passes and 300 ms. The short real sleep gives the socket and the server a chance to work
        // between passes.
        for (auto passed = 0ms; passed < total; passed += 100ms) {
            Pump(100ms);
            std::this_thread::sleep_for(1ms);
        }
    }
    std::vector<std::string> FrameNames() const {
        std::vector<std::string> names;
        // Pings are left out because they could fall between other frames and upset the checks on
        // order.
        for (const auto& frame : mServer->Frames())
            if (frame.value("msgId", "") != "WSPingReq") names.push_back(frame.value("msgId", ""));
        return names;
    }
    // The handshake lists its headers as name and value pairs. The name must match exactly, the
    // first match wins, and a missing header gives an empty string.
    static std::string Header(const json& handshake, const std::string& name) {
        for (const auto& pair : handshake["headers"])
            if (pair[0] == name) return pair[1];
        return {};
    }

    std::unique_ptr<Chat::Testing::TestChatApi> client;

private:
    // Borrowed from the test and null until Start, so Pump and FrameNames must not run before it.
    ChatServer* mServer = nullptr;
};

TEST_F(ChatApiIntegrationThreads, TheLoginRoadAsksConfigurationChannelsAndHistoryInOrder) {
    struct Case {
        const char* name;
        std::string alliance;
        bool announce;
        bool longTerm;
        std::vector<std::string> joined;
    };
    // `joined` serves twice: its channels get scripted history, and its order is the order the
    // join request must have.
    const Case cases[] = {
        {"no alliance", "", false, false, {"C7_serverId_w1", "G7_a", "G7_b"}},
        {"alliance and announcement", "88", true, false,
         {"C7_serverId_w1", "C7_guildId_88", "C7_guildId_88_announce", "G7_a", "G7_b"}},
        {"alliance, long-term activity", "88", false, true,
         {"C7_serverId_w1", "C7_guildId_88", "G7_a", "G7_b", "C7_serverId_w1_activity"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ChatServer server;
        // Scripted before the client starts, so the two groups are known to the server by the time
        // of the login. They are the source of G7_a and G7_b in the expected joins.
        server.Command({{"cmd", "initPush"},
                        {"payload",
                         {{"channelDataList",
                           json::array({{{"channelBase", {{"channelType", -2}, {"channelId", "G7_a"}}}},
                                        {{"channelBase", {{"channelType", -2}, {"channelId", "G7_b"}}}}})}}}});
        for (const auto& channel : c.joined) {
            // The suffixes are tested before the general patterns. "C7_guildId_88_announce" also
            // contains "_guildId_" and would otherwise get type 2 instead of 3, and
            // "C7_serverId_w1_activity" would fall through to 1 instead of -3.
            const int type = channel[0] == 'G'                                  ? -2
                             : channel.ends_with("_announce")                    ? 3
                             : channel.ends_with("_activity")                    ? -3
                             : channel.find("_guildId_") != std::string::npos ? 2
                                                                                 : 1;
            server.Command({{"cmd", "history"}, {"channel", channel}, {"type", type}, {"count", 3}});
        }
        Start(server, User(c.alliance));
        // Start creates the client, so the switches can be set no earlier. No pass has run yet, so
        // they are in place before the client's first update.
        client->features.SetEnableAllianceAnnounce(c.announce);
        client->features.SetEnableLongTermActivity(c.longTerm);
        PumpUntil([&] { return client->initialized > 0; });
        // Every page answer that can still come.
        PumpUntil([&] { return server.Frames("HistoryMsgReq").size() >= c.joined.size() - 2 + 1; });
        // Leaves time for surplus requests to show up, since the checks below want exact counts
        // and not minimums.
        Wait(300ms);

        const auto names = FrameNames();
        ASSERT_FALSE(names.empty());
        EXPECT_EQ(names.front(), "ConfigReq");
        const auto join = std::find(names.begin(), names.end(), "JoinChannelReq");
        ASSERT_NE(join, names.end());
        // Exits may stand between the configuration and the join, in whatever number, including
        // none; another request there fails the test.
        for (auto it = names.begin() + 1; it != join; ++it) EXPECT_EQ(*it, "ExitChannelReq");
        ASSERT_NE(join + 1, names.end());
        EXPECT_EQ(*(join + 1), "HistoryMsgIdReq");
        // One page per fixed channel, one batch for the groups.
        EXPECT_EQ(server.Frames("HistoryMsgReq").size(), c.joined.size() - 2 + 1);
        const auto joinFrame = server.Frames("JoinChannelReq").at(0);
        std::vector<std::string> asked;
        for (const auto& want : joinFrame["payload"]["joinReqList"]) asked.push_back(want.value("channelId", ""));
        EXPECT_EQ(asked, c.joined);
        EXPECT_EQ(client->initialized, 1);
        for (const auto& channel : c.joined) {
            const auto list = client->MessageData()->GetHistoryChatMessageList(channel);
            ASSERT_NE(list, nullptr) << channel;
            EXPECT_EQ(list->size(), 3u) << channel;
        }
        // The server is a local of this loop turn, so the client goes first and does not outlive
        // the peer it is connected to.
        client.reset();
    }
}

TEST_F(ChatApiIntegrationThreads, ADropReconnectsAfterTheDelayWithTheNextRequestId) {
    ChatServer server;
    Start(server, User());
    PumpUntil([&] { return client->IsLogin(); });
    const auto first = server.Of("handshake").at(0);

    // Keeps the second connection without a login, which the last part of the test needs: it
    // checks a refused request before it sends the login push itself.
    server.Command({{"cmd", "loginPushes"}, {"on", false}});
    server.Command({{"cmd", "abort"}}, Pumper());
    PumpUntil([&] { return !server.Of("closed").empty(); });
    // The passes up to here do not advance the clock, so this is still the manual time at which
    // the connection was dropped.
    const auto droppedAt = clock.MonotonicNanoseconds();
    // At 4800 ms the delay of 5000 ms has not run out, so there is still one handshake. The next
    // 400 ms bring the sum to 5200 ms, inside the range of 5000 to 5500 checked below.
    Wait(4800ms);
    EXPECT_EQ(server.Of("handshake").size(), 1u);
    Wait(400ms);
    PumpUntil([&] { return server.Of("open").size() == 2; }, 0ms);
    const auto after = std::chrono::nanoseconds(clock.MonotonicNanoseconds() - droppedAt);
    EXPECT_GE(after, 5000ms);
    EXPECT_LT(after, 5500ms);
    const auto second = server.Of("handshake").at(1);
    EXPECT_GT(std::stoll(Header(second, "requestId")), std::stoll(Header(first, "requestId")));

    // Connected, not logged in: requests are refused until the next login.
    std::optional<std::int32_t> code;
    client->ReqHistoryMsgIds({{"C7_serverId_w1", 0}}, [](bool) {}, [&](const Models::CError& e) { code = e.Code(); });
    // No pass lies between the request and this check, so the refusal has to come from within the
    // call.
    EXPECT_EQ(code, Models::CError::NotLogin.Code());
    server.Command({{"cmd", "push"},
                    {"msgId", "LoginResultPush"},
                    {"payload", {{"result", {{"success", true}}}, {"uid", "42"}}}},
                   Pumper());
    PumpUntil([&] { return client->IsLogin(); });
}

TEST_F(ChatApiIntegrationThreads, ARefusedOpeningIsTriedOncePerPeriod) {
    ChatServer server;
    server.Command({{"cmd", "reject"}, {"status", 401}});
    Start(server, User());
    std::vector<std::int64_t> seenAt;
    for (std::size_t n = 1; n <= 4; ++n) {
        // The clock advances 20 ms per step while the handshake itself takes real time. The
        // measured gap can therefore exceed the delay, which is why up to 6000 ms is accepted
        // below.
        PumpUntil([&] { return server.Of("handshake").size() >= n; }, 20ms);
        seenAt.push_back(clock.MonotonicNanoseconds());
        // The wait is satisfied by n or more handshakes; this check catches a second connection
        // opened for the same period.
        EXPECT_EQ(server.Of("handshake").size(), n);
    }
    // Error and close both ask for a reconnect; only one connection follows.
    for (std::size_t n = 1; n < seenAt.size(); ++n) {
        const auto gap = std::chrono::nanoseconds(seenAt[n] - seenAt[n - 1]);
        EXPECT_GE(gap, 5000ms);
        EXPECT_LT(gap, 6000ms);
    }
}

TEST_F(ChatApiIntegrationThreads, NoReconnectAfterExitOrAnotherLogin) {
    // Two roads to the same end: in the first the client leaves by itself, in the second the
    // server closes the connection after telling the client of another login.
    for (const bool byExit : {true, false}) {
        SCOPED_TRACE(byExit ? "exit" : "another login");
        ChatServer server;
        Start(server, User());
        PumpUntil([&] { return client->IsLogin(); });
        if (byExit) {
            client->Exit();
        } else {
            server.Command({{"cmd", "push"}, {"msgId", "AnotherLoginPush"}, {"payload", {{"uid", "42"}}}}, Pumper());
            // The client must have handled the push before the connection closes, or the close
            // would look like an ordinary drop and lead to a reconnect.
            PumpUntil([&] { return client->anotherLogins == 1; });
            server.Command({{"cmd", "close"}}, Pumper());
        }
        PumpUntil([&] { return !server.Of("closed").empty(); });
        // Longer than two reconnect delays of 5000 ms, so a pending reconnect would have shown up
        // as a second handshake.
        Wait(11000ms);
        EXPECT_EQ(server.Of("handshake").size(), 1u);
        client.reset();
    }
}

TEST_F(ChatApiIntegrationThreads, ARestartFailsWaitingRequestsOnceAndLogsInAgain) {
    ChatServer server;
    server.Command({{"cmd", "history"}, {"channel", "C7_serverId_w1"}, {"type", 1}, {"count", 4}});
    Start(server, User());
    PumpUntil([&] { return client->initialized == 1; });

    // Held answers keep the three requests below waiting until the connection is lost.
    server.Command({{"cmd", "hold"}, {"msgId", "HistoryMsgIdReq"}}, Pumper());
    std::vector<std::int32_t> codes;
    for (int i = 0; i < 3; ++i)
        client->ReqHistoryMsgIds({{"C7_serverId_w1", 0}}, [](bool) { ADD_FAILURE() << "held"; },
                                 [&](const Models::CError& e) { codes.push_back(e.Code()); });
    // One id request came from the login and three from the loop above, which makes 4.
    PumpUntil([&] { return server.Frames("HistoryMsgIdReq").size() == 4; });
    server.Command({{"cmd", "restart"}}, Pumper());
    // Lifts the hold so that the id request of the second login can be answered.
    server.Command({{"cmd", "release"}, {"msgId", "HistoryMsgIdReq"}}, Pumper());
    PumpUntil([&] { return codes.size() == 3; });
    Wait(5200ms);
    PumpUntil([&] { return client->initialized == 2; });
    Wait(300ms);
    // Compared after the second login and not as soon as three codes are in, so a callback that
    // fires twice would make the list too long.
    EXPECT_EQ(codes, (std::vector<std::int32_t>(3, Models::CError::NotLogin.Code())));

    const auto list = client->MessageData()->GetHistoryChatMessageList("C7_serverId_w1");
    ASSERT_NE(list, nullptr);
    std::set<std::int64_t> ids;
    for (const auto& message : *list) ids.insert(message->MessageID());
    // The list and the set of ids must both have 4 entries. History loaded a second time and
    // appended would make the list longer than the set.
    EXPECT_EQ(list->size(), 4u);
    EXPECT_EQ(ids.size(), 4u);
}

TEST_F(ChatApiIntegrationThreads, TwoClientsSendAndManageAGroup) {
    ChatServer server;
    Start(server, User());
    Chat::Testing::TestChatApi other(
        [](const std::string& url, const Net::Websocket::Headers& headers) -> std::shared_ptr<Net::IWebSocket> {
            return std::make_shared<Net::ChatWebSocket>(url, headers);
        });
    other.settings = client->settings;
    other.Init();
    Protobuf::UserInfo second = User();
    second.set_userid(43);
    other.Connect(second);
    // PumpUntil updates the fixture's client alone. The second one is updated inside the
    // condition, ahead of `done`, so that its newest state is what gets judged.
    auto both = [&](const std::function<bool()>& done) {
        PumpUntil([&] {
            other.Update();
            return done();
        });
    };
    both([&] { return client->IsInChannel(1, "C7_serverId_w1") && other.IsInChannel(1, "C7_serverId_w1"); });

    std::optional<bool> sent;
    client->ReqSendChatMsgToWorld("hello world", 1, [&](bool ok) { sent = ok; }, {});
    // `sent` is tested here for having a value, not for being true, so a send reported as failed
    // ends the wait as well and is caught by the next check.
    both([&] { return sent && !other.changes.empty() && other.changes.back().changeType == MessageChangeType::Push; });
    EXPECT_EQ(*sent, true);
    const auto serverId = client->changes.back().newMessage->MessageID();
    EXPECT_GT(serverId, 1000);
    EXPECT_EQ(other.changes.back().newMessage->MessageID(), serverId);
    EXPECT_EQ(other.changes.back().newMessage->Content(), "hello world");

    server.Command({{"cmd", "refuse"}, {"msgId", "SendMessageReq"}, {"code", -206}, {"message", "sensitive"}}, Pumper());
    std::optional<std::int32_t> refused;
    client->ReqSendChatMsgToWorld("bad words", 1, [](bool) {}, [&](const Models::CError& e) { refused = e.Code(); });
    both([&] { return refused.has_value(); });
    EXPECT_EQ(*refused, -206);
    // The server's text is "sensitive", yet the expected line has the client's own text for code
    // -206.
    EXPECT_EQ(CountLines("OnError code:-206 transFormedMessage:输入有敏感词，请重新输入"), 1);

    std::optional<Models::ChannelKey> group;
    client->ReqCreateGroup("friends", "", {42, 43, 44}, [&](auto key) { group = key; }, {});
    both([&] { return group.has_value(); });
    ASSERT_TRUE(group);
    EXPECT_TRUE(client->IsInChannel(-2, group->ChannelId()));
    // Both changes are under way together and may be answered in either order, so the wait is for
    // both. An error sets `changed` to false, which ends its part of the wait and fails the check
    // below.
    std::optional<bool> renamed, changed;
    client->ReqModifyGroupName(*group, "best friends", [&](const Models::CommonResult& r) { renamed = r.Success; }, {});
    client->ReqModifyGroupMember(*group, true, {45}, [&](const auto&) { changed = true; },
                                 [&](const Models::CError&) { changed = false; });
    both([&] { return renamed && changed; });
    EXPECT_TRUE(*renamed);
    EXPECT_TRUE(*changed);
    const auto renames = server.Frames("ModifyChannelBaseInfoReq");
    ASSERT_EQ(renames.size(), 1u);
    EXPECT_EQ(renames[0]["payload"]["fieldValue"], "best friends");
    // Goes while the server still exists. `other` is a local declared after the server and is
    // therefore destroyed before it.
    client.reset();
}

}  // namespace
}  // namespace Lumenbay::Chat::Api
