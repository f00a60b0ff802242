/*
 * Checks the small value types of the chat models without any connection: channel keys, responses,
 * errors, messages and the mapping from system keys to group types. Much of it settles what counts
 * as the same: a channel key is its type and id, a message is its id, and a response succeeds by
 * its code whatever its flag says. It also fixes that copies of a message share one wire record,
 * and what the conversions between wire and model types keep. The error list here and its text
 * file are compared row by row, so they have to change together.
 */
#include "chat/models/CConstants.h"
#include "chat/models/CError.h"
#include "chat/models/CMessage.h"
#include "chat/models/ChannelKey.h"
#include "chat/models/GroupSysTypeKeys.h"
#include "chat/models/PbExtensions.h"
#include "chat/models/Response.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <unordered_set>
#include <vector>

namespace Lumenbay::Chat::Models {
namespace {

using Type = ChannelType;

// An absent extra and an empty one are different values, and the ordering test relies on that, so
// the optional is handed on as it is.
ChannelKey WithExtra(Type type, std::string id, std::optional<std::string> extra) {
    ChannelKey key(type, std::move(id));
    key.SetExtraInfo(std::move(extra));
    return key;
}

TEST(ChannelKeyTest, IdentityIsTypeAndIdOnly) {
    struct Case {
        ChannelKey a, b;
        bool equal;
    };
    const Case cases[] = {
        {WithExtra(Type::WorldChat, "a", "x"), WithExtra(Type::WorldChat, "a", "y"), true},
        {WithExtra(Type::WorldChat, "a", std::nullopt), WithExtra(Type::WorldChat, "a", "y"), true},
        {ChannelKey(Type::WorldChat, "a"), ChannelKey(Type::AllianceChat, "a"), false},
        {ChannelKey(Type::WorldChat, "a"), ChannelKey(Type::WorldChat, "A"), false},
        {ChannelKey(Type::WorldChat, ""), ChannelKey(Type::Unknown, ""), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.a.ChannelId() + " / " + c.b.ChannelId());
        EXPECT_EQ(c.a == c.b, c.equal);
        // Equal keys must hash alike, or a hash set would miss them. Unequal keys may share a
        // hash, so nothing is asked of them.
        if (c.equal) {
            EXPECT_EQ(std::hash<ChannelKey>{}(c.a), std::hash<ChannelKey>{}(c.b));
        }
    }
    std::unordered_set<ChannelKey> set{WithExtra(Type::WorldChat, "a", "x")};
    EXPECT_TRUE(set.contains(WithExtra(Type::WorldChat, "a", "other")));
    EXPECT_FALSE(set.contains(ChannelKey(Type::AllianceChat, "a")));
}

TEST(ChannelKeyTest, OrdersBySignedTypeThenIdThenExtra) {
    // The ids are all the same, so the type alone decides the order.
    std::vector<ChannelKey> keys{ChannelKey(Type::WorldChat, "k"), ChannelKey(Type::PrivateChat, "k"),
                                 ChannelKey(Type::Unknown, "k"), ChannelKey(Type::CustomDisposableChat, "k"),
                                 ChannelKey(Type::AllianceAnnounce, "k")};
    std::sort(keys.begin(), keys.end());
    std::vector<int> types;
    for (const auto& k : keys) types.push_back(static_cast<int>(k.Type()));
    // The types compare as signed numbers. Compared as unsigned ones, -4 and -1 would end up
    // behind 3.
    EXPECT_EQ(types, (std::vector<int>{-4, -1, 0, 1, 3}));

    EXPECT_EQ(ChannelKey(Type::WorldChat, "b").CompareTo(ChannelKey(Type::WorldChat, "a")), 1);
    EXPECT_EQ(ChannelKey(Type::WorldChat, "a").CompareTo(ChannelKey(Type::WorldChat, "b")), -1);
    // A missing extra sorts before an empty one.
    EXPECT_EQ(WithExtra(Type::WorldChat, "a", std::nullopt).CompareTo(WithExtra(Type::WorldChat, "a", "")), -1);
    // CompareTo looks at the extra although == ignores it. Two keys can thus be equal and still
    // have an order, so a container sorted by CompareTo would keep both where a hash set keeps
    // one.
    EXPECT_EQ(WithExtra(Type::WorldChat, "a", "z").CompareTo(WithExtra(Type::WorldChat, "a", "y")), 1);
    EXPECT_EQ(WithExtra(Type::WorldChat, "a", "z").CompareTo(WithExtra(Type::WorldChat, "a", "z")), 0);
}

TEST(ChannelKeyTest, ConvertsToAndFromTheWireChannel) {
    const auto wire = CChatExtensions::ToCommonChannel(WithExtra(Type::CustomDisposableChat, "G7_5", "extra"));
    EXPECT_EQ(wire.channeltype(), -4);
    EXPECT_EQ(wire.channelid(), "G7_5");
    const ChannelKey back = CChatExtensions::ToChannelKey(wire);
    EXPECT_EQ(back, ChannelKey(Type::CustomDisposableChat, "G7_5"));
    // Equality ignores the extra, so the check above would pass even if it had survived. This one
    // shows that the wire channel carries type and id only.
    EXPECT_FALSE(back.ExtraInfo().has_value());
}

TEST(ResponseTest, SuccessIsTheCodeAlone) {
    // Built from data alone, a response gets a success head of its own, so Result can be read
    // here.
    const Response<int> fromData(5);
    EXPECT_TRUE(fromData.IsSuccess());
    ASSERT_NE(fromData.Result(), nullptr);
    EXPECT_TRUE(fromData.Result()->Success);
    EXPECT_EQ(fromData.Result()->Code, 0);
    EXPECT_EQ(fromData.Result()->Message, "Default");
    EXPECT_EQ(fromData.Data(), 5);

    // The flag and the code disagree on purpose in the next two responses. True with code -201 is
    // a failure, false with the success code is a success.
    const Response<int> refused(std::make_shared<CommonResult>(true, static_cast<Protobuf::CommonOpCode>(-201), "x"), 1);
    EXPECT_FALSE(refused.IsSuccess());
    const Response<int> flaggedFailed(std::make_shared<CommonResult>(false, Protobuf::CommonSuccess, ""), 1);
    EXPECT_TRUE(flaggedFailed.IsSuccess());
    // A missing head counts as a failure and stays null, so Result has to be checked before it is
    // read.
    const Response<int> none(nullptr, 1);
    EXPECT_FALSE(none.IsSuccess());
    EXPECT_EQ(none.Result(), nullptr);
}

TEST(ResponseTest, WireResultHeadConverts) {
    Protobuf::CommonResult wire;
    wire.set_success(true);
    wire.set_opcode(Protobuf::YiDunDetectSpam);
    wire.set_extramsg("blocked");
    const auto result = PbExtensions::To(wire);
    EXPECT_TRUE(result->Success);
    EXPECT_EQ(result->Code, -206);
    EXPECT_EQ(result->Message, "blocked");
}

// The fixture was written from the error table, not from the code.
TEST(CErrorTest, SharedErrorsMatchTheFixtureByteForByte) {
    // The position in this list is the row in the file. A new error has to be put at the same
    // place in both.
    const std::vector<const CError*> errors{
        &CError::SdkNotInit, &CError::ParseChatRemoteConfigFailed, &CError::NoHistoryMessage,
        &CError::SendLevelNotEnough, &CError::ContentIsEmpty, &CError::ContentTooLong, &CError::SenInCd,
        &CError::BatchSendTargetNull, &CError::NotJoinAlliance, &CError::NotJoinGroup, &CError::SysGameTypeError,
        &CError::NotValidJson, &CError::NotLogin, &CError::SearchKeyInvalid, &CError::OtherFriendsExceeded,
        &CError::SelfFriendsExceeded, &CError::OtherHasRejectedApply, &CError::AddFriendFailed,
        &CError::ExceedFriendCount, &CError::SearchUserNotExist, &CError::TranslateFailed, &CError::OtherLogin,
        &CError::AtLeastThree, &CError::NoneModifyGroupPermission, &CError::NoneModifyGroupAdminPermission,
        &CError::ActivityChannelNotFound, &CError::ChannelIdInvalid, &CError::IllegalArgs, &CError::SameGroupName,
        &CError::OwnerNotAllowedLeaveGroup, &CError::ToJsonFailed, &CError::FriendsListEmpty,
        &CError::FriendApiEmpty, &CError::UserNotExist, &CError::SameUser};
    std::ifstream fixture(CORVEL_CHAT_TEST_DIR "/models/errors.tsv");
    ASSERT_TRUE(fixture) << "fixture missing";
    std::size_t row = 0;
    for (std::string line; std::getline(fixture, line); ++row) {
        // Stops before a file with too many rows reads past the end of the list. A file with too
        // few is caught by the count after the loop.
        ASSERT_LT(row, errors.size());
        std::istringstream fields(line);
        std::string code, name, message;
        std::getline(fields, code, '\t');
        std::getline(fields, name, '\t');
        // Takes the rest of the line, so a message may be empty or contain a tab itself.
        std::getline(fields, message);
        // The name column is not compared; it only labels a failing row.
        SCOPED_TRACE(name);
        EXPECT_EQ(errors[row]->Code(), std::stoi(code));
        EXPECT_EQ(errors[row]->Message(), message);
    }
    EXPECT_EQ(row, errors.size());
    EXPECT_EQ(CError::NotLogin.ToString(), "Code:1012 Message:未登录或登录失败");
    // An empty text leaves the label standing with nothing after it.
    EXPECT_EQ(CError(-206, "").ToString(), "Code:-206 Message:");
}

// The time follows from the id, which is why id 7 is expected to report 7000. The caller keeps the
// pointer and can change the record after a message has been built on it.
std::shared_ptr<Protobuf::MessageInfo> Info(std::int64_t id, std::string content) {
    auto info = std::make_shared<Protobuf::MessageInfo>();
    info->mutable_serverpart()->set_messageid(id);
    info->mutable_serverpart()->set_servertime(id * 1000);
    info->mutable_commonpart()->set_content(std::move(content));
    info->mutable_commonpart()->set_senderuserid(42);
    info->mutable_commonpart()->set_type(Protobuf::System);
    info->mutable_commonpart()->set_gametype(CConstants::GameTypeRedPacketNotify);
    return info;
}

TEST(CMessageTest, DerivedValuesReadTheSharedWireRecord) {
    auto info = Info(7, "hi");
    CMessage message(info, std::make_shared<Protobuf::SenderInfo>());
    EXPECT_EQ(message.MessageID(), 7);
    EXPECT_EQ(message.Uid(), 42);
    EXPECT_EQ(message.MessageType(), Protobuf::System);
    EXPECT_EQ(message.GameType(), 1001);
    EXPECT_EQ(message.SendTime(), 7000);

    message.SetRedPacketSysNotify(RedPacketSysNotify{3, 1, 2});
    message.SetExtraInfo(std::make_shared<Protobuf::MessageExtraInfo>());
    // The copy points to the same message and sender records, while the red packet notice and the
    // extra info set above stay with the original.
    const CMessage copy(message);
    EXPECT_EQ(copy.MessageInfo(), message.MessageInfo());
    EXPECT_EQ(copy.SenderInfo(), message.SenderInfo());
    EXPECT_FALSE(copy.RedPacketSysNotify().has_value());
    EXPECT_EQ(copy.ExtraInfo(), nullptr);

    // Changed through the record and not through a message. Both messages show the new text, so
    // neither keeps a copy of the content.
    info->mutable_commonpart()->set_content("rewritten");
    EXPECT_EQ(message.Content(), "rewritten");
    EXPECT_EQ(copy.Content(), "rewritten");
}

TEST(CMessageTest, IdentityAndOrderAreTheMessageId) {
    // The first two share id 5 and differ in content, which shows that content plays no part in
    // equality or hashing. The id -1 sorts before 5, so ids compare as signed numbers.
    const CMessage a(Info(5, "a"), nullptr), b(Info(5, "b"), nullptr), c(Info(-1, "c"), nullptr);
    EXPECT_EQ(a, b);
    EXPECT_EQ(std::hash<CMessage>{}(a), std::hash<CMessage>{}(b));
    EXPECT_FALSE(a == c);
    EXPECT_EQ(c.CompareTo(a), -1);
    EXPECT_EQ(a.CompareTo(c), 1);
    EXPECT_EQ(a.CompareTo(b), 0);
    // A message without a record answers with zero and empty text instead of reading through the
    // null pointer.
    const CMessage empty(nullptr, nullptr);
    EXPECT_EQ(empty.MessageID(), 0);
    EXPECT_EQ(empty.Content(), "");
}

TEST(GroupSysTypeKeysTest, KeysMapToTheirTypes) {
    // The lower-case key shows that the match is exact in case. Keys that are not known, the empty
    // one included, give None.
    const std::pair<std::string_view, GroupSysType> cases[] = {
        {"CorVelChat00240", GroupSysType::GroupCreateOrAdd}, {"CorVelChat00241", GroupSysType::GroupRemove},
        {"CorVelChat00246", GroupSysType::GroupNameUpdate},  {"CorVelChat00267", GroupSysType::GroupDismissed},
        {"CorVelChat00244", GroupSysType::GroupAdminAdd},    {"CorVelChat00245", GroupSysType::GroupAdminRemove},
        {"CorVelChat00242", GroupSysType::GroupOwnerChange}, {"corvelchat00240", GroupSysType::None},
        {"", GroupSysType::None},
    };
    for (const auto& [key, type] : cases) EXPECT_EQ(GroupSysTypeKeys::KeyToType(key), type) << key;
}

}  // namespace
}  // namespace Lumenbay::Chat::Models
