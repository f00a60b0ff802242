#include "chat/net/ChatWebSocket.h"
#include "chat/net/TransportFixture.h"
#include "support/chat/ChatServer.h"
#include "support/chat/TestChatController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace Lumenbay::Chat::Controller {
namespace {

using namespace std::chrono_literals;
using Chat::Testing::ChatServer;
using Chat::Testing::TestChatController;
using Models::ChannelType;

// Two controllers over real sockets against the Python chat peer: A (42)
// writes, B (43) reads. Frames on the manual clock, I/O in real time.
class ControllerIntegrationThreads : public Chat::Testing::ChatFrameFixture {
protected:
    void SetUp() override {
        ChatFrameFixture::SetUp();
        a = Make(42);
        b = Make(43);
        events = std::make_unique<Chat::Testing::ChatEventLog>();
    }
    void TearDown() override {
        events.reset();
        a.reset();
        b.reset();
        Common::Event::EventManager::Clear();
        ChatFrameFixture::TearDown();
    }
    std::unique_ptr<TestChatController> Make(std::int64_t uid) {
        auto client = std::make_unique<TestChatController>(
            [](const std::string& url, const Net::Websocket::Headers& headers) -> std::shared_ptr<Net::IWebSocket> {
                return std::make_shared<Net::ChatWebSocket>(url, headers);
            });
        client->settings = Setting::SettingInfo(7, 3, server.Url(), std::nullopt, std::nullopt, false, "s3cr3t-value",
                                                "2.1.0");
        client->Init();
        Protobuf::UserInfo user;
        user.set_userid(uid);
        user.set_username("user" + std::to_string(uid));
        client->Connect(user);
        return client;
    }
    void PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds step = 0ms) {
        ASSERT_TRUE(Chat::Testing::PumpChatUntil(
            *a,
            [&] {
                b->Update();
                server.ReadAvailable(2ms);
                return done();
            },
            15s, [&] { clock.Advance(step); }))
            << "timed out";
    }
    std::function<void()> Pumper() {
        return [this] {
            Engine::RunFrame();
            a->Update();
            b->Update();
        };
    }
    bool InWorld(TestChatController& c) { return c.IsLogin() && c.IsInChannel(1, c.WorldChannelId()); }
    std::size_t WorldRefreshes() {
        return std::count_if(events->refreshes.begin(), events->refreshes.end(),
                             [&](const auto& r) { return r.key.ChannelId() == a->WorldChannelId(); });
    }
    void SendWorld(const std::string& text) {
        std::optional<bool> sent;
        a->ReqSendChatMsgToWorld(text, 1, [&](bool ok) { sent = ok; }, {});
        PumpUntil([&] { return sent.has_value(); });
        EXPECT_TRUE(*sent) << text;
    }
    static std::vector<std::int64_t> Ids(const Models::CMessageList& list) {
        std::vector<std::int64_t> ids;
        for (const auto& m : list) ids.push_back(m->MessageID());
        return ids;
    }

    ChatServer server;
    std::unique_ptr<TestChatController> a, b;
    std::unique_ptr<Chat::Testing::ChatEventLog> events;
};

