/*
 * Drives the chat client through joins, exits, pushes and history loads without a real server. A
 * test logs in, calls the client or delivers a push, reads the requests that went out through the
 * fixture's socket and answers them by hand, then checks the client's stores, callbacks and log
 * lines. Requests stay pending until they are answered, so the order of answers is part of each
 * test. Table tests use the same client for all their cases, so what one case leaves behind can
 * reach the next.
 */
#include "chat/api/ChatApiFixture.h"
#include "chat/models/CError.h"

#include <gtest/gtest.h>

namespace Lumenbay::Chat::Api {
namespace {

using Models::CError;

class ChatApiChannelsTest : public Chat::Testing::ChatApiFixture {
protected:
    // The exits sent before the join, as "type:id".
    std::vector<std::string> ExitsBeforeJoin() {
        // Walks the sent messages in order and stops at the first join, so an exit sent after it
        // is missing from the result and the comparison fails. Other messages are passed over, and
        // an exit request may name several channels.
        std::vector<std::string> exits;
        for (std::size_t i = 0; i < Socket().sent.size(); ++i) {
            const auto envelope = Socket().Sent(i);
            if (envelope.msgid() == "JoinChannelReq") break;
            if (envelope.msgid() != "ExitChannelReq") continue;
            Protobuf::ExitChannelReq req;
            req.ParseFromString(envelope.msgdata());
            for (const auto& c : req.channellist()) exits.push_back(std::to_string(c.channeltype()) + ":" + c.channelid());
        }
        return exits;
    }
    std::vector<std::string> Joined(const Protobuf::JoinChannelReq& req) {
        std::vector<std::string> joined;
        for (const auto& w : req.joinreqlist()) joined.push_back(std::to_string(w.channeltype()) + ":" + w.channelid());
        return joined;
    }
    // Fills a channel's history: ids 1..idCount known, the newest `held`
    // of them held.
    void Hold(const std::string& channel, std::int32_t type, int idCount, int held) {
        // The id list goes in before the messages, through the same calls on the store that take a
        // server's answers. The two are separate, so a channel can know ids whose messages it does
        // not have.
        Protobuf::HistoryMsgIdInfo info;
        *info.mutable_result() = Ok();
        info.set_channelid(channel);
        for (int id = 1; id <= idCount; ++id) info.add_msgidlist(id);
        google::protobuf::RepeatedPtrField<Protobuf::HistoryMsgIdInfo> infos;
        *infos.Add() = info;
        client.MessageData()->SetHistoryChannelMsgIdList(infos);
        Protobuf::HistoryMsgRet ret;
        // With 60 ids and 35 held this adds messages 26 to 60. With 0 held the loop would start at
        // 61, past the end, and no message is added.
        for (int id = idCount - held + 1; id <= idCount; ++id) *ret.add_msglist() = Message(id, type, channel);
        (*ret.mutable_sendusermap())[77].set_userid(77);
        client.MessageData()->SetHistoryChannelMsgList(std::move(ret), false);
    }
};

TEST_F(ChatApiChannelsTest, TheLoginJoinLeavesChannelsThatNoLongerApply) {
    struct Case {
        const char* name;
        std::string alliance;
        bool announce;
        bool longTerm;
        std::vector<std::string> exits;
        std::vector<std::string> joins;
    };
    const std::string world = "1:C7_serverId_w1";
    // The expected exits are what the client was in but no longer wants, in the order it joined
    // them. The world channel and the group G7_g stay in each case, so they show up among the
    // joins only. The activity channel changes sides with its switch: left when it is off, joined
    // again when it is on.
    const Case cases[] = {
        {"outside an alliance", "", false, false,
         {"2:C7_guildId_old", "3:C7_guildId_old_announce", "-3:C7_serverId_w1_activity", "-3:C7_custom"},
         {world, "-2:G7_g"}},
        {"in an alliance with its announcement", "88", true, false,
         {"2:C7_guildId_old", "3:C7_guildId_old_announce", "-3:C7_serverId_w1_activity", "-3:C7_custom"},
         {world, "2:C7_guildId_88", "3:C7_guildId_88_announce", "-2:G7_g"}},
        {"long-term activity on", "", false, true,
         {"2:C7_guildId_old", "3:C7_guildId_old_announce", "-3:C7_custom"},
         {world, "-2:G7_g", "-3:C7_serverId_w1_activity"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The switches and the user's alliance decide which channels are wanted, so they are set
        // before the join is asked for.
        client.features.SetEnableAllianceAnnounce(c.announce);
        client.features.SetEnableLongTermActivity(c.longTerm);
        LoggedIn(User(42, c.alliance));
        // Puts the channels straight into the store, as if they were left from an earlier session,
        // without sending a request.
        for (const auto& [type, id] : std::vector<std::pair<int, std::string>>{{1, "C7_serverId_w1"},
                                                                               {2, "C7_guildId_old"},
                                                                               {3, "C7_guildId_old_announce"},
                                                                               {-3, "C7_serverId_w1_activity"},
                                                                               {-3, "C7_custom"},
                                                                               {-2, "G7_g"}})
            client.ChannelData()->JoinChannel(type, id);
        client.JoinChannelAfterLogin([](bool) {}, {});
        auto exits = ExitsBeforeJoin();
        EXPECT_EQ(exits, c.exits);
        EXPECT_EQ(Joined(PendingPayload<Protobuf::JoinChannelReq>("JoinChannelReq")), c.joins);
        while (HasPending("ExitChannelReq")) AnswerExit();
        // The channels are checked only after the exits have been answered, since a request alone
        // does not yet prove that the client left.
        EXPECT_FALSE(client.IsInChannel(2, "C7_guildId_old"));
        EXPECT_FALSE(client.IsInChannel(-3, "C7_custom"));
        EXPECT_EQ(client.IsInChannel(-3, "C7_serverId_w1_activity"), c.longTerm);
    }
}

TEST_F(ChatApiChannelsTest, TheAllianceHookMayChangeTheEntryBeforeItIsSent) {
    // The hook changes the alliance entry's id, here from C7_guildId_88 to C7_guildId_renamed.
    client.allianceHook = [](Protobuf::WantJoinChannel& want) { want.set_channelid("C7_guildId_renamed"); };
    LoggedIn(User(42, "88"));
    // The client is in both the old and the new channel. Only the old one may be left, which shows
    // that the exits are worked out from the entry after the hook has changed it.
    client.ChannelData()->JoinChannel(2, "C7_guildId_renamed");
    client.ChannelData()->JoinChannel(2, "C7_guildId_88");
    client.JoinChannelAfterLogin([](bool) {}, {});
    EXPECT_EQ(ExitsBeforeJoin(), (std::vector<std::string>{"2:C7_guildId_88"}));
    // Entry 0 is the world channel, so the alliance entry stands at 1.
    EXPECT_EQ(Joined(PendingPayload<Protobuf::JoinChannelReq>("JoinChannelReq"))[1], "2:C7_guildId_renamed");
}

TEST_F(ChatApiChannelsTest, APartialJoinJoinsTheRestAndAnswersFalse) {
    LoggedIn();
    // Starts empty, so that a callback that never ran is told apart from one that answered false.
    std::optional<bool> complete;
    // Two blank entries are enough, as the channels joined are taken from the answer and not from
    // the request.
    client.ReqJoinChannel(std::vector<Protobuf::WantJoinChannel>(2), [&](bool c) { complete = c; }, {});
    Protobuf::JoinChannelRet ret;
    auto* good = ret.add_joinresultlist();
    *good->mutable_result() = Ok();
    good->set_channeltype(1);
    good->set_channelid("C7_a");
    auto* bad = ret.add_joinresultlist();
    *bad->mutable_result() = Failed(Protobuf::CommonPermissionDenied, "no");
    bad->set_channeltype(1);
    bad->set_channelid("C7_b");
    ret.add_joinresultlist();  // no result: passed over
    Answer("JoinChannelReq", "JoinChannelRet", ret);
    EXPECT_EQ(complete, false);
    EXPECT_TRUE(client.IsInChannel(1, "C7_a"));
    EXPECT_FALSE(client.IsInChannel(1, "C7_b"));
    // One line for the refused channel with its code, and below it one for the join as a whole.
    // The entry without a result adds no line of its own.
    EXPECT_EQ(CountLines("加入频道失败：Code:-1001"), 1);
    EXPECT_EQ(CountLines("加入频道不完全成功"), 1);
}

TEST_F(ChatApiChannelsTest, APartialExitKeepsTheChannelsThatStayed) {
    LoggedIn();
    client.ChannelData()->JoinChannel(-2, "G7_a");
    int answers = 0;
    client.ReqExitChannel(-2, "G7_a", [&](const Protobuf::ExitChannelRet&) { ++answers; }, {});
    AnswerExit(false);
    // The callback still runs, once, although the channel could not be left; the failure shows in
    // the log and in the channel that stays.
    EXPECT_EQ(answers, 1);
    EXPECT_TRUE(client.IsInChannel(-2, "G7_a"));
    EXPECT_EQ(CountLines("频道退出失败 Type:-2 Id:G7_a"), 1);
}

TEST_F(ChatApiChannelsTest, AChannelUpdateFollowsTheGroupStatus) {
    struct Case {
        const char* name;
        std::int32_t status;
        bool joinNew;
        bool answerOk;
        std::vector<std::string> sent;
        int joined, updated, exited;
    };
    // Status 0 updates the group, and also joins it when the push says it is new; a refused join
    // loses the joined callback but not the update. Statuses 1 and 3 ask to exit instead, and the
    // exited callback comes only if the exit succeeds.
    const Case cases[] = {
        {"in use", 0, false, true, {}, 0, 1, 0},
        {"in use, newly joined", 0, true, true, {"JoinChannelReq"}, 1, 1, 0},
        {"in use, join refused", 0, true, false, {"JoinChannelReq"}, 0, 1, 0},
        {"dissolved, exit succeeds", 1, false, true, {"ExitChannelReq"}, 0, 0, 1},
        {"deleted, exit refused", 3, false, false, {"ExitChannelReq"}, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LoggedIn();
        // The client lives through all the cases, so the callbacks recorded by the case before are
        // cleared first.
        client.joinedGroups.clear();
        client.updatedGroups.clear();
        client.exitedGroups.clear();
        Protobuf::ChannelUpdatePush push;
        push.mutable_channeldata()->mutable_channelbase()->set_channeltype(-2);
        push.mutable_channeldata()->mutable_channelbase()->set_channelid("G7_x");
        push.mutable_channeldata()->set_name("renamed");
        push.mutable_channeldata()->mutable_group()->set_status(c.status);
        push.set_joinnew(c.joinNew);
        Deliver("ChannelUpdatePush", push);
        // The full list is compared, so a request that was not expected fails the case too.
        EXPECT_EQ(SentNames(), c.sent);
        if (HasPending("JoinChannelReq")) {
            Protobuf::JoinChannelRet ret;
            auto* entry = ret.add_joinresultlist();
            *entry->mutable_result() = c.answerOk ? Ok() : Failed(Protobuf::CommonPermissionDenied, "no");
            entry->set_channeltype(-2);
            entry->set_channelid("G7_x");
            Answer("JoinChannelReq", "JoinChannelRet", ret);
        }
        if (HasPending("ExitChannelReq")) AnswerExit(c.answerOk);
        EXPECT_EQ(client.joinedGroups.size(), static_cast<std::size_t>(c.joined));
        EXPECT_EQ(client.updatedGroups.size(), static_cast<std::size_t>(c.updated));
        EXPECT_EQ(client.exitedGroups.size(), static_cast<std::size_t>(c.exited));
        if (c.updated) {
            EXPECT_EQ(client.ChannelData()->ChannelDataMap().at("G7_x")->name(), "renamed");
        }
        // This counter is not reset between the cases, so it can only be checked for a lower
        // bound.
        EXPECT_GE(client.channelUpdatePushes, 1);
    }
}

TEST_F(ChatApiChannelsTest, APageAsksOnlyForWhatTheHistoryCountLeaves) {
    struct Case {
        int held;
        std::optional<int> asked;  // none: NoHistoryMessage without a request
    };
    // The three results fit a history of 50 and pages of at most 30: 50 held leave 0, so an error
    // comes without a request; 35 held leave 15; 0 held leave 50, cut to 30.
    for (const Case c : {Case{50, std::nullopt}, Case{35, 15}, Case{0, 30}}) {
        SCOPED_TRACE(c.held);
        LoggedIn();
        // Each case uses a channel of its own, so messages held by one do not count for the next.
        const std::string channel = "C7_w" + std::to_string(c.held);
        Hold(channel, 1, 60, c.held);
        std::optional<std::int32_t> error;
        client.ReqHistoryMsgByChannelId(1, channel, [](bool) {}, [&](const CError& e) { error = e.Code(); });
        if (!c.asked) {
            EXPECT_EQ(error, CError::NoHistoryMessage.Code());
            EXPECT_FALSE(HasPending("HistoryMsgReq"));
            continue;
        }
        const auto req = PendingPayload<Protobuf::HistoryMsgReq>("HistoryMsgReq");
        EXPECT_EQ(req.msgidlist_size(), *c.asked);
        // With 35 held, messages 26 to 60 are already there, and 60 is asked for all the same. The
        // number held sets how many ids are asked for, not which ones.
        EXPECT_EQ(req.msgidlist(req.msgidlist_size() - 1), 60);  // always the newest
        // Answers the page so that its request does not stay pending into the next case.
        AnswerPage(1, channel);
    }
}

TEST_F(ChatApiChannelsTest, TheIdRoadIsTakenAtMostTwice) {
    LoggedIn();
    std::optional<std::int32_t> error;
    int pages = 0;
    client.ReqHistoryMsgByChannelId(1, "C7_new", [&](bool) { ++pages; }, [&](const CError& e) { error = e.Code(); });
    // The server knows no list for it, twice.
    for (int round = 0; round < 2; ++round) {
        // An empty answer leaves the channel without an id list, so the client asks once more. The
        // second empty answer ends it with NoHistoryMessage, and the page callback never runs.
        ASSERT_TRUE(HasPending("HistoryMsgIdReq")) << round;
        Answer("HistoryMsgIdReq", "HistoryMsgIdRet", Protobuf::HistoryMsgIdRet());
    }
    EXPECT_EQ(CountSent("HistoryMsgIdReq"), 2);
    EXPECT_EQ(error, CError::NoHistoryMessage.Code());
    EXPECT_EQ(pages, 0);

    // A list in the second answer loads the page.
    error.reset();
    // The same road with a good second answer: the first gives no list, the second gives ids 4 and
    // 5, and the page for them then completes the call without an error.
    client.ReqHistoryMsgByChannelId(1, "C7_late", [&](bool) { ++pages; }, [&](const CError& e) { error = e.Code(); });
    Answer("HistoryMsgIdReq", "HistoryMsgIdRet", Protobuf::HistoryMsgIdRet());
    AnswerIds({4, 5});
    AnswerPage(1, "C7_late");
    EXPECT_EQ(pages, 1);
    EXPECT_FALSE(error);
}

TEST_F(ChatApiChannelsTest, DynamicChannelsLoadInOneBatch) {
    LoggedIn();
    // Both channels know their ids but hold no messages, so every id is still to be loaded.
    Hold("G7_a", -2, 3, 0);
    Hold("G7_b", -2, 2, 0);
    // The empty name and the channel without a known id list add nothing to the request and do not
    // stop the others from loading.
    client.ReqHistoryMsgByChannelIds(-2, {"G7_a", "", "G7_b", "G7_none"}, [](bool) {}, {});
    const auto req = PendingPayload<Protobuf::HistoryMsgReq>("HistoryMsgReq");
    // Walked from the last channel to the first.
    EXPECT_EQ(std::vector<std::int64_t>(req.msgidlist().begin(), req.msgidlist().end()),
              (std::vector<std::int64_t>{1, 2, 1, 2, 3}));
}

TEST_F(ChatApiChannelsTest, APushForAnUnjoinedGroupJoinsItAndLoadsItsHistory) {
    LoggedIn();
    Protobuf::NewMessagePush push;
    *push.mutable_messageinfo() = Message(9, -2, "G7_new");
    push.mutable_senderinfo()->set_userid(77);
    Deliver("NewMessagePush", push);
    // The group counts as joined as soon as the push has been handled; no join was answered here.
    // The request for its ids shows that the older history is on its way as well.
    EXPECT_TRUE(client.IsInChannel(-2, "G7_new"));
    EXPECT_TRUE(HasPending("HistoryMsgIdReq"));
    ASSERT_EQ(client.changes.size(), 1u);
    EXPECT_EQ(client.changes[0].changeType, MessageChangeType::Push);
    EXPECT_EQ(client.changes[0].newMessage->MessageID(), 9);
    // The sender's details came with the push and are stored along with the message.
    EXPECT_NE(client.MessageData()->UserData.GetUserInfo(77), nullptr);
}

TEST_F(ChatApiChannelsTest, AReadMarkNeverGoesDown) {
    LoggedIn();
    int successes = 0;
    // Both requests succeed, the lower mark too, but the stored mark stays at 30 when 20 comes
    // second.
    for (const std::int64_t mark : {30, 20}) {
        client.ReqSetChannelReadMark("C7_w", mark, [&](bool) { ++successes; }, {});
        Answer("SetChannelReadMarkReq", "SetChannelReadMarkRet", Protobuf::SetChannelReadMarkRet());
    }
    EXPECT_EQ(successes, 2);
    EXPECT_EQ(client.GetChannelReadMark("C7_w"), 30);
}

TEST_F(ChatApiChannelsTest, ACorruptRemoteConfigurationKeepsTheOldOne) {
    LoggedIn();
    int done = 0;
    client.ReqConfig([&](bool) { ++done; });
    AnswerConfig(R"({"switch": {"enable_chat_at": true}})");
    const auto first = client.ChatRemoteConfig();
    ASSERT_NE(first, nullptr);
    client.ReqConfig([&](bool) { ++done; });
    AnswerConfig("{not json");
    // The comparison is with the object from the first answer, so the old configuration has to be
    // kept in place. The callback still runs for the bad answer, which makes 2 in all, and the
    // failure is logged once.
    EXPECT_EQ(client.ChatRemoteConfig(), first);
    EXPECT_EQ(done, 2);
    EXPECT_EQ(CountLines("Code:1001 Message:"), 1);
}

TEST_F(ChatApiChannelsTest, EmojiDeleteAndMutedPushesReachTheStores) {
    LoggedIn();
    Hold("C7_w", 1, 3, 3);
    Protobuf::DeleteMsgPush deleted;
    deleted.set_channeltype(1);
    deleted.set_channelid("C7_w");
    (*deleted.mutable_deletemap())[2] = 1;
    Deliver("DeleteMsgPush", deleted);
    ASSERT_EQ(client.deletePushes.size(), 1u);
    // The push names one message of the channel, id 2, and the callback gets the channel with the
    // number of deletions.
    EXPECT_EQ(client.deletePushes[0], (std::pair<std::string, std::size_t>{"C7_w", 1}));

    Protobuf::EmojiReplyPush emoji;
    emoji.set_channelid("C7_w");
    auto* delta = emoji.add_deltas();
    delta->set_msgid(3);
    Deliver("EmojiReplyPush", emoji);
    EXPECT_EQ(client.emojiPushes, 1);

    Protobuf::MutedPush muted;
    muted.set_uid(42);
    muted.set_duration(-1);
    Deliver("MutedPush", muted);
    ASSERT_TRUE(client.MessageData()->Mute());
    // A duration of -1 is kept as a deadline of -1 and not added to the current time, which would
    // give a moment already past.
    EXPECT_EQ(client.MessageData()->Mute()->Deadline, -1);
}

}  // namespace
}  // namespace Lumenbay::Chat::Api
