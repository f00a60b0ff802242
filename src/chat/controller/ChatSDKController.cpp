/*
 * Takes chat changes from the API base and turns them into the lists, counters and events the game
 * reads. OnChatMessageChange routes histories, sends and pushes into SaveChatData, which filters
 * and completes the messages, stores them through SetChatData, sends a ChatRefreshEvent and then
 * refreshes the unread counters. Delete pushes only mark stored messages and the getters hide the
 * marked ones, so a stored list can be longer than what a caller gets to see.
 */
#include "chat/controller/ChatSDKController.h"

#include "chat/common/event/EventManager.h"
#include "chat/models/CConstants.h"
#include "chat/models/GroupSysTypeKeys.h"
#include "chat/utils/AtMention.h"
#include "framework/base/Exceptions.h"

#include <utility>

namespace Lumenbay::Chat::Controller {

using Api::MessageChangeType;
using Common::Event::EventManager;
using Common::Log::LogUtil;
using Models::CConstants;

namespace {

constexpr std::int32_t Type(Models::ChannelType type) { return static_cast<std::int32_t>(type); }

}  // namespace

ChatSDKController::ChatSDKController() = default;

void ChatSDKController::Init() { ChatApiImpl::Init(); }

void ChatSDKController::Exit() {
    ChatApiImpl::Exit();
    mChannelUnreadCnt.clear();
    mChannelAtMeCnt.clear();
    mChannelAtMeMessages.clear();
    mChannelUnreadRedPacket.clear();
}

// The report count is asked for before the hook runs but arrives by callback, so a game's OnLogin
// may still read the former one.
void ChatSDKController::OnLogin(const Models::LoginData& loginData) {
    UpdateReportRemainTimes();
    OnLogin(loginData.Result);
}

// --- hooks with defaults ------------------------------------------------------

bool ChatSDKController::NeedsRefreshUnread(MessageChangeType, const CMessageList&) { return false; }
void ChatSDKController::OnLogin(const std::shared_ptr<Models::CommonResult>&) {}
void ChatSDKController::OnMessageBlockByOthers(const Models::ChannelKey&, const CMessagePtr&) {}
bool ChatSDKController::CareAboutMsgDelete(std::int32_t channelType) {
    return channelType == Type(ChannelType::AllianceAnnounce);
}
void ChatSDKController::OnMessageIllegalWords(const Models::ChannelKey&, const CMessagePtr&) {}
std::vector<std::string> ChatSDKController::GetActivityAttachKey(const std::string&) { return {}; }
std::vector<std::string> ChatSDKController::GetAllActivityKeys() { return {}; }
std::string ChatSDKController::TransformGroupSysMessageContent(Models::GroupSysType, const std::vector<std::string>&) {
    // Reached from ProcessGroupSysMessage once a known key comes with replace words. The exception
    // passes through SaveChatData before anything of the batch is stored.
    throw Framework::NotImplementedException("请实现此方法");
}

// --- the message road ---------------------------------------------------------

void ChatSDKController::OnChatMessageChange(std::int32_t channelType, const std::string& channelId,
                                            MessageChangeType changeType,
                                            const Storage::MessageData::CMessageListPtr& messageList,
                                            const CMessagePtr& newMessage, const std::shared_ptr<Protobuf::SenderInfo>&,
                                            const Protobuf::CommonResult* responseResult) {
    switch (changeType) {
    case MessageChangeType::InitHistory:
    case MessageChangeType::RefreshHistory:
        // A null list counts as an empty history, which does not replace the stored messages but
        // still sends a refresh event.
        SaveChatData(channelType, channelId, messageList ? *messageList : CMessageList{}, changeType, true);
        return;
    case MessageChangeType::Send:
        // The hooks for a rejected send run before storing, and the message goes on to
        // SaveChatData all the same. Without a response neither hook runs.
        if (responseResult) {
            const Models::ChannelKey key(static_cast<ChannelType>(channelType), channelId);
            if (responseResult->opcode() == Protobuf::YiDunDetectSpam) OnMessageIllegalWords(key, newMessage);
            else if (responseResult->opcode() == Protobuf::BlockedByOther) OnMessageBlockByOthers(key, newMessage);
        }
        SaveChatData(channelType, channelId, {newMessage}, changeType, false);
        return;
    case MessageChangeType::Push:
        if (NeedsFilterForPushMsg(channelType, newMessage)) return;
        SaveChatData(channelType, channelId, {newMessage}, changeType, false);
        return;
    default:
        return;
    }
}

// Drops the player's own messages when they come back as pushes in these three channel types; own
// messages are handed to SaveChatData by the Send case. A message without MessageInfo has no known
// sender and is let through.
bool ChatSDKController::NeedsFilterForPushMsg(std::int32_t channelType, const CMessagePtr& message) const {
    if (channelType != Type(ChannelType::CustomDisposableChat) && channelType != Type(ChannelType::CustomChat) &&
        channelType != Type(ChannelType::AllianceAnnounce))
        return false;
    return message && message->MessageInfo() && IsSelfMessage(message->Uid());
}

// Private chat is exempt from the blacklist here, and without a friend API nobody counts as
// blocked.
bool ChatSDKController::NeedsBlockMsg(std::int32_t channel, std::int64_t uid) {
    if (channel == Type(ChannelType::PrivateChat)) return false;
    auto* friends = GetFriendApi();
    return friends && friends->IsInBlack(uid);
}

void ChatSDKController::SaveChatData(std::int32_t channelType, const std::string& channelId,
                                     const CMessageList& messages, MessageChangeType changeType, bool isHistory) {
    // Outside an alliance the whole batch is dropped before a list, an event or a counter is
    // touched.
    if ((channelType == Type(ChannelType::AllianceChat) || channelType == Type(ChannelType::AllianceAnnounce)) &&
        !IsInAlliance())
        return;
    auto kept = std::make_shared<CMessageList>();
    for (const auto& message : messages) {
        if (!message) continue;
        // The sender is known only from MessageInfo, so a message without it skips the block check
        // and is kept.
        if (message->MessageInfo() && NeedsBlockMsg(channelType, message->Uid())) continue;
        // The order matters: ProcessAtExtra sets the extra info that ProcessGroupSysMessage reads,
        // and the game's DealChatData comes last so that it sees the finished content.
        ProcessAtExtra(message);
        ProcessGroupSysMessage(message);
        ProcessRedPacketNotify(message);
        DealChatData(message);
        kept->push_back(message);
    }
    // A non-empty history replaces the channel's list, while sends and pushes are appended to it.
    if (isHistory && !kept->empty()) mChatData[channelId] = std::make_shared<CMessageList>();
    const auto found = mChatData.find(channelId);
    // Measured after the replacement above, so a non-empty history gives 0, while a push onto 40
    // stored messages gives 40.
    const std::size_t formerLength = found == mChatData.end() ? 0 : found->second->size();
    const auto dropped = SetChatData(channelType, channelId, *kept);

    Common::Event::ChatRefreshEvent refresh;
    refresh.ChannelKey = Models::ChannelKey(static_cast<ChannelType>(channelType), channelId);
    refresh.Data = kept;
    refresh.IsHistory = isHistory;
    // The list is already updated, so a listener that calls GetChatData at once finds the new
    // messages. The counters are refreshed only below, so it would still read the former ones.
    EventManager::SendEvent(refresh);

    // A send leaves the unread counters alone unless the game's hook asks for a refresh. Histories
    // and pushes refresh them without consulting the hook.
    if (isHistory || changeType != MessageChangeType::Send || NeedsRefreshUnread(MessageChangeType::Send, *kept))
        RefreshUnreadData(isHistory, channelType, channelId, *kept, formerLength, dropped);
}

ChatSDKController::CMessageList ChatSDKController::SetChatData(std::int32_t channelType, const std::string& channelId,
                                                               CMessageList& kept) {
    auto& list = mChatData[channelId];
    if (!list) list = std::make_shared<CMessageList>();
    list->insert(list->end(), kept.begin(), kept.end());
    CMessageList dropped;
    const auto size = GetChannelHistoryCount(channelType);
    // Trims the oldest messages from the front: with a limit of 100, 98 stored and 5 new ones make
    // 103, so the first 3 move to dropped. No limit or a negative one keeps everything, and 0
    // keeps nothing.
    if (size && *size >= 0 && list->size() > static_cast<std::size_t>(*size)) {
        const auto excess = static_cast<std::ptrdiff_t>(list->size() - static_cast<std::size_t>(*size));
        dropped.assign(list->begin(), list->begin() + excess);
        list->erase(list->begin(), list->begin() + excess);
    }
    return dropped;
}

void ChatSDKController::ProcessAtExtra(const CMessagePtr& message) {
    if (!message->MessageInfo()) return;
    auto& common = *message->MessageInfo()->mutable_commonpart();
    // Decoded afresh from the extra text on each pass. The edits below touch this decoded copy and
    // the content, not the extra text itself.
    const auto decoded =
        DecodeMessageExtra(common.has_extra() ? std::optional<std::string>(common.extra()) : std::nullopt);
    auto extra = decoded ? std::make_shared<Protobuf::MessageExtraInfo>(*decoded) : nullptr;
    message->SetExtraInfo(extra);
    if (!GetChatFeatureConfig().EnableAt() || common.type() != Protobuf::Text || !extra || common.content().empty())
        return;
    auto* words = extra->mutable_contentinfo()->mutable_replacewords();
    // Words and users are matched by index, so their counts must agree; 2 words with 3 users leave
    // the content as it is.
    if (words->empty() || words->size() != extra->atusers_size()) return;
    try {
        // Sent texts carry one placeholder per mention, in the users' order.
        std::vector<std::string> names;
        for (int i = 0; i < words->size(); ++i) {
            names.push_back(extra->atusers(i).username());
            (*words)[i].set_text("@" + names.back());
        }
        // If Unpack throws, the error is logged, the content keeps its placeholders and the
        // message still goes into the channel.
        common.set_content(Utils::AtMention::Unpack(common.content(), names));
    } catch (const std::exception& e) {
        LogUtil::Error(e.what());
    }
}

void ChatSDKController::ProcessGroupSysMessage(const CMessagePtr& message) {
    if (!message->MessageInfo()) return;
    auto& common = *message->MessageInfo()->mutable_commonpart();
    if (common.type() != Protobuf::System || !common.has_extra() || !message->ExtraInfo()) return;
    const auto& words = message->ExtraInfo()->contentinfo().replacewords();
    if (words.empty()) return;
    // A content already turned into text (the same message loaded again)
    // is no key any more and stays as it is.
    const auto type = Models::GroupSysTypeKeys::KeyToType(common.content());
    if (type == Models::GroupSysType::None) return;
    std::vector<std::string> names;
    for (const auto& word : words) names.push_back(word.text());
    // The game receives the words in their given order, and its text takes the place of the key.
    common.set_content(TransformGroupSysMessageContent(type, names));
}

void ChatSDKController::ProcessRedPacketNotify(const CMessagePtr& message) {
    if (!message->MessageInfo()) return;
    auto& common = *message->MessageInfo()->mutable_commonpart();
    if (common.type() != Protobuf::System || common.gametype() != CConstants::GameTypeRedPacketNotify ||
        common.content().empty())
        return;
    try {
        // Content that does not read as a notify ends in a warning, and the message goes on
        // unchanged.
        const auto notify = Common::Codec::JsonHelper::FromJson<Models::RedPacketSysNotify>(common.content());
        message->SetRedPacketSysNotify(notify);
        // Type 2 hides the notice from everyone but its two parties: with FromId 7 and ToId 9,
        // player 5 does not get it from GetChatData. It still takes up a place in the stored list
        // and counts towards the limit.
        if (!IsSelf(notify.FromId) && !IsSelf(notify.ToId)) common.set_deletetype(2);
    } catch (const std::exception& e) {
        LogUtil::Warning(e.what());
    }
}

// --- local chat data ------------------------------------------------------------

ChatSDKController::CMessageList ChatSDKController::PerformGetChatData(std::int32_t channel,
                                                                      const std::string& channelId) {
    CMessageList visible;
    const auto found = mChatData.find(channelId);
    if (found == mChatData.end()) return visible;
    for (const auto& message : *found->second) {
        if (!message || !message->MessageInfo() || !message->MessageInfo()->has_commonpart()) continue;
        const auto& common = message->MessageInfo()->commonpart();
        // Blocking is checked again at reading time, so a sender blacklisted after the message
        // arrived disappears from the result, and returns once off the blacklist, without a change
        // to the stored list.
        if (NeedsBlockMsg(channel, common.senderuserid()) || common.deletetype() == 2) continue;
        visible.push_back(message);
    }
    return visible;
}

ChatSDKController::CMessageList ChatSDKController::GetChatData(ChannelType channel, const std::string& channelId) {
    if (channelId.empty()) return {};
    return PerformGetChatData(Type(channel), channelId);
}

ChatSDKController::CMessageList ChatSDKController::GetChatData(ChannelType channel,
                                                               std::optional<std::int64_t> receiverId,
                                                               const std::string& activityName) {
    return GetChatData(channel, GetChannelId(channel, receiverId, activityName));
}

ChatSDKController::CMessagePtr ChatSDKController::GetLatestMessage(const Models::ChannelKey& key) {
    const auto data = GetChatData(key.Type(), key.ChannelId());
    return data.empty() ? nullptr : data.back();
}

std::int64_t ChatSDKController::GetChatLastMsgServerTime(ChannelType channel, std::optional<std::int64_t> receiverId) {
    const auto data = GetChatData(channel, receiverId);
    if (data.empty() || !data.back()->MessageInfo()) return 0;
    return data.back()->MessageInfo()->serverpart().servertime();
}

std::optional<std::int64_t> ChatSDKController::GetLatestMsgId(ChannelType channel, const std::string& channelId) {
    const auto data = GetChatData(channel, channelId);
    if (data.empty()) return std::nullopt;
    return data.back()->MessageID();
}

void ChatSDKController::DeleteChatData(const std::string& channelId) {
    const auto found = mChatData.find(channelId);
    // The entry gets a new list, so a holder of the old pointer keeps its messages; EmptyChatData
    // instead clears the shared list itself.
    if (found != mChatData.end()) found->second = std::make_shared<CMessageList>();
}

void ChatSDKController::EmptyChatData(const std::string& channelId) {
    const auto found = mChatData.find(channelId);
    if (found != mChatData.end()) found->second->clear();
}

// --- delete pushes ----------------------------------------------------------------

void ChatSDKController::OnDeleteMessagePush(std::int32_t channelType, const std::string& channelId,
                                            const Models::CMessageList& messages) {
    LogUtil::Debug("消息删除推送 type:" + std::to_string(channelType) + " channelId:" + channelId);
    if (!CareAboutMsgDelete(channelType) || messages.empty() || channelId.empty()) return;
    const auto found = mChatData.find(channelId);
    if (found == mChatData.end()) return;
    auto deleted = std::make_shared<CMessageList>();
    bool changed = false;
    for (const auto& pushed : messages) {
        if (!pushed || !pushed->MessageInfo()) continue;
        const int index = GetMessageIndex(found->second.get(), pushed->MessageID());
        // A pushed message that is not in the local list, for instance one already trimmed, is
        // skipped.
        if (index < 0) continue;
        const auto& stored = (*found->second)[static_cast<std::size_t>(index)];
        if (!stored->MessageInfo()) continue;
        const auto deleteType = pushed->MessageInfo()->commonpart().deletetype();
        // The stored message takes over the pushed type and keeps its place in the list; reads
        // then decide by that type whether to show it.
        stored->MessageInfo()->mutable_commonpart()->set_deletetype(deleteType);
        // Only type 2 is reported as deleted. Another type still counts as a change, so the event
        // below can carry an empty list.
        if (deleteType == 2) deleted->push_back(stored);
        changed = true;
    }
    if (!changed) return;
    // Comes before the event, so that listeners read counters for which the refresh has already
    // been started.
    RefreshUnreadData(true, channelType, channelId);
    Common::Event::MessageDeleteEvent event;
    event.ChannelKey = Models::ChannelKey(static_cast<ChannelType>(channelType), channelId);
    event.Data = deleted;
    EventManager::SendEvent(event);
}

// --- reports ----------------------------------------------------------------------

void ChatSDKController::UpdateReportRemainTimes() {
    // The count changes only when an answer arrives: an answer of 3 is stored as 3 and one of 0 as
    // 5. The empty error handler means that a failed request leaves the former count in place.
    ReqReportRemainTimes(
        Uid(),
        [this](std::int64_t count) {
            mReportRemainingTimes = count == 0 ? DefaultReportRemaining : static_cast<std::int32_t>(count);
        },
        {});
}

}  // namespace Lumenbay::Chat::Controller
