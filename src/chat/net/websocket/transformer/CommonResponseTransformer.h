/*
 * Decides for each answer which protobuf type its payload is parsed as and where its outcome comes
 * from, and declares the table that files these converters by name. Head calls result() on the
 * message, so a type without that accessor does not compile once it is registered. Default and
 * FixedSuccess report success for every payload that parses, and differ in the message text. The
 * choice affects what IsSuccess and Result tell the caller, not which callback runs: an answer
 * whose result is a failure still reaches the success callback of its request.
 */
#pragma once

#include "chat/net/websocket/transformer/ResponseTransformer.h"

namespace Lumenbay::Chat::Net::Websocket::Transformer::Response::Common {

using HistoryMsgRetConverter = PayloadConverter<Protobuf::HistoryMsgRet, ResultSource::Head>;
using HistoryMsgIdRetConverter = PayloadConverter<Protobuf::HistoryMsgIdRet, ResultSource::FixedSuccess>;
using ConfigRetConverter = PayloadConverter<Protobuf::ConfigRet, ResultSource::Head>;
using EmojiRetConverter = PayloadConverter<Protobuf::EmojiRet, ResultSource::Head>;
using JoinChannelRetConverter = PayloadConverter<Protobuf::JoinChannelRet, ResultSource::Default>;
using ExitChannelRetConverter = PayloadConverter<Protobuf::ExitChannelRet, ResultSource::Default>;
using UpdateUserInfoRetConverter = PayloadConverter<Protobuf::UpdateUserInfoRet, ResultSource::Default>;
using WSPingRetConverter = PayloadConverter<Protobuf::WSPingRet, ResultSource::Default>;
using SendMessageRetConverter = PayloadConverter<Protobuf::SendMessageRet, ResultSource::Head>;
using BatchSendMessageRetConverter = PayloadConverter<Protobuf::BatchSendMessageRet, ResultSource::Head>;
using UserInfoRetConverter = PayloadConverter<Protobuf::UserInfoRet, ResultSource::Default>;
using ReportRemainRetConverter = PayloadConverter<Protobuf::ReportRemainRet, ResultSource::Head>;
using BlockActionRetConverter = PayloadConverter<Protobuf::BlockActionRet, ResultSource::Head>;
using BlockListRetConverter = PayloadConverter<Protobuf::BlockListRet, ResultSource::Head>;
using CreateGroupRetConverter = PayloadConverter<Protobuf::CreateGroupRet, ResultSource::Head>;
using DeleteFriendRetConverter = PayloadConverter<Protobuf::DeleteFriendRet, ResultSource::Head>;
using SetFriApplyReadMarkRetConverter = PayloadConverter<Protobuf::SetFriApplyReadMarkRet, ResultSource::Head>;
using DeleteMsgRetConverter = PayloadConverter<Protobuf::DeleteMsgRet, ResultSource::Head>;
using EmojiConfigRetConverter = PayloadConverter<Protobuf::EmojiConfigRet, ResultSource::Head>;
using SendFriApplyRetConverter = PayloadConverter<Protobuf::SendFriApplyRet, ResultSource::Head>;
using SetFriendExtraRetConverter = PayloadConverter<Protobuf::SetFriendExtraRet, ResultSource::Head>;
using ChoiceDetailRetConverter = PayloadConverter<Protobuf::ChoiceDetailRet, ResultSource::Head>;
using CreateVoteRetConverter = PayloadConverter<Protobuf::CreateVoteRet, ResultSource::Head>;
using DeleteVoteRetConverter = PayloadConverter<Protobuf::DeleteVoteRet, ResultSource::Head>;
using DoVoteRetConverter = PayloadConverter<Protobuf::DoVoteRet, ResultSource::Head>;
using ForwardMsgRetConverter = PayloadConverter<Protobuf::ForwardMsgRet, ResultSource::Head>;
using FriendListRetConverter = PayloadConverter<Protobuf::FriendListRet, ResultSource::Head>;
using MessageReportRetConverter = PayloadConverter<Protobuf::MessageReportRet, ResultSource::Head>;
using TopicDetailRetConverter = PayloadConverter<Protobuf::TopicDetailRet, ResultSource::Default>;
using TopicSearchRetConverter = PayloadConverter<Protobuf::TopicSearchRet, ResultSource::Default>;
using UserSearchRetConverter = PayloadConverter<Protobuf::UserSearchRet, ResultSource::Head>;
using VoteDetailRetConverter = PayloadConverter<Protobuf::VoteDetailRet, ResultSource::Head>;
using VoteFinishRetConverter = PayloadConverter<Protobuf::VoteFinishRet, ResultSource::Head>;
using VoteListRetConverter = PayloadConverter<Protobuf::VoteListRet, ResultSource::Head>;
using ChannelEmojiMsgRetConverter = PayloadConverter<Protobuf::ChannelEmojiMsgRet, ResultSource::Head>;
using DealFriApplyRetConverter = PayloadConverter<Protobuf::DealFriApplyRet, ResultSource::Head>;
using FriApplyListRetConverter = PayloadConverter<Protobuf::FriApplyListRet, ResultSource::Head>;
using GetUserRemarkRetConverter = PayloadConverter<Protobuf::GetUserRemarkRet, ResultSource::Head>;
using ModifyGroupAdminsRetConverter = PayloadConverter<Protobuf::ModifyGroupAdminsRet, ResultSource::Head>;
using ModifyGroupMemberRetConverter = PayloadConverter<Protobuf::ModifyGroupMemberRet, ResultSource::Head>;
using ModifyGroupOwnerRetConverter = PayloadConverter<Protobuf::ModifyGroupOwnerRet, ResultSource::Head>;
using ModifyGroupPermissionsRetConverter = PayloadConverter<Protobuf::ModifyGroupPermissionsRet, ResultSource::Head>;
using ModifyGroupStatusRetConverter = PayloadConverter<Protobuf::ModifyGroupStatusRet, ResultSource::Head>;
using MsgEmojiRecordRetConverter = PayloadConverter<Protobuf::MsgEmojiRecordRet, ResultSource::Head>;
using QueryDeleteMsgRetConverter = PayloadConverter<Protobuf::QueryDeleteMsgRet, ResultSource::Head>;
using QueryGroupMemberRetConverter = PayloadConverter<Protobuf::QueryGroupMemberRet, ResultSource::Head>;
using SetUserRemarkRetConverter = PayloadConverter<Protobuf::SetUserRemarkRet, ResultSource::Head>;
using SetVoteInvalidRetConverter = PayloadConverter<Protobuf::SetVoteInvalidRet, ResultSource::Head>;
using UserChannelSettingRetConverter = PayloadConverter<Protobuf::UserChannelSettingRet, ResultSource::Head>;
using UserGroupNicknameRetConverter = PayloadConverter<Protobuf::UserGroupNicknameRet, ResultSource::Head>;
using ChannelBatchEmojiMsgRetConverter = PayloadConverter<Protobuf::ChannelBatchEmojiMsgRet, ResultSource::Head>;
using ModifyChannelBaseInfoRetConverter = PayloadConverter<Protobuf::ModifyChannelBaseInfoRet, ResultSource::Head>;
using SetChannelReadableStartRetConverter = PayloadConverter<Protobuf::SetChannelReadableStartRet, ResultSource::Default>;
using SetChannelReadMarkRetConverter = PayloadConverter<Protobuf::SetChannelReadMarkRet, ResultSource::Default>;

// The converters of the answers under their names.
class CommonResponseTransformer final : public ResponseTransformer {
public:
    // Registers every alias above, so that Transform has only to read the table afterwards.
    // Transport keeps this object as a plain member, which means that each connection builds its
    // own table and shares no converter with another. The source chosen above shows up in use: a
    // JoinChannelRet that parses reports success whatever it holds, while a SendMessageRet reports
    // what its own result says. Both keep the whole parsed message as their data. An entry can be
    // replaced only through Converters itself, because Register leaves an existing name as it is.
    CommonResponseTransformer();
};

}  // namespace Lumenbay::Chat::Net::Websocket::Transformer::Response::Common
