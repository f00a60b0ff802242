/*
 * Exercises the sending side of the chat client: the limit check, single and batched sends,
 * refused arguments, and the packing and reading of mentions and replies. Each test starts logged
 * in as user 42 of alliance 88 on server 3 at level 10. A send leaves a pending request, whose
 * payload the test inspects before it answers in the server's place. The outcome is then read from
 * the callbacks and from client.changes and client.errors. Limits exist once a configuration has
 * been requested and answered, so the limit tests call Limits first.
 */
#include "chat/api/ChatApiFixture.h"
#include "chat/models/CError.h"
#include "chat/utils/AtMention.h"

#include <gtest/gtest.h>

#include <chrono>

namespace Lumenbay::Chat::Api {
namespace {

using namespace std::chrono_literals;
using Models::CError;
using Utils::AtMention;

class ChatApiSendTest : public Chat::Testing::ChatApiFixture {
protected:
    void SetUp() override {
        ChatApiFixture::SetUp();
        auto user = User(42, "88");
        user.set_level(10);
        user.set_serverid(3);
        LoggedIn(user);
    }
    // Limits per channel type, as the server's configuration gives them.
    void Limits(const std::string& chatLimit) {
        // The request goes out first so that AnswerConfig has a pending ConfigReq to answer.
        client.ReqConfig([](bool) {});
        AnswerConfig(R"({"globalConfig": {"chatLimit": )" + chatLimit + "}}");
        // ASSERT macros need a void function. A failure here ends Limits, while the test that
        // called it carries on.
        ASSERT_NE(client.ChatRemoteConfig(), nullptr);
    }
    // Reduces the validator's result to its code: nullopt means the content may be sent. With the
    // default gameType of 0 the limits apply.
    std::optional<std::int32_t> Check(std::int32_t type, const std::string& content, std::int32_t gameType = 0) {
        const auto error = client.ChatLimitValidator(type, content, gameType);
        return error ? std::optional<std::int32_t>(error->Code()) : std::nullopt;
    }
    static Protobuf::UserInfo Named(std::int64_t id, const std::string& name) {
        Protobuf::UserInfo user;
        user.set_userid(id);
        user.set_username(name);
        return user;
    }
};

TEST_F(ChatApiSendTest, TheCooldownRefusesEverySendWithinItsWindow) {
    // Level 0 and 50 characters keep the other two checks quiet, so a refusal of "hi" can come
    // only from the cooldown.
    Limits(R"({"1": {"frequency": 2, "lordLevel": 0, "characterCount": 50},
               "2": {"frequency": 2, "lordLevel": 0, "characterCount": 50}})");
    struct Step {
        std::chrono::milliseconds advance;
        std::int32_t type;
        std::optional<std::int32_t> expected;
    };
    // The steps share one clock and build on each other. Type 1 passes at 0 ms, is refused at 0,
    // 1500 and 1999, passes at 2000 and is refused at 3999. The pass at 2000 also shows that
    // refused attempts do not restart the window.
    const Step steps[] = {
        {0ms, 1, std::nullopt},
        {0ms, 1, CError::SenInCd.Code()},  // the same millisecond
        {0ms, 2, std::nullopt},            // its own clock
        {1500ms, 1, CError::SenInCd.Code()},
        {499ms, 1, CError::SenInCd.Code()},
        {1ms, 1, std::nullopt},  // 2 s after the last that passed
        {1999ms, 1, CError::SenInCd.Code()},
        {0ms, 3, std::nullopt},  // no limit for the type
    };
    for (const auto& step : steps) {
        clock.Advance(step.advance);
        EXPECT_EQ(Check(step.type, "hi"), step.expected) << step.type << " after " << step.advance.count();
    }
}

TEST_F(ChatApiSendTest, ContentIsMeasuredInUtf16Units) {
    // A frequency of 0 switches the cooldown off, so all cases can run at the same clock time.
    Limits(R"({"1": {"frequency": 0, "lordLevel": 0, "characterCount": 5}})");
    // The limit is 5 units. Five Chinese characters pass although they take 15 bytes in UTF-8,
    // while three emoji make 6 units and fail although they are only three code points.
    const std::pair<const char*, bool> cases[] = {
        {"abcde", true},   {"abcdef", false},
        {"你好世界啊", true}, {"你好世界啊呀", false},
        {"😀😀a", true},    {"😀😀😀", false},  // an emoji is two units
        {"", false},
    };
    for (const auto& [content, passes] : cases) {
        const auto code = Check(1, content);
        if (passes) {
            EXPECT_EQ(code, std::nullopt) << content;
        } else {
            // The first char of an empty string is its terminator, so *content picks the error
            // that empty content has for itself.
            EXPECT_EQ(code, *content ? CError::ContentTooLong.Code() : CError::ContentIsEmpty.Code()) << content;
        }
    }
}

TEST_F(ChatApiSendTest, LevelComesBeforeContentAndGameMessagesPassEverything) {
    // The user is level 10, one short of 11, and a single character is the maximum. The calls
    // below therefore break several rules at once, and the code that comes back shows which check
    // runs first.
    Limits(R"({"1": {"frequency": 60, "lordLevel": 11, "characterCount": 1}})");
    EXPECT_EQ(Check(1, ""), CError::SendLevelNotEnough.Code());
    EXPECT_EQ(Check(1, "far too long"), CError::SendLevelNotEnough.Code());
    EXPECT_EQ(Check(1, "far too long", 1), std::nullopt);
    // This second pass in the same millisecond, under a 60 s frequency, shows that game type 1
    // skips the cooldown as well as level and content.
    EXPECT_EQ(Check(1, "", 1), std::nullopt);
}

TEST_F(ChatApiSendTest, ASentMessageIsRecordedAndAnnounced) {
    struct Case {
        const char* name;
        bool success;
        bool serverPart;
        std::string extraMsg;
        // The id the recorded message ends up with: the one from the server part, or -9998 when
        // the answer has none.
        std::int64_t storedId;
        std::string storedContent;
    };
    const Case cases[] = {
        {"accepted", true, true, "", 900, "hello"},
        {"accepted, content rewritten", true, true, "h***o", 901, "h***o"},
        {"refused with a server part", false, true, "", 902, "hello"},
        {"refused without one", false, false, "", -9998, "hello"},
    };
    // Serves as both the group name's suffix and the server's message id. The table relies on the
    // start value: its first three rows expect 900, 901 and 902, and the fourth uses 903 only in
    // the group name.
    std::int64_t nextId = 900;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> heard;
        // Errors are emptied because their exact count is checked for each case. The changes keep
        // growing across cases, so they are read from the back.
        client.errors.clear();
        // The group has to be joined first; a send to one that is not joined ends in error 1009,
        // as ArgumentErrorsSendNothing shows.
        client.ChannelData()->JoinChannel(-2, "G7_g" + std::to_string(nextId));
        // Both callbacks write to one list, which fixes their order: a refusal calls the success
        // callback with false and then the error callback.
        client.ReqSendChatMsgToGroup(
            "G7_g" + std::to_string(nextId), "hello", 1,
            [&](bool ok) { heard.push_back(ok ? "success" : "success(false)"); },
            [&](const CError& e) { heard.push_back("error " + std::to_string(e.Code())); });
        const auto req = PendingPayload<Protobuf::SendMessageReq>("SendMessageReq");
        EXPECT_EQ(req.commonpart().senderuserid(), 42);
        EXPECT_EQ(req.commonpart().serverid(), 3);
        EXPECT_EQ(req.commonpart().sendlocaltime(), clock.UnixMilliseconds());
        Protobuf::SendMessageRet ret;
        *ret.mutable_result() = c.success ? Ok() : Failed(static_cast<Protobuf::CommonOpCode>(-206), "sensitive");
        // On success a non-empty extra message replaces the stored content, so "hello" becomes
        // "h***o", while an empty one leaves it alone.
        ret.mutable_result()->set_extramsg(c.success ? c.extraMsg : "sensitive");
        if (c.serverPart) ret.mutable_serverpart()->set_messageid(nextId);
        Answer("SendMessageReq", "SendMessageRet", ret);
        ++nextId;

        ASSERT_FALSE(client.changes.empty());
        const auto& change = client.changes.back();
        EXPECT_EQ(change.changeType, MessageChangeType::Send);
        EXPECT_TRUE(change.hasResult);
        EXPECT_EQ(change.newMessage->MessageID(), c.storedId);
        EXPECT_EQ(change.newMessage->Content(), c.success ? c.storedContent : "sensitive");
        if (c.success) {
            EXPECT_EQ(heard, (std::vector<std::string>{"success"}));
            EXPECT_TRUE(client.errors.empty());
        } else {
            EXPECT_EQ(heard, (std::vector<std::string>{"success(false)", "error -206"}));
            ASSERT_EQ(client.errors.size(), 1u);
            EXPECT_EQ(client.errors[0].first, -206);
        }
    }
}

