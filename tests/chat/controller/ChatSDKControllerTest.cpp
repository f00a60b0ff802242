/*
 * Drives a chat client with history pages, pushes, sends and delete pushes, then checks what it
 * keeps, counts and announces. Messages are built with the fixture's helpers, go in through
 * History, Push, Sent or Deliver, and are read back as kept ids, red counts, mention counts and
 * recorded events. Order matters within a test, since kept messages, read marks and counters carry
 * over from one step to the next. The last test plays random sequences and holds the running
 * counters against a recount.
 */
#include "chat/controller/ControllerFixture.h"

#include "chat/common/codec/JsonHelper.h"
#include "chat/utils/AtMention.h"
#include "framework/base/Exceptions.h"

#include <gtest/gtest.h>

#include <random>

namespace Lumenbay::Chat::Controller {
namespace {

using Api::MessageChangeType;
using Chat::Testing::ControllerFixture;
using Chat::Testing::With;
using Models::CConstants;
using Ids = std::vector<std::int64_t>;

// Adds to the shared fixture a way to place a read mark, an unread count for a bare channel id and
// the content of a red packet notice.
class ChatSDKControllerTest : public ControllerFixture {
protected:
    // Writes the mark straight into the message data. Going through ClearChannelUnread instead
    // would also send a request and raise a sync event, which several tests count.
    void SetReadMark(const std::string& channel, std::int64_t mark) { client.MessageData()->SetReadMark(channel, mark); }
    // The announcement's red count is the unread count of any id.
    std::int32_t Unread(const std::string& channel) {
        return client.GetChannelRedCount(ChannelType::AllianceAnnounce, channel);
    }
    std::string Notice(std::int64_t from, std::int64_t to) {
        return Common::Codec::JsonHelper::ToJson(Models::RedPacketSysNotify{9, from, to});
    }
};

TEST_F(ChatSDKControllerTest, HistoryLoadsReplaceCapAndRecount) {
    struct Case {
        const char* name;
        Ids before;
        Ids loaded;
        std::optional<std::int64_t> readMark;
        Ids kept;
        std::int32_t unread;
    };
    // Unread is the number of kept messages above the read mark: mark 5 with {5, 6, 7} gives 2.
    // The cap comes first, so ten loaded messages without a mark count 8, not 10.
    const Case cases[] = {
        {"an empty load keeps the list", {1, 2, 3}, {}, 1, {1, 2, 3}, 2},
        {"10 into a size of 8 keeps the last 8", {}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, std::nullopt,
         {3, 4, 5, 6, 7, 8, 9, 10}, 8},
        {"no read mark: every message is new", {}, {1, 2, 3, 4, 5}, std::nullopt, {1, 2, 3, 4, 5}, 5},
        {"a load replaces what was kept", {1, 2}, {5, 6, 7}, 5, {5, 6, 7}, 2},
        {"a mark at the end counts nothing", {}, {1, 2}, 2, {1, 2}, 0},
    };
    int n = 0;
    for (const auto& c : cases) {
        // A channel of its own for each case, so that no message or read mark reaches the next
        // one.
        const std::string channel = World() + std::to_string(n++);
        // Placed before the loads, because they count against it.
        if (c.readMark) SetReadMark(channel, *c.readMark);
        Models::CMessageList before, loaded;
        for (auto id : c.before) before.push_back(Msg(id, ChannelType::WorldChat, channel));
        for (auto id : c.loaded) loaded.push_back(Msg(id, ChannelType::WorldChat, channel));
        if (!before.empty()) History(ChannelType::WorldChat, channel, before);
        // Forgets the refresh of the preparing load, so the single one expected below belongs to
        // the load under test.
        events->refreshes.clear();
        History(ChannelType::WorldChat, channel, loaded);
        EXPECT_EQ(IdsOf(client.GetChatData(ChannelType::WorldChat, channel)), c.kept) << c.name;
        EXPECT_EQ(Unread(channel), c.unread) << c.name;
        EXPECT_TRUE(client.IsChannelRed(ChannelType::WorldChat, channel) == (c.unread > 0)) << c.name;
        ASSERT_EQ(events->refreshes.size(), 1u) << c.name;
        // The refresh reports how many messages were loaded, not how many were kept: 10 in the
        // capped case, and 0 for the empty load, which still refreshes.
        EXPECT_EQ(events->refreshes[0].size, c.loaded.size()) << c.name;
        EXPECT_TRUE(events->refreshes[0].isHistory) << c.name;
    }
}

TEST_F(ChatSDKControllerTest, PushesAreFilteredBlockedAndCounted) {
    const std::string world = World();
    const std::string activity = client.LongTermActivityChannelId();
    const std::string announce = client.AllianceAnnounceChannelId();
    friends.black.insert(66);
    struct Case {
        const char* name;
        ChannelType type;
        std::string channel;
        std::int64_t sender;
        bool kept;
        std::int32_t unread;
    };
    // The blacklist drops user 66 in a world channel but not in a private one. The user's own
    // messages are kept in the world channel without counting as unread, yet dropped when they
    // come back as an announcement or a long-term activity message.
    const Case cases[] = {
        {"own announcement pushed back", ChannelType::AllianceAnnounce, announce, Self, false, 0},
        {"own long-term activity message", ChannelType::CustomChat, activity, Self, false, 0},
        {"own world message", ChannelType::WorldChat, world, Self, true, 0},
        {"world message of another", ChannelType::WorldChat, world + "b", 77, true, 1},
        {"world message of a blacklisted user", ChannelType::WorldChat, world + "c", 66, false, 0},
        {"private message of a blacklisted user", ChannelType::PrivateChat, PrivateWith(66), 66, true, 1},
    };
    for (const auto& c : cases) {
        events->refreshes.clear();
        Push(Msg(1, c.type, c.channel, With().From(c.sender)));
        EXPECT_EQ(client.GetChatData(c.type, c.channel).size(), c.kept ? 1u : 0u) << c.name;
        EXPECT_EQ(Unread(c.channel), c.unread) << c.name;
        // A dropped message must not reach the client's dealt list either; the list is emptied
        // after each case to keep this count per message.
        EXPECT_EQ(client.dealt.size(), c.kept ? 1u : 0u) << c.name;
        // A blocked message still refreshes (with nothing); a filtered push does not.
        EXPECT_EQ(events->refreshes.size(), c.sender == Self && !c.kept ? 0u : 1u) << c.name;
        client.dealt.clear();
    }
}

// Over the wire: the core and the controller see one message once.
TEST_F(ChatSDKControllerTest, AMessagePushedAgainIsKeptAndCountedOnce) {
    struct Case {
        const char* name;
        bool historyFirst;  // else the push itself comes twice
    };
    for (const Case c : {Case{"push after a page that held it", true}, Case{"the same push twice", false}}) {
        SCOPED_TRACE(c.name);
        const std::string channel = World() + (c.historyFirst ? "h" : "p");
        client.ChannelData()->JoinChannel(1, channel);
        if (c.historyFirst) {
            // The request has to be made before AnswerPage can answer it. The page brings 4 and 5,
            // both unread.
            client.ReqHistoryMsg(1, {4, 5}, [](bool) {}, {}, false);
            AnswerPage(1, channel);
            ASSERT_EQ(Unread(channel), 2);
        }
        Protobuf::NewMessagePush push;
        *push.mutable_messageinfo() = Message(5, 1, channel);
        // Another user's id, as the user's own messages would not count as unread.
        push.mutable_senderinfo()->set_userid(77);
        Deliver("NewMessagePush", push);
        Deliver("NewMessagePush", push);
        // With the page loaded first, 5 is already held and neither push changes anything: 4 and 5
        // stay, 2 unread. Without it the first push adds 5 and the second is ignored, leaving 1
        // unread.
        EXPECT_EQ(IdsOf(client.GetChatData(ChannelType::WorldChat, channel)), c.historyFirst ? (Ids{4, 5}) : (Ids{5}));
        EXPECT_EQ(Unread(channel), c.historyFirst ? 2 : 1);
        // A new message still counts.
        *push.mutable_messageinfo() = Message(6, 1, channel);
        Deliver("NewMessagePush", push);
        EXPECT_EQ(Unread(channel), c.historyFirst ? 3 : 2);
    }
}

// The same client for a user without an alliance: the overridden virtual gives the fixture an
// empty alliance id.
class ControllerNoAllianceTest : public ChatSDKControllerTest {
protected:
    std::string Alliance() const override { return ""; }
};

TEST_F(ControllerNoAllianceTest, AllianceChannelsKeepNothingOutsideAnAlliance) {
    for (const auto type : {ChannelType::AllianceChat, ChannelType::AllianceAnnounce}) {
        const std::string channel = "C7_alliance_x" + std::to_string(static_cast<int>(type));
        // Both ways in are tried, a page with 1 to 3 and a push of 4, since each of them has to
        // refuse the channel.
        History(type, channel, Range(1, 3, type, channel));
        Push(Msg(4, type, channel));
        EXPECT_TRUE(client.GetChatData(type, channel).empty());
        EXPECT_EQ(Unread(channel), 0);
    }
    // Unlike a blacklisted push, which refreshes with nothing, a message refused here raises no
    // event at all.
    EXPECT_TRUE(events->refreshes.empty());
    EXPECT_TRUE(events->readMarkSyncs.empty());
}

TEST_F(ChatSDKControllerTest, ARedPacketNoticeIsSeenOnlyByItsTwoUsers) {
    const std::string world = World();
    struct Case {
        std::int64_t from, to;
        bool visible;
    };
    // The user may be on either end of the notice. The third case, between 77 and 78, concerns
    // neither end and has to stay hidden.
    const Case cases[] = {{Self, 77, true}, {77, Self, true}, {77, 78, false}};
    std::int64_t id = 0;
    for (const auto& c : cases) {
        const auto notice = Msg(++id, ChannelType::WorldChat, world,
                                With().Type(Protobuf::System).Game(CConstants::GameTypeRedPacketNotify).Content(
                                    Notice(c.from, c.to)));
        Push(notice);
        ASSERT_TRUE(notice->RedPacketSysNotify());
        EXPECT_EQ(notice->RedPacketSysNotify()->FromId, c.from);
        // The hidden notice is filtered out of what GetChatData answers, so the check looks for
        // this one id rather than comparing sizes.
        const auto visible = IdsOf(client.GetChatData(ChannelType::WorldChat, world));
        EXPECT_EQ(std::find(visible.begin(), visible.end(), id) != visible.end(), c.visible) << c.from << "->" << c.to;
    }
    // Kept all the same, and never counted.
    EXPECT_EQ(Unread(world), 2);

    // A lone brace is not complete JSON. The push has to survive it: no notice is parsed, but the
    // message is still stored and becomes the channel's latest.
    const auto broken = Msg(9, ChannelType::WorldChat, world,
                            With().Type(Protobuf::System).Game(CConstants::GameTypeRedPacketNotify).Content("{"));
    Push(broken);
    EXPECT_FALSE(broken->RedPacketSysNotify());
    EXPECT_EQ(client.GetLatestMessage({ChannelType::WorldChat, world}), broken);
}

TEST_F(ChatSDKControllerTest, RedDotsPerChannelType) {
    // A disposable activity channel has an id only if the game lists the activity and a generator
    // is registered for it. Without both lines the "boss" case below would have no channel to
    // find.
    client.activityKeys = {"boss"};
    client.SetActivityChatKeyGenerator("boss", [] { return Models::ChatActivityKey{"boss", "3"}; });
    struct Case {
        ChannelType type;
        std::string channel;
        std::string activity;
        // What a plain message and a mention of the user each add to the
        // red count.
        std::int32_t plainRed, mentionRed;
    };
    // A plain message counts in the announcement and in private chat only, while a mention counts
    // everywhere. After one of each, private chat stands at 1 + 1 = 2 and the world channel at 0 +
    // 1 = 1.
    const Case cases[] = {
        {ChannelType::WorldChat, World(), "", 0, 1},
        {ChannelType::AllianceChat, client.AllianceChannelId(), "", 0, 1},
        {ChannelType::AllianceAnnounce, client.AllianceAnnounceChannelId(), "", 1, 1},
        {ChannelType::CustomChat, client.LongTermActivityChannelId(), "", 0, 1},
        {ChannelType::CustomDisposableChat, "C_7_act_boss_3", "boss", 0, 1},
        {ChannelType::PrivateChat, PrivateWith(77), "", 1, 1},
    };
    for (const auto& c : cases) {
        // Private chat is looked up by the other user's id, the remaining types by type alone,
        // with the activity key telling disposable channels apart.
        const auto red = [&] {
            return c.type == ChannelType::PrivateChat ? client.GetChannelRedCount(c.type, std::int64_t{77})
                                                      : client.GetChannelRedCount(c.type, std::nullopt, c.activity);
        };
        // Private chat is left out here and below, because its dot without an id covers the
        // current sessions rather than one channel.
        EXPECT_FALSE(c.type != ChannelType::PrivateChat && client.IsChannelRed(c.type, false, c.activity))
            << static_cast<int>(c.type);
        Push(Msg(1, c.type, c.channel));
        EXPECT_EQ(red(), c.plainRed) << static_cast<int>(c.type);
        Push(Msg(2, c.type, c.channel, With().At(Self)));
        EXPECT_EQ(red(), c.plainRed + c.mentionRed) << static_cast<int>(c.type);
        if (c.type != ChannelType::PrivateChat) {
            EXPECT_TRUE(client.IsChannelRed(c.type, false, c.activity));
        }
        // Of the two messages only the second mentions the user. Clearing the red count must reset
        // this separate counter too, as checked after the call.
        EXPECT_EQ(client.GetChannelAtMeCnt(c.channel), 1);
        client.ClearChannelRed(c.type, c.type == ChannelType::PrivateChat ? std::optional<std::int64_t>(77) : std::nullopt,
                               c.activity);
        EXPECT_EQ(red(), 0) << static_cast<int>(c.type);
        EXPECT_EQ(client.GetChannelAtMeCnt(c.channel), 0);
    }
    // The alliance dot may include the announcement.
    Push(Msg(3, ChannelType::AllianceAnnounce, client.AllianceAnnounceChannelId()));
    EXPECT_FALSE(client.IsChannelRed(ChannelType::AllianceChat));
    EXPECT_TRUE(client.IsChannelRed(ChannelType::AllianceChat, true));
    // Unsupported types answer for the empty id.
    EXPECT_FALSE(client.IsChannelRed(ChannelType::GroupChat));
    EXPECT_EQ(client.GetChannelRedCount(ChannelType::Unknown), 0);
    // The two unsupported calls leave one line of each wording on the console.
    EXPECT_EQ(CountLines("此类型频道不支持此接口"), 1);
    EXPECT_EQ(CountLines("该频道类型不支持此接口"), 1);
}

TEST_F(ChatSDKControllerTest, PrivateRedDotCountsTheCurrentSessionsOnly) {
    EXPECT_FALSE(client.IsChannelRed(ChannelType::PrivateChat));
    // Private red dots are summed over sessions, and a session needs a cached record of the other
    // user and a joined channel. Both are set up for 77 before the push, because the push is what
    // asks for the sessions.
    client.MessageData()->UserData.RecordSenderInfo([] {
        auto sender = std::make_shared<Protobuf::SenderInfo>();
        sender->set_userid(77);
        sender->mutable_userinfo()->set_userid(77);
        return sender;
    }());
    client.ChannelData()->JoinChannel(-1, PrivateWith(77));
    Push(Msg(1, ChannelType::PrivateChat, PrivateWith(77)));
    Push(Msg(1, ChannelType::PrivateChat, PrivateWith(78), With().From(78)));
    // The push asked for the sessions; 77's record was cached, 78 has no
    // joined channel and so no session.
    EXPECT_EQ(client.GetChannelRedCount(ChannelType::PrivateChat), 1);
    EXPECT_TRUE(client.IsChannelRed(ChannelType::PrivateChat));
    // Asked for by id, 78 still answers its own unread message, although the total above leaves it
    // out.
    EXPECT_EQ(client.GetChannelRedCount(ChannelType::PrivateChat, std::int64_t{78}), 1);
}

TEST_F(ChatSDKControllerTest, EmptyChannelsAnswerNothing) {
    // Nothing has arrived yet, so each reader has to answer with 0, null, false or an empty list
    // instead of failing. That includes an empty channel id and private chat without a user.
    EXPECT_EQ(client.GetChatLastMsgServerTime(ChannelType::WorldChat), 0);
    EXPECT_EQ(client.GetLatestMessage({ChannelType::WorldChat, World()}), nullptr);
    EXPECT_TRUE(client.GetChatData(ChannelType::WorldChat, std::string()).empty());
    EXPECT_TRUE(client.GetChatData(ChannelType::PrivateChat).empty());
    EXPECT_EQ(client.GetChannelAtMeCnt(""), 0);
    EXPECT_FALSE(client.HasUnreadRedPacket({"", World()}));
    // The same readers follow the first message: its server time and its id become the channel's
    // latest.
    Push(Msg(4, ChannelType::WorldChat, World(), With().ServerTime(1234)));
    EXPECT_EQ(client.GetChatLastMsgServerTime(ChannelType::WorldChat), 1234);
    EXPECT_EQ(client.GetLatestMsgId(ChannelType::WorldChat, World()), 4);
}

TEST_F(ChatSDKControllerTest, RedPacketsOfOthersAreUnreadUntilCleared) {
    const std::string world = World();
    Push(Msg(1, ChannelType::WorldChat, world, With().Game(CConstants::GameTypeRedPacket)));
    Push(Msg(2, ChannelType::WorldChat, world, With().From(Self).Game(CConstants::GameTypeRedPacket)));
    // IsRedPacketMessage looks at the message, not at its sender: the latest one is the user's own
    // and still qualifies.
    EXPECT_TRUE(client.IsRedPacketMessage(client.GetLatestMessage({ChannelType::WorldChat, world})));
    EXPECT_TRUE(client.HasUnreadRedPacket({world}));
    // An empty id in the list is tolerated and does not keep the real channel from being cleared.
    client.ClearUnreadRedPacket({world, ""});
    EXPECT_FALSE(client.HasUnreadRedPacket({world}));
}

TEST_F(ChatSDKControllerTest, ClearChannelUnreadSendsAReadMarkOnlyWhenItMoves) {
    const std::string world = World();
    History(ChannelType::WorldChat, world, Range(1, 3, ChannelType::WorldChat, world));
    // The mark already stands on the last message, 3, so clearing has nothing to move and must not
    // send a request.
    SetReadMark(world, 3);
    // Counted as a difference, so that requests sent earlier by the setup or the load don't
    // matter.
    const int before = CountSent("SetChannelReadMarkReq");
    client.ClearChannelUnread(ChannelType::WorldChat, world);
    EXPECT_EQ(CountSent("SetChannelReadMarkReq"), before);

    // The message mentions the user because a plain one would not raise the world channel's red
    // count. Its id, 4, is past the mark, so the next clear has something to report.
    Push(Msg(4, ChannelType::WorldChat, world, With().At(Self)));
    EXPECT_EQ(client.GetChannelRedCount(ChannelType::WorldChat, world), 1);
    events->readMarkSyncs.clear();
    client.ClearChannelUnread(ChannelType::WorldChat, world);
    ASSERT_EQ(CountSent("SetChannelReadMarkReq"), before + 1);
    const auto req = PendingPayload<Protobuf::SetChannelReadMarkReq>("SetChannelReadMarkReq");
    EXPECT_EQ(req.channelreadmarkmap().at(world), 4);
    // The request has not been answered at this point: the count drops and the sync event is
    // raised without waiting for the server.
    EXPECT_EQ(client.GetChannelRedCount(ChannelType::WorldChat, world), 0);
    EXPECT_EQ(events->readMarkSyncs, std::vector<std::string>{world});
}

TEST_F(ChatSDKControllerTest, DeletePushesMarkOnlyChannelsTheGameCaresAbout) {
    const std::string world = World();
    const std::string announce = client.AllianceAnnounceChannelId();
    History(ChannelType::WorldChat, world, Range(1, 3, ChannelType::WorldChat, world));
    History(ChannelType::AllianceAnnounce, announce, Range(1, 3, ChannelType::AllianceAnnounce, announce));
    // Builds an entry of a delete push. Its own channel id stays empty, as the channel comes from
    // the push; the message id and the delete type decide what happens.
    const auto deleted = [](std::int64_t id, std::int32_t type) {
        auto m = Msg(id, ChannelType::AllianceAnnounce, "");
        m->MessageInfo()->mutable_commonpart()->set_deletetype(type);
        return m;
    };
    // A delete push for the world channel is ignored as a whole: all three messages stay and no
    // event is raised.
    client.OnDeleteMessagePush(1, world, {deleted(2, 2)});
    EXPECT_EQ(client.GetChatData(ChannelType::WorldChat, world).size(), 3u);
    EXPECT_TRUE(events->deletes.empty());

    // Of the three entries only message 2 is removed: 3 carries another delete type and 99 is not
    // in the list. The event names just the removed id, and the red count falls from 3 to 2.
    client.OnDeleteMessagePush(3, announce, {deleted(2, 2), deleted(3, 1), deleted(99, 2)});
    EXPECT_EQ(IdsOf(client.GetChatData(ChannelType::AllianceAnnounce, announce)), (Ids{1, 3}));
    EXPECT_EQ(client.GetChannelRedCount(ChannelType::AllianceAnnounce), 2);
    ASSERT_EQ(events->deletes.size(), 1u);
    EXPECT_EQ(events->deletes[0], (std::pair<std::string, Ids>{announce, {2}}));
    EXPECT_EQ(CountLines("消息删除推送 type:3 channelId:" + announce), 1);

    // Neither an unknown id nor an empty channel id removes anything, so the event from before
    // remains the only one.
    client.OnDeleteMessagePush(3, announce, {deleted(99, 2)});
    client.OnDeleteMessagePush(3, "", {deleted(1, 2)});
    EXPECT_EQ(events->deletes.size(), 1u);
}

TEST_F(ChatSDKControllerTest, SendsReachTheHooksAndCountOnlyWhenAsked) {
    const std::string world = World();
    const auto spam = Msg(1, ChannelType::WorldChat, world, With().From(Self));
    // A send refused by the server is still kept in the list. The result decides which hook hears
    // of it, each with the message's id: 1 goes to the illegal list and 2 to the blocked list.
    Sent(spam, Protobuf::YiDunDetectSpam);
    Sent(Msg(2, ChannelType::WorldChat, world, With().From(Self)), Protobuf::BlockedByOther);
    ASSERT_EQ(client.illegal.size(), 1u);
    EXPECT_EQ(client.illegal[0].second, 1);
    ASSERT_EQ(client.blocked.size(), 1u);
    EXPECT_EQ(client.blocked[0].second, 2);
    EXPECT_EQ(client.GetChatData(ChannelType::WorldChat, world).size(), 2u);
    EXPECT_TRUE(events->readMarkSyncs.empty());

    // With this switch on, a sent message goes through the counters as well, so even the user's
    // own mention of himself counts.
    client.refreshOnSend = true;
    Sent(Msg(3, ChannelType::WorldChat, world, With().From(Self).At(Self)));
    EXPECT_EQ(client.GetChannelAtMeCnt(world), 1);
}

TEST_F(ChatSDKControllerTest, MentionsAndGroupMessagesAreRewritten) {
    client.features.SetEnableAt(true);
    const std::string world = World();
    Protobuf::MessageExtraInfo extra;
    // Users and placeholder words are added in pairs, since the rewriting goes by position: the
    // first [@] becomes @ann and the second @bob.
    for (const auto& [id, name] : {std::pair{42, "ann"}, std::pair{43, "bob"}}) {
        auto* at = extra.add_atusers();
        at->set_userid(id);
        at->set_username(name);
        extra.mutable_contentinfo()->add_replacewords()->set_text("[@]");
    }
    auto mention = Msg(1, ChannelType::WorldChat, world, With().Content("hi [@] and [@]!"));
    // The extra part travels as serialized bytes inside the message, so it has to be complete
    // before it is attached, and attached before the push.
    mention->MessageInfo()->mutable_commonpart()->set_extra(extra.SerializeAsString());
    Push(mention);
    EXPECT_EQ(mention->Content(), "hi @ann and @bob!");
    ASSERT_TRUE(mention->ExtraInfo());
    // The replace words are rewritten along with the content, so whoever reads them later finds
    // @bob in place of the placeholder.
    EXPECT_EQ(mention->ExtraInfo()->contentinfo().replacewords(1).text(), "@bob");
    // Loading it again changes nothing.
    History(ChannelType::WorldChat, world, {mention});
    EXPECT_EQ(mention->Content(), "hi @ann and @bob!");

    Protobuf::MessageExtraInfo names;
    names.mutable_contentinfo()->add_replacewords()->set_text("ann");
    names.mutable_contentinfo()->add_replacewords()->set_text("bob");
    // The content of a group system message is a key rather than text. The client's hook turns it
    // into a sentence, with the names taken from the replace words.
    auto group = Msg(2, ChannelType::GroupChat, "G7_1",
                     With().Type(Protobuf::System).Content(std::string(Models::GroupSysTypeKeys::GroupRemoveMemberKey)));
    group->MessageInfo()->mutable_commonpart()->set_extra(names.SerializeAsString());
    Push(group);
    EXPECT_EQ(group->Content(), "group 2: ann bob");
    History(ChannelType::GroupChat, "G7_1", {group});
    // By now the content is the finished sentence and no longer a key, so a second pass must leave
    // it alone.
    EXPECT_EQ(group->Content(), "group 2: ann bob");
}

TEST_F(ChatSDKControllerTest, TheDefaultGroupHookAbandonsTheBatch) {
    // Makes the test client fall back to the default hook, which throws instead of producing a
    // text.
    client.transformGroupMessages = false;
    Protobuf::MessageExtraInfo names;
    names.mutable_contentinfo()->add_replacewords()->set_text("ann");
    auto group = Msg(2, ChannelType::GroupChat, "G7_1",
                     With().Type(Protobuf::System).Content(std::string(Models::GroupSysTypeKeys::GroupDismissed)));
    group->MessageInfo()->mutable_commonpart()->set_extra(names.SerializeAsString());
    // An ordinary message goes first, to show that it is not stored either: the exception leaves
    // the load before the list is changed or a refresh raised.
    auto batch = Range(1, 1, ChannelType::GroupChat, "G7_1");
    batch.push_back(group);
    EXPECT_THROW(History(ChannelType::GroupChat, "G7_1", batch), Framework::NotImplementedException);
    EXPECT_TRUE(client.GetChatData(ChannelType::GroupChat, "G7_1").empty());
    EXPECT_TRUE(events->refreshes.empty());
}

TEST_F(ChatSDKControllerTest, ExitDropsTheCountersAndKeepsTheMessages) {
    const std::string world = World();
    Push(Msg(1, ChannelType::WorldChat, world, With().At(Self)));
    client.Exit();
    // The pushed mention had counted 1. Exit resets the counters, but the history stays readable.
    EXPECT_EQ(client.GetChannelAtMeCnt(world), 0);
    EXPECT_EQ(client.GetChatData(ChannelType::WorldChat, world).size(), 1u);
}

TEST_F(ChatSDKControllerTest, TheReportCountFollowsEachLogin) {
    struct Case {
        std::int64_t answer;
        std::int32_t expected;
    };
    // An answer of 3 is taken as it is, while an answer of 0 reads as 5.
    for (const auto& c : {Case{3, 3}, Case{0, 5}}) {
        Protobuf::ReportRemainRet ret;
        *ret.mutable_result() = Ok();
        ret.set_remaintimes(c.answer);
        Answer("ReportRemainReq", "ReportRemainRet", ret);
        EXPECT_EQ(client.ReportRemainingTimes(), c.expected);
        // Logging in again puts out the report request that the next round answers, so it has to
        // follow the checks of this one.
        Login();
    }
    // One login from the setup and one for each of the two rounds.
    EXPECT_EQ(client.loginHooks, 3);
}

TEST_F(ChatSDKControllerTest, ChannelNaming) {
    client.activityKeys = {"boss", "raid"};
    client.SetActivityChatKeyGenerator("boss", [] { return Models::ChatActivityKey{"boss", "3"}; });
    // Registered as "raid" but answering with the name "Raid". The two are compared with case, so
    // this activity gets no channel id although it is listed.
    client.SetActivityChatKeyGenerator("raid", [] { return Models::ChatActivityKey{"Raid", "1"}; });
    client.SetActivityChatKeyGenerator("other", [] { return Models::ChatActivityKey{"other", "1"}; });
    EXPECT_TRUE(client.IsActivityAvailable("boss"));
    EXPECT_FALSE(client.IsActivityAvailable("other"));  // not listed by the game
    EXPECT_EQ(client.GetChannelId(ChannelType::CustomDisposableChat, std::nullopt, "boss"), "C_7_act_boss_3");
    EXPECT_EQ(client.GetChannelId(ChannelType::CustomDisposableChat, std::nullopt, "raid"), "");  // name mismatch
    // Without a user or a group to name, there is no channel id, and the answer is empty rather
    // than a partial id.
    EXPECT_EQ(client.GetChannelId(ChannelType::PrivateChat), "");
    EXPECT_EQ(client.GetChannelId(ChannelType::PrivateChat, std::int64_t{77}), "P7_42_77");
    EXPECT_EQ(client.GetChannelId(ChannelType::GroupChat), "");

    // The way back, from id to type. The number after the prefix has to fit as well: G7_abc is a
    // group channel here, G8_abc is unknown.
    const std::pair<std::string, ChannelType> ids[] = {
        {World(), ChannelType::WorldChat},
        {client.AllianceChannelId(), ChannelType::AllianceChat},
        {client.AllianceAnnounceChannelId(), ChannelType::AllianceAnnounce},
        {client.LongTermActivityChannelId(), ChannelType::CustomChat},
        {"C_7_act_boss_3", ChannelType::CustomDisposableChat},
        {"P7_42_77", ChannelType::PrivateChat},
        {"G7_abc", ChannelType::GroupChat},
        {"G8_abc", ChannelType::Unknown},
        {"", ChannelType::Unknown},
    };
    for (const auto& [id, type] : ids) EXPECT_EQ(client.GetChannelById(id), type) << id;
}

// After any mix of pushes, sends, delete pushes and history loads, the
// counters kept step by step equal a recount from scratch.
TEST_F(ChatSDKControllerTest, IncrementalCountersEqualAFullRecount) {
    client.refreshOnSend = true;
    // A fixed seed gives the same sequence on every run, so the round and step printed by a
    // failure can be replayed.
    std::mt19937 random(7);
    for (int round = 0; round < 40; ++round) {
        // World channels are capped at 8, the others at 50.
        const std::vector<std::pair<ChannelType, std::string>> channels = {
            {ChannelType::WorldChat, World() + std::to_string(round)},
            {ChannelType::AllianceAnnounce, client.AllianceAnnounceChannelId() + std::to_string(round)}};
        // The last id used in each channel, starting at 0. The steps below change it through a
        // reference, so ids keep rising within a round; the round number in the channel ids gives
        // every round empty channels.
        std::map<std::string, std::int64_t> nextId;
        // Marks from 0 to 3, so the first few messages may count as already read.
        for (const auto& [type, id] : channels) SetReadMark(id, std::int64_t(random() % 4));
        for (int step = 0; step < 60; ++step) {
            const auto& [type, channel] = channels[random() % channels.size()];
            auto& next = nextId[channel];
            auto options = With().From(random() % 3 == 0 ? Self : 77 + std::int64_t(random() % 2));
            if (random() % 4 == 0) options.Game(CConstants::GameTypeRedPacket);
            if (random() % 3 == 0) options.At(Self);
            // About one message in seven becomes a notice between 77 and 78. It overrides a red
            // packet type chosen above and brings in messages that are kept but hidden from the
            // user.
            if (random() % 7 == 0)
                options.Type(Protobuf::System).Game(CConstants::GameTypeRedPacketNotify).Content(Notice(77, 78));
            switch (random() % 5) {
            case 0:
            case 1: Push(Msg(++next, type, channel, options)); break;
            case 2: Sent(Msg(++next, type, channel, options)); break;
            case 3: {
                // Picks an id from 1 to next + 1, so some deletes hit nothing. Adding 1 also keeps
                // the divisor above zero while the channel is empty.
                auto gone = Msg(1 + std::int64_t(random() % (next + 1)), type, channel);
                gone->MessageInfo()->mutable_commonpart()->set_deletetype(2);
                client.OnDeleteMessagePush(static_cast<std::int32_t>(type), channel, {gone});
                break;
            }
            default: {
                Models::CMessageList page;
                // The page overlaps what is held and runs 3 past it. With next at 20 it covers 8
                // to 23, of which the world channel keeps the last 8, 16 to 23.
                const auto first = std::max<std::int64_t>(1, next - 12);
                for (auto id = first; id <= next + 3; ++id) page.push_back(Msg(id, type, channel, options));
                // Moved on after the loop, whose end condition still reads the old value.
                next += 3;
                History(type, channel, page);
                break;
            }
            }
            // Both channels are checked after every step, so a change that leaks into the other
            // one shows up too.
            for (const auto& [t, id] : channels) {
                // The running values have to be read before the empty load below. Read afterwards,
                // the recount would be compared with itself and the test could not fail.
                const auto red = client.GetChannelRedCount(ChannelType::AllianceAnnounce, id);
                const auto atMe = client.GetChannelAtMeCnt(id);
                const bool packets = client.HasUnreadRedPacket({id});
                client.OnDeleteMessagePush(3, id, {Msg(-5, t, id)});  // no match: no recount
                History(t, id, {});                                   // an empty load recounts
                ASSERT_EQ(red, client.GetChannelRedCount(ChannelType::AllianceAnnounce, id))
                    << "round " << round << " step " << step << " " << id;
                ASSERT_EQ(atMe, client.GetChannelAtMeCnt(id)) << "round " << round << " step " << step;
                ASSERT_EQ(packets, client.HasUnreadRedPacket({id})) << "round " << round << " step " << step;
            }
        }
    }
}

}  // namespace
}  // namespace Lumenbay::Chat::Controller
