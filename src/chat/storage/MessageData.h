#pragma once

#include "chat/models/CMessage.h"
#include "chat/models/ChatRecords.h"
#include "chat/schema/Protobuf.h"
#include "chat/setting/SettingInfo.h"
#include "chat/storage/EmojiData.h"
#include "chat/storage/UserData.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Lumenbay::Chat::Storage {

// The messages of each channel, its history ids, paging and read marks,
// with the sender and emoji stores. Messages, senders and lists are held,
// not copied: a list handed out is the stored one. Main thread only.
class MessageData {
public:
    using MessageInfoPtr = std::shared_ptr<Protobuf::MessageInfo>;
    using IdList = std::vector<std::int64_t>;
    using IdListPtr = std::shared_ptr<IdList>;
    using CMessageListPtr = std::shared_ptr<Models::CMessageList>;
    // Per channel, in the order the channels first appeared.
    using ChannelMessages = std::vector<std::pair<std::string, CMessageListPtr>>;

    MessageData(std::shared_ptr<Protobuf::UserInfo> user, std::shared_ptr<const Setting::SettingInfo> setting);

    Storage::EmojiData EmojiData;
    Storage::UserData UserData;

    const std::optional<Models::MutedData>& Mute() const noexcept { return mMute; }
    void SetMute(std::optional<Models::MutedData> mute) { mMute = std::move(mute); }
    // A negative duration mutes for good (deadline -1).
    void UpdateMuted(const Protobuf::MutedPush* push);

    void SetHistoryChannelMsgIdList(const google::protobuf::RepeatedPtrField<Protobuf::HistoryMsgIdInfo>& infos);
    bool IsInHistory(const std::string& channelId) const;

    // Only rises; -1 is ignored.
    void SetReadMark(const std::string& channelId, std::int64_t readMark);
    std::optional<std::int64_t> GetReadMark(const std::string& channelId) const;

    IdListPtr GetHistoryChannelMsgIdsByIndex(const std::string& channelId, std::int32_t count, std::int32_t startIndex);
    void UpdateLastGetHistoryMessageId(const std::string& channelId, std::int64_t messageId);
    IdListPtr GetHistoryChannelMsgIdsByLastChatId(const std::string& channelId, std::int32_t count);

    std::int32_t GetCurrentShowMessageNum(const std::string& channelId) const;
    std::int32_t GetReqHistoryCount(std::int32_t channelType, const std::string& channelId, std::int32_t count) const;
    std::int32_t GetChannelHistoryCount(std::int32_t type) const;

    // Takes the messages and senders out of the answer.
    ChannelMessages SetHistoryChannelMsgList(Protobuf::HistoryMsgRet&& msgRet, bool needsReclassified);
    CMessageListPtr DoSetHistoryChannelMsgList(const std::string& channelId, std::int32_t channelType,
                                               std::vector<MessageInfoPtr>& messages);

    // The id after the channel's last history id, or -9998; a message given
    // one is a local record (see OnSendMessage).
    Protobuf::MessageInfoServerPart DefaultServerPart(const std::string& channelId) const;
    // Records a sent message. Without a server part it is a local record:
    // its made-up id is not a duplicate of anything and makes nothing one.
    MessageInfoPtr OnSendMessage(std::optional<Protobuf::MessageInfoServerPart> serverPart,
                                 Protobuf::MessageInfoCommonPart commonPart);
    MessageInfoPtr OnPushNewMessage(Protobuf::NewMessagePush&& push);
    // Marks the stored messages named by the notice, in ascending id order,
    // and gives them; they stay in the store.
    Models::CMessageList OnDeleteMessage(const Protobuf::DeleteMsgPush* data);

    // Whether the channel's store holds a server message of that id (the
    // duplicate test merging applies).
    bool HasMessage(const std::string& channelId, std::int64_t messageId) const;
    // The stored list itself; none without messages.
    CMessageListPtr GetHistoryChatMessageList(const std::string& channelId) const;

    void LeaveChannel(const std::string& channelId);
    void Clear();

    static void SortMessages(std::vector<MessageInfoPtr>& messages);
    // Never 0: not a strict order, so no sort may use it.
    static int MsgComparator(std::int64_t a, std::int64_t b) { return a < b ? -1 : 1; }

private:
    // The ids merged into a channel, ascending, with a count per id of the
    // server's ones for the duplicate test.
    struct MergedIds {
        struct Entry {
            std::int64_t id;
            bool local;
        };
        std::vector<Entry> order;
        std::unordered_map<std::int64_t, int> server;

        bool Contains(std::int64_t id) const { return server.contains(id); }
        void Add(std::int64_t id, bool local);
        // Keeps `order` ascending.
        void Insert(std::int64_t id, bool local);
        // Drops the lowest ids beyond `limit`; `order` must be ascending.
        void Trim(std::size_t limit);
    };

    using Senders = std::map<std::int64_t, Storage::UserData::SenderPtr>;

    ChannelMessages Merge(const Senders& senders, std::vector<MessageInfoPtr> messages, bool needsReclassified,
                          bool local);
    CMessageListPtr DoMerge(const std::string& channelId, std::int32_t channelType,
                            std::vector<MessageInfoPtr>& messages, bool local);

    std::unordered_map<std::string, CMessageListPtr> mChannelHistoryChatMessageMap;
    std::unordered_map<std::string, MergedIds> mChannelHistoryMsgIdSetMap;
    std::unordered_map<std::string, IdListPtr> mChannelHistoryMsgListIdMap;
    std::unordered_map<std::string, std::int64_t> mLastMessageIdForGetHistory;
    std::unordered_map<std::string, std::int64_t> mReadMarkMessageIdMap;
    std::shared_ptr<const Setting::SettingInfo> mSettingInfo;
    std::optional<Models::MutedData> mMute;
};

}  // namespace Lumenbay::Chat::Storage