TEST_F(ChatApiSendTest, ABatchRecordsReceiversTheServerLeftOutWithADefaultPart) {
    std::optional<bool> done;
    client.ReqBatchSendChatMsgToPrivate({5, 6}, "hi all", 1, [&](bool ok) { done = ok; }, {});
    // Both private channels are joined as soon as the batch is sent, before any answer.
    EXPECT_TRUE(client.IsInChannel(-1, "P7_5_42"));
    EXPECT_TRUE(client.IsInChannel(-1, "P7_6_42"));
    const auto req = PendingPayload<Protobuf::BatchSendMessageReq>("BatchSendMessageReq");
    ASSERT_EQ(req.receivelist_size(), 2);
    Protobuf::BatchSendMessageRet ret;
    *ret.mutable_result() = Ok();
    // Server parts pair with the success list, not with the receiver list. The single part with id
    // 700 therefore goes to receiver 6, though 5 comes first in the request, and 5 falls back to
    // -9998.
    ret.add_successlist(6);
    ret.add_serverpart()->set_messageid(700);
    Answer("BatchSendMessageReq", "BatchSendMessageRet", ret);
    EXPECT_EQ(done, true);
    ASSERT_EQ(client.changes.size(), 2u);
    EXPECT_EQ(client.changes[0].channelId, "P7_5_42");
    EXPECT_EQ(client.changes[0].newMessage->MessageID(), -9998);
    EXPECT_EQ(client.changes[1].channelId, "P7_6_42");
    EXPECT_EQ(client.changes[1].newMessage->MessageID(), 700);
    EXPECT_EQ(client.changes[1].newMessage->MessageInfo()->commonpart().receiverid(), 6);
}

