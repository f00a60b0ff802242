/*
 * Takes the chat client through the life of a connection: connect, handshake, login, the first
 * data load, drops, reconnects and exit. The tests play the server, delivering pushes and
 * answering pending requests, and let time pass with Frames. After login the road runs from the
 * InitPush through configuration, channel joins and message ids to a history page; each step
 * triggers the next request, so the answers must come in that order. The number of entries in
 * sockets.made tells how often the client has opened a transport, and Socket() gives the current
 * one.
 */
#include "chat/api/ChatApiFixture.h"
#include "chat/models/CError.h"
#include "platform/device/SystemInfo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

namespace Lumenbay::Chat::Api {
namespace {

using namespace std::chrono_literals;
using Models::CError;

// There is no login in SetUp here, unlike in the send tests. Each test chooses its own starting
// point: nothing, Open or LoggedIn.
class ChatApiTest : public Chat::Testing::ChatApiFixture {};

TEST_F(ChatApiTest, ConnectBeforeInitMakesOnlyTheStores) {
    client.Connect(User());
    EXPECT_EQ(CountLines("聊天配置未初始化!"), 1);
    EXPECT_TRUE(sockets.made.empty());
    // The stores exist although Connect stopped before making a transport.
    EXPECT_NE(client.ChannelData(), nullptr);
    EXPECT_NE(client.MessageData(), nullptr);
}

TEST_F(ChatApiTest, ASecondConnectOnlyReplacesTheUser) {
    Open(User(42));
    client.Connect(User(43));
    // The connection is kept, while the new id has to show up both in the client and in the
    // message store's own copy of the user.
    EXPECT_EQ(sockets.made.size(), 1u);
    EXPECT_EQ(client.Uid(), 43);
    EXPECT_EQ(client.MessageData()->UserData.SelfUserInfo()->userid(), 43);
}

TEST_F(ChatApiTest, TheHandshakeCarriesTheSettingsAndTheUser) {
    Open(User(42));
    const auto& headers = Socket().headers;
    // The headers are read by position, so the size is checked before indexing. More than three
    // are allowed.
    ASSERT_GE(headers.size(), 3u);
    EXPECT_EQ(headers[0], (std::pair<std::string, std::string>{"appId", "7"}));
    EXPECT_EQ(headers[1], (std::pair<std::string, std::string>{"roleId", "42"}));
    EXPECT_EQ(headers[2], (std::pair<std::string, std::string>{"serverId", "3"}));
}

TEST_F(ChatApiTest, AFailedLoginIsReportedAndLeavesTheClientOut) {
    struct Case {
        const char* name;
        bool withHead;
    };
    // A login push without a result head has to count as a refusal, not as a success by default.
    for (const Case c : {Case{"refused", true}, Case{"no result head", false}}) {
        SCOPED_TRACE(c.name);
        Open();
        Protobuf::LoginResultPush push;
        if (c.withHead) *push.mutable_result() = Failed(Protobuf::CommonPermissionDenied, "nope");
        push.set_uid(42);
        Deliver("LoginResultPush", push);
        ASSERT_FALSE(client.logins.empty());
        EXPECT_FALSE(client.logins.back().Result->Success);
        EXPECT_FALSE(client.IsLogin());
        std::int32_t code = 0;
        // IsReady returns false and also hands the reason to the callback.
        EXPECT_FALSE(client.IsReady([&](const CError& e) { code = e.Code(); }));
        EXPECT_EQ(code, CError::NotLogin.Code());
        if (c.withHead) {
            EXPECT_EQ(CountLines("登录失败 Code:CommonPermissionDenied Message:nope"), 1);
        } else {
            // The log still holds the line of the first case, and the shorter text matches both
            // lines, hence 2.
            EXPECT_EQ(CountLines("登录失败 Code:"), 2);
        }
    }
}

TEST_F(ChatApiTest, TheInitPushJoinsLiveChannelsAndLeavesDissolvedGroups) {
    LoggedIn();
    Protobuf::InitPush push;
    // Adds a group channel to the push; whether the client joins or leaves it depends on the
    // status alone.
    auto addGroup = [&](const std::string& id, std::int32_t status) {
        auto* data = push.add_channeldatalist();
        data->mutable_channelbase()->set_channeltype(-2);
        data->mutable_channelbase()->set_channelid(id);
        data->mutable_group()->set_status(status);
    };
    addGroup("G7_gone", Protobuf::GroupStatusTypeDissolve);
    addGroup("G7_live", Protobuf::GroupStatusTypeNomal);
    push.add_channeldatalist();  // no base: passed over
    // These settings belong to the dissolved group on purpose: settings are stored whether or not
    // the channel is joined. The silent flag puts the id among the channels without notification,
    // and a top time of 5 puts it among those that stay on top.
    Protobuf::UserChannelSetting quiet;
    quiet.set_silent(true);
    quiet.set_toptime(5);
    (*push.mutable_channelsettingmap())["G7_gone"] = quiet;
    (*push.mutable_sendusermap())[77].set_userid(77);
    Deliver("InitPush", push);

    EXPECT_TRUE(client.IsInChannel(-2, "G7_live"));
    EXPECT_FALSE(client.IsInChannel(-2, "G7_gone"));
    // Leaving is also told to the server, and the request names just the dissolved group.
    const auto exit = PendingPayload<Protobuf::ExitChannelReq>("ExitChannelReq");
    ASSERT_EQ(exit.channellist_size(), 1);
    EXPECT_EQ(exit.channellist(0).channelid(), "G7_gone");
    EXPECT_TRUE(client.ChannelData()->ChannelSetting().contains("G7_gone"));
    EXPECT_FALSE(client.ChannelData()->ChannelSetting().contains("G7_live"));
    EXPECT_TRUE(client.ChannelData()->NoNotifyChannelIds().contains("G7_gone"));
    EXPECT_TRUE(client.ChannelData()->StayOnTopChannelIds().contains("G7_gone"));
    EXPECT_NE(client.MessageData()->UserData.GetUserInfo(77), nullptr);
    // The InitPush also starts the next step of the login road, the configuration request.
    EXPECT_TRUE(HasPending("ConfigReq"));
}

TEST_F(ChatApiTest, TheLoginRoadEndsInOneOnInitialized) {
    LoggedIn();
    // From here each answer makes the client send the request that the next helper answers.
    // Swapping two of them would leave a helper with nothing pending.
    Deliver("InitPush", Protobuf::InitPush());
    AnswerConfig();
    AnswerJoin();
    EXPECT_TRUE(client.IsInChannel(1, "C7_serverId_w1"));
    AnswerIds({1, 2, 3});
    AnswerPage(1, "C7_serverId_w1");
    EXPECT_EQ(client.initialized, 1);
    ASSERT_FALSE(client.changes.empty());
    EXPECT_EQ(client.changes.back().changeType, MessageChangeType::InitHistory);
    // The list size of 3 matches the three ids handed over by AnswerIds.
    EXPECT_EQ(client.changes.back().listSize, 3u);
    // A later page of the same login does not call it again.
    client.ReqHistoryMsg(1, {1}, [](bool) {}, {}, false);
    AnswerPage(1, "C7_serverId_w1");
    EXPECT_EQ(client.initialized, 1);
}

TEST_F(ChatApiTest, ChannelsWithoutHistoryStillEndTheLoginRoad) {
    LoggedIn();
    Deliver("InitPush", Protobuf::InitPush());
    AnswerConfig();
    AnswerJoin();
    // The loop that follows stops once the client is initialized or no id request is waiting, so a
    // road that gets stuck fails the check below instead of hanging.
    AnswerIds({});
    // The id list is asked for once more, then the channel counts as empty.
    while (client.initialized == 0 && HasPending("HistoryMsgIdReq")) AnswerIds({});
    EXPECT_EQ(client.initialized, 1);
    // With no ids there is nothing to fetch, so no page is requested.
    EXPECT_FALSE(HasPending("HistoryMsgReq"));
}

TEST_F(ChatApiTest, AnotherLoginCountsOnlyForTheOwnId) {
    LoggedIn();
    Protobuf::AnotherLoginPush other;
    other.set_uid(99);
    // The client is user 42, so a push for 99 is ignored without an error.
    Deliver("AnotherLoginPush", other);
    EXPECT_EQ(client.anotherLogins, 0);
    EXPECT_TRUE(client.errors.empty());

    Protobuf::AnotherLoginPush own;
    own.set_uid(42);
    Deliver("AnotherLoginPush", own);
    EXPECT_EQ(client.anotherLogins, 1);
    ASSERT_EQ(client.errors.size(), 1u);
    EXPECT_EQ(client.errors[0], (std::pair<std::int32_t, std::string>{1021, "多端登录"}));

    Socket().End(Net::WebSocketCloseCode::Normal);
    // Six seconds outlast the 5 s reconnect period, so an unchanged socket count means that the
    // reconnect was really given up.
    Frames(6s);
    EXPECT_EQ(CountLines("其他端登录，放弃重连。"), 1);
    EXPECT_EQ(sockets.made.size(), 1u);
}

TEST_F(ChatApiTest, ReconnectFollowsADropButNotAnExit) {
    LoggedIn();
    Socket().End(Net::WebSocketCloseCode::Abnormal);
    // A drop does not end the login at once; the state changes only when the new transport is
    // made.
    EXPECT_TRUE(client.IsLogin());
    // 4900 ms and then 200 ms bracket the 5 s period: nothing at 4.9 s, a second transport by 5.1
    // s.
    Frames(4900ms);
    EXPECT_EQ(sockets.made.size(), 1u);
    Frames(200ms);
    ASSERT_EQ(sockets.made.size(), 2u);
    EXPECT_FALSE(client.IsLogin());

    // The client is waiting on its second transport here. Exit must leave nothing behind that
    // would open a third.
    client.Exit();
    Frames(6s);
    EXPECT_EQ(sockets.made.size(), 2u);
}

// The stores are emptied for the new connection, but the user is still
// the same one: its alliance is joined again.
TEST_F(ChatApiTest, AReconnectKeepsTheSelfUserAndItsAlliance) {
    LoggedIn(User(42, "88"));
    Socket().End(Net::WebSocketCloseCode::Abnormal);
    Frames(5s);
    ASSERT_EQ(sockets.made.size(), 2u);
    // Socket() now means the second transport, which needs its own opening and login before the
    // road can be walked again.
    Socket().Open();
    Login();
    Deliver("InitPush", Protobuf::InitPush());
    AnswerConfig();
    // The InitPush was empty, so the alliance can only come from the user kept across the
    // reconnect.
    EXPECT_TRUE(client.IsInAlliance());
    ASSERT_NE(client.TryGetSenderInfo(42), nullptr);
    EXPECT_EQ(client.TryGetSenderInfo(42)->userinfo().allianceid(), "88");
    std::vector<std::string> joined;
    const auto join = PendingPayload<Protobuf::JoinChannelReq>("JoinChannelReq");
    for (const auto& want : join.joinreqlist()) joined.push_back(want.channelid());
    // Only the presence of the alliance channel matters; the same request may name other channels
    // too.
    EXPECT_NE(std::find(joined.begin(), joined.end(), "C7_guildId_88"), joined.end());
}

TEST_F(ChatApiTest, AFailedOpeningGivesOneConnectionPerPeriod) {
    Open();
    // The first transport counts as well, so after period n there are n + 1: 2, 3 and 4. A failure
    // that scheduled two reconnects would push the count ahead.
    for (int period = 1; period <= 3; ++period) {
        Socket().FailOpening("refused");
        Frames(5s);
        EXPECT_EQ(sockets.made.size(), static_cast<std::size_t>(period + 1));
    }
}

TEST_F(ChatApiTest, NotificationsOfAnOldTransportChangeNothing) {
    LoggedIn();
    // The old transport is held here because Socket() moves on to the new one after the reconnect.
    auto old = sockets.made.back();
    Socket().End(Net::WebSocketCloseCode::Abnormal);
    Frames(5s);
    ASSERT_EQ(sockets.made.size(), 2u);
    Socket().Open();
    Login();
    // The old socket speaks again: neither its push nor its close counts.
    Protobuf::LoginResultPush refused;
    *refused.mutable_result() = Failed(Protobuf::CommonPermissionDenied, "old");
    old->Receive("LoginResultPush", refused, 0);
    old->DispatchMessageQueue();
    old->End(Net::WebSocketCloseCode::Abnormal);
    // Long enough for a reconnect caused by the old socket's close to show up as a third
    // transport.
    Frames(6s);
    EXPECT_TRUE(client.IsLogin());
    EXPECT_EQ(sockets.made.size(), 2u);
}

TEST_F(ChatApiTest, ServerErrorsReachOnErrorWithTheirTexts) {
    // Code -206 has a text of its own that replaces the server's in the OnError log line. For the
    // permission error the server's text is shown unchanged.
    struct Case {
        Protobuf::CommonOpCode code;
        const char* serverText;
        const char* shown;
    };
    const Case cases[] = {
        {static_cast<Protobuf::CommonOpCode>(-206), "sensitive", "输入有敏感词，请重新输入"},
        {Protobuf::CommonPermissionDenied, "server says no", "server says no"},
    };
    LoggedIn();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        std::optional<CError> heard;
        client.SendRequest<Protobuf::ConfigRet>(
            "ConfigReq", Protobuf::ConfigReq(), [](const Protobuf::ConfigRet&) { FAIL() << "not a success"; },
            [&](const CError& e) { heard = e; });
        Protobuf::ConfigRet ret;
        *ret.mutable_result() = Failed(c.code, c.serverText);
        Answer("ConfigReq", "ConfigRet", ret);
        ASSERT_TRUE(heard);
        EXPECT_EQ(heard->Code(), c.code);
        // The request's callback receives the server's original text; the replacement is made only
        // for OnError.
        EXPECT_EQ(heard->Message(), c.serverText);
        EXPECT_EQ(CountLines("OnError code:" + std::to_string(c.code) + " transFormedMessage:" + c.shown), 1);
        EXPECT_EQ(CountLines("SendRequest ConfigReq response failed: Code:" + std::to_string(c.code)), 1);
    }
}

TEST_F(ChatApiTest, AnAnswerOfAnotherTypeStillEndsTheRequest) {
    LoggedIn();
    Deliver("InitPush", Protobuf::InitPush());
    // The login road's configuration request, answered with a join answer.
    Answer("ConfigReq", "JoinChannelRet", Protobuf::JoinChannelRet());
    // An answer of the wrong type is reported with the NotLogin code and message, even though the
    // user is logged in.
    ASSERT_EQ(client.errors.size(), 1u);
    EXPECT_EQ(client.errors[0].first, CError::NotLogin.Code());
    EXPECT_EQ(client.errors[0].second, CError::NotLogin.Message());
    // The road stops at the failed configuration step, so no join request follows.
    EXPECT_FALSE(HasPending("JoinChannelReq"));

    int successes = 0;
    std::vector<std::int32_t> codes;
    client.SendRequest<Protobuf::ConfigRet>(
        "ConfigReq", Protobuf::ConfigReq(), [&](const Protobuf::ConfigRet&) { ++successes; },
        [&](const CError& e) { codes.push_back(e.Code()); });
    // The same holds for a request made directly: its error callback runs once and its success
    // callback does not run.
    Answer("ConfigReq", "WSPingRet", Protobuf::WSPingRet());
    EXPECT_EQ(successes, 0);
    EXPECT_EQ(codes, std::vector<std::int32_t>{CError::NotLogin.Code()});
}

TEST_F(ChatApiTest, CareAboutSuccessDecidesWhereAFailedAnswerGoes) {
    LoggedIn();
    // With false, a failed answer goes to the success callback, so such a caller has to look at
    // the result head itself. With true it goes to the error callback.
    for (const bool care : {false, true}) {
        SCOPED_TRACE(care);
        int successes = 0, errors = 0;
        client.SendRequest<Protobuf::ConfigRet>(
            "ConfigReq", Protobuf::ConfigReq(), [&](const Protobuf::ConfigRet&) { ++successes; },
            [&](const CError&) { ++errors; }, care);
        Protobuf::ConfigRet ret;
        *ret.mutable_result() = Failed(Protobuf::CommonPermissionDenied, "no");
        Answer("ConfigReq", "ConfigRet", ret);
        EXPECT_EQ(successes, care ? 0 : 1);
        EXPECT_EQ(errors, care ? 1 : 0);
    }
}

TEST_F(ChatApiTest, RequestsBeforeTheTransportOrTheLoginFail) {
    std::vector<std::int32_t> codes;
    auto onError = [&](const CError& e) { codes.push_back(e.Code()); };
    client.SendRequest<Protobuf::ConfigRet>("ConfigReq", Protobuf::ConfigReq(), [](const Protobuf::ConfigRet&) {},
                                            onError);
    Open();
    client.SendRequest<Protobuf::ConfigRet>("ConfigReq", Protobuf::ConfigReq(), [](const Protobuf::ConfigRet&) {},
                                            onError);
    // 1000 is the answer while there is no transport, 1012 when one is open but nobody is logged
    // in. Both also reach client.errors, and neither request is sent.
    EXPECT_EQ(codes, (std::vector<std::int32_t>{1000, 1012}));
    EXPECT_EQ(client.errors.size(), 2u);
    EXPECT_TRUE(Socket().sent.empty());
}

TEST_F(ChatApiTest, ExitClearsTheStoresAndTheLogin) {
    LoggedIn();
    // Joining a channel first gives Exit something to clear; otherwise the empty list would prove
    // nothing.
    client.ChannelData()->JoinChannel(1, "C7_serverId_w1");
    client.Exit();
    EXPECT_FALSE(client.IsLogin());
    EXPECT_TRUE(client.GetAllChannels().empty());
    EXPECT_EQ(client.ChatRemoteConfig(), nullptr);
}

TEST_F(ChatApiTest, ChannelIdsFollowTheScheme) {
    LoggedIn(User(42, "88"));
    EXPECT_EQ(client.WorldChannelId(), "C7_serverId_w1");
    EXPECT_EQ(client.LongTermActivityChannelId(), "C7_serverId_w1_activity");
    EXPECT_EQ(client.AllianceChannelId(), "C7_guildId_88");
    EXPECT_EQ(client.AllianceAnnounceChannelId(), "C7_guildId_88_announce");
    EXPECT_EQ(client.ConvertUidToChannelId(5), "P7_5_42");
    // The reverse of the line above: given the private channel of 5 and 42, the client picks the
    // id that is not its own.
    EXPECT_EQ(client.ConvertChannelIdToUid("P7_5_42"), 5);
    client.worldKey = "w2";
    EXPECT_EQ(client.WorldChannelId(), "C7_serverId_w1");  // cached until a clear
    // An alliance id of "0" means no alliance, and the channel id is then empty. Unlike the world
    // channel's id, this one follows the new user at once.
    client.Connect(User(42, "0"));
    EXPECT_FALSE(client.IsInAlliance());
    EXPECT_EQ(client.AllianceChannelId(), "");
}

TEST_F(ChatApiTest, TheDefaultDeviceInfoComesFromTheDevice) {
    LoggedIn();
    Deliver("InitPush", Protobuf::InitPush());
    const auto req = PendingPayload<Protobuf::ConfigReq>("ConfigReq");
    // The expected values are read from the machine running the test, so nothing about the device
    // is hard-coded except the type "Desktop".
    const auto system = Engine::Device::SystemInfo::Current();
    EXPECT_EQ(req.deviceinfo().devicename(), system.deviceName);
    EXPECT_EQ(req.deviceinfo().devicetype(), "Desktop");
    EXPECT_EQ(req.deviceinfo().systemversion(), system.operatingSystem);
    EXPECT_EQ(req.userinfo().userid(), 42);
    EXPECT_EQ(req.appinfo().appname(), "corvel");
}

TEST_F(ChatApiTest, PushesAreLoggedByNameOnly) {
    LoggedIn();
    Protobuf::NewMessagePush push;
    *push.mutable_messageinfo() = Message(5, 1, "C7_serverId_w1");
    // A distinctive text makes any leak of message content into the log show up in the count
    // below.
    push.mutable_messageinfo()->mutable_commonpart()->set_content("very private words");
    Deliver("NewMessagePush", push);
    EXPECT_EQ(CountLines("Handle push NewMessagePush"), 1);
    EXPECT_EQ(CountLines("very private words"), 0);

    // A push without a handler is only noted in the log by its name.
    Deliver("FriendPush", Protobuf::FriendPush());
    EXPECT_EQ(CountLines("未找到推送 FriendPush 对应处理器"), 1);
}

}  // namespace
}  // namespace Lumenbay::Chat::Api
