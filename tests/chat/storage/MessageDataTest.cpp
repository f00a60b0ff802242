/*
 * Drives the message store through merges, history answers, pushes, sends and deletions, and reads
 * back what each channel then holds. For a channel the store keeps the message records, the ids
 * already merged, the history ids and a read mark, and the tests show where these part ways.
 * Paging also keeps a mark per channel that each page moves, so the order of the paging calls
 * decides their results. Where such leftovers would disturb the next case, a test builds a fresh
 * MessageData inside its loop.
 */
#include "chat/storage/MessageData.h"

#include "chat/storage/StorageFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

namespace Lumenbay::Chat::Storage::Testing {
namespace {

using Ids = std::vector<std::int64_t>;

// GoogleTest builds a new fixture object for each test, so no merge or mark passes from one test
// to the next.
class MessageDataTest : public StorageFixture {};

TEST_F(MessageDataTest, AMergeOfKnownMessagesAddsNothing) {
    const auto first = Merge({3, 1, 2});
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(StoredIds(), (Ids{1, 2, 3}));
    // Both ids are known, so nothing is inserted and the same list pointer comes back. The later
    // merge of {5, 4, 2} drops 2 as known and puts 4 and 5 in order.
    const auto again = Merge({2, 3});
    EXPECT_EQ(again, first);  // the stored list itself
    EXPECT_EQ(StoredIds(), (Ids{1, 2, 3}));
    EXPECT_EQ(store.GetCurrentShowMessageNum(kWorld), 3);
    Merge({5, 4, 2});
    EXPECT_EQ(StoredIds(), (Ids{1, 2, 3, 4, 5}));
}

TEST_F(MessageDataTest, AFirstFillKeepsAllAndAMergeTrimsEachListToTheCount) {
    Merge(Range(1, 80));
    EXPECT_EQ(StoredIds().size(), 80u);
    EXPECT_EQ(store.GetCurrentShowMessageNum(kWorld), 80);
    // The channel already shows 80, more than the 50 it should hold, so no further history is
    // requested; the result stops at 0 and does not go negative.
    EXPECT_EQ(store.GetReqHistoryCount(kWorldType, kWorld, 30), 0);
    Merge({81});
    // The first fill was left at 80, but a merge into an existing list trims it: of 81 messages
    // the newest 50 stay, 81 - 50 + 1 = 32 to 81.
    EXPECT_EQ(StoredIds(), Range(32, 81));
    EXPECT_EQ(store.GetCurrentShowMessageNum(kWorld), 50);

    // The two lists are cut apart: ids of senders not found count, but
    // show no message.
    store.LeaveChannel(kWorld);
    Merge(Range(1, 40));
    Merge(Range(41, 70), 555, false);  // a sender not known
    // There are now 70 merged ids but 40 records. Trimming cuts the ids to 50, while the records
    // are below the limit and stay whole.
    EXPECT_EQ(StoredIds(), Range(1, 40));
    EXPECT_EQ(store.GetCurrentShowMessageNum(kWorld), 50);
    Merge(Range(71, 90));
    // The 20 new records make 60, so the oldest 10 go: 11 to 40 and 71 to 90 remain. The id list
    // is cut separately to 41 to 90, which is why the count still says 50.
    Ids expected = Range(11, 40);
    for (auto id : Range(71, 90)) expected.push_back(id);
    EXPECT_EQ(StoredIds(), expected);
    EXPECT_EQ(store.GetCurrentShowMessageNum(kWorld), 50);
    // An empty channel has room for 50, so a request for 30 passes unchanged and one for 80 is cut
    // to 50.
    EXPECT_EQ(store.GetReqHistoryCount(kWorldType, "other", 30), 30);
    EXPECT_EQ(store.GetReqHistoryCount(kWorldType, "other", 80), 50);
}

TEST_F(MessageDataTest, AnUnknownSendersMessageIsCountedAndLaterSkipped) {
    Merge({1});
    Merge({2}, 777, false);
    EXPECT_EQ(StoredIds(), (Ids{1}));
    EXPECT_EQ(store.GetCurrentShowMessageNum(kWorld), 2);
    // Duplicates are judged by the merged ids and not by the records. Message 2 therefore stays
    // invisible although its sender arrives now, while the sender's data is still taken in.
    Merge({2}, 777);  // the sender is known now, but 2 was merged
    EXPECT_NE(store.UserData.GetUserInfo(777), nullptr);
    EXPECT_EQ(StoredIds(), (Ids{1}));
}

TEST_F(MessageDataTest, ReadMarksOnlyRise) {
    EXPECT_FALSE(store.GetReadMark(kWorld).has_value());
    store.SetReadMark(kWorld, -1);
    EXPECT_FALSE(store.GetReadMark(kWorld).has_value());
    // Each pair is a value to set and the mark expected afterwards. Lower and negative values
    // change nothing, and 11 is the one step that raises the mark.
    const std::pair<std::int64_t, std::int64_t> steps[] = {{10, 10}, {-1, 10}, {5, 10}, {10, 10}, {11, 11}, {-5, 11}};
    for (const auto& [value, mark] : steps) {
        store.SetReadMark(kWorld, value);
        EXPECT_EQ(store.GetReadMark(kWorld), mark) << value;
    }
    // A history answer carries a read mark too, under the same rule: 20 raises it and the -1 that
    // follows leaves it alone.
    SetHistoryIds({1, 2}, 20);
    EXPECT_EQ(store.GetReadMark(kWorld), 20);
    SetHistoryIds({3}, -1);
    EXPECT_EQ(store.GetReadMark(kWorld), 20);
}

TEST_F(MessageDataTest, HistoryIdBatchesGoInFrontSortedAndFailedOnesAreSkipped) {
    EXPECT_FALSE(store.IsInHistory(kWorld));
    SetHistoryIds({30, 10, 20});
    // History is fetched backwards, so a later batch holds older ids. Each arrives unsorted, and
    // the combined list must still ascend.
    SetHistoryIds({3, 1, 2});
    Protobuf::HistoryMsgIdRet ret;
    auto& failed = *ret.add_channelmsglist();
    failed.set_channelid(kWorld);
    failed.add_msgidlist(99);  // no result head
    auto& refused = *ret.add_channelmsglist();
    // An entry counts if its result is present and successful. The one above has no result and
    // this one a refusal, so neither 99 nor 98 may appear below.
    refused.mutable_result()->set_success(false);
    refused.set_channelid(kWorld);
    refused.add_msgidlist(98);
    // A successful answer without ids still registers the channel, so "no history" can be told
    // from "not asked yet".
    auto& empty = *ret.add_channelmsglist();
    empty.mutable_result()->set_success(true);
    empty.set_channelid("empty");
    store.SetHistoryChannelMsgIdList(ret.channelmsglist());
    EXPECT_TRUE(store.IsInHistory("empty"));
    // The count of 100 covers the whole list, so everything is returned even though the start
    // index is 0.
    const auto all = store.GetHistoryChannelMsgIdsByIndex(kWorld, 100, 0);
    ASSERT_NE(all, nullptr);
    EXPECT_EQ(*all, (Ids{1, 2, 3, 10, 20, 30}));
}

// With no mark, the first page is the newest 50 of 60 ids, 11 to 60, and sets the mark to 11. The
// second page takes what lies before it, 1 to 10, and moves the mark to 1. Nothing precedes that,
// so the third call returns null rather than an empty list.
TEST_F(MessageDataTest, PagesWalkBackFromTheNewest) {
    SetHistoryIds(Range(1, 60));
    const auto first = store.GetHistoryChannelMsgIdsByLastChatId(kWorld, 50);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(*first, Range(11, 60));
    const auto second = store.GetHistoryChannelMsgIdsByLastChatId(kWorld, 50);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(*second, Range(1, 10));
    EXPECT_EQ(store.GetHistoryChannelMsgIdsByLastChatId(kWorld, 50), nullptr);

    SetHistoryIds(Range(101, 140), -1, "forty");
    const auto whole = store.GetHistoryChannelMsgIdsByLastChatId("forty", 50);
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(*whole, Range(101, 140));
    EXPECT_EQ(store.GetHistoryChannelMsgIdsByLastChatId("forty", 50), nullptr);  // the mark is the first id
    EXPECT_EQ(store.GetHistoryChannelMsgIdsByLastChatId("none", 50), nullptr);
}

TEST_F(MessageDataTest, PagesByIndex) {
    struct Case {
        std::int32_t count, startIndex;
        Ids page;
    };
    // A page ends at the start index, inclusive, and reaches back by the count: 3 from index 4
    // covers indexes 2 to 4, the ids 3, 4, 5. An index of -1 or past the end means the newest. A
    // count of at least the list's size gives the whole list whatever the index, and a count of
    // zero or less gives an empty page, not null.
    const Case cases[] = {
        {3, -1, {8, 9, 10}}, {3, 4, {3, 4, 5}},  {3, 1, {1, 2}},  {3, 0, {1}},    {3, 20, {8, 9, 10}},
        {10, 0, Range(1, 10)}, {12, 3, Range(1, 10)}, {0, -1, {}}, {-2, 5, {}}, {-2, -1, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << " from " << c.startIndex);
        // The page request below leaves a mark behind, so each case needs its own store.
        MessageData fresh(User(kSelf), setting);
        Protobuf::HistoryMsgIdRet ret;
        auto& info = *ret.add_channelmsglist();
        info.mutable_result()->set_success(true);
        info.set_channelid(kWorld);
        for (auto id : Range(1, 10)) info.add_msgidlist(id);
        fresh.SetHistoryChannelMsgIdList(ret.channelmsglist());
        const auto page = fresh.GetHistoryChannelMsgIdsByIndex(kWorld, c.count, c.startIndex);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(*page, c.page);
        // The mark is the page's first id; an empty page leaves none, so
        // the next page is the newest.
        const auto next = fresh.GetHistoryChannelMsgIdsByLastChatId(kWorld, 3);
        if (c.page.empty() || c.page.front() != 1) {
            ASSERT_NE(next, nullptr);
            // The ids run without gaps, so the next page ends one below this page's first id:
            // after {3, 4, 5} it ends with 2. Without a mark it ends with 10, the newest.
            EXPECT_EQ(next->back(), c.page.empty() ? 10 : c.page.front() - 1);
        } else {
            EXPECT_EQ(next, nullptr);
        }
    }
    // Null is kept for a channel without history, as opposed to the empty page of a count of zero.
    EXPECT_EQ(store.GetHistoryChannelMsgIdsByIndex("none", 3, -1), nullptr);
}

TEST_F(MessageDataTest, DefaultServerPartFollowsTheHistoryIds) {
    clock.SetUnixMilliseconds(1234);
    auto part = store.DefaultServerPart(kWorld);
    EXPECT_EQ(part.messageid(), -9998);
    EXPECT_EQ(part.servertime(), 1234);
    EXPECT_EQ(part.messageindex(), 0);
    SetHistoryIds({480, 500, 490});
    // The provisional id is one above the highest history id, 500 + 1, even though 500 was not the
    // last in the batch.
    EXPECT_EQ(store.DefaultServerPart(kWorld).messageid(), 501);
}

TEST_F(MessageDataTest, LocalRecordsNeitherHideNorAreHidden) {
    SetHistoryIds({499, 500});
    Merge({499, 500});
    auto common = Message(0).commonpart();
    common.set_content("refused");
    // Without a server part the store makes up its own and gives the record a provisional id, here
    // 501. The server may later hand out the same number to a real message.
    const auto refused = store.OnSendMessage(std::nullopt, common);
    EXPECT_EQ(refused->serverpart().messageid(), 501);

    Protobuf::NewMessagePush push;
    *push.mutable_messageinfo() = Message(501, 30);
    push.mutable_messageinfo()->mutable_commonpart()->set_content("real 501");
    *push.mutable_senderinfo() = Sender(30);
    store.OnPushNewMessage(std::move(push));

    common.set_content("refused again");
    store.OnSendMessage(std::nullopt, common);
    std::vector<std::string> contents;
    for (const auto& m : *store.GetHistoryChatMessageList(kWorld)) contents.push_back(m->Content());
    // The pushed 501 is kept beside the local 501. Had local records entered the duplicate check,
    // the real message would be lost, or the second refusal dropped.
    EXPECT_EQ(contents, (std::vector<std::string>{"m499", "m500", "refused", "real 501", "refused again"}));

    // A server message that came twice is still one.
    Protobuf::NewMessagePush again;
    *again.mutable_messageinfo() = Message(501, 30);
    *again.mutable_senderinfo() = Sender(30);
    store.OnPushNewMessage(std::move(again));
    EXPECT_EQ(store.GetHistoryChatMessageList(kWorld)->size(), 5u);

    // A send the server numbered is an ordinary record.
    Protobuf::MessageInfoServerPart answered;
    answered.set_messageid(502);
    const auto sent = store.OnSendMessage(answered, Message(0).commonpart());
    EXPECT_EQ(store.GetHistoryChatMessageList(kWorld)->back()->MessageInfo(), sent);
    // Sending again with the server's number 502 returns a part with that id but adds no second
    // record, so the size grows by one over both sends.
    EXPECT_EQ(store.OnSendMessage(answered, Message(0).commonpart())->serverpart().messageid(), 502);
    EXPECT_EQ(store.GetHistoryChatMessageList(kWorld)->size(), 6u);
}

// System and GameDefine messages name 444 as sender but come with the pusher's data. The store
// rewrites their sender id to the pusher, so a known user is found and a record is kept. A Text
// message keeps 444 and is counted without a record, leaving a list that exists but is empty.
TEST_F(MessageDataTest, APushedSystemMessageIsStoredUnderThePusher) {
    for (auto type : {Protobuf::System, Protobuf::GameDefine, Protobuf::Text}) {
        SCOPED_TRACE(static_cast<int>(type));
        MessageData fresh(User(kSelf), setting);
        Protobuf::NewMessagePush push;
        *push.mutable_messageinfo() = Message(10, 444);
        push.mutable_messageinfo()->mutable_commonpart()->set_type(type);
        *push.mutable_senderinfo() = Sender(kSelf);
        const auto message = fresh.OnPushNewMessage(std::move(push));
        const bool rewritten = type != Protobuf::Text;
        EXPECT_EQ(message->commonpart().senderuserid(), rewritten ? kSelf : 444);
        const auto stored = fresh.GetHistoryChatMessageList(kWorld);
        ASSERT_NE(stored, nullptr);
        ASSERT_EQ(stored->size(), rewritten ? 1u : 0u);  // 444 is no known sender
        if (rewritten) {
            EXPECT_EQ(stored->front()->MessageInfo(), message);
        }
    }
}

TEST_F(MessageDataTest, MuteDeadlines) {
    // A null push is accepted and leaves the mute unset.
    store.UpdateMuted(nullptr);
    EXPECT_FALSE(store.Mute().has_value());
    Protobuf::MutedPush push;
    push.set_uid(5);
    push.set_scope(2);
    push.set_duration(-3);
    store.UpdateMuted(&push);
    ASSERT_TRUE(store.Mute().has_value());
    // A negative duration is stored as the deadline -1, whatever its size, and not as a time in
    // the past. A positive one is added to the clock's current milliseconds.
    EXPECT_EQ(store.Mute()->Deadline, -1);
    EXPECT_EQ(store.Mute()->Uid, 5);
    EXPECT_EQ(store.Mute()->Scope, 2);
    push.set_duration(60000);
    store.UpdateMuted(&push);
    EXPECT_EQ(store.Mute()->Deadline, clock.UnixMilliseconds() + 60000);
}

TEST_F(MessageDataTest, DeleteNoticesMarkStoredMessages) {
    Protobuf::DeleteMsgPush notice;
    notice.set_channelid(kWorld);
    (*notice.mutable_deletemap())[2] = 2;
    // The channel holds no messages yet, so the notice matches nothing and is not remembered for
    // messages that arrive later.
    EXPECT_TRUE(store.OnDeleteMessage(&notice).empty());
    EXPECT_TRUE(store.OnDeleteMessage(nullptr).empty());
    Merge({1, 2, 3});
    (*notice.mutable_deletemap())[3] = 2;
    (*notice.mutable_deletemap())[1] = 1;
    (*notice.mutable_deletemap())[9] = 2;
    const auto deleted = store.OnDeleteMessage(&notice);
    // The id 9 is not stored and is passed over. The others come back in ascending order, which
    // the notice cannot supply, since a protobuf map has no defined iteration order.
    ASSERT_EQ(deleted.size(), 3u);
    EXPECT_EQ(deleted[0]->MessageID(), 1);
    EXPECT_EQ(deleted[1]->MessageID(), 2);
    EXPECT_EQ(deleted[2]->MessageID(), 3);
    EXPECT_EQ(deleted[1]->MessageInfo()->commonpart().deletetype(), 2);
    EXPECT_EQ(store.GetHistoryChatMessageList(kWorld)->at(0)->MessageInfo()->commonpart().deletetype(), 1);
    // Deletion sets the delete type given in the map and leaves the messages in the list.
    EXPECT_EQ(StoredIds(), (Ids{1, 2, 3}));
}

TEST_F(MessageDataTest, HeldRecordsAreTheStoredOnes) {
    Protobuf::HistoryMsgRet answer = Answer({1, 2});
    const auto result = store.SetHistoryChannelMsgList(std::move(answer), false);
    ASSERT_EQ(result.size(), 1u);
    const auto list = store.GetHistoryChatMessageList(kWorld);
    // The result and the later query share one list. The store hands out its own objects, not
    // copies, so what a caller changes in them is changed in the store.
    EXPECT_EQ(list, result.front().second);

    const Models::CMessagePtr held = list->front();
    held->MessageInfo()->mutable_commonpart()->set_content("rewritten");
    EXPECT_EQ(store.GetHistoryChatMessageList(kWorld)->front()->Content(), "rewritten");
    // The record points at the same user object that UserData holds, so an update to that object
    // is seen by every message of the sender.
    EXPECT_EQ(held->SenderInfo(), store.UserData.GetUserInfo(kSelf));

    // An append from outside goes straight into the stored list, and the delete notice below finds
    // 99 there because it searches the records themselves.
    list->push_back(std::make_shared<Models::CMessage>(std::make_shared<Protobuf::MessageInfo>(Message(99)), nullptr));
    EXPECT_EQ(store.GetHistoryChatMessageList(kWorld)->size(), 3u);
    Protobuf::DeleteMsgPush notice;
    notice.set_channelid(kWorld);
    (*notice.mutable_deletemap())[99] = 2;
    EXPECT_EQ(store.OnDeleteMessage(&notice).size(), 1u);
}

TEST_F(MessageDataTest, BatchAnswersAreSortedOutByChannel) {
    Protobuf::HistoryMsgRet ret;
    *ret.add_msglist() = Message(5, kSelf, "b", -2);
    *ret.add_msglist() = Message(1, kSelf, "a", -1);
    *ret.add_msglist() = Message(3, kSelf, "b", -2);
    *ret.add_msglist() = Message(4, kSelf, "", 1);
    ret.add_msglist()->mutable_serverpart()->set_messageid(8);  // no common part
    (*ret.mutable_sendusermap())[kSelf] = Sender(kSelf);
    const auto result = store.SetHistoryChannelMsgList(std::move(ret), true);
    // The channels come in the order of their first message, "b" before "a", and each channel's
    // messages are sorted by id, so 5 and 3 become 3, 5. The message with an empty channel id and
    // the one without a common part belong nowhere and are left out.
    ASSERT_EQ(result.size(), 2u);
    EXPECT_EQ(result[0].first, "b");
    EXPECT_EQ(result[1].first, "a");
    EXPECT_EQ(StoredIds("b"), (Ids{3, 5}));
    EXPECT_EQ(StoredIds("a"), (Ids{1}));
    EXPECT_TRUE(store.SetHistoryChannelMsgList(Protobuf::HistoryMsgRet(), true).empty());

    // Not sorted out: the first message names the channel for all.
    Protobuf::HistoryMsgRet mixed;
    *mixed.add_msglist() = Message(7, kSelf, "c");
    *mixed.add_msglist() = Message(6, kSelf, "d");
    // "First" means first as received, before sorting: 7 names channel "c" although 6, from "d",
    // has the lower id and ends up in front.
    EXPECT_EQ(store.SetHistoryChannelMsgList(std::move(mixed), false).front().first, "c");
    EXPECT_EQ(StoredIds("c"), (Ids{6, 7}));
}

TEST_F(MessageDataTest, ClearAndLeaveKeepWhatTheyShould) {
    SetHistoryIds(Range(1, 60), 5);
    Merge({58, 59, 60});
    ASSERT_NE(store.GetHistoryChannelMsgIdsByLastChatId(kWorld, 50), nullptr);  // mark 11
    Protobuf::MutedPush mute;
    mute.set_duration(-1);
    store.UpdateMuted(&mute);
    auto delta = std::make_shared<Protobuf::EmojiDelta>();
    delta->set_msgid(60);
    delta->set_emoji("x");
    store.EmojiData.SetEmojiDeltaList(kWorld, {delta});

    // Leaving drops the channel's history ids, records, read mark and count, but not its paging
    // mark, which is still 11.
    store.LeaveChannel(kWorld);
    EXPECT_FALSE(store.IsInHistory(kWorld));
    EXPECT_EQ(store.GetHistoryChatMessageList(kWorld), nullptr);
    EXPECT_FALSE(store.GetReadMark(kWorld).has_value());
    EXPECT_EQ(store.GetCurrentShowMessageNum(kWorld), 0);
    SetHistoryIds(Range(1, 60));
    // The same 60 ids were filled in again, so the remaining mark yields the page before 11
    // instead of the newest one. This moves the mark to 1.
    const auto page = store.GetHistoryChannelMsgIdsByLastChatId(kWorld, 50);  // the mark stayed
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(*page, Range(1, 10));

    Merge({1});
    store.SetReadMark(kWorld, 3);
    // Clearing also forgets the users, the player included, yet keeps the mute, the emoji data and
    // the paging marks. With the mark at 1, refilled history has no earlier page to give.
    store.Clear();
    EXPECT_FALSE(store.IsInHistory(kWorld));
    EXPECT_EQ(store.GetHistoryChatMessageList(kWorld), nullptr);
    EXPECT_FALSE(store.GetReadMark(kWorld).has_value());
    EXPECT_EQ(store.UserData.SelfUserInfo(), nullptr);
    EXPECT_EQ(store.UserData.GetUserInfo(kSelf), nullptr);
    EXPECT_TRUE(store.Mute().has_value());
    EXPECT_NE(store.EmojiData.GetMessageEmojis(60), nullptr);
    SetHistoryIds(Range(1, 60));
    EXPECT_EQ(store.GetHistoryChannelMsgIdsByLastChatId(kWorld, 50), nullptr);  // mark 1 stayed
}

TEST_F(MessageDataTest, SortingIsStableByIdAndTheComparatorNeverSaysEqual) {
    std::vector<MessageData::MessageInfoPtr> messages;
    for (auto [id, content] : std::vector<std::pair<int, const char*>>{{2, "a"}, {1, "b"}, {2, "c"}, {1, "d"}}) {
        auto m = std::make_shared<Protobuf::MessageInfo>(Message(id));
        m->mutable_commonpart()->set_content(content);
        messages.push_back(m);
    }
    MessageData::SortMessages(messages);
    std::string order;
    for (const auto& m : messages) order += m->commonpart().content();
    // Ids 2, 1, 2, 1 carry a, b, c, d. Sorted by id, the equal ones keep their order of arrival: b
    // before d, then a before c.
    EXPECT_EQ(order, "bdac");
    EXPECT_EQ(MessageData::MsgComparator(1, 2), -1);
    // Equal ids give 1 and not 0, so a caller cannot use the result to detect equality.
    EXPECT_EQ(MessageData::MsgComparator(2, 2), 1);
}

}  // namespace
}  // namespace Lumenbay::Chat::Storage::Testing