TEST_F(ChatApiSendTest, ArgumentErrorsSendNothing) {
    // Connecting again swaps the user but keeps the login, so the codes below come from the
    // arguments and not from a missing login.
    Protobuf::UserInfo outside = User(42);
    client.Connect(outside);  // leaves the alliance
    struct Case {
        const char* name;
        std::function<void(Api::Error)> send;
        std::int32_t code;
    };
    const Case cases[] = {
        {"batch without receivers",
         [&](Api::Error e) { client.ReqBatchSendChatMsgToPrivate({}, "x", 1, [](bool) {}, e); }, 1007},
        {"alliance", [&](Api::Error e) { client.ReqSendChatMsgToAlliance("x", 1, [](bool) {}, e); }, 1008},
        {"announcement", [&](Api::Error e) { client.ReqSendChatMsgToAllianceAnnounce("x", 1, [](bool) {}, e); }, 1008},
        {"group not joined", [&](Api::Error e) { client.ReqSendChatMsgToGroup("G7_no", "x", 1, [](bool) {}, e); }, 1009},
        {"system message, game type 0",
         [&](Api::Error e) { client.ReqSendSystemMessage(1, "C7_w", "{}", [](bool) {}, e, 0, true); }, 1010},
        {"system message, not JSON",
         [&](Api::Error e) { client.ReqSendSystemMessage(1, "C7_w", "{bad", [](bool) {}, e, 2, true); }, 1011},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<std::int32_t> code;
        c.send([&](const CError& e) { code = e.Code(); });
        EXPECT_EQ(code, c.code);
    }
    // Has to run before the valid message below, which does go out. It shows that the refusals
    // happen before anything reaches the socket.
    EXPECT_TRUE(Socket().sent.empty());

    // Valid JSON and a game type other than 0 get through. The explicit sender 77 and server 9
    // take the place of the logged-in user's 42 and 3, and an empty error callback is accepted.
    client.ReqSendSystemMessage(1, "C7_w", R"({"k": [1, 2]})", [](bool) {}, {}, 2, true, 77, 9);
    const auto req = PendingPayload<Protobuf::SendMessageReq>("SendMessageReq");
    EXPECT_EQ(req.commonpart().type(), Protobuf::System);
    EXPECT_EQ(req.commonpart().senderuserid(), 77);
    EXPECT_EQ(req.commonpart().serverid(), 9);
}

