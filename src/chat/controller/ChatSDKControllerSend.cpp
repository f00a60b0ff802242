/*
 * Routes outgoing messages to the request that fits their channel type. SendChatMsg is the central
 * switch: the at and reply methods first pack content and extra data and then go through it, while
 * activity messages end in SendMsgToActivityChannel, which checks the channel id. System messages,
 * red packet messages and shared content take their own routes. Sharing to private chat is the
 * widest one, since it fetches the friend list and sends to everyone on it.
 */
#include "chat/controller/ChatSDKController.h"

#include "chat/models/CConstants.h"

#include <utility>

namespace Lumenbay::Chat::Controller {

using Common::Log::LogUtil;
using Models::CConstants;
using Models::CError;

namespace {

constexpr std::int32_t Type(Models::ChannelType type) { return static_cast<std::int32_t>(type); }

// Turns the shared pointer used by the public methods into the optional that the request layer
// takes. The message is copied, and a null pointer becomes an empty optional.
Api::ChatApiImpl::Extra ToExtra(const std::shared_ptr<Protobuf::MessageExtraInfo>& extra) {
    return extra ? Api::ChatApiImpl::Extra(*extra) : std::nullopt;
}

}  // namespace

void ChatSDKController::SendChatMsg(ChannelType channel, const std::string& content, std::int32_t gameType,
                                    Api::Success<bool> onSuccess, Api::Error onError,
                                    std::optional<std::int64_t> toUserId, const std::string& activityName,
                                    MessageTypeArg messageType, std::shared_ptr<Protobuf::MessageExtraInfo> extra) {
    // A caller that gives no message type sends plain text. The activity case below passes on the
    // original optional instead, and SendMsgToActivityChannel applies the same default.
    const std::int32_t type = messageType.value_or(Protobuf::Text);
    switch (channel) {
    case ChannelType::WorldChat:
        return ReqSendChatMsg(Type(channel), WorldChannelId(), content, type, std::move(onSuccess), std::move(onError),
                              gameType, std::nullopt, ToExtra(extra));
    case ChannelType::AllianceChat:
        return ReqSendChatMsgToAlliance(content, type, std::move(onSuccess), std::move(onError), gameType, ToExtra(extra));
    case ChannelType::AllianceAnnounce:
        return ReqSendChatMsgToAllianceAnnounce(content, type, std::move(onSuccess), std::move(onError), gameType,
                                                ToExtra(extra));
    case ChannelType::CustomChat:
        return ReqSendChatMsg(Type(channel), LongTermActivityChannelId(), content, type, std::move(onSuccess),
                              std::move(onError), gameType, std::nullopt, ToExtra(extra));
    case ChannelType::CustomDisposableChat:
        // GetChannelId returns an empty string when the activity has no current key.
        // SendMsgToActivityChannel then refuses the message with ChannelIdInvalid, so no separate
        // check is needed here.
        return SendMsgToActivityChannel(GetChannelId(channel, std::nullopt, activityName), content, std::move(onSuccess),
                                        messageType, std::move(onError), gameType, std::move(extra));
    case ChannelType::PrivateChat:
        // A private message needs a receiver. Without one the method returns before any request,
        // and neither callback is called.
        if (!toUserId) return;
        return ReqSendChatMsgToPrivate(
            *toUserId, content, type,
            [this, receiver = *toUserId, onSuccess](bool sent) {
                DeletePrivateLocalSession(receiver);
                if (onSuccess) onSuccess(sent);
            },
            std::move(onError), gameType, ToExtra(extra));
    default:
        return;
    }
}

void ChatSDKController::SendAtMsg(ChannelType channel, const std::string& content,
                                  const std::vector<Protobuf::UserInfo>& users, Api::Success<bool> onSuccess,
                                  Api::Error onError, const std::string& activityName, MessageTypeArg messageType) {
    auto packed = PackAtExtra(content, users);
    // The packed content is sent, not the raw argument, because content and extra data come out of
    // PackAtExtra as a pair. The 0 is the game type, so an at message carries none of its own.
    SendChatMsg(channel, packed.Content, 0, std::move(onSuccess), std::move(onError), std::nullopt, activityName,
                messageType, std::move(packed.Extra));
}

void ChatSDKController::SendReplyAtMsg(ChannelType channel, const std::string& content, const Models::CMessage& replied,
                                       Api::Success<bool> onSuccess, Api::Error onError,
                                       std::optional<std::int64_t> toUserId, const std::string& activityName,
                                       const std::vector<Protobuf::UserInfo>& users, MessageTypeArg messageType) {
    // With the at feature switched off, the reply is only logged as an error: nothing is sent and
    // neither callback is called.
    if (!GetChatFeatureConfig().EnableAt()) {
        LogUtil::Error("请开启AT功能开关");
        return;
    }
    // A replied message without MessageInfo falls back to protobuf's default instance, so
    // PackReplyAtExtra gets a message with unset fields instead of a null pointer.
    const auto& info = replied.MessageInfo() ? *replied.MessageInfo() : Protobuf::MessageInfo::default_instance();
    auto packed = PackReplyAtExtra(info, content, users);
    SendChatMsg(channel, packed.Content, 0, std::move(onSuccess), std::move(onError), toUserId, activityName,
                messageType, std::move(packed.Extra));
}

// Takes a finished channel id, whereas SendAtMsg takes an activity name and has the id generated.
// Use this one when the id is already known.
void ChatSDKController::SendAtMsgToActivity(const std::string& channelId, const std::string& content,
                                            const std::vector<Protobuf::UserInfo>& users, Api::Success<bool> onSuccess,
                                            Api::Error onError, MessageTypeArg messageType) {
    auto packed = PackAtExtra(content, users);
    SendMsgToActivityChannel(channelId, packed.Content, std::move(onSuccess), messageType, std::move(onError), 0,
                             std::move(packed.Extra));
}

void ChatSDKController::SendMsgToActivityChannel(const std::string& channelId, const std::string& content,
                                                 Api::Success<bool> onSuccess, MessageTypeArg messageType,
                                                 Api::Error onError, std::int32_t gameType,
                                                 std::shared_ptr<Protobuf::MessageExtraInfo> extra) {
    // The prefix contains the app id, so an id made for another app is refused too: under app 7,
    // C_8_act_boss_12 gives ChannelIdInvalid.
    if (channelId.empty() || !channelId.starts_with(ActivityChannelIdPrefix()))
        return Refuse(CError::ChannelIdInvalid, onError);
    ReqSendChatMsg(Type(ChannelType::CustomDisposableChat), channelId, content, messageType.value_or(Protobuf::Text),
                   std::move(onSuccess), std::move(onError), gameType, std::nullopt, ToExtra(extra));
}

void ChatSDKController::SendMsgToGroupChannel(const std::string& channelId, const std::string& content,
                                              Api::Success<bool> onSuccess, MessageTypeArg messageType,
                                              std::int32_t gameType, Api::Error onError) {
    ReqSendChatMsgToGroup(channelId, content, messageType.value_or(Protobuf::Text), std::move(onSuccess),
                          std::move(onError), gameType);
}

void ChatSDKController::SendSystemMessage(ChannelType channel, const std::string& channelId, const std::string& content,
                                          Api::Success<bool> onSuccess, Api::Error onError, std::int32_t gameType,
                                          std::optional<std::int32_t> senderId,
                                          std::optional<std::int32_t> senderServer) {
    ReqSendSystemMessage(Type(channel), channelId, content, std::move(onSuccess), std::move(onError), gameType, true,
                         senderId, senderServer);
}

void ChatSDKController::SendRedPacketMessage(const std::optional<Models::ChannelKey>& key,
                                             const std::optional<RedPacketData>& data, Api::Success<bool> onSuccess,
                                             Api::Error onError) {
    // Both the channel and the packet data are required. If either is absent the call ends
    // quietly, without a request or a callback.
    if (!key || !data) return;
    // std::in_place builds the share info directly inside the optional from the game type, the
    // channel and a copy of the packet data.
    SendShareMsg(std::optional<ChatShareInfo<RedPacketData>>(
                     std::in_place, CConstants::GameTypeRedPacket, key->Type(), key->ChannelId(), *data),
                 std::move(onSuccess), std::move(onError));
}

void ChatSDKController::SendThankMessage(const std::string& content, std::int64_t uid, ChannelType channel,
                                         Api::Success<bool> onSuccess, Api::Error onError) {
    if (uid == 0 || content.empty()) {
        if (onError) onError(CError::IllegalArgs);
        return;
    }
    // The user is looked up first because the message needs the name. The callbacks are copied
    // into the lambda, as onError may be needed here for an unknown user or later for a failed
    // send.
    GetSenderInfo(uid, [this, content, channel, onSuccess, onError](const std::optional<Protobuf::UserInfo>& user) {
        if (!user) {
            if (onError) onError(CError::UserNotExist);
            return;
        }
        // The name is appended to the text and the same user is passed as the one being addressed:
        // content "Thanks " for a user named Ann is sent as "Thanks @Ann".
        SendAtMsg(channel, content + "@" + user->username(), {*user}, onSuccess, onError);
    });
}

void ChatSDKController::SendRedPacketNotify(std::int32_t packetId, std::int64_t uid, const Models::ChannelKey& key,
                                            Api::Success<bool> onSuccess, Api::Error onError) {
    // The zero checks come before the comparison with the current user, so a missing uid is
    // reported as IllegalArgs and never as SameUser.
    if (packetId == 0 || uid == 0) {
        if (onError) onError(CError::IllegalArgs);
        return;
    }
    if (IsSelf(uid)) {
        if (onError) onError(CError::SameUser);
        return;
    }
    // The order of the fields matters: packet id, then the current user, then the other user. For
    // packet 5, current user 10 and uid 20 the values are 5, 10, 20; swapping the last two would
    // reverse the roles.
    const auto text = Common::Codec::JsonHelper::ToJson(Models::RedPacketSysNotify{packetId, Uid(), uid});
    ReqSendSystemMessage(Type(key.Type()), key.ChannelId(), text, std::move(onSuccess), std::move(onError),
                         CConstants::GameTypeRedPacketNotify, true);
}

// Sends shared content as text. The channelId argument is used only for a disposable activity
// channel; the other types pick their own target. Types not listed in the switch, such as groups,
// return without a request or a callback.
void ChatSDKController::SendShareContent(std::int32_t gameType, ChannelType channel, const std::string& channelId,
                                         const std::string& content, Api::Success<bool> onSuccess,
                                         Api::Error onError) {
    const std::int32_t text = Protobuf::Text;
    switch (channel) {
    case ChannelType::WorldChat:
        return ReqSendChatMsgToWorld(content, text, std::move(onSuccess), std::move(onError), gameType);
    case ChannelType::AllianceChat:
        return ReqSendChatMsgToAlliance(content, text, std::move(onSuccess), std::move(onError), gameType);
    case ChannelType::CustomChat:
        return ReqSendChatMsgToLongTermActivity(content, text, std::move(onSuccess), std::move(onError), gameType);
    case ChannelType::CustomDisposableChat:
        return SendMsgToActivityChannel(channelId, content, std::move(onSuccess), std::nullopt, std::move(onError),
                                        gameType);
    // Private chat leaves the switch and continues below, where the content goes to all friends,
    // not to a single receiver.
    case ChannelType::PrivateChat: break;
    default: return;
    }
    auto* friends = GetFriendApi();
    if (!friends) {
        if (onError) onError(CError::FriendApiEmpty);
        return;
    }
    friends->GetFriends(
        [this, content, gameType, onSuccess, onError](const std::vector<Models::CFriend>& list) {
            // An empty friend list is reported as an error, so the batch request is never sent
            // without receivers.
            if (list.empty()) {
                if (onError) onError(CError::FriendsListEmpty);
                return;
            }
            std::vector<std::int64_t> ids;
            for (const auto& friendRecord : list) {
                const auto& user = friendRecord.UserInfo();
                // A local session is added for each friend before the batch request goes out, so
                // the sessions are added whether or not the send succeeds later.
                AddLocalPrivateSession(Models::CPrivateSession{nullptr, std::make_shared<Protobuf::UserInfo>(user)});
                ids.push_back(user.userid());
            }
            // One request covers all the collected ids, so the caller's callbacks are handed over
            // once for the batch and not once for each friend.
            ReqBatchSendChatMsgToPrivate(ids, content, Protobuf::Text, onSuccess, onError, gameType);
        },
        true, onError);
}

}  // namespace Lumenbay::Chat::Controller
