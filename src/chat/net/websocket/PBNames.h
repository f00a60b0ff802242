/*
 * Gives one compile-time spelling to the message names used on the wire. Each constant is spelled
 * exactly like its text, and apart from FriApply the suffix tells the kind: Push, Req or Ret. A
 * request pairs with the response of the same stem, as JoinChannelReq does with JoinChannelRet,
 * and every request listed has such a partner. Nothing here ties a name to a message class, so a
 * misspelt text would still compile and merely match nothing at run time.
 */
#pragma once

#include <string_view>

namespace Lumenbay::Chat::Net::Websocket {

// The bare wire names of the messages; every request takes its name from here.
struct PBNames {
    // Pushes.
    static constexpr std::string_view InitPush = "InitPush";
    static constexpr std::string_view LoginResultPush = "LoginResultPush";
    // This name and NewMessageListPush part after NewMessage, at P against L, so neither is a
    // prefix of the other.
    static constexpr std::string_view NewMessagePush = "NewMessagePush";
    static constexpr std::string_view NewMessageListPush = "NewMessageListPush";
    static constexpr std::string_view AnotherLoginPush = "AnotherLoginPush";
    static constexpr std::string_view FriendPush = "FriendPush";
    // The one push without the Push suffix. A suffix test would miss it, and a prefix test for it
    // would also catch FriApplyListReq and FriApplyListRet, so compare the whole name.
    static constexpr std::string_view FriApply = "FriApply";
    static constexpr std::string_view ChannelUpdatePush = "ChannelUpdatePush";
    static constexpr std::string_view DeleteHistoryPush = "DeleteHistoryPush";
    static constexpr std::string_view EmojiReplyPush = "EmojiReplyPush";
    // Shares its stem with DeleteMsgRet; only the suffix separates the push from the response.
    static constexpr std::string_view DeleteMsgPush = "DeleteMsgPush";
    static constexpr std::string_view MutedPush = "MutedPush";
    // Requests.
    static constexpr std::string_view JoinChannelReq = "JoinChannelReq";
    // A request and its response differ in the last letter alone, q against t, so a slip between
    // them is easy to overlook.
    static constexpr std::string_view ExitChannelReq = "ExitChannelReq";
    static constexpr std::string_view ConfigReq = "ConfigReq";
    // Separate from HistoryMsgReq, with its own response: the Id must be kept when pairing the
    // two.
    static constexpr std::string_view HistoryMsgIdReq = "HistoryMsgIdReq";
    static constexpr std::string_view HistoryMsgReq = "HistoryMsgReq";
    static constexpr std::string_view SetChannelReadMarkReq = "SetChannelReadMarkReq";
    static constexpr std::string_view ReportRemainReq = "ReportRemainReq";
    static constexpr std::string_view MessageReportReq = "MessageReportReq";
    static constexpr std::string_view SendMessageReq = "SendMessageReq";
    // Ends in the whole of SendMessageReq, so a lookup by ending would confuse the two.
    static constexpr std::string_view BatchSendMessageReq = "BatchSendMessageReq";
    static constexpr std::string_view WSPingReq = "WSPingReq";
    // The last 11 characters are UserInfoReq, another request, so this too needs a full
    // comparison.
    static constexpr std::string_view UpdateUserInfoReq = "UpdateUserInfoReq";
    static constexpr std::string_view UserInfoReq = "UserInfoReq";
    static constexpr std::string_view DealFriApplyReq = "DealFriApplyReq";
    static constexpr std::string_view FriApplyListReq = "FriApplyListReq";
    static constexpr std::string_view BlockListReq = "BlockListReq";
    static constexpr std::string_view BlockActionReq = "BlockActionReq";
    static constexpr std::string_view DeleteFriendReq = "DeleteFriendReq";
    static constexpr std::string_view FriendListReq = "FriendListReq";
    static constexpr std::string_view SendFriApplyReq = "SendFriApplyReq";
    static constexpr std::string_view SetFriendExtraReq = "SetFriendExtraReq";
    static constexpr std::string_view UserSearchReq = "UserSearchReq";
    static constexpr std::string_view CreateGroupReq = "CreateGroupReq";
    static constexpr std::string_view QueryGroupMemberReq = "QueryGroupMemberReq";
    // Stands among the group requests but does not begin with ModifyGroup, so a filter on that
    // prefix passes it by.
    static constexpr std::string_view ModifyChannelBaseInfoReq = "ModifyChannelBaseInfoReq";
    static constexpr std::string_view ModifyGroupMemberReq = "ModifyGroupMemberReq";
    static constexpr std::string_view ModifyGroupOwnerReq = "ModifyGroupOwnerReq";
    static constexpr std::string_view ModifyGroupStatusReq = "ModifyGroupStatusReq";
    static constexpr std::string_view ModifyGroupAdminsReq = "ModifyGroupAdminsReq";
    // Responses.
    static constexpr std::string_view HistoryMsgRet = "HistoryMsgRet";
    static constexpr std::string_view HistoryMsgIdRet = "HistoryMsgIdRet";
    static constexpr std::string_view ConfigRet = "ConfigRet";
    // Has no request name in this list. The same holds for 25 of the 54 responses, so turning each
    // Ret into Req would yield names that are not defined here.
    static constexpr std::string_view EmojiRet = "EmojiRet";
    static constexpr std::string_view JoinChannelRet = "JoinChannelRet";
    static constexpr std::string_view ExitChannelRet = "ExitChannelRet";
    static constexpr std::string_view UpdateUserInfoRet = "UpdateUserInfoRet";
    static constexpr std::string_view WSPingRet = "WSPingRet";
    static constexpr std::string_view SendMessageRet = "SendMessageRet";
    static constexpr std::string_view BatchSendMessageRet = "BatchSendMessageRet";
    static constexpr std::string_view UserInfoRet = "UserInfoRet";
    static constexpr std::string_view ReportRemainRet = "ReportRemainRet";
    static constexpr std::string_view BlockActionRet = "BlockActionRet";
    static constexpr std::string_view BlockListRet = "BlockListRet";
    static constexpr std::string_view CreateGroupRet = "CreateGroupRet";
    static constexpr std::string_view DeleteFriendRet = "DeleteFriendRet";
    // Listed as a response only, unlike SetChannelReadMarkRet, which has its request above.
    static constexpr std::string_view SetFriApplyReadMarkRet = "SetFriApplyReadMarkRet";
    static constexpr std::string_view DeleteMsgRet = "DeleteMsgRet";
    // Ends in ConfigRet, the answer to ConfigReq, but is a message of its own.
    static constexpr std::string_view EmojiConfigRet = "EmojiConfigRet";
    static constexpr std::string_view SendFriApplyRet = "SendFriApplyRet";
    static constexpr std::string_view SetFriendExtraRet = "SetFriendExtraRet";
    static constexpr std::string_view ChoiceDetailRet = "ChoiceDetailRet";
    // The vote names, from this one to SetVoteInvalidRet, exist only as responses in this list.
    static constexpr std::string_view CreateVoteRet = "CreateVoteRet";
    static constexpr std::string_view DeleteVoteRet = "DeleteVoteRet";
    static constexpr std::string_view DoVoteRet = "DoVoteRet";
    static constexpr std::string_view ForwardMsgRet = "ForwardMsgRet";
    static constexpr std::string_view FriendListRet = "FriendListRet";
    static constexpr std::string_view MessageReportRet = "MessageReportRet";
    static constexpr std::string_view TopicDetailRet = "TopicDetailRet";
    // UserSearchRet has a matching request above; this one has none.
    static constexpr std::string_view TopicSearchRet = "TopicSearchRet";
    static constexpr std::string_view UserSearchRet = "UserSearchRet";
    static constexpr std::string_view VoteDetailRet = "VoteDetailRet";
    static constexpr std::string_view VoteFinishRet = "VoteFinishRet";
    static constexpr std::string_view VoteListRet = "VoteListRet";
    // Batch stands in the middle of ChannelBatchEmojiMsgRet, so unlike the SendMessage pair
    // neither name ends in the other.
    static constexpr std::string_view ChannelEmojiMsgRet = "ChannelEmojiMsgRet";
    static constexpr std::string_view DealFriApplyRet = "DealFriApplyRet";
    static constexpr std::string_view FriApplyListRet = "FriApplyListRet";
    static constexpr std::string_view GetUserRemarkRet = "GetUserRemarkRet";
    static constexpr std::string_view ModifyGroupAdminsRet = "ModifyGroupAdminsRet";
    static constexpr std::string_view ModifyGroupMemberRet = "ModifyGroupMemberRet";
    static constexpr std::string_view ModifyGroupOwnerRet = "ModifyGroupOwnerRet";
    // The fifth ModifyGroup response; the other four have requests above.
    static constexpr std::string_view ModifyGroupPermissionsRet = "ModifyGroupPermissionsRet";
    static constexpr std::string_view ModifyGroupStatusRet = "ModifyGroupStatusRet";
    static constexpr std::string_view MsgEmojiRecordRet = "MsgEmojiRecordRet";
    // Ends in DeleteMsgRet, so matching by ending would take one for the other.
    static constexpr std::string_view QueryDeleteMsgRet = "QueryDeleteMsgRet";
    static constexpr std::string_view QueryGroupMemberRet = "QueryGroupMemberRet";
    static constexpr std::string_view SetUserRemarkRet = "SetUserRemarkRet";
    static constexpr std::string_view SetVoteInvalidRet = "SetVoteInvalidRet";
    static constexpr std::string_view UserChannelSettingRet = "UserChannelSettingRet";
    static constexpr std::string_view UserGroupNicknameRet = "UserGroupNicknameRet";
    static constexpr std::string_view ChannelBatchEmojiMsgRet = "ChannelBatchEmojiMsgRet";
    static constexpr std::string_view ModifyChannelBaseInfoRet = "ModifyChannelBaseInfoRet";
    // Shares its first 14 characters, SetChannelRead, with SetChannelReadMarkRet, so a shortened
    // comparison cannot tell them apart.
    static constexpr std::string_view SetChannelReadableStartRet = "SetChannelReadableStartRet";
    static constexpr std::string_view SetChannelReadMarkRet = "SetChannelReadMarkRet";
};

}  // namespace Lumenbay::Chat::Net::Websocket