TEST_F(ChatApiSendTest, MentionsArePackedPositionallyAndUnpackToTheText) {
    struct Case {
        std::string content;
        std::vector<Protobuf::UserInfo> users;
        std::string packed;
        std::vector<std::int64_t> atUsers;
    };
    // "ann" is a prefix of "annie", so the cases can tell a match of the whole name from a match
    // of its beginning.
    const auto ann = Named(1, "ann"), annie = Named(2, "annie"), bob = Named(3, "bob");
    // Ids follow the order in the text, not in the user list: "@bob and @ann" with {ann, bob}
    // gives 3, 1. With as many users as tokens, those that match are packed and the rest stay as
    // text, as "@annie" does with {ann, bob}.
    const Case cases[] = {
        {"@ann hi @bob", {ann, bob}, "[@] hi [@]", {1, 3}},
        {"@bob and @ann", {ann, bob}, "[@] and [@]", {3, 1}},
        {"@ann hi @bob", {ann}, "@ann hi @bob", {}},  // fewer users than tokens
        {"@ann hi", {}, "@ann hi", {}},
        {"@zed hi", {ann}, "@zed hi", {}},
        {"@ann @annie", {ann, annie}, "[@] [@]", {1, 2}},
        {"@ann @annie", {ann, bob}, "[@] @annie", {1}},
        {"@annie @ann", {ann, bob}, "@annie [@]", {1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.content);
        const auto wrapped = client.PackAtExtra(c.content, c.users);
        EXPECT_EQ(wrapped.Content, c.packed);
        // Without a packed mention there is no Extra at all, so the checks that dereference it are
        // skipped.
        if (c.atUsers.empty()) {
            EXPECT_EQ(wrapped.Extra, nullptr);
            continue;
        }
        ASSERT_NE(wrapped.Extra, nullptr);
        std::vector<std::int64_t> ids;
        std::vector<std::string> names;
        for (const auto& at : wrapped.Extra->atusers()) {
            ids.push_back(at.userid());
            names.push_back(at.username());
        }
        EXPECT_EQ(ids, c.atUsers);
        ASSERT_EQ(wrapped.Extra->contentinfo().replacewords_size(), static_cast<int>(ids.size()));
        EXPECT_EQ(wrapped.Extra->contentinfo().replacewords(0).text(), "[@]");
        EXPECT_EQ(wrapped.Extra->contentinfo().replacewords(0).clickparam(), std::to_string(ids[0]));
        // Unpack fills the placeholders by position, so the names must be in the order of the
        // packed users.
        EXPECT_EQ(AtMention::Unpack(wrapped.Content, names), c.content);
    }
}

TEST_F(ChatApiSendTest, RepliesCarryTheRepliedMessage) {
    // Sender 77 is recorded before packing because the origin sender is filled in only for users
    // the store knows.
    client.MessageData()->UserData.RecordSenderInfo([] {
        auto sender = std::make_shared<Protobuf::SenderInfo>();
        sender->set_userid(77);
        return sender;
    }());
    const auto replied = Message(55, 1, "C7_w", 77);
    const auto wrapped = client.PackReplyAtExtra(replied, "@bob yes", {Named(3, "bob")});
    EXPECT_EQ(wrapped.Content, "[@] yes");
    ASSERT_NE(wrapped.Extra, nullptr);
    EXPECT_EQ(wrapped.Extra->titleinfo().text(), "m55");
    EXPECT_EQ(wrapped.Extra->replyrootmessageid(), 55);
    EXPECT_EQ(wrapped.Extra->originsender(), 77);
    EXPECT_EQ(wrapped.Extra->atusers_size(), 1);
    // An unknown sender is not named.
    EXPECT_FALSE(client.PackReplyExtra(Message(56, 1, "C7_w", 99)).has_originsender());
}

TEST_F(ChatApiSendTest, ExtrasAreReadBack) {
    // Passing nullopt leaves the extra field unset, which is a different input from bytes that
    // cannot be parsed. Each call builds its own MessageInfo, so messages can be changed
    // independently.
    auto withExtra = [](std::optional<std::string> bytes) {
        auto info = std::make_shared<Protobuf::MessageInfo>(Message(1, 1, "C7_w"));
        if (bytes) info->mutable_commonpart()->set_extra(*bytes);
        return Models::CMessage(info, nullptr);
    };
    Protobuf::MessageExtraInfo me;
    me.add_atusers()->set_userid(42);
    Protobuf::MessageExtraInfo other;
    other.add_atusers()->set_userid(5);
    EXPECT_TRUE(client.IsAtMe(withExtra(me.SerializeAsString())));
    EXPECT_FALSE(client.IsAtMe(withExtra(other.SerializeAsString())));
    EXPECT_FALSE(client.IsAtMe(withExtra(std::string("\xff\xff\xff", 3))));
    EXPECT_FALSE(client.IsAtMe(withExtra(std::nullopt)));
    // Malformed bytes and a missing extra both decode to nothing, and IsAtMe then answers false.
    EXPECT_FALSE(ChatApiImpl::DecodeMessageExtra(std::string("\x0a\xff", 2)));
    EXPECT_FALSE(ChatApiImpl::DecodeMessageExtra(std::nullopt));

    Models::CMessageList list;
    // The repeated 8 shows that the first match wins: looking for 8 gives index 1, not 2. A
    // missing id, a null list and an unknown id each give -1.
    for (std::int64_t id : {4, 8, 8}) {
        list.push_back(std::make_shared<Models::CMessage>(withExtra(std::nullopt)));
        list.back()->MessageInfo()->mutable_serverpart()->set_messageid(id);
    }
    EXPECT_EQ(ChatApiImpl::GetMessageIndex(&list, std::nullopt), -1);
    EXPECT_EQ(ChatApiImpl::GetMessageIndex(nullptr, 8), -1);
    EXPECT_EQ(ChatApiImpl::GetMessageIndex(&list, 8), 1);
    EXPECT_EQ(ChatApiImpl::GetMessageIndex(&list, 9), -1);
    EXPECT_FALSE(client.IsSelfMessage(std::nullopt));
    EXPECT_TRUE(client.IsSelfMessage(42));
}

}  // namespace
}  // namespace Lumenbay::Chat::Api
