/*
 * Checks which private sessions the chat core lists, in what order, and when it must first ask the
 * server for users. Joined puts a channel straight into the core's data, with a cached sender and
 * a last message if wanted; Sessions then asks for the list and returns its user ids, or nothing
 * while the server's answer is outstanding. The expected order is the system user, then local
 * sessions with the latest added first, then joined channels by the time of their last message.
 * Server replies are given by hand through AnswerUsers and AnswerExit.
 */
#include "chat/controller/ControllerFixture.h"

#include <gtest/gtest.h>

#include <set>

namespace Lumenbay::Chat::Controller {
namespace {

using Chat::Testing::ControllerFixture;
using Chat::Testing::With;
using Models::CPrivateSession;
using Ids = std::vector<std::int64_t>;

class PrivateSessionsTest : public ControllerFixture {
protected:
    // A joined private channel with `uid`, its last message at `time`.
    void Joined(std::int64_t uid, std::int64_t time = 0, bool cached = true) {
        client.ChannelData()->JoinChannel(-1, PrivateWith(uid));
        if (cached) client.MessageData()->UserData.RecordSenderInfo(Sender(uid));
        // The one number serves as Msg's first argument and as the server time, so Joined(77, 30)
        // is newer than Joined(78, 20). Zero leaves the channel without a message.
        if (time) Push(Msg(time, ChannelType::PrivateChat, PrivateWith(uid), With().From(uid).ServerTime(time)));
    }
    static std::shared_ptr<Protobuf::SenderInfo> Sender(std::int64_t uid) {
        auto sender = std::make_shared<Protobuf::SenderInfo>();
        sender->set_userid(uid);
        sender->mutable_userinfo()->set_userid(uid);
        sender->mutable_userinfo()->set_username("u" + std::to_string(uid));
        return sender;
    }
    static CPrivateSession Local(std::int64_t uid, const std::string& name = "") {
        auto user = std::make_shared<Protobuf::UserInfo>();
        user->set_userid(uid);
        user->set_username(name);
        return {nullptr, user};
    }
    // The session users, or none while the answer is outstanding.
    std::optional<Ids> Sessions(bool force = false) {
        // Clears the previous answer first, or a request that is still waiting would seem to be
        // answered already.
        answered.reset();
        client.GetPrivateSessions(
            [this](const std::vector<CPrivateSession>& sessions) {
                // Starts an empty list even if no session follows, which keeps an empty answer
                // apart from none. A session without a user shows up as -1 and keeps its place.
                answered.emplace();
                for (const auto& s : sessions) answered->push_back(s.UserInfo ? s.UserInfo->userid() : -1);
            },
            force);
        return answered;
    }
    // A member rather than a local because the callback may run after Sessions has returned, as it
    // does when a forced refresh waits for AnswerUsers.
    std::optional<Ids> answered;
    void AnswerUsers(const Ids& known) {
        Protobuf::UserInfoRet ret;
        for (auto id : known) {
            auto* entry = ret.add_resultlist();
            *entry->mutable_result() = Ok();
            entry->mutable_userinfo()->set_userid(id);
        }
        Answer("UserInfoReq", "UserInfoRet", ret);
    }
};

TEST_F(PrivateSessionsTest, NothingJoinedAnswersAtOnceWithoutARequest) {
    EXPECT_EQ(Sessions(), Ids{});
    EXPECT_EQ(CountSent("UserInfoReq"), 0);
}

TEST_F(PrivateSessionsTest, TheSystemUserHasASessionCarryingOnlyItsId) {
    Joined(Api::ChatApiImpl::SystemUid, 0, false);
    client.GetPrivateSessions([](const std::vector<CPrivateSession>& sessions) {
        ASSERT_EQ(sessions.size(), 1u);
        Protobuf::UserInfo only;
        only.set_userid(Api::ChatApiImpl::SystemUid);
        // Comparing the serialized bytes shows that no field besides the id is set; a name alone
        // would make them differ.
        EXPECT_EQ(sessions[0].UserInfo->SerializeAsString(), only.SerializeAsString());
        EXPECT_EQ(sessions[0].Message, nullptr);
    });
    EXPECT_EQ(CountSent("UserInfoReq"), 0);
}

TEST_F(PrivateSessionsTest, CachedUsersNeedNoRequestUnlessForced) {
    Joined(77, 5);
    Joined(78, 9);
    Joined(Api::ChatApiImpl::SystemUid, 0, false);
    // System first, then the newest conversation.
    EXPECT_EQ(Sessions(), (Ids{Api::ChatApiImpl::SystemUid, 78, 77}));
    EXPECT_EQ(CountSent("UserInfoReq"), 0);

    // Forcing sends a request although both users are cached, so there is no answer until
    // AnswerUsers runs.
    EXPECT_EQ(Sessions(true), std::nullopt);
    const auto req = PendingPayload<Protobuf::UserInfoReq>("UserInfoReq");
    // The system user is not asked for, and the ids go out as 77, 78 although the sessions list 78
    // first.
    EXPECT_EQ(Ids(req.useridlist().begin(), req.useridlist().end()), (Ids{77, 78}));
    AnswerUsers({77, 78});
    EXPECT_EQ(answered, (Ids{Api::ChatApiImpl::SystemUid, 78, 77}));
    EXPECT_TRUE(client.HasCurrentPrivateSession(PrivateWith(78)));
}

TEST_F(PrivateSessionsTest, TheLimitRemovesNonFriendsFromTheEndFirst) {
    // Removal starts at the oldest session and spares friends in the first pass. With limit 2 and
    // friend 79, 79 is skipped and 78 goes, leaving 77 and 79. With limit 1 and all three friends,
    // the first pass removes nothing and the second takes 79, then 78.
    struct Case {
        const char* name;
        std::int32_t limit;
        std::set<std::int64_t> friendIds;
        Ids expected;
    };
    // Sessions by age: 77 newest, then 78, then 79.
    const Case cases[] = {
        {"limit 2: the older non-friend goes", 2, {77}, {77, 78}},
        {"limit 2: non-friends go before an older friend", 2, {79}, {77, 79}},
        {"limit 1, all friends: the second pass takes the older", 1, {77, 78, 79}, {77}},
        {"no limit reached", 5, {}, {77, 78, 79}},
    };
    Joined(77, 30);
    Joined(78, 20);
    Joined(79, 10);
    // All cases share the same three channels. The last one lists all of them again, so the limit
    // shortens the answer and does not leave the channels.
    for (const auto& c : cases) {
        client.features.SetPrivateSessionLimit(c.limit);
        friends.friends = c.friendIds;
        EXPECT_EQ(Sessions(), c.expected) << c.name;
    }
    // Without a friends controller nobody counts as a friend, and the newest session is the one
    // that stays.
    client.friendApi = nullptr;
    client.features.SetPrivateSessionLimit(1);
    EXPECT_EQ(Sessions(), Ids{77});
}

TEST_F(PrivateSessionsTest, LocalSessionsComeAfterTheSystemAndBeforeTheServers) {
    Joined(77, 30);
    Joined(Api::ChatApiImpl::SystemUid, 0, false);
    client.AddLocalPrivateSession(Local(90, "first"));
    client.AddLocalPrivateSession(Local(91));
    client.AddLocalPrivateSession(Local(90, "again"));  // one entry, moved to the front
    client.AddLocalPrivateSession(Local(77));           // has a server session: nothing
    client.AddLocalPrivateSession(std::nullopt);
    EXPECT_EQ(Sessions(), (Ids{Api::ChatApiImpl::SystemUid, 90, 91, 77}));
    // A local user's history is asked for until it is there.
    EXPECT_EQ(CountSent("HistoryMsgIdReq"), 3);

    // Local sessions are copies: what the game holds is not changed.
    auto mine = Local(92, "mine");
    client.AddLocalPrivateSession(mine);
    // The test and the session would both show the new name if they shared one profile object.
    mine.UserInfo->set_username("changed");
    client.GetPrivateSessions([](const std::vector<CPrivateSession>& sessions) {
        ASSERT_GE(sessions.size(), 2u);
        EXPECT_EQ(sessions[1].UserInfo->username(), "mine");
    });
}

TEST_F(PrivateSessionsTest, DeletingASession) {
    client.AddLocalPrivateSession(Local(90));
    Joined(77, 30);
    ASSERT_EQ(Sessions(), (Ids{90, 77}));

    // The two ids that are not accepted would add 1, a success adds 10 and a failure 100. A final
    // 10 therefore proves one successful callback and no other call.
    int calls = 0;
    client.DeletePrivateSession("C7_serverId_w1", [&](bool) { ++calls; });
    client.DeletePrivateSession("P7_41_77", [&](bool) { ++calls; });  // not this user's
    EXPECT_EQ(CountSent("ExitChannelReq"), 0);

    client.DeletePrivateSession(PrivateWith(90), [&](bool ok) { calls += ok ? 10 : 100; });
    // The event is already there before the server has answered the exit.
    EXPECT_EQ(events->deletedSessions, (std::vector<std::pair<std::string, std::int64_t>>{{PrivateWith(90), 90}}));
    // A refused exit calls nothing back, yet the local session is gone, as the empty list at the
    // end shows.
    AnswerExit(false);
    EXPECT_EQ(calls, 0);

    client.DeletePrivateSession(std::int64_t{77}, [&](bool ok) { calls += ok ? 10 : 100; });
    AnswerExit();
    EXPECT_EQ(calls, 10);
    EXPECT_TRUE(client.GetChatData(ChannelType::PrivateChat, std::int64_t{77}).empty());
    EXPECT_EQ(events->deletedSessions.back(), (std::pair<std::string, std::int64_t>{PrivateWith(77), 77}));
    EXPECT_EQ(Sessions(), Ids{});
}

}  // namespace
}  // namespace Lumenbay::Chat::Controller
