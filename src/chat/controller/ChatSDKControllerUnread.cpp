#include "chat/controller/ChatSDKController.h"

#include "chat/common/event/EventManager.h"
#include "chat/models/CConstants.h"

#include <algorithm>
#include <utility>

namespace Lumenbay::Chat::Controller {

using Common::Log::LogUtil;

namespace {

constexpr std::int32_t Type(Models::ChannelType type) { return static_cast<std::int32_t>(type); }

template <class Map>
auto Lookup(const Map& map, const std::string& id) -> typename Map::mapped_type {
    if (id.empty()) return {};
    const auto found = map.find(id);
    return found == map.end() ? typename Map::mapped_type{} : found->second;
}

}  // namespace

// --- the stored counters ------------------------------------------------------

std::int32_t ChatSDKController::GetChannelAtMeCnt(const std::string& channelId) const {
    return Lookup(mChannelAtMeCnt, channelId);
}
void ChatSDKController::SetChannelAtMeCnt(const std::string& channelId, std::int32_t count) {
    if (!channelId.empty()) mChannelAtMeCnt[channelId] = count;
}
std::int32_t ChatSDKController::GetChannelUnreadCnt(const std::string& channelId) const {
    return Lookup(mChannelUnreadCnt, channelId);
}
void ChatSDKController::SetChannelUnreadCnt(const std::string& channelId, std::int32_t count) {
    if (!channelId.empty()) mChannelUnreadCnt[channelId] = count;
}
ChatSDKController::CMessageListPtr ChatSDKController::GetChannelAtMeMessages(const std::string& channelId) {
    auto list = Lookup(mChannelAtMeMessages, channelId);
    return list ? list : std::make_shared<CMessageList>();
}
void ChatSDKController::SetChannelAtMeMessages(const std::string& channelId, CMessageListPtr list) {
    if (!channelId.empty()) mChannelAtMeMessages[channelId] = list ? std::move(list) : std::make_shared<CMessageList>();
}
ChatSDKController::CMessageListPtr ChatSDKController::GetChannelUnReadRedPacketMessages(const std::string& channelId) {
    auto list = Lookup(mChannelUnreadRedPacket, channelId);
    return list ? list : std::make_shared<CMessageList>();
}
void ChatSDKController::SetChannelUnReadRedPacketMessages(const std::string& channelId, CMessageListPtr list) {
    if (!channelId.empty())
        mChannelUnreadRedPacket[channelId] = list ? std::move(list) : std::make_shared<CMessageList>();
}

std::int64_t ChatSDKController::ReadMark(const std::string& channelId) const {
    return GetChannelReadMark(channelId).value_or(-1);
}

// --- recounting -----------------------------------------------------------------

void ChatSDKController::RefreshUnreadData(bool isInit, std::int32_t channelType, const std::string& channelId,
                                          const CMessageList& messages, std::optional<std::size_t>,
                                          const CMessageList& deleted) {
    if (isInit) return RecountUnread(channelType, channelId);
    if (messages.empty()) return;
    const std::int64_t readMark = ReadMark(channelId);
    auto atMe = GetChannelAtMeMessages(channelId);
    auto redPackets = GetChannelUnReadRedPacketMessages(channelId);
    std::int32_t unread = GetChannelUnreadCnt(channelId);
    std::int32_t atMeCount = GetChannelAtMeCnt(channelId);
    const auto isNew = [readMark](const CMessagePtr& m) { return m->MessageID() > readMark; };

    if (!deleted.empty()) {
        for (const auto& gone : deleted) {
            if (!gone) continue;
            if (const int i = GetMessageIndex(atMe.get(), gone->MessageID()); i >= 0) atMe->erase(atMe->begin() + i);
            if (const int i = GetMessageIndex(redPackets.get(), gone->MessageID()); i >= 0)
                redPackets->erase(redPackets->begin() + i);
        }
        atMeCount = static_cast<std::int32_t>(atMe->size());
        unread = std::min(unread, CountKeptUnread(channelType, channelId, messages, readMark, unread));
    }
    for (const auto& message : messages) {
        if (!message || !isNew(message)) continue;
        // Hidden messages are never counted; a recount would not see them.
        if (message->MessageInfo() && message->MessageInfo()->commonpart().deletetype() == 2) continue;
        if (IsAtMe(*message)) {
            atMe->push_back(message);
            ++atMeCount;
        }
        const bool ofOthers = !IsSelfMessage(message->Uid());
        if (ofOthers) ++unread;
        if (ofOthers && IsRedPacketMessage(message)) redPackets->push_back(message);
    }
    SetChannelUnreadCnt(channelId, unread);
    SetChannelAtMeCnt(channelId, atMeCount);
    SetChannelAtMeMessages(channelId, atMe);
    SetChannelUnReadRedPacketMessages(channelId, redPackets);
    if (channelType == Type(ChannelType::PrivateChat) && !HasCurrentPrivateSession(channelId))
        GetPrivateSessions([](const std::vector<Models::CPrivateSession>&) {});
    TriggerChatRedSync(channelType, channelId);
}

std::int32_t ChatSDKController::CountKeptUnread(std::int32_t channelType, const std::string& channelId,
                                                const CMessageList& batch, std::int64_t readMark,
                                                std::int32_t enough) {
    const auto found = mChatData.find(channelId);
    if (found == mChatData.end() || !found->second) return 0;
    const auto fresh = [&batch](const Models::CMessage* m) {
        return std::any_of(batch.begin(), batch.end(), [m](const CMessagePtr& b) { return b.get() == m; });
    };
    // New messages gather at the end: walking back, the count is usually
    // settled after the unread ones, whatever the cap.
    std::int32_t kept = 0;
    const auto& list = *found->second;
    for (auto it = list.rbegin(); it != list.rend() && kept < enough; ++it) {
        const auto& m = *it;
        if (!m || !m->MessageInfo() || !m->MessageInfo()->has_commonpart() || fresh(m.get())) continue;
        const auto& common = m->MessageInfo()->commonpart();
        if (common.deletetype() == 2 || m->MessageID() <= readMark || IsSelfMessage(m->Uid())) continue;
        if (NeedsBlockMsg(channelType, common.senderuserid())) continue;
        ++kept;
    }
    return kept;
}

void ChatSDKController::RecountUnread(std::int32_t channelType, const std::string& channelId) {
    const auto visible = PerformGetChatData(channelType, channelId);
    const std::int64_t readMark = ReadMark(channelId);
    std::int32_t unread = 0;
    std::int32_t atMeCount = 0;
    auto atMe = std::make_shared<CMessageList>();
    auto redPackets = std::make_shared<CMessageList>();
    for (auto it = visible.rbegin(); it != visible.rend(); ++it) {
        if ((*it)->MessageID() <= readMark) break;
        if (IsAtMe(**it)) {
            atMe->push_back(*it);
            ++atMeCount;
        }
        const bool ofOthers = !IsSelfMessage((*it)->Uid());
        if (ofOthers) ++unread;
        if (ofOthers && IsRedPacketMessage(*it)) redPackets->push_back(*it);
    }
    std::reverse(atMe->begin(), atMe->end());
    std::reverse(redPackets->begin(), redPackets->end());
    SetChannelUnreadCnt(channelId, unread);
    SetChannelAtMeCnt(channelId, atMeCount);
    SetChannelAtMeMessages(channelId, std::move(atMe));
    SetChannelUnReadRedPacketMessages(channelId, std::move(redPackets));
    if (channelType == Type(ChannelType::PrivateChat) && mCurrentPrivateSessions.empty())
        GetPrivateSessions([](const std::vector<Models::CPrivateSession>&) {});
    TriggerChatRedSync(channelType, channelId);
}

void ChatSDKController::TriggerChatRedSync(std::int32_t channel, const std::string& channelId) {
    Common::Event::ChatReadMarkUpdateEvent event;
    event.ChannelId = channelId;
    event.ChannelType = static_cast<ChannelType>(channel);
    Common::Event::EventManager::SendEvent(event);
}

// --- red dots ---------------------------------------------------------------------

bool ChatSDKController::IsChannelRed(ChannelType channel, bool considerAnnounce, const std::string& activity) {
    std::string id;
    switch (channel) {
    case ChannelType::WorldChat: id = WorldChannelId(); break;
    case ChannelType::AllianceChat: id = AllianceChannelId(); break;
    case ChannelType::AllianceAnnounce: id = AllianceAnnounceChannelId(); break;
    case ChannelType::CustomDisposableChat: id = GetChannelId(channel, std::nullopt, activity); break;
    case ChannelType::CustomChat: id = LongTermActivityChannelId(); break;
    case ChannelType::PrivateChat: break;
    default: LogUtil::Error("此类型频道不支持此接口"); break;
    }
    return IsChannelRed(channel, id, considerAnnounce);
}

bool ChatSDKController::IsChannelRed(ChannelType channel, const std::string& channelId, bool considerAnnounce) {
    const auto unread = [this](const std::string& id) { return !id.empty() && GetChannelUnreadCnt(id) > 0; };
    switch (channel) {
    case ChannelType::PrivateChat: return GetChannelRedCount(ChannelType::PrivateChat, std::string()) > 0;
    case ChannelType::AllianceChat:
        return unread(AllianceChannelId()) || (considerAnnounce && unread(AllianceAnnounceChannelId()));
    default: return unread(channelId);
    }
}

std::int32_t ChatSDKController::GetChannelRedCount(ChannelType channel, std::optional<std::int64_t> uid,
                                                   const std::string& activity) {
    std::string id;
    switch (channel) {
    case ChannelType::WorldChat:
    case ChannelType::AllianceChat:
    case ChannelType::CustomChat:
    case ChannelType::AllianceAnnounce: id = GetChannelId(channel); break;
    case ChannelType::CustomDisposableChat: id = GetChannelId(channel, std::nullopt, activity); break;
    case ChannelType::PrivateChat:
        if (uid) id = GetChannelId(channel, uid);
        break;
    default: LogUtil::Error("该频道类型不支持此接口"); break;
    }
    return GetChannelRedCount(channel, id);
}

std::int32_t ChatSDKController::GetChannelRedCount(ChannelType channel, const std::string& channelId) {
    if (channel == ChannelType::PrivateChat && channelId.empty()) {
        if (mCurrentPrivateSessions.empty()) return 0;
        std::int32_t sum = 0;
        for (const auto& [id, list] : mChatData) {
            if (GetChannelById(id) != ChannelType::PrivateChat) continue;
            const auto other = ConvertChannelIdToUid(id);
            if (!other) continue;
            const bool current =
                std::any_of(mCurrentPrivateSessions.begin(), mCurrentPrivateSessions.end(), [&](const auto& s) {
                    return s.UserInfo && s.UserInfo->userid() == *other;
                });
            if (current) sum += GetChannelUnreadCnt(id);
        }
        return sum;
    }
    if (channel == ChannelType::PrivateChat || channel == ChannelType::AllianceAnnounce)
        return GetChannelUnreadCnt(channelId);
    return GetChannelAtMeCnt(channelId);
}

void ChatSDKController::ClearChannelRed(ChannelType channel, std::optional<std::int64_t> uid,
                                        const std::string& activity) {
    ClearChannelUnread(channel, GetChannelId(channel, uid, activity));
}

void ChatSDKController::ClearChannelUnread(ChannelType channel, const std::string& channelId) {
    SetChannelUnreadCnt(channelId, 0);
    SetChannelAtMeCnt(channelId, 0);
    SetChannelAtMeMessages(channelId, nullptr);
    SetChannelUnReadRedPacketMessages(channelId, nullptr);
    if (const auto latest = GetLatestMsgId(channel, channelId))
        PerformUpdateReadMark(channelId, *latest, [](bool) {});
    TriggerChatRedSync(Type(channel), channelId);
}

void ChatSDKController::PerformUpdateReadMark(const std::string& channelId, std::int64_t messageId,
                                              Api::Success<bool> onSuccess) {
    if (ReadMark(channelId) == messageId) {
        if (onSuccess) onSuccess(true);
        return;
    }
    ReqSetChannelReadMark(channelId, messageId, std::move(onSuccess), {});
}

bool ChatSDKController::IsRedPacketMessage(const CMessagePtr& message) {
    return message && message->GameType() == Models::CConstants::GameTypeRedPacket;
}

bool ChatSDKController::HasUnreadRedPacket(const std::vector<std::string>& channelIds) const {
    std::size_t total = 0;
    for (const auto& id : channelIds)
        if (const auto list = Lookup(mChannelUnreadRedPacket, id)) total += list->size();
    return total > 0;
}

void ChatSDKController::ClearUnreadRedPacket(const std::vector<std::string>& channelIds) {
    for (const auto& id : channelIds) SetChannelUnReadRedPacketMessages(id, nullptr);
}

}  // namespace Lumenbay::Chat::Controller
