/*
 * Fills the table that turns answer messages into responses, one converter per message name.
 * Transport tries the push table first and this one second. The converter found here parses the
 * payload, and the package built around it carries the request id by which Transport finds the
 * waiting callback.
 */
#include "chat/net/websocket/transformer/CommonResponseTransformer.h"

#include "chat/net/websocket/PBNames.h"

namespace Lumenbay::Chat::Net::Websocket::Transformer::Response::Common {

// A new answer needs a name in PBNames, an alias in the header and a line here. Without the line
// Transform gives null, and the request waits until the connection closes or the transport ends.
// Register uses emplace, so a second entry under the same name is ignored without notice.
CommonResponseTransformer::CommonResponseTransformer() {
    // A NetMsg with this name and reqid 12 has its msgdata parsed as Protobuf::HistoryMsgRet and
    // its outcome read from the message's own result; Transport then hands both to the success
    // callback of request 12.
    Register<HistoryMsgRetConverter>(PBNames::HistoryMsgRet);
    // The one answer with FixedSuccess: if its payload parses, it is reported as a success with an
    // empty message text.
    Register<HistoryMsgIdRetConverter>(PBNames::HistoryMsgIdRet);
    Register<ConfigRetConverter>(PBNames::ConfigRet);
    Register<EmojiRetConverter>(PBNames::EmojiRet);
    // This entry and the next three use the default result, so nothing in their payload can make
    // them report a failure.
    Register<JoinChannelRetConverter>(PBNames::JoinChannelRet);
    Register<ExitChannelRetConverter>(PBNames::ExitChannelRet);
    Register<UpdateUserInfoRetConverter>(PBNames::UpdateUserInfoRet);
    Register<WSPingRetConverter>(PBNames::WSPingRet);
    Register<SendMessageRetConverter>(PBNames::SendMessageRet);
    Register<BatchSendMessageRetConverter>(PBNames::BatchSendMessageRet);
    Register<UserInfoRetConverter>(PBNames::UserInfoRet);
    Register<ReportRemainRetConverter>(PBNames::ReportRemainRet);
    Register<BlockActionRetConverter>(PBNames::BlockActionRet);
    Register<BlockListRetConverter>(PBNames::BlockListRet);
    Register<CreateGroupRetConverter>(PBNames::CreateGroupRet);
    Register<DeleteFriendRetConverter>(PBNames::DeleteFriendRet);
    Register<SetFriApplyReadMarkRetConverter>(PBNames::SetFriApplyReadMarkRet);
    Register<DeleteMsgRetConverter>(PBNames::DeleteMsgRet);
    Register<EmojiConfigRetConverter>(PBNames::EmojiConfigRet);
    Register<SendFriApplyRetConverter>(PBNames::SendFriApplyRet);
    Register<SetFriendExtraRetConverter>(PBNames::SetFriendExtraRet);
    Register<ChoiceDetailRetConverter>(PBNames::ChoiceDetailRet);
    Register<CreateVoteRetConverter>(PBNames::CreateVoteRet);
    Register<DeleteVoteRetConverter>(PBNames::DeleteVoteRet);
    Register<DoVoteRetConverter>(PBNames::DoVoteRet);
    Register<ForwardMsgRetConverter>(PBNames::ForwardMsgRet);
    Register<FriendListRetConverter>(PBNames::FriendListRet);
    Register<MessageReportRetConverter>(PBNames::MessageReportRet);
    Register<TopicDetailRetConverter>(PBNames::TopicDetailRet);
    Register<TopicSearchRetConverter>(PBNames::TopicSearchRet);
    Register<UserSearchRetConverter>(PBNames::UserSearchRet);
    Register<VoteDetailRetConverter>(PBNames::VoteDetailRet);
    Register<VoteFinishRetConverter>(PBNames::VoteFinishRet);
    Register<VoteListRetConverter>(PBNames::VoteListRet);
    Register<ChannelEmojiMsgRetConverter>(PBNames::ChannelEmojiMsgRet);
    Register<DealFriApplyRetConverter>(PBNames::DealFriApplyRet);
    Register<FriApplyListRetConverter>(PBNames::FriApplyListRet);
    Register<GetUserRemarkRetConverter>(PBNames::GetUserRemarkRet);
    Register<ModifyGroupAdminsRetConverter>(PBNames::ModifyGroupAdminsRet);
    Register<ModifyGroupMemberRetConverter>(PBNames::ModifyGroupMemberRet);
    Register<ModifyGroupOwnerRetConverter>(PBNames::ModifyGroupOwnerRet);
    Register<ModifyGroupPermissionsRetConverter>(PBNames::ModifyGroupPermissionsRet);
    Register<ModifyGroupStatusRetConverter>(PBNames::ModifyGroupStatusRet);
    Register<MsgEmojiRecordRetConverter>(PBNames::MsgEmojiRecordRet);
    Register<QueryDeleteMsgRetConverter>(PBNames::QueryDeleteMsgRet);
    Register<QueryGroupMemberRetConverter>(PBNames::QueryGroupMemberRet);
    Register<SetUserRemarkRetConverter>(PBNames::SetUserRemarkRet);
    Register<SetVoteInvalidRetConverter>(PBNames::SetVoteInvalidRet);
    Register<UserChannelSettingRetConverter>(PBNames::UserChannelSettingRet);
    Register<UserGroupNicknameRetConverter>(PBNames::UserGroupNicknameRet);
    Register<ChannelBatchEmojiMsgRetConverter>(PBNames::ChannelBatchEmojiMsgRet);
    Register<ModifyChannelBaseInfoRetConverter>(PBNames::ModifyChannelBaseInfoRet);
    Register<SetChannelReadableStartRetConverter>(PBNames::SetChannelReadableStartRet);
    Register<SetChannelReadMarkRetConverter>(PBNames::SetChannelReadMarkRet);
}

}  // namespace Lumenbay::Chat::Net::Websocket::Transformer::Response::Common
