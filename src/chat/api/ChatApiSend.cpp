/*
 * Turns chat sends into protobuf requests and feeds the outcome back into the local message data.
 * The channel-specific entry points choose a channel type and id, test membership for alliances
 * and groups, and end in ReqSendChatMsg, which applies the configured limits, builds the message
 * and sends it; batch sends follow a parallel path. When an answer arrives, PostSendMessage stores
 * and announces the message before the caller's callbacks run. The Pack methods build the mention
 * and reply extras that a caller can attach to a send, and the last few methods read extras back
 * or look up messages.
 */
#include "chat/api/ChatApiImpl.h"

#include "chat/models/PbExtensions.h"
#include "chat/net/websocket/PBNames.h"
#include "chat/schema/MessageExtra.h"
#include "chat/utils/AtMention.h"
#include "framework/base/Utf.h"

#include <algorithm>
#include <utility>

namespace Lumenbay::Chat::Api {

using Common::Log::LogUtil;
using Models::ChannelType;
using Models::CError;
using Net::Websocket::PBNames;
using Utils::AtMention;

namespace {

constexpr std::int32_t Type(ChannelType type) { return static_cast<std::int32_t>(type); }

// Alliance channels take sends only from a logged-in member.
bool ReadyForAlliance(ChatApiImpl& api, const Api::Error& onError) {
    // Readiness is tested first, so a client that is not ready gets that error rather than
    // NotJoinAlliance. A false return means onError has already been dealt with and callers just
    // stop.
    if (!api.IsReady(onError)) return false;
    if (api.IsInAlliance()) return true;
    if (onError) onError(CError::NotJoinAlliance);
    return false;
}

}  // namespace

// --- limits -------------------------------------------------------------

std::optional<CError> ChatApiImpl::ChatLimitValidator(std::int32_t channelType, const std::string& content,
                                                      std::int32_t gameType) {
    // No value means the send may go on. Without a loaded config, or with a positive gameType,
    // none of the limits below apply, not even the test for empty content, and the timer is not
    // started.
    if (!mChatRemoteConfig || !mChatRemoteConfig->globalConfig || gameType > 0) return std::nullopt;
    const Setting::ChatLimit* limit = mChatRemoteConfig->FindChatLimit(channelType);
    if (!limit) return std::nullopt;
    // The order decides which error the caller sees: level, empty content, length, then rate. With
    // no user info the level test is skipped.
    if (mUserInfo && mUserInfo->level() < limit->lordLevel) return CError::SendLevelNotEnough;
    if (content.empty()) return CError::ContentIsEmpty;
    // Length is counted in UTF-16 units, not bytes: an emoji outside the basic plane counts as
    // two. The clamp matters because a negative characterCount cast to size_t would become a huge
    // limit; as 0 it refuses all non-empty content.
    if (Framework::Utf16Length(content) > static_cast<std::size_t>(std::max(limit->characterCount, 0)))
        return CError::ContentTooLong;
    // Every send within the window of the last one that passed is refused,
    // the same millisecond included.
    const Common::Timer::CTimer::Key key(std::int64_t{channelType});
    // The key is the channel type alone, so a private message to one user also holds back the next
    // one to another user.
    const std::int64_t elapsed = mChatTimer.Get(key);
    // A frequency of 5 gives a window of 5000: a reading of 4999 is refused, 5000 passes. A
    // frequency of 0 refuses nothing. Widening before the multiplication keeps a large frequency
    // from overflowing 32 bits.
    const std::int64_t window = std::int64_t{limit->frequency} * 1000;
    if (elapsed >= 0 && elapsed < window) return CError::SenInCd;
    // The window starts once a send passes the checks, before any request goes out, so a send the
    // server later rejects still uses it up. Refused sends do not extend it.
    mChatTimer.Start(key);
    return std::nullopt;
}

// --- single sends ---------------------------------------------------------

void ChatApiImpl::ReqSendChatMsgToWorld(const std::string& content, std::int32_t messageType, Success<bool> onSuccess,
                                        Api::Error onError, std::int32_t gameType, Extra extra) {
    if (!IsReady(onError)) return;
    ReqSendChatMsg(Type(ChannelType::WorldChat), WorldChannelId(), content, messageType, std::move(onSuccess),
                   std::move(onError), gameType, std::nullopt, std::move(extra));
}

void ChatApiImpl::ReqSendChatMsgToAlliance(const std::string& content, std::int32_t messageType,
                                           Success<bool> onSuccess, Api::Error onError, std::int32_t gameType,
                                           Extra extra) {
    // Membership is tested before the limits, so a refusal here starts no rate window.
    if (!ReadyForAlliance(*this, onError)) return;
    ReqSendChatMsg(Type(ChannelType::AllianceChat), AllianceChannelId(), content, messageType, std::move(onSuccess),
                   std::move(onError), gameType, std::nullopt, std::move(extra));
}

void ChatApiImpl::ReqSendChatMsgToAllianceAnnounce(const std::string& content, std::int32_t messageType,
                                                   Success<bool> onSuccess, Api::Error onError, std::int32_t gameType,
                                                   Extra extra) {
    // Announcements share the alliance test but have their own channel type, and with it a rate
    // window separate from ordinary alliance chat.
    if (!ReadyForAlliance(*this, onError)) return;
    ReqSendChatMsg(Type(ChannelType::AllianceAnnounce), AllianceAnnounceChannelId(), content, messageType,
                   std::move(onSuccess), std::move(onError), gameType, std::nullopt, std::move(extra));
}

void ChatApiImpl::ReqSendChatMsgToPrivate(std::int64_t receiverId, const std::string& content,
                                          std::int32_t messageType, Success<bool> onSuccess, Api::Error onError,
                                          std::int32_t gameType, Extra extra) {
    if (!IsReady(onError)) return;
    const std::string channelId = ConvertUidToChannelId(receiverId);
    // The channel is joined before the limits are checked, so the join has been made even when the
    // send is then refused.
    mChannelData->JoinChannel(Type(ChannelType::PrivateChat), channelId);
    ReqSendChatMsg(Type(ChannelType::PrivateChat), channelId, content, messageType, std::move(onSuccess),
                   std::move(onError), gameType, receiverId, std::move(extra));
}

void ChatApiImpl::ReqSendChatMsgToLongTermActivity(const std::string& content, std::int32_t messageType,
                                                   Success<bool> onSuccess, Api::Error onError, std::int32_t gameType,
                                                   Extra extra) {
    if (!IsReady(onError)) return;
    // Goes out as CustomChat and therefore shares one rate window with
    // ReqSendChatMsgToCustomChannel.
    ReqSendChatMsg(Type(ChannelType::CustomChat), LongTermActivityChannelId(), content, messageType,
                   std::move(onSuccess), std::move(onError), gameType, std::nullopt, std::move(extra));
}

void ChatApiImpl::ReqSendChatMsgToCustomChannel(const std::string& channelId, const std::string& content,
                                                std::int32_t messageType, Success<bool> onSuccess, Api::Error onError,
                                                std::int32_t gameType, Extra extra) {
    ReqSendChatMsg(Type(ChannelType::CustomChat), channelId, content, messageType, std::move(onSuccess),
                   std::move(onError), gameType, std::nullopt, std::move(extra));
}

void ChatApiImpl::ReqSendChatMsgToDisposableChannel(const std::string& channelId, const std::string& content,
                                                    std::int32_t messageType, Success<bool> onSuccess,
                                                    Api::Error onError, std::int32_t gameType, Extra extra) {
    ReqSendChatMsg(Type(ChannelType::CustomDisposableChat), channelId, content, messageType, std::move(onSuccess),
                   std::move(onError), gameType, std::nullopt, std::move(extra));
}

void ChatApiImpl::ReqSendChatMsgToGroup(const std::string& channelId, const std::string& content,
                                        std::int32_t messageType, Success<bool> onSuccess, Api::Error onError,
                                        std::int32_t gameType, Extra extra) {
    if (!IsReady(onError)) return;
    // Membership is looked up in the local channel data. It has to be settled before
    // ReqSendChatMsg, which tests readiness and limits but not membership.
    if (!mChannelData->IsInChannel(Type(ChannelType::GroupChat), channelId)) {
        if (onError) onError(CError::NotJoinGroup);
        return;
    }
    ReqSendChatMsg(Type(ChannelType::GroupChat), channelId, content, messageType, std::move(onSuccess),
                   std::move(onError), gameType, std::nullopt, std::move(extra));
}

void ChatApiImpl::ReqSendChatMsg(std::int32_t channelType, const std::string& channelId, const std::string& content,
                                 std::int32_t messageType, Success<bool> onSuccess, Api::Error onError,
                                 std::int32_t gameType, std::optional<std::int64_t> receiverId, Extra extra,
                                 std::optional<std::string> openId, std::optional<std::int64_t> senderId,
                                 std::optional<std::int64_t> serverId) {
    // All single sends meet here. Readiness must come first, because mUserInfo is dereferenced
    // below without a test of its own.
    if (!IsReady(onError)) return;
    if (auto refused = ChatLimitValidator(channelType, content, gameType)) {
        if (onError) onError(*refused);
        return;
    }
    Protobuf::MessageInfoCommonPart common;
    common.set_channeltype(channelType);
    common.set_channelid(channelId);
    common.set_content(content);
    common.set_type(static_cast<Protobuf::MessageType>(messageType));
    common.set_sendlocaltime(GetCurrentTimestamp());
    // value_or evaluates its argument even when senderId is given, so mUserInfo is needed in both
    // cases; the same holds for serverId below.
    common.set_senderuserid(senderId.value_or(mUserInfo->userid()));
    common.set_gametype(gameType);
    common.set_serverid(serverId.value_or(mUserInfo->serverid()));
    if (receiverId) common.set_receiverid(*receiverId);
    if (extra) common.set_extra(extra->SerializeAsString());
    Protobuf::SendMessageReq req;
    *req.mutable_commonpart() = common;
    if (openId) req.set_openid(*openId);
    // The answer comes later, so the handler keeps its own copies of the message and callbacks.
    // onError is copied, not moved, because it is needed twice: by the handler for a refusal
    // inside the answer and by SendRequest itself.
    SendRequest<Protobuf::SendMessageRet>(
        PBNames::SendMessageReq, req,
        [this, common, onSuccess, onError](const Protobuf::SendMessageRet& ret) {
            std::optional<Protobuf::MessageInfoServerPart> serverPart;
            if (ret.has_serverpart()) serverPart = ret.serverpart();
            // Runs for refused sends too, and ahead of the callbacks, so these find the local
            // message data already updated.
            PostSendMessage(std::move(serverPart), common, ret.result());
            const auto result = Models::PbExtensions::To(ret.result());
            if (result && result->Success) {
                if (onSuccess) onSuccess(true);
                return;
            }
            // A refusal is reported three times over: onSuccess gets false, onError gets the
            // reason, then Error is called with it. Callers must test the flag, since a call to
            // onSuccess alone does not mean the message was accepted.
            if (onSuccess) onSuccess(false);
            const CError error = result ? CError(result->Code, result->Message) : CError(Protobuf::CommonInvalidOpCode, "");
            if (onError) onError(error);
            Error(error);
        },
        onError, false);
}

void ChatApiImpl::PostSendMessage(std::optional<Protobuf::MessageInfoServerPart> serverPart,
                                  Protobuf::MessageInfoCommonPart commonPart, const Protobuf::CommonResult& result) {
    if (!mMessageData) return;
    // Both values are taken out before commonPart is moved into OnSendMessage; reading them
    // afterwards would give whatever the move left behind.
    const std::int32_t channelType = commonPart.channeltype();
    const std::string channelId = commonPart.channelid();
    auto info = mMessageData->OnSendMessage(std::move(serverPart), std::move(commonPart));
    // A non-empty extramsg from the server replaces the text that was typed. This has to happen
    // before the message is announced below, or listeners would be shown the old text.
    if (!result.extramsg().empty()) info->mutable_commonpart()->set_content(result.extramsg());
    auto sender = mMessageData->UserData.GetUserInfo(Uid());
    auto message = std::make_shared<Models::CMessage>(info, sender);
    auto list = mMessageData->GetHistoryChatMessageList(channelId);
    // A channel without history yet gives listeners an empty list instead of null. It is only
    // passed along, not stored here.
    if (!list) list = std::make_shared<Models::CMessageList>();
    OnChatMessageChange(channelType, channelId, MessageChangeType::Send, list, message, sender, &result);
}

void ChatApiImpl::ReqSendSystemMessage(std::int32_t channelType, const std::string& channelId,
                                       const std::string& content, Success<bool> onSuccess, Api::Error onError,
                                       std::int32_t gameType, bool validateJson, std::optional<std::int32_t> senderId,
                                       std::optional<std::int32_t> senderServer) {
    // The positive gameType required here also makes ChatLimitValidator return at once, so system
    // messages are not held to the level, length and rate limits.
    if (gameType <= 0) {
        if (onError) onError(CError::SysGameTypeError);
        return;
    }
    if (validateJson) {
        try {
            // Parsed only to see whether it throws; the value is dropped and the content goes out
            // exactly as given.
            Common::Codec::JsonHelper::FromJson<Common::Codec::JsonHelper::Json>(content);
        } catch (const std::exception&) {
            if (onError) onError(CError::NotValidJson);
            return;
        }
    }
    // An empty id stays empty, so that ReqSendChatMsg fills in the signed-in user's id and server.
    auto widen = [](std::optional<std::int32_t> v) -> std::optional<std::int64_t> {
        if (!v) return std::nullopt;
        return std::int64_t{*v};
    };
    ReqSendChatMsg(channelType, channelId, content, Protobuf::System, std::move(onSuccess), std::move(onError), gameType,
                   std::nullopt, std::nullopt, std::nullopt, widen(senderId), widen(senderServer));
}

// --- batch sends ----------------------------------------------------------

void ChatApiImpl::ReqBatchSendChatMsg(std::int32_t channelType,
                                      const std::vector<Protobuf::BatchReceiveList>& receiverList,
                                      const std::string& content, std::int32_t messageType, Success<bool> onSuccess,
                                      Api::Error onError, std::int32_t gameType, Extra extra) {
    if (!IsReady(onError)) return;
    // One check covers the whole batch: fifty receivers use up a single rate window, the same one
    // that single sends on this channel type use.
    if (auto refused = ChatLimitValidator(channelType, content, gameType)) {
        if (onError) onError(*refused);
        return;
    }
    Protobuf::BatchSendMessageReq req;
    req.set_channeltype(channelType);
    req.set_content(content);
    req.set_type(static_cast<Protobuf::MessageType>(messageType));
    req.set_sendlocaltime(GetCurrentTimestamp());
    req.set_senderuserid(mUserInfo->userid());
    req.set_serverid(mUserInfo->serverid());
    req.set_gametype(gameType);
    for (const auto& receiver : receiverList) *req.add_receivelist() = receiver;
    if (extra) req.set_extra(extra->SerializeAsString());
    SendRequest<Protobuf::BatchSendMessageRet>(
        PBNames::BatchSendMessageReq, req,
        [this, req, onSuccess](const Protobuf::BatchSendMessageRet& ret) {
            // Goes through the receivers asked for, not those that succeeded, so each gets a local
            // message. serverpart is read in step with successlist: for receivers 7, 8, 9 and a
            // successlist of 7, 9, receiver 9 is found at index 1 and takes serverpart 1, while 8
            // gets none.
            for (const auto& receiver : req.receivelist()) {
                const auto& ids = ret.successlist();
                const auto at = std::find(ids.begin(), ids.end(), receiver.receiverid());
                const auto index = at - ids.begin();
                std::optional<Protobuf::MessageInfoServerPart> serverPart;
                // An answer with fewer server parts than ids leaves the surplus receivers without
                // one instead of reading past the end.
                if (at != ids.end() && index < ret.serverpart_size()) serverPart = ret.serverpart(static_cast<int>(index));
                Protobuf::MessageInfoCommonPart common;
                common.set_channeltype(req.channeltype());
                common.set_content(req.content());
                common.set_type(req.type());
                common.set_sendlocaltime(req.sendlocaltime());
                common.set_senderuserid(req.senderuserid());
                common.set_gametype(req.gametype());
                common.set_serverid(req.serverid());
                common.set_channelid(receiver.channelid());
                common.set_receiverid(receiver.receiverid());
                PostSendMessage(std::move(serverPart), std::move(common), ret.result());
            }
            if (onSuccess) onSuccess(true);
        },
        std::move(onError));
}

void ChatApiImpl::ReqBatchSendChatMsgToPrivate(const std::vector<std::int64_t>& receiverIds,
                                               const std::string& content, std::int32_t messageType,
                                               Success<bool> onSuccess, Api::Error onError, std::int32_t gameType,
                                               Extra extra) {
    if (!IsReady(onError)) return;
    std::vector<Protobuf::BatchReceiveList> receivers;
    for (const auto id : receiverIds) {
        Protobuf::BatchReceiveList receiver;
        receiver.set_channelid(ConvertUidToChannelId(id));
        receiver.set_receiverid(id);
        mChannelData->JoinChannel(Type(ChannelType::PrivateChat), receiver.channelid());
        receivers.push_back(std::move(receiver));
    }
    // Stopping here keeps an empty list from reaching the limit check, where it would start the
    // rate window with nobody to send to.
    if (receivers.empty()) {
        if (onError) onError(CError::BatchSendTargetNull);
        return;
    }
    ReqBatchSendChatMsg(Type(ChannelType::PrivateChat), receivers, content, messageType, std::move(onSuccess),
                        std::move(onError), gameType, std::move(extra));
}

// --- extras -----------------------------------------------------------------

Models::MessageExtraWrapper ChatApiImpl::PackAtExtra(const std::string& content,
                                                     const std::vector<Protobuf::UserInfo>& users) {
    // Built before the try so that the catch can return it too. A null Extra tells the caller that
    // no mention was packed and the content is as typed.
    Models::MessageExtraWrapper unchanged{content, nullptr};
    try {
        const auto tokens = AtMention::Scan(content);
        // Fewer users than tokens means nothing is packed at all: with two tokens and one user the
        // content comes back unchanged, even if that user matches one of them.
        if (users.empty() || tokens.empty() || users.size() < tokens.size()) return unchanged;
        std::vector<AtMention::Token> matched;
        auto extra = std::make_shared<Protobuf::MessageExtraInfo>();
        auto* words = extra->mutable_contentinfo()->mutable_replacewords();
        for (const auto& token : tokens) {
            const auto text = AtMention::TextOf(content, token);
            // The token carries one leading byte before the name, so "Ann" needs a text of 4 bytes
            // ending in exactly "Ann". The size test also keeps substr(1) in range for an empty
            // text. If two users share a name, the first one wins.
            const auto user = std::find_if(users.begin(), users.end(), [&](const Protobuf::UserInfo& u) {
                return text.size() == u.username().size() + 1 && text.substr(1) == u.username();
            });
            // A token without a user is left out of matched and so not handed to Pack. matched,
            // atusers and replacewords grow together, so the same index means the same mention in
            // each; a user mentioned twice is entered twice.
            if (user == users.end()) continue;
            matched.push_back(token);
            auto* at = extra->add_atusers();
            at->set_userid(user->userid());
            at->set_username(user->username());
            auto* word = words->Add();
            word->set_text(std::string(AtMention::Placeholder));
            word->set_texttype(1);
            word->set_canclick(true);
            word->set_clickparam(std::to_string(user->userid()));
        }
        if (matched.empty()) return unchanged;
        return {AtMention::Pack(content, matched), std::move(extra)};
    } catch (const std::exception& e) {
        // A failure while packing costs only the mentions; the caller still gets the original text
        // to send.
        LogUtil::Error(e.what());
        return unchanged;
    }
}

Protobuf::MessageExtraInfo ChatApiImpl::PackReplyExtra(const Protobuf::MessageInfo& replyMsg) {
    Protobuf::MessageExtraInfo extra;
    extra.mutable_titleinfo()->set_text(replyMsg.commonpart().content());
    // A message without a server part has no id to refer to, so the root id stays unset. The
    // original sender is likewise set only when its info can be found.
    if (replyMsg.has_serverpart()) extra.set_replyrootmessageid(replyMsg.serverpart().messageid());
    if (const auto sender = TryGetSenderInfo(replyMsg.commonpart().senderuserid())) extra.set_originsender(sender->userid());
    return extra;
}

Models::MessageExtraWrapper ChatApiImpl::PackReplyAtExtra(const Protobuf::MessageInfo& replyMsg,
                                                          const std::string& content,
                                                          const std::vector<Protobuf::UserInfo>& users) {
    // Joins the results of PackReplyExtra and PackAtExtra. Unlike PackAtExtra, this returns a
    // non-null Extra even when no mention matched, because the reply part is still needed.
    const auto reply = PackReplyExtra(replyMsg);
    auto at = PackAtExtra(content, users);
    auto extra = std::make_shared<Protobuf::MessageExtraInfo>();
    *extra->mutable_titleinfo() = reply.titleinfo();
    extra->set_replyrootmessageid(reply.replyrootmessageid());
    extra->set_originsender(reply.originsender());
    if (at.Extra) {
        *extra->mutable_atusers() = at.Extra->atusers();
        *extra->mutable_contentinfo() = at.Extra->contentinfo();
    }
    return {std::move(at.Content), std::move(extra)};
}

std::optional<Protobuf::MessageExtraInfo> ChatApiImpl::DecodeMessageExtra(const std::optional<std::string>& extra) {
    // An absent extra and one that fails to decode both give no value; only the second is logged.
    if (!extra) return std::nullopt;
    Protobuf::MessageExtraInfo info;
    std::string why;
    if (!Schema::DecodeExtra(*extra, info, &why)) {
        LogUtil::Warning(why);
        return std::nullopt;
    }
    return info;
}

bool ChatApiImpl::IsAtMe(const Models::CMessage& msg) const {
    if (!msg.MessageInfo() || !msg.MessageInfo()->commonpart().has_extra()) return false;
    // Mentions are matched by user id in the extra, not by the text. The extra is decoded again on
    // each call, which adds up when scanning long lists.
    const auto extra = DecodeMessageExtra(msg.MessageInfo()->commonpart().extra());
    if (!extra) return false;
    return std::any_of(extra->atusers().begin(), extra->atusers().end(),
                       [&](const Protobuf::AtUserInfo& at) { return IsSelfMessage(at.userid()); });
}

bool ChatApiImpl::IsSelfMessage(std::optional<std::int64_t> userId) const {
    // False when either the id or the user info is missing, so nothing counts as one's own before
    // the user is known.
    return userId && mUserInfo && *userId == mUserInfo->userid();
}

int ChatApiImpl::GetMessageIndex(const Models::CMessageList* data, std::optional<std::int64_t> id) {
    // Scans from the front and returns the first match, skipping null entries. -1 stands for a
    // missing list, a missing id and an id that is not found.
    if (!data || !id) return -1;
    for (std::size_t i = 0; i < data->size(); ++i)
        if ((*data)[i] && (*data)[i]->MessageID() == *id) return static_cast<int>(i);
    return -1;
}

}  // namespace Lumenbay::Chat::Api
