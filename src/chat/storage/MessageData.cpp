/*
 * Keeps what is known of each channel's messages in maps keyed by channel id. History answers,
 * sent messages and pushes go through Merge, which records the senders and then has DoMerge look
 * them up and place the messages by id. DoMerge keeps two things in step: the message list handed
 * to callers, and the MergedIds behind the duplicate test and the count of held messages. The
 * history id lists are separate: they are paged from the newest end backwards, with a mark at the
 * lowest id served so far.
 */
#include "chat/storage/MessageData.h"

#include "chat/common/log/LogUtil.h"
#include "chat/utils/CUtil.h"

#include <algorithm>
#include <exception>

namespace Lumenbay::Chat::Storage {

namespace {

using Common::Log::LogUtil;
using Models::CMessage;

constexpr std::int64_t kNoHistoryId = -9998;

// None first, then ascending id.
bool ById(const MessageData::MessageInfoPtr& a, const MessageData::MessageInfoPtr& b) {
    // Two missing entries must compare as equal: a sort is undefined if each of two elements can
    // come before the other.
    if (!a || !b) return !a && b;
    return a->serverpart().messageid() < b->serverpart().messageid();
}

template <class Map>
auto FindOr(const Map& map, const std::string& key) -> typename Map::mapped_type {
    // A lookup with operator[] would insert an empty entry, and IsInHistory takes the mere
    // presence of a key as its answer.
    auto it = map.find(key);
    return it == map.end() ? typename Map::mapped_type{} : it->second;
}

}  // namespace

void MessageData::MergedIds::Add(std::int64_t id, bool local) {
    order.push_back({id, local});
    // Local ids stay out of the count, so Contains doesn't see them.
    if (!local) ++server[id];
}

void MessageData::MergedIds::Insert(std::int64_t id, bool local) {
    // After the equal ids already held, as a stable sort would place it;
    // a new tail costs nothing more than an append.
    const auto at = std::upper_bound(order.begin(), order.end(), id, [](std::int64_t v, const Entry& e) { return v < e.id; });
    order.insert(at, {id, local});
    if (!local) ++server[id];
}

void MessageData::MergedIds::Trim(std::size_t limit) {
    if (order.size() <= limit) return;
    const auto cut = order.begin() + static_cast<std::ptrdiff_t>(order.size() - limit);
    // With ids 1 to 5 and a limit of 3, the entries 1 and 2 go. Local ones were not counted, so
    // lowering a count for them could forget a server message of the same id. A count that reaches
    // 0 is erased because Contains tests for the key alone.
    for (auto it = order.begin(); it != cut; ++it) {
        if (it->local) continue;
        if (auto found = server.find(it->id); found != server.end() && --found->second == 0) server.erase(found);
    }
    order.erase(order.begin(), cut);
}

MessageData::MessageData(std::shared_ptr<Protobuf::UserInfo> user, std::shared_ptr<const Setting::SettingInfo> setting)
    : mSettingInfo(std::move(setting)) {
    // A user with a nonzero id becomes a known sender here, so own messages can be stored before
    // any sender list arrives.
    UserData.SetSelfUserInfo(std::move(user));
}

void MessageData::UpdateMuted(const Protobuf::MutedPush* push) {
    if (!push) return;
    // The deadline is absolute, in milliseconds: a duration of 60000 ends one minute from now.
    const std::int64_t deadline = push->duration() < 0 ? -1 : Utils::CUtil::GetCurrentTimeStampMs() + push->duration();
    mMute.emplace(push->uid(), push->scope(), deadline);
}

void MessageData::SetHistoryChannelMsgIdList(const google::protobuf::RepeatedPtrField<Protobuf::HistoryMsgIdInfo>& infos) {
    for (const auto& info : infos) {
        if (!info.has_result() || !info.result().success()) continue;
        IdList ids(info.msgidlist().begin(), info.msgidlist().end());
        if (!info.channelid().empty()) SetReadMark(info.channelid(), info.readmark());
        std::sort(ids.begin(), ids.end());
        if (info.channelid().empty()) continue;
        // A further page goes in front as it is: 7 and 8 arriving while 10 and 11 are held give 7,
        // 8, 10, 11. The list ascends as long as each page is older than what is held, and both
        // paging and DefaultServerPart, which reads the last id, rely on that. An answer without
        // ids still creates the entry.
        auto& stored = mChannelHistoryMsgListIdMap[info.channelid()];
        if (stored) stored->insert(stored->begin(), ids.begin(), ids.end());
        else stored = std::make_shared<IdList>(std::move(ids));
    }
}

// True once a successful answer was taken for the channel, even one without ids.
bool MessageData::IsInHistory(const std::string& channelId) const {
    return mChannelHistoryMsgListIdMap.contains(channelId);
}

void MessageData::SetReadMark(const std::string& channelId, std::int64_t readMark) {
    if (readMark == -1) return;
    auto [it, added] = mReadMarkMessageIdMap.try_emplace(channelId, readMark);
    if (!added && readMark > it->second) it->second = readMark;
}

std::optional<std::int64_t> MessageData::GetReadMark(const std::string& channelId) const {
    auto it = mReadMarkMessageIdMap.find(channelId);
    if (it == mReadMarkMessageIdMap.end()) return std::nullopt;
    return it->second;
}

// The page ends at startIndex, or at the newest id if that is negative: of 10 ids with count 3,
// startIndex 6 gives indexes 4 to 6 and -1 gives 7 to 9. A count that reaches the length gives the
// stored list itself, a smaller one a copy. An unknown channel gives null.
MessageData::IdListPtr MessageData::GetHistoryChannelMsgIdsByIndex(const std::string& channelId, std::int32_t count,
                                                                   std::int32_t startIndex) {
    IdListPtr list = FindOr(mChannelHistoryMsgListIdMap, channelId);
    if (!list || list->empty()) return list;
    const auto length = static_cast<std::int64_t>(list->size());
    IdListPtr result = list;
    if (count < length) {
        std::int64_t begin = 0;
        std::int64_t end = length;
        if (startIndex < 0) {
            begin = std::max<std::int64_t>(length - count, 0);
        } else {
            end = std::min<std::int64_t>(std::int64_t{startIndex} + 1, length);
            begin = std::max<std::int64_t>(0, end - count);
        }
        begin = std::min(begin, end);  // a count below 1 takes nothing
        result = std::make_shared<IdList>(list->begin() + begin, list->begin() + end);
        // An empty page has no front to read, and the paging mark must stay where it was.
        if (result->empty()) return result;
    }
    UpdateLastGetHistoryMessageId(channelId, result->front());
    return result;
}

// The mark only falls, so reading a newer page again doesn't set paging back.
void MessageData::UpdateLastGetHistoryMessageId(const std::string& channelId, std::int64_t messageId) {
    auto [it, added] = mLastMessageIdForGetHistory.try_emplace(channelId, messageId);
    if (!added && messageId < it->second) it->second = messageId;
}

// Walks towards older ids. From 10, 20, 30, 40, 50 with count 2, the first call gives 40, 50 and
// sets the mark to 40; the next finds 40 at index 3 and asks for the page ending at index 2,
// giving 20, 30; then comes 10 alone, then null.
MessageData::IdListPtr MessageData::GetHistoryChannelMsgIdsByLastChatId(const std::string& channelId,
                                                                        std::int32_t count) {
    auto mark = mLastMessageIdForGetHistory.find(channelId);
    if (mark == mLastMessageIdForGetHistory.end()) return GetHistoryChannelMsgIdsByIndex(channelId, count, -1);
    const IdListPtr list = FindOr(mChannelHistoryMsgListIdMap, channelId);
    if (!list) return nullptr;
    // The mark is an id and not an index, because older pages are inserted in front and shift the
    // indexes.
    auto at = std::find(list->begin(), list->end(), mark->second);
    if (at == list->end() || at == list->begin()) return nullptr;
    return GetHistoryChannelMsgIdsByIndex(channelId, count, static_cast<std::int32_t>(at - list->begin()) - 1);
}

std::int32_t MessageData::GetCurrentShowMessageNum(const std::string& channelId) const {
    auto it = mChannelHistoryMsgIdSetMap.find(channelId);
    return it == mChannelHistoryMsgIdSetMap.end() ? 0 : static_cast<std::int32_t>(it->second.order.size());
}

std::int32_t MessageData::GetReqHistoryCount(std::int32_t channelType, const std::string& channelId,
                                             std::int32_t count) const {
    // Asks for no more than still fits: with a limit of 100 and 90 held, a count of 20 becomes 10.
    // A full channel gives 0, not a negative count.
    return std::max(std::min(count, GetChannelHistoryCount(channelType) - GetCurrentShowMessageNum(channelId)), 0);
}

std::int32_t MessageData::GetChannelHistoryCount(std::int32_t type) const {
    return mSettingInfo ? mSettingInfo->GetChannelHistoryCount(type) : Setting::SettingInfo::DefaultHistoryCount;
}

MessageData::ChannelMessages MessageData::SetHistoryChannelMsgList(Protobuf::HistoryMsgRet&& msgRet,
                                                                   bool needsReclassified) {
    Senders senders;
    for (auto& [id, sender] : *msgRet.mutable_sendusermap())
        senders.emplace(id, std::make_shared<Protobuf::SenderInfo>(std::move(sender)));
    std::vector<MessageInfoPtr> messages;
    messages.reserve(static_cast<std::size_t>(msgRet.msglist_size()));
    for (auto& message : *msgRet.mutable_msglist())
        messages.push_back(std::make_shared<Protobuf::MessageInfo>(std::move(message)));
    return Merge(senders, std::move(messages), needsReclassified, false);
}

MessageData::ChannelMessages MessageData::Merge(const Senders& senders, std::vector<MessageInfoPtr> messages,
                                                bool needsReclassified, bool local) {
    // Has to come first: DoMerge asks UserData for each sender and stores no message without one.
    UserData.RecordSenderInfo(senders);
    ChannelMessages result;
    if (messages.empty()) return result;
    if (needsReclassified) {
        std::vector<std::pair<std::string, std::vector<MessageInfoPtr>>> groups;
        for (auto& message : messages) {
            if (!message->has_commonpart() || message->commonpart().channelid().empty()) continue;
            const std::string& id = message->commonpart().channelid();
            auto group = std::find_if(groups.begin(), groups.end(), [&](const auto& g) { return g.first == id; });
            if (group == groups.end()) group = groups.insert(groups.end(), {id, {}});
            group->second.push_back(std::move(message));
        }
        for (auto& [id, group] : groups) {
            const std::int32_t type = group.front()->commonpart().channeltype();
            result.emplace_back(id, DoMerge(id, type, group, local));
        }
        return result;
    }
    // Here the first message's channel and type stand for the whole batch; the channel ids of the
    // others are not looked at.
    const auto& first = *messages.front();
    if (!first.has_commonpart() || first.commonpart().channelid().empty()) return result;
    const std::string id = first.commonpart().channelid();
    result.emplace_back(id, DoMerge(id, first.commonpart().channeltype(), messages, local));
    return result;
}

// Records no senders, so they must already be in UserData. If the channel has no stored list yet,
// the caller's vector is left sorted.
MessageData::CMessageListPtr MessageData::DoSetHistoryChannelMsgList(const std::string& channelId,
                                                                     std::int32_t channelType,
                                                                     std::vector<MessageInfoPtr>& messages) {
    return DoMerge(channelId, channelType, messages, false);
}

// A channel with a stored list takes the messages one by one at their place by id and is then cut
// to its limit. A new channel gets the sorted batch as its list, uncut and without a duplicate
// test. An empty batch or channel id gives a fresh list that isn't stored.
MessageData::CMessageListPtr MessageData::DoMerge(const std::string& channelId, std::int32_t channelType,
                                                  std::vector<MessageInfoPtr>& messages, bool local) {
    if (channelId.empty() || messages.empty()) return std::make_shared<Models::CMessageList>();
    const auto sender = [&](const Protobuf::MessageInfo& message) {
        return UserData.GetUserInfo(message.commonpart().senderuserid());
    };

    if (CMessageListPtr stored = FindOr(mChannelHistoryChatMessageMap, channelId)) {
        MergedIds& ids = mChannelHistoryMsgIdSetMap[channelId];
        // Runs from the back, so of two server messages with one id in the same batch the later is
        // taken and the earlier skipped as a duplicate.
        for (auto it = messages.rbegin(); it != messages.rend(); ++it) {
            // Caught per message, so that one failure is logged and the rest still merge.
            try {
                const MessageInfoPtr& message = *it;
                if (!message || !message->has_serverpart()) continue;
                const std::int64_t id = message->serverpart().messageid();
                if (!local && ids.Contains(id)) continue;
                if (auto found = sender(*message)) {
                    // The stored list stays in id order: each message goes in
                    // after the equal ids, so a push (the new tail) appends.
                    const auto at = std::upper_bound(stored->begin(), stored->end(), id,
                                                     [](std::int64_t v, const Models::CMessagePtr& m) { return v < m->MessageID(); });
                    stored->insert(at, std::make_shared<CMessage>(message, std::move(found)));
                }
                // Recorded even if no sender was found, so a later server copy of the message is
                // skipped too.
                ids.Insert(id, local);
            } catch (const std::exception& e) {
                LogUtil::Error(e.what());
            }
        }
        // A negative setting becomes 0 before the cast; unsigned, it would be a huge limit.
        const auto limit = static_cast<std::size_t>(std::max(GetChannelHistoryCount(channelType), 0));
        // The lowest ids go: 1, 2, 4, 5 with a limit of 3 and an arriving 3 end as 3, 4, 5. A
        // message older than all of a full list is inserted and dropped in the same call.
        if (stored->size() > limit) stored->erase(stored->begin(), stored->end() - static_cast<std::ptrdiff_t>(limit));
        ids.Trim(limit);
        return stored;
    }

    // Add only appends, and later merges use binary search on both lists, so the ascending order
    // is set up here.
    SortMessages(messages);
    auto stored = std::make_shared<Models::CMessageList>();
    MergedIds ids;
    for (const MessageInfoPtr& message : messages) {
        try {
            // Without a server part a message has no id to be kept by.
            if (!message || !message->has_serverpart()) continue;
            if (message->has_commonpart()) {
                if (auto found = sender(*message)) stored->push_back(std::make_shared<CMessage>(message, std::move(found)));
            }
            ids.Add(message->serverpart().messageid(), local);
        } catch (const std::exception& e) {
            LogUtil::Error(e.what());
        }
    }
    mChannelHistoryChatMessageMap[channelId] = stored;
    mChannelHistoryMsgIdSetMap[channelId] = std::move(ids);
    return stored;
}

// With history ids 10, 20, 30 the made-up id is 31. The history list isn't changed, so a second
// local message gets 31 as well and is placed behind the first.
Protobuf::MessageInfoServerPart MessageData::DefaultServerPart(const std::string& channelId) const {
    Protobuf::MessageInfoServerPart part;
    const IdListPtr list = FindOr(mChannelHistoryMsgListIdMap, channelId);
    part.set_messageid(list && !list->empty() ? list->back() + 1 : kNoHistoryId);
    part.set_servertime(Utils::CUtil::GetCurrentTimeStampMs());
    part.set_messageindex(0);
    return part;
}

MessageData::MessageInfoPtr MessageData::OnSendMessage(std::optional<Protobuf::MessageInfoServerPart> serverPart,
                                                       Protobuf::MessageInfoCommonPart commonPart) {
    Senders senders;
    // An unknown sender leaves the map empty; the message is still returned, but Merge puts no
    // entry for it in the list.
    if (commonPart.senderuserid() != 0) {
        if (auto sender = UserData.GetUserInfo(commonPart.senderuserid())) senders.emplace(commonPart.senderuserid(), sender);
    }
    const bool local = !serverPart.has_value();
    // The order of the two assignments below matters: the first may read the channel id that the
    // second moves away.
    auto message = std::make_shared<Protobuf::MessageInfo>();
    *message->mutable_serverpart() = local ? DefaultServerPart(commonPart.channelid()) : std::move(*serverPart);
    *message->mutable_commonpart() = std::move(commonPart);
    Merge(senders, {message}, false, local);
    return message;
}

// Without sender info in the push, the sender must be known already; with it, the new record
// replaces the one held for that id.
MessageData::MessageInfoPtr MessageData::OnPushNewMessage(Protobuf::NewMessagePush&& push) {
    Senders senders;
    auto message = std::make_shared<Protobuf::MessageInfo>(std::move(*push.mutable_messageinfo()));
    if (push.has_senderinfo()) {
        auto sender = std::make_shared<Protobuf::SenderInfo>(std::move(*push.mutable_senderinfo()));
        const auto type = message->commonpart().type();
        // Game and system messages are shown as from whoever pushed them.
        if (type == Protobuf::GameDefine || type == Protobuf::System)
            message->mutable_commonpart()->set_senderuserid(sender->userid());
        senders.emplace(sender->userid(), std::move(sender));
    }
    Merge(senders, {message}, false, false);
    return message;
}

Models::CMessageList MessageData::OnDeleteMessage(const Protobuf::DeleteMsgPush* data) {
    Models::CMessageList deleted;
    if (!data || data->channelid().empty()) return deleted;
    const CMessageListPtr stored = FindOr(mChannelHistoryChatMessageMap, data->channelid());
    if (!stored) return deleted;
    // A protobuf map has no defined iteration order, so the pairs are copied out and sorted.
    std::vector<std::pair<std::int64_t, std::int32_t>> entries(data->deletemap().begin(), data->deletemap().end());
    std::sort(entries.begin(), entries.end());
    for (const auto& [id, deleteType] : entries) {
        auto found = std::find_if(stored->begin(), stored->end(), [id = id](const auto& m) { return m->MessageID() == id; });
        if (found == stored->end()) continue;
        (*found)->MessageInfo()->mutable_commonpart()->set_deletetype(deleteType);
        deleted.push_back(*found);
    }
    return deleted;
}

bool MessageData::HasMessage(const std::string& channelId, std::int64_t messageId) const {
    const auto found = mChannelHistoryMsgIdSetMap.find(channelId);
    return found != mChannelHistoryMsgIdSetMap.end() && found->second.Contains(messageId);
}

MessageData::CMessageListPtr MessageData::GetHistoryChatMessageList(const std::string& channelId) const {
    return FindOr(mChannelHistoryChatMessageMap, channelId);
}

// Lists handed out earlier stay alive with their holders but no longer grow, as the next message
// starts a new list. The senders are kept.
void MessageData::LeaveChannel(const std::string& channelId) {
    mChannelHistoryMsgListIdMap.erase(channelId);
    mChannelHistoryMsgIdSetMap.erase(channelId);
    mChannelHistoryChatMessageMap.erase(channelId);
    mReadMarkMessageIdMap.erase(channelId);
}

void MessageData::Clear() {
    mChannelHistoryMsgListIdMap.clear();
    mChannelHistoryMsgIdSetMap.clear();
    mChannelHistoryChatMessageMap.clear();
    mReadMarkMessageIdMap.clear();
    UserData.Clear();
}

// Stable, so messages with equal ids keep the order they came in.
void MessageData::SortMessages(std::vector<MessageInfoPtr>& messages) { std::stable_sort(messages.begin(), messages.end(), ById); }

}  // namespace Lumenbay::Chat::Storage
