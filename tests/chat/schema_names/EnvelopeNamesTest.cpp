// The envelope names its inner message by the bare message name, and a
// receiver finds the type by that name alone. This program includes no
// generated header and names no generated type: linking the schema library
// must be enough for every file's descriptors and classes to be there.

#include "chat/schema/MessageParser.h"

#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace Lumenbay::Chat::Schema {
namespace {

using google::protobuf::Descriptor;
using google::protobuf::DescriptorPool;
using google::protobuf::Message;
using google::protobuf::MessageFactory;

// FriApply travels as a push without the Push ending, so the name rule tested further down is
// applied to requests and not to this list.
const std::vector<std::string_view> kPushes = {
    "InitPush",          "LoginResultPush", "NewMessagePush", "NewMessageListPush",
    "AnotherLoginPush",  "FriendPush",      "FriApply",       "ChannelUpdatePush",
    "DeleteHistoryPush", "EmojiReplyPush",  "DeleteMsgPush",  "MutedPush",
};

// Each name here must end in "Req" and have its "Ret" partner in kResponses. A request added
// without that partner fails the stem test, even when its type resolves.
const std::vector<std::string_view> kRequests = {
    "JoinChannelReq",      "ExitChannelReq",           "ConfigReq",           "HistoryMsgIdReq",
    "HistoryMsgReq",       "SetChannelReadMarkReq",    "ReportRemainReq",     "MessageReportReq",
    "SendMessageReq",      "BatchSendMessageReq",      "WSPingReq",           "UpdateUserInfoReq",
    "UserInfoReq",         "DealFriApplyReq",          "FriApplyListReq",     "BlockListReq",
    "BlockActionReq",      "DeleteFriendReq",          "FriendListReq",       "SendFriApplyReq",
    "SetFriendExtraReq",   "UserSearchReq",            "CreateGroupReq",      "QueryGroupMemberReq",
    "ModifyChannelBaseInfoReq", "ModifyGroupMemberReq", "ModifyGroupOwnerReq", "ModifyGroupStatusReq",
    "ModifyGroupAdminsReq",
};

// This list is wider than the answers to kRequests: VoteListRet and EmojiRet, for example, have no
// request above. The stem test therefore runs from request to response and not back.
const std::vector<std::string_view> kResponses = {
    "HistoryMsgRet",          "HistoryMsgIdRet",           "ConfigRet",
    "EmojiRet",               "JoinChannelRet",            "ExitChannelRet",
    "UpdateUserInfoRet",      "WSPingRet",                 "SendMessageRet",
    "BatchSendMessageRet",    "UserInfoRet",               "ReportRemainRet",
    "BlockActionRet",         "BlockListRet",              "CreateGroupRet",
    "DeleteFriendRet",        "SetFriApplyReadMarkRet",    "DeleteMsgRet",
    "EmojiConfigRet",         "SendFriApplyRet",           "SetFriendExtraRet",
    "ChoiceDetailRet",        "CreateVoteRet",             "DeleteVoteRet",
    "DoVoteRet",              "ForwardMsgRet",             "FriendListRet",
    "MessageReportRet",       "TopicDetailRet",            "TopicSearchRet",
    "UserSearchRet",          "VoteDetailRet",             "VoteFinishRet",
    "VoteListRet",            "ChannelEmojiMsgRet",        "DealFriApplyRet",
    "FriApplyListRet",        "GetUserRemarkRet",          "ModifyGroupAdminsRet",
    "ModifyGroupMemberRet",   "ModifyGroupOwnerRet",       "ModifyGroupPermissionsRet",
    "ModifyGroupStatusRet",   "MsgEmojiRecordRet",         "QueryDeleteMsgRet",
    "QueryGroupMemberRet",    "SetUserRemarkRet",          "SetVoteInvalidRet",
    "UserChannelSettingRet",  "UserGroupNicknameRet",      "ChannelBatchEmojiMsgRet",
    "ModifyChannelBaseInfoRet", "SetChannelReadableStartRet", "SetChannelReadMarkRet",
};

// The names must match those the files were registered under in the descriptor pool, without a
// directory. The set serves twice: as the list of files to walk and as the permitted homes of a
// resolved type.
const std::set<std::string> kFiles = {
    "channel.proto", "chat-message.proto", "common.proto", "emoji_reply.proto", "extra.proto", "login.proto",
    "misc.proto",    "msg-wrapper.proto",  "relation.proto", "user.proto",      "vote.proto",
};

// The generated class of the named message, found the way a receiver finds
// it, or nothing.
std::unique_ptr<Message> NewByName(std::string_view name) {
    // The pool looks types up by full name, so the package is put in front of the bare name:
    // "WSPingReq" is searched as "protobuf.WSPingReq".
    const Descriptor* type = DescriptorPool::generated_pool()->FindMessageTypeByName("protobuf." + std::string(name));
    if (type == nullptr) return nullptr;
    // The prototype is the class's shared default instance and belongs to the factory. New() makes
    // a separate, mutable message of the same class, which the caller owns.
    const Message* prototype = MessageFactory::generated_factory()->GetPrototype(type);
    if (prototype == nullptr) return nullptr;
    return std::unique_ptr<Message>(prototype->New());
}

// A failed ASSERT leaves this helper and not the calling test, so one unresolved name is reported
// and the loops go on to the next. The trace names the message in each failure.
void ExpectResolves(std::string_view name) {
    SCOPED_TRACE(std::string(name));
    const auto message = NewByName(name);
    ASSERT_NE(message, nullptr);
    const Descriptor& type = *message->GetDescriptor();
    EXPECT_EQ(type.full_name(), "protobuf." + std::string(name));
    EXPECT_EQ(type.containing_type(), nullptr) << "inner messages are top-level";
    EXPECT_EQ(kFiles.count(type.file()->name()), 1u) << type.file()->name();
    // A generated class has one reflection object, so equal pointers show that the new message is
    // of the very class the factory gives for its descriptor.
    EXPECT_EQ(message->GetReflection(), MessageFactory::generated_factory()->GetPrototype(&type)->GetReflection());
    EXPECT_NO_THROW(ParseInto(*message, "")) << "an empty msgData is the message at its defaults";
}

TEST(EnvelopeNamesTest, EveryPushRequestAndResponseOfTheClientResolvesByItsName) {
    // The braces hold pointers because a list of the vectors themselves would copy all three.
    for (const auto* list : {&kPushes, &kRequests, &kResponses}) {
        for (std::string_view name : *list) ExpectResolves(name);
    }
}

TEST(EnvelopeNamesTest, EveryRequestOfTheClientIsAnsweredUnderItsStem) {
    for (std::string_view request : kRequests) {
        ASSERT_TRUE(request.ends_with("Req")) << request;
        // "WSPingReq" has nine characters; the first six, "WSPing", plus "Ret" give "WSPingRet".
        // The assertion above must come first, since a name shorter than three characters would
        // make the subtraction wrap.
        const std::string response = std::string(request.substr(0, request.size() - 3)) + "Ret";
        EXPECT_NE(std::find(kResponses.begin(), kResponses.end(), response), kResponses.end()) << request;
    }
}

// The names come from the linked descriptors, so a message added to one of these files is covered
// without editing a list here. The count takes in top-level messages and leaves out nested ones,
// which ExpectResolves would refuse.
TEST(EnvelopeNamesTest, EveryMessageOfTheElevenFilesResolvesByItsBareName) {
    // Requests, responses and pushes that the client itself never names
    // travel the same way, under names their callers give.
    for (const std::string& fileName : kFiles) {
        SCOPED_TRACE(fileName);
        const auto* file = DescriptorPool::generated_pool()->FindFileByName(fileName);
        ASSERT_NE(file, nullptr);
        for (int i = 0; i < file->message_type_count(); ++i) ExpectResolves(file->message_type(i)->name());
    }
}

TEST(EnvelopeNamesTest, AnUnknownNameResolvesToNothing) {
    // The lookup is exact. "netmsg" differs from NetMsg in case, "protobuf.NetMsg" gets the
    // package twice and becomes "protobuf.protobuf.NetMsg", and a dotted path is no bare name.
    for (std::string_view name : {"", "NoSuchReq", "netmsg", "protobuf.NetMsg", "SenderInfo.UserInfo"}) {
        EXPECT_EQ(NewByName(name), nullptr) << name;
    }
}

}  // namespace
}  // namespace Lumenbay::Chat::Schema
