/*
 * Checks the controller's operations one by one against a fake socket: each test makes a call,
 * inspects the request left on the socket, feeds in an answer and looks at the callbacks and local
 * state. Many checks compare the number of sent frames before and after a call, which proves that
 * a refusal happened before anything went out. Errors collect in one shared list that tests clear
 * between steps. Delayed profile updates need three moves in order: advance the manual clock, fire
 * the due timers, then run a frame, since the expiry only queues the send for the main thread.
 */
#include "chat/controller/ControllerFixture.h"

#include "chat/common/codec/PBUtil.h"
#include "chat/common/dispatcher/MainThreadDispatcher.h"
#include "platform/engine/services/OneShotTimer.h"

#include <gtest/gtest.h>

namespace Lumenbay::Chat::Controller {
namespace {

using namespace std::chrono_literals;
using Chat::Testing::ControllerFixture;
using Chat::Testing::With;
using Models::CConstants;
using Models::CError;

// A game's own record, used both as shared content and as profile extra. The order in JsonMembers
// is the order of the keys in the exact JSON strings compared below, so swapping the two would
// break those checks.
struct GameRecord {
    std::int32_t level = 0;
    std::string title;
    static constexpr auto JsonMembers() {
        using Common::Codec::Member;
        return std::tuple{Member("level", &GameRecord::level), Member("title", &GameRecord::title)};
    }
};

class ControllerOperationsTest : public ControllerFixture {
protected:
    // The dispatcher is obtained up front because delayed updates pass through it on a frame. In
    // manual mode the timers wait for the test's own FireDue, so no timer thread interferes.
    void SetUp() override {
        ControllerFixture::SetUp();
        Common::Dispatcher::MainThreadDispatcher::Instance();
        Engine::OneShotTimer::SetManual(true);
    }
    // Moves an hour ahead and fires whatever is still pending while the timers are manual, so no
    // timer of this test is left over for the next one. The base fixture is torn down only after
    // that.
    void TearDown() override {
        clock.Advance(std::chrono::hours(1));
        Engine::OneShotTimer::FireDue();
        Engine::OneShotTimer::SetManual(false);
        ControllerFixture::TearDown();
    }
    // Errors a call handed to its error callback.
    std::vector<std::int32_t> codes;
    // Each error is appended, so the list also shows how many errors came and in what order. The
    // callback points at the fixture and must not outlive it.
    Api::Error Codes() {
        return [this](const CError& e) { codes.push_back(e.Code()); };
    }
    // Puts a group straight into the local channel data, without any request, so the permission
    // checks find an owner and a name to compare with. Type -2 is the one used for groups here.
    void Group(const std::string& id, std::int64_t owner, const std::string& name = "g") {
        auto data = std::make_shared<Protobuf::ChannelData>();
        data->mutable_channelbase()->set_channeltype(-2);
        data->mutable_channelbase()->set_channelid(id);
        data->set_name(name);
        data->mutable_group()->set_owner(owner);
        client.ChannelData()->JoinChannel(-2, id, data);
    }
    Protobuf::SendMessageReq LastSend() { return PendingPayload<Protobuf::SendMessageReq>("SendMessageReq"); }
};

TEST_F(ControllerOperationsTest, GroupChecksRefuseBeforeSending) {
    Group("G7_own", Self, "mine");
    Group("G7_other", 77);
    // A case with a code must be refused locally with that code and send nothing; a case without
    // one must send exactly one frame.
    struct Case {
        const char* name;
        std::function<void()> call;
        std::optional<std::int32_t> refused;
    };
    const auto ok = [](bool) {};
    // The two cases at the end show the limits of the rules. An owner may not remove itself, and
    // {5, Self} refuses the whole removal, user 5 included; adding itself is allowed. A rename is
    // refused for the same name and for a non-owner, but "ours" by the owner goes out.
    const Case cases[] = {
        {"rename without id", [&] { client.ModifyGroupName("", "x", ok, Codes()); }, CError::IllegalArgs.Code()},
        {"rename to the same name", [&] { client.ModifyGroupName("G7_own", "mine", ok, Codes()); },
         CError::SameGroupName.Code()},
        {"rename by a member", [&] { client.ModifyGroupName("G7_other", "x", ok, Codes()); },
         CError::NoneModifyGroupPermission.Code()},
        {"members without id", [&] { client.ModifyGroupMember("", {1}, true, ok, Codes()); },
         CError::ChannelIdInvalid.Code()},
        {"owner removes itself", [&] { client.ModifyGroupMember("G7_own", {5, Self}, false, ok, Codes()); },
         CError::OwnerNotAllowedLeaveGroup.Code()},
        {"owner leaves", [&] { client.LeaveGroup("G7_own", ok, Codes()); }, CError::OwnerNotAllowedLeaveGroup.Code()},
        {"dismiss without id", [&] { client.DismissGroup("", ok, Codes()); }, CError::ChannelIdInvalid.Code()},
        {"admins without id", [&] { client.ModifyGroupAdmin("", {1}, ok, Codes()); }, CError::ChannelIdInvalid.Code()},
        {"owner without id", [&] { client.ModifyGroupOwner("", 1, ok, Codes()); }, CError::ChannelIdInvalid.Code()},
        {"owner adds itself", [&] { client.ModifyGroupMember("G7_own", {Self}, true, ok, Codes()); }, std::nullopt},
        {"rename by the owner", [&] { client.ModifyGroupName("G7_own", "ours", ok, Codes()); }, std::nullopt},
    };
    for (const auto& c : cases) {
        codes.clear();
        // Taken anew for each case, since accepted calls leave their frames in the same list.
        const auto sent = Socket().sent.size();
        c.call();
        if (c.refused) {
            // Compares the whole list, so a call that reports its error twice fails as well.
            EXPECT_EQ(codes, std::vector<std::int32_t>{*c.refused}) << c.name;
            EXPECT_EQ(Socket().sent.size(), sent) << c.name;
        } else {
            EXPECT_TRUE(codes.empty()) << c.name;
            EXPECT_EQ(Socket().sent.size(), sent + 1) << c.name;
        }
    }
    EXPECT_TRUE(client.IsSelfGroupOwner("G7_own"));
    // User id 0 must not pass as an owner, and below, an empty group id finds no data instead of
    // some default group.
    EXPECT_FALSE(client.IsGroupOwner("G7_own", 0));
    EXPECT_EQ(client.GetGroupChannelData("G7_other")->name(), "g");
    EXPECT_EQ(client.GetGroupChannelData(""), nullptr);
}

TEST_F(ControllerOperationsTest, CreateGroupAddsTheSelfUser) {
    // The caller names only the others; the controller appends its own user at the end, giving 5,
    // 6, Self.
    client.CreateGroup("friends", {5, 6}, [](bool) {});
    const auto req = PendingPayload<Protobuf::CreateGroupReq>("CreateGroupReq");
    std::vector<std::int64_t> users;
    for (const auto& u : req.members()) users.push_back(u);
    EXPECT_EQ(users, (std::vector<std::int64_t>{5, 6, Self}));
}

TEST_F(ControllerOperationsTest, ActivityChannelsFollowTheirKeys) {
    // One key is the beginning of another: "boss" and "boss_rush". Matching channels by a plain
    // prefix would mix the two up.
    client.activityKeys = {"boss", "boss_rush", "raid"};
    std::string bossKey = "4";
    // Captures bossKey by reference, so the test moves the activity to a new key just by changing
    // the string.
    client.SetActivityChatKeyGenerator("boss", [&] { return Models::ChatActivityKey{"boss", bossKey}; });
    // The generator answers with "Raid" for "raid". The difference in case is enough for the key
    // to be rejected below.
    client.SetActivityChatKeyGenerator("raid", [] { return Models::ChatActivityKey{"Raid", "1"}; });
    // Leaving "boss" must not touch the other two. "C_7_act_boss_rush_1" also starts with
    // "C_7_act_boss_", and "C_7_act_bossrush_2" shares the letters without the underscore.
    for (const auto& id : {"C_7_act_boss_3", "C_7_act_boss_rush_1", "C_7_act_bossrush_2"})
        client.ChannelData()->JoinChannel(-4, id);

    // From key 3 to 4: the old boss channel goes, the others stay.
    std::optional<bool> done;
    client.UpdateActivityChannel("boss", [&](bool ok) { done = ok; });
    // The exit and the join are both on the socket before either is answered, so the join does not
    // wait for the exit to succeed.
    const auto exit = PendingPayload<Protobuf::ExitChannelReq>("ExitChannelReq");
    ASSERT_EQ(exit.channellist_size(), 1);
    EXPECT_EQ(exit.channellist(0).channelid(), "C_7_act_boss_3");
    const auto join = PendingPayload<Protobuf::JoinChannelReq>("JoinChannelReq");
    ASSERT_EQ(join.joinreqlist_size(), 1);
    EXPECT_EQ(join.joinreqlist(0).channelid(), "C_7_act_boss_4");
    AnswerExit();
    AnswerJoin();
    EXPECT_EQ(done, true);
    EXPECT_TRUE(client.IsInActivityChannel("boss"));

    // A key name that is not the activity's: no channel, 1025.
    client.UpdateActivityChannel("raid", [](bool) { ADD_FAILURE(); }, Codes());
    EXPECT_EQ(codes, std::vector<std::int32_t>{CError::ActivityChannelNotFound.Code()});

    // An empty key id leaves every channel of the activity.
    bossKey = "";
    // Still true from the first update; without the reset the last check would pass even if the
    // callback did not run.
    done.reset();
    client.UpdateActivityChannel("boss", [&](bool ok) { done = ok; });
    const auto leave = PendingPayload<Protobuf::ExitChannelReq>("ExitChannelReq");
    // Only the channel with key 4 remains to be left: the one with key 3 went in the first step,
    // and "boss_rush" is a different activity.
    ASSERT_EQ(leave.channellist_size(), 1);
    EXPECT_EQ(leave.channellist(0).channelid(), "C_7_act_boss_4");
    AnswerExit();
    EXPECT_EQ(done, true);
}

TEST_F(ControllerOperationsTest, ExitChannelKeepsTheDataWhenRefused) {
    const std::string world = World();
    Push(Msg(1, ChannelType::WorldChat, world));
    // The refusal has to come first: it must leave the message in place so that the accepted exit
    // has something to remove.
    for (const bool accepted : {false, true}) {
        std::optional<bool> outcome;
        client.ExitChannel({ChannelType::WorldChat, world}, [&](bool ok) { outcome = ok; });
        AnswerExit(accepted);
        EXPECT_EQ(outcome, accepted);
        // The data goes only with an accepted exit: after the refusal the list is not empty, after
        // the acceptance it is.
        EXPECT_EQ(client.GetChatData(ChannelType::WorldChat, world).empty(), accepted);
    }
}

TEST_F(ControllerOperationsTest, SendChatMsgGoesWhereItsTypeSays) {
    client.activityKeys = {"boss"};
    client.SetActivityChatKeyGenerator("boss", [] { return Models::ChatActivityKey{"boss", "3"}; });
    struct Case {
        ChannelType type;
        std::optional<std::int64_t> to;
        std::string channel;  // empty: nothing is sent
    };
    // The first five rows reach a channel worked out from the type, the private one from user 77
    // as well. The last three lack a target: no user, no group id, no known type.
    const Case cases[] = {
        {ChannelType::WorldChat, std::nullopt, World()},
        {ChannelType::AllianceChat, std::nullopt, client.AllianceChannelId()},
        {ChannelType::CustomChat, std::nullopt, client.LongTermActivityChannelId()},
        {ChannelType::CustomDisposableChat, std::nullopt, "C_7_act_boss_3"},
        {ChannelType::PrivateChat, 77, PrivateWith(77)},
        {ChannelType::PrivateChat, std::nullopt, ""},
        {ChannelType::GroupChat, std::nullopt, ""},
        {ChannelType::Unknown, std::nullopt, ""},
    };
    for (const auto& c : cases) {
        const auto sent = CountSent("SendMessageReq");
        int calls = 0;
        // The activity name goes along in every row but matters only for the disposable activity,
        // where the generator's key 3 makes "C_7_act_boss_3".
        client.SendChatMsg(c.type, "hi", 5, [&](bool) { ++calls; }, Codes(), c.to, "boss");
        // Such a call ends silently: no request, no success, and, as the check after the loop
        // shows, no error either.
        if (c.channel.empty()) {
            EXPECT_EQ(CountSent("SendMessageReq"), sent) << static_cast<int>(c.type);
            EXPECT_EQ(calls, 0) << static_cast<int>(c.type);
            continue;
        }
        ASSERT_EQ(CountSent("SendMessageReq"), sent + 1) << static_cast<int>(c.type);
        const auto req = LastSend();
        EXPECT_EQ(req.commonpart().channelid(), c.channel);
        EXPECT_EQ(req.commonpart().gametype(), 5);
        EXPECT_EQ(req.commonpart().type(), Protobuf::Text);
        Protobuf::SendMessageRet ret;
        *ret.mutable_result() = Ok();
        // Each request is answered before the next row, so that the call count belongs to this
        // send alone.
        Answer("SendMessageReq", "SendMessageRet", ret);
        EXPECT_EQ(calls, 1);
    }
    EXPECT_TRUE(codes.empty());
    // A valid channel id is not enough: the world channel is not an activity channel, so the call
    // is refused.
    client.SendMsgToActivityChannel(World(), "hi", [](bool) {}, std::nullopt, Codes());
    EXPECT_EQ(codes, std::vector<std::int32_t>{CError::ChannelIdInvalid.Code()});
}

TEST_F(ControllerOperationsTest, RedPacketsNoticesAndThanks) {
    client.SendRedPacketMessage(Models::ChannelKey(ChannelType::WorldChat, World()),
                                RedPacketData{9, Self, 3, "t", "c", "i"});
    const auto req = LastSend();
    // The packet travels as ordinary text; the game type is what marks it as a red packet.
    EXPECT_EQ(req.commonpart().gametype(), CConstants::GameTypeRedPacket);
    EXPECT_EQ(req.commonpart().type(), Protobuf::Text);
    EXPECT_EQ(req.commonpart().content(),
              R"({"ID":9,"OwnerId":42,"Count":3,"Title":"t","Content":"c","Icon":"i"})");
    // Decodes the content just sent, to show that writing and reading a packet agree. Text that is
    // not JSON gives an empty result and does not throw.
    Models::CMessage arrived(std::make_shared<Protobuf::MessageInfo>(), nullptr);
    arrived.MessageInfo()->mutable_commonpart()->set_content(req.commonpart().content());
    EXPECT_EQ(client.ConvertShareInfoFromMessage<RedPacketData>(arrived)->Count, 3);
    arrived.MessageInfo()->mutable_commonpart()->set_content("not json");
    EXPECT_FALSE(client.ConvertShareInfoFromMessage<RedPacketData>(arrived));
    Protobuf::SendMessageRet accepted;
    *accepted.mutable_result() = Ok();
    // Answered here so that the packet's request is no longer pending when the notice is looked up
    // next.
    Answer("SendMessageReq", "SendMessageRet", accepted);

    // The notice goes to the key's channel as a system message naming both users.
    std::optional<bool> notified;
    client.SendRedPacketNotify(9, 77, {ChannelType::AllianceChat, client.AllianceChannelId()},
                               [&](bool ok) { notified = ok; }, Codes());
    const auto notice = LastSend().commonpart();
    EXPECT_EQ(notice.channelid(), client.AllianceChannelId());
    EXPECT_EQ(notice.channeltype(), static_cast<std::int32_t>(ChannelType::AllianceChat));
    EXPECT_EQ(notice.type(), Protobuf::System);
    EXPECT_EQ(notice.gametype(), CConstants::GameTypeRedPacketNotify);
    EXPECT_EQ(notice.senderuserid(), Self);
    // FromId is the current user, added by the controller; the caller passes only the packet id
    // and the receiver.
    EXPECT_EQ(notice.content(), R"({"PacketId":9,"FromId":42,"ToId":77})");
    Answer("SendMessageReq", "SendMessageRet", accepted);
    EXPECT_EQ(notified, true);

    // Three local refusals: a notice to oneself, a packet id of 0, and thanks to user id 0. Each
    // adds one code, in this order.
    client.SendRedPacketNotify(9, Self, {ChannelType::WorldChat, World()}, {}, Codes());
    client.SendRedPacketNotify(0, 77, {ChannelType::WorldChat, World()}, {}, Codes());
    client.SendThankMessage("thanks", 0, ChannelType::WorldChat, {}, Codes());
    EXPECT_EQ(codes, (std::vector<std::int32_t>{CError::SameUser.Code(), CError::IllegalArgs.Code(),
                                                CError::IllegalArgs.Code()}));
    codes.clear();
    client.SendThankMessage("thanks", 88, ChannelType::WorldChat, {}, Codes());
    // Thanking a user needs the profile first. User 88 is not known locally, so it is requested,
    // and an answer without a user ends the call with an error instead of a message.
    Answer("UserInfoReq", "UserInfoRet", Protobuf::UserInfoRet());
    EXPECT_EQ(codes, std::vector<std::int32_t>{CError::UserNotExist.Code()});

}

// A friends client whose list holds the given users.
class ListedFriends : public Chat::Testing::FakeFriends {
public:
    // Set by the test before the call; GetFriends builds a fresh list from it each time.
    std::vector<std::int64_t> listed;
    // Calls back before it returns, so the share under test has gone all the way to its request
    // when SendShareMsg returns.
    void GetFriends(Api::Success<const std::vector<Models::CFriend>&> onSuccess, bool, Api::Error) override {
        std::vector<Models::CFriend> list;
        for (const auto id : listed) {
            Protobuf::UserInfo user;
            user.set_userid(id);
            user.set_username("u" + std::to_string(id));
            list.emplace_back(user);
        }
        if (onSuccess) onSuccess(list);
    }
};

TEST_F(ControllerOperationsTest, SharesGoToTheirChannelOrToEveryFriend) {
    using Share = ChatShareInfo<GameRecord>;
    client.activityKeys = {"boss"};
    ListedFriends listed;
    listed.listed = {77, 78};
    client.friendApi = &listed;
    struct Case {
        const char* name;
        std::optional<Share> share;
        const char* request;  // none: nothing is sent and nothing is called back
        std::string channel;
    };
    // The id "any" shows which types ignore it: alliance and long-term activity use the
    // controller's own channel, and private means every friend. World and activity shares go to
    // the given id. An empty id stops the share, even for private, where its value is not used.
    const Case cases[] = {
        {"world", Share(7, ChannelType::WorldChat, World(), GameRecord{2, "y"}), "SendMessageReq", World()},
        {"alliance", Share(7, ChannelType::AllianceChat, "any", GameRecord{2, "y"}), "SendMessageReq",
         client.AllianceChannelId()},
        {"long-term activity", Share(7, ChannelType::CustomChat, "any", GameRecord{2, "y"}), "SendMessageReq",
         client.LongTermActivityChannelId()},
        {"activity", Share(7, ChannelType::CustomDisposableChat, "C_7_act_boss_3", GameRecord{2, "y"}),
         "SendMessageReq", "C_7_act_boss_3"},
        {"every friend", Share(7, ChannelType::PrivateChat, "any", GameRecord{2, "y"}), "BatchSendMessageReq", ""},
        {"no share", std::nullopt, nullptr, ""},
        {"world without id", Share(7, ChannelType::WorldChat, "", GameRecord{2, "y"}), nullptr, ""},
        {"private without id", Share(7, ChannelType::PrivateChat, "", GameRecord{2, "y"}), nullptr, ""},
        {"announce", Share(7, ChannelType::AllianceAnnounce, "a", GameRecord{}), nullptr, ""},
        {"group", Share(7, ChannelType::GroupChat, "G7_1", GameRecord{}), nullptr, ""},
        {"unknown", Share(7, ChannelType::Unknown, "u", GameRecord{}), nullptr, ""},
    };
    for (const auto& c : cases) {
        const auto sent = Socket().sent.size();
        // Measured before the call, because setting up private sessions sends history requests of
        // its own next to the share.
        const auto loads = CountSent("HistoryMsgIdReq");
        const auto requests = c.request ? CountSent(c.request) : 0;
        int calls = 0;
        codes.clear();
        // A success adds 1 and a false answer 100, so a final 1 means one success and nothing
        // else.
        client.SendShareMsg(c.share, [&](bool ok) { calls += ok ? 1 : 100; }, Codes());
        EXPECT_TRUE(codes.empty()) << c.name;
        if (!c.request) {
            EXPECT_EQ(Socket().sent.size(), sent) << c.name;
            EXPECT_EQ(calls, 0) << c.name;
            continue;
        }
        ASSERT_EQ(CountSent(c.request), requests + 1) << c.name;
        if (std::string(c.request) == "SendMessageReq") {
            const auto common = LastSend().commonpart();
            EXPECT_EQ(common.channelid(), c.channel) << c.name;
            EXPECT_EQ(common.content(), R"({"level":2,"title":"y"})") << c.name;
            EXPECT_EQ(common.gametype(), 7) << c.name;
            EXPECT_EQ(common.type(), Protobuf::Text) << c.name;
            Protobuf::SendMessageRet ret;
            *ret.mutable_result() = Ok();
            Answer("SendMessageReq", "SendMessageRet", ret);
        } else {
            const auto batch = PendingPayload<Protobuf::BatchSendMessageReq>("BatchSendMessageReq");
            std::vector<std::int64_t> receivers;
            // One batch carries all receivers, and each entry names the private channel with that
            // friend.
            for (const auto& r : batch.receivelist()) {
                receivers.push_back(r.receiverid());
                EXPECT_EQ(r.channelid(), PrivateWith(r.receiverid()));
            }
            EXPECT_EQ(receivers, (std::vector<std::int64_t>{77, 78}));
            // Each friend became a local session, which loads its history.
            EXPECT_EQ(CountSent("HistoryMsgIdReq"), loads + 2);
            EXPECT_EQ(batch.content(), R"({"level":2,"title":"y"})");
            EXPECT_EQ(batch.gametype(), 7);
            Protobuf::BatchSendMessageRet ret;
            *ret.mutable_result() = Ok();
            Answer("BatchSendMessageReq", "BatchSendMessageRet", ret);
        }
        EXPECT_EQ(calls, 1) << c.name;
    }

    // Without a friends client, or without friends, it fails and sends nothing.
    const auto sent = Socket().sent.size();
    codes.clear();
    // Without a client the code is FriendApiEmpty; with the fixture's client, which has no friends
    // to offer, it is FriendsListEmpty. The order of the two calls is the order of the codes.
    client.friendApi = nullptr;
    client.SendShareMsg(std::optional<Share>(std::in_place, 7, ChannelType::PrivateChat, "p", GameRecord{}), {}, Codes());
    client.friendApi = &friends;
    client.SendShareMsg(std::optional<Share>(std::in_place, 7, ChannelType::PrivateChat, "p", GameRecord{}), {}, Codes());
    EXPECT_EQ(codes, (std::vector<std::int32_t>{CError::FriendApiEmpty.Code(), CError::FriendsListEmpty.Code()}));
    EXPECT_EQ(Socket().sent.size(), sent);
}

TEST_F(ControllerOperationsTest, GameUsersReadTheirRecordFromTheProfile) {
    // The Try form looks only at what is known locally: for an unknown user it returns nothing and
    // must not start a profile request.
    EXPECT_FALSE(client.TryGetGameUser<GameRecord>(88));
    EXPECT_FALSE(HasPending("UserInfoReq"));
    auto sender = std::make_shared<Protobuf::SenderInfo>();
    sender->set_userid(77);
    sender->mutable_userinfo()->set_userid(77);
    sender->mutable_userinfo()->set_userextra(R"({"level":7,"title":"duke"})");
    // Records the sender as if a message from 77 had come in; the game record sits as JSON in the
    // profile's extra text.
    client.MessageData()->UserData.RecordSenderInfo(sender);
    EXPECT_EQ(client.TryGetGameUser<GameRecord>(77)->title, "duke");

    int calls = 0;
    // A world channel has no single other user, so the callback gets an empty record and adds 1.
    // The private channel leads to user 77 and adds 100, which makes 101.
    client.GetGameUser<GameRecord>(Models::ChannelKey(ChannelType::WorldChat, World()),
                                   [&](std::optional<GameRecord> record) { calls += record ? 100 : 1; });
    EXPECT_EQ(calls, 1);
    client.GetGameUser<GameRecord>(Models::ChannelKey(ChannelType::PrivateChat, PrivateWith(77)),
                                   [&](std::optional<GameRecord> record) { calls += record ? 100 : 1; });
    EXPECT_EQ(calls, 101);

    // The recorded sender is the same shared object, so this change reaches the stored profile.
    // The failed decode is logged once and gives no record.
    sender->mutable_userinfo()->set_userextra("not json");
    EXPECT_FALSE(client.TryGetGameUser<GameRecord>(77));
    EXPECT_EQ(CountLines("decode user info from extra failed."), 1);
    EXPECT_EQ(Common::Codec::PBUtil::CvtGameUserToExtra(GameRecord{1, "a"}), R"({"level":1,"title":"a"})");
    // A lone 0xff byte announces a longer number that does not follow, so it cannot be parsed as a
    // protobuf message.
    EXPECT_THROW(Common::Codec::PBUtil::DeSerialize<Protobuf::UserInfo>("\xff"), Framework::FormatException);
}

TEST_F(ControllerOperationsTest, DelayedProfileUpdatesSendOnlyTheLast) {
    // Each update restarts the two-second delay. They start at 0, 1.5 and 3 s and the timers are
    // fired 1.5 s after each, so at 4.5 s none has lasted long enough.
    for (const auto& name : {"a", "b", "c"}) {
        auto user = User(Self, "88");
        user.set_username(name);
        client.UpdateUserInfo(user);
        clock.Advance(1500ms);
        Engine::OneShotTimer::FireDue();
        Engine::RunFrame();
    }
    EXPECT_EQ(CountSent("UpdateUserInfoReq"), 0);
    // Brings the clock to 5 s, two seconds after the last update. Only "c" goes out; "a" and "b"
    // were replaced.
    clock.Advance(500ms);
    Engine::OneShotTimer::FireDue();
    Engine::RunFrame();
    ASSERT_EQ(CountSent("UpdateUserInfoReq"), 1);
    EXPECT_EQ(PendingPayload<Protobuf::UpdateUserInfoReq>("UpdateUserInfoReq").userinfo().username(), "c");

    // An immediate update cancels the pending one.
    client.UpdateUserInfo(User(Self, "88"));
    client.UpdateUserInfo(User(Self, "99"), true);
    clock.Advance(3s);
    Engine::OneShotTimer::FireDue();
    Engine::RunFrame();
    // One from before plus the immediate one. Had the delayed update survived, the three seconds
    // would have made it 3.
    EXPECT_EQ(CountSent("UpdateUserInfoReq"), 2);

    // Even when the delayed one's expiry has already queued its send.
    auto older = User(Self, "88");
    older.set_username("older");
    client.UpdateUserInfo(older);
    clock.Advance(2s);
    // The timer has fired and its send is waiting for a frame. No frame runs until after the
    // immediate update, which must still win.
    EXPECT_EQ(Engine::OneShotTimer::FireDue(), 1);
    auto newer = User(Self, "88");
    newer.set_username("newer");
    client.UpdateUserInfo(newer, true);
    Engine::RunFrame();
    // Two earlier requests plus "newer". A fourth would be the queued "older", which would
    // overwrite the newer profile on the server.
    ASSERT_EQ(CountSent("UpdateUserInfoReq"), 3);
    Protobuf::UpdateUserInfoReq last;
    // Walks through all frames and keeps the last match, since the earlier requests are still in
    // the list.
    for (std::size_t i = 0; i < Socket().sent.size(); ++i)
        if (Socket().Sent(i).msgid() == "UpdateUserInfoReq") last.ParseFromString(Socket().Sent(i).msgdata());
    EXPECT_EQ(last.userinfo().username(), "newer");
}

TEST_F(ControllerOperationsTest, ReportsCountDown) {
    auto message = Msg(5, ChannelType::WorldChat, World(), With().From(77));
    client.Report(*message, {1, 2});
    const auto req = PendingPayload<Protobuf::MessageReportReq>("MessageReportReq");
    // No profile of user 77 has been loaded in this test, so the report goes out with an empty
    // name.
    EXPECT_EQ(req.username(), "");
    Protobuf::MessageReportRet ret;
    *ret.mutable_result() = Ok();
    ret.set_remaintimes(2);
    Answer("MessageReportReq", "MessageReportRet", ret);
    // The count is taken from the server's answer, not worked out locally.
    EXPECT_EQ(client.ReportRemainingTimes(), 2);

    client.Report(*message, {1}, "", {}, Codes());
    Protobuf::MessageReportRet refused;
    *refused.mutable_result() = Failed(Protobuf::NoReportRemaining, "none");
    Answer("MessageReportReq", "MessageReportRet", refused);
    EXPECT_EQ(client.ReportRemainingTimes(), 0);
    EXPECT_EQ(codes, std::vector<std::int32_t>{Protobuf::NoReportRemaining});
}

// The update timer outlives no controller: a pending expiry is cancelled,
// and one already handed to the main thread finds nothing to send for.
TEST_F(ControllerOperationsTest, NoDelayedUpdateRunsAfterTheControllerIsGone) {
    // Declared before the controllers, so it outlives them and its frames can still be counted
    // once a controller is gone.
    Chat::Testing::FakeSockets otherSockets;
    // Builds a separate controller that the test can destroy, opens its fake socket and feeds in a
    // successful login. The Update at the end lets the controller process that login before the
    // test goes on.
    const auto loggedIn = [&] {
        auto other = std::make_unique<Chat::Testing::TestChatController>(otherSockets.Creator());
        other->Init();
        other->Connect(User(Self, "88"));
        otherSockets.Last().Open();
        Protobuf::LoginResultPush push;
        push.mutable_result()->set_success(true);
        push.set_appid(7);
        push.set_uid(Self);
        otherSockets.Last().Receive("LoginResultPush", push, 0);
        other->Update();
        return other;
    };
    // Looks only at the newest socket, so the count starts at 0 for each controller made by
    // loggedIn.
    const auto updates = [&] {
        int count = 0;
        for (std::size_t i = 0; i < otherSockets.Last().sent.size(); ++i)
            count += otherSockets.Last().Sent(i).msgid() == "UpdateUserInfoReq";
        return count;
    };

    // Alive, the same steps send.
    auto other = loggedIn();
    other->UpdateUserInfo(User(Self, "99"));
    clock.Advance(2s);
    // Proves that the timing is right: with the controller alive, the same delay fires one timer
    // and sends one request. Without this, the zeros below could come from a timer that was never
    // due.
    EXPECT_EQ(Engine::OneShotTimer::FireDue(), 1);
    Engine::RunFrame();
    EXPECT_EQ(updates(), 1);

    // Gone while pending.
    other = loggedIn();
    other->UpdateUserInfo(User(Self, "99"));
    other.reset();
    clock.Advance(2s);
    // Nothing fires, so destroying the controller has cancelled the timer itself and not just
    // muted its effect.
    EXPECT_EQ(Engine::OneShotTimer::FireDue(), 0);
    Engine::RunFrame();
    EXPECT_EQ(updates(), 0);

    // Gone after the expiry queued the send.
    other = loggedIn();
    other->UpdateUserInfo(User(Self, "99"));
    clock.Advance(2s);
    // This time the timer fires first and the send is already queued. Cancelling the timer can no
    // longer help, so the queued call itself must notice that its controller is gone when the
    // frame runs it.
    EXPECT_EQ(Engine::OneShotTimer::FireDue(), 1);
    other.reset();
    Engine::RunFrame();
    EXPECT_EQ(updates(), 0);
}

}  // namespace
}  // namespace Lumenbay::Chat::Controller