TEST_F(ControllerIntegrationThreads, MessagesOfOneRaiseTheOthersCountersAndSurviveARestart) {
    PumpUntil([&] { return InWorld(*a) && InWorld(*b); });
    const std::string world = a->WorldChannelId();

    // World: B counts A's message as unread; both sides refresh.
    const auto before = WorldRefreshes();
    SendWorld("hello world");
    PumpUntil([&] { return b->IsChannelRed(ChannelType::WorldChat); });
    EXPECT_EQ(WorldRefreshes(), before + 2);
    ASSERT_EQ(b->GetChatData(ChannelType::WorldChat).size(), 1u);
    EXPECT_EQ(b->GetChatData(ChannelType::WorldChat)[0]->Content(), "hello world");
    EXPECT_FALSE(a->IsChannelRed(ChannelType::WorldChat));

    // Private: B joins the conversation it did not know, and its session.
    std::optional<bool> sent;
    a->ReqSendChatMsgToPrivate(43, "psst", 1, [&](bool ok) { sent = ok; }, {});
    PumpUntil([&] { return sent && b->GetChannelRedCount(ChannelType::PrivateChat, std::int64_t{42}) == 1; });
    PumpUntil([&] { return b->IsChannelRed(ChannelType::PrivateChat); });
    EXPECT_EQ(b->GetChatData(ChannelType::PrivateChat, std::int64_t{42}).back()->Content(), "psst");
    EXPECT_TRUE(b->HasCurrentPrivateSession(b->ConvertUidToChannelId(42)));

    // Clearing sends one read mark; once it is stored, clearing sends none.
    b->ClearChannelUnread(ChannelType::WorldChat, world);
    EXPECT_FALSE(b->IsChannelRed(ChannelType::WorldChat));
    PumpUntil([&] { return b->GetChannelReadMark(world).has_value(); });
    b->ClearChannelUnread(ChannelType::WorldChat, world);
    const auto marks = server.Frames("SetChannelReadMarkReq");
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_EQ(marks[0]["payload"]["channelReadMarkMap"][world],
              std::to_string(b->GetChatData(ChannelType::WorldChat).back()->MessageID()));

    // A restart in the middle of A's traffic.
    SendWorld("before the restart");
    const auto pages = server.Frames("HistoryMsgReq").size();
    server.Command({{"cmd", "restart"}}, Pumper());
    a->ReqSendChatMsgToWorld("lost while away", 1, [](bool) {}, {});
    // Both come back after the reconnect delay, and load the history again.
    PumpUntil([&] { return server.Of("open").size() >= 4; }, 20ms);
    PumpUntil([&] { return server.Frames("HistoryMsgReq").size() >= pages + 2 && InWorld(*a) && InWorld(*b); }, 20ms);
    SendWorld("after the restart");
    PumpUntil([&] { return b->GetChatData(ChannelType::WorldChat).size() >= 3; });

    const auto ids = Ids(b->GetChatData(ChannelType::WorldChat));
    EXPECT_EQ(ids.size(), 3u);
    EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end()) && std::adjacent_find(ids.begin(), ids.end()) == ids.end());
    EXPECT_EQ(ids, Ids(a->GetChatData(ChannelType::WorldChat)));
    const auto stored = b->MessageData()->GetHistoryChatMessageList(world);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(Ids(*stored), ids);
    EXPECT_EQ(b->GetChatData(ChannelType::WorldChat).back()->Content(), "after the restart");
    EXPECT_EQ(b->ReportRemainingTimes(), 3);
}

TEST_F(ControllerIntegrationThreads, JoiningAnAllianceSendsTheProfileFirst) {
    PumpUntil([&] { return InWorld(*a); });
    std::vector<std::string> accepted;
    struct Listener {
        std::vector<std::string>* names;
        void On(const Common::Event::UpdateUserEvent& e) { names->push_back(e.UserInfo()->allianceid()); }
    } listener{&accepted};
    Common::Event::EventManager::RegisterEvent<Common::Event::UpdateUserEvent>(
        Framework::MakeDelegate<&Listener::On>(&listener));
    auto user = *a->UserInfo();
    user.set_allianceid("88");
    std::optional<bool> joined;
    a->JoinAlliance(user, [&](bool ok) { joined = ok; });
    PumpUntil([&] { return joined.has_value(); });
    EXPECT_TRUE(*joined);
    EXPECT_EQ(accepted, std::vector<std::string>{"88"});
    EXPECT_TRUE(a->IsInChannel(2, a->AllianceChannelId()));

    std::vector<std::string> order;
    for (const auto& frame : server.Frames()) {
        const std::string name = frame.value("msgId", "");
        if (name == "UpdateUserInfoReq" || name == "JoinChannelReq") order.push_back(name);
    }
    ASSERT_GE(order.size(), 3u);  // the login's join comes first
    EXPECT_EQ(order[order.size() - 2], "UpdateUserInfoReq");
    EXPECT_EQ(order.back(), "JoinChannelReq");
    Common::Event::EventManager::UnRegisterEvent<Common::Event::UpdateUserEvent>(
        Framework::MakeDelegate<&Listener::On>(&listener));
}

}  // namespace
}  // namespace Lumenbay::Chat::Controller
