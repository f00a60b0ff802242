#pragma once

#include "chat/api/ChatApiImpl.h"
#include "chat/common/event/CEvent.h"
#include "chat/models/ChatEnums.h"
#include "chat/models/ChatRecords.h"
#include "chat/models/CommonResult.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Lumenbay::Chat::Controller {

using ChatKeyGenerator = std::function<Models::ChatActivityKey()>;

// What the game sees of chat: the messages kept per channel, the unread,
// at-me and red-packet counters with the red dots built on them, private
// sessions and the channel naming. The game derives from it and supplies
// the hooks. Main thread only; virtual members are declared in slot order.
class ChatSDKController : public Api::ChatApiImpl {
public:
    using CMessagePtr = Models::CMessagePtr;
    using CMessageList = Models::CMessageList;
    using CMessageListPtr = std::shared_ptr<Models::CMessageList>;
    using ChannelType = Models::ChannelType;

    ~ChatSDKController() override = default;

    void Init() final;
    // Drops the counters; the local chat data, the sessions and the key
    // generators stay.
    void Exit() final;

    std::int32_t ReportRemainingTimes() const noexcept { return mReportRemainingTimes; }

    // --- local chat data ----------------------------------------------------
    CMessageList GetChatData(ChannelType channel, const std::string& channelId);
    CMessageList GetChatData(ChannelType channel, std::optional<std::int64_t> receiverId = std::nullopt,
                             const std::string& activityName = "");
    CMessagePtr GetLatestMessage(const Models::ChannelKey& key);
    std::int64_t GetChatLastMsgServerTime(ChannelType channel, std::optional<std::int64_t> receiverId = std::nullopt);

    // --- counters and red dots ----------------------------------------------
    std::int32_t GetChannelAtMeCnt(const std::string& channelId) const;
    bool IsChannelRed(ChannelType channel, bool considerAnnounce = false, const std::string& activity = "");
    bool IsChannelRed(ChannelType channel, const std::string& channelId, bool considerAnnounce = false);
    std::int32_t GetChannelRedCount(ChannelType channel, std::optional<std::int64_t> uid = std::nullopt,
                                    const std::string& activity = "");
    std::int32_t GetChannelRedCount(ChannelType channel, const std::string& channelId);
    void ClearChannelRed(ChannelType channel, std::optional<std::int64_t> uid = std::nullopt,
                         const std::string& activity = "");
    void ClearChannelUnread(ChannelType channel, const std::string& channelId);
    static bool IsRedPacketMessage(const CMessagePtr& message);
    bool HasUnreadRedPacket(const std::vector<std::string>& channelIds) const;
    void ClearUnreadRedPacket(const std::vector<std::string>& channelIds);

    // --- private sessions ---------------------------------------------------
    void GetPrivateSessions(Api::Success<const std::vector<Models::CPrivateSession>&> onSuccess,
                            bool forceRefresh = false);
    std::int32_t GetPrivateSessionLimit();
    void DeletePrivateSession(const std::string& channelId, Api::Success<bool> onSuccess = {});
    void DeletePrivateSession(std::int64_t userId, Api::Success<bool> onSuccess = {});

    // --- channel naming -----------------------------------------------------
    std::string GetChannelId(ChannelType channel, std::optional<std::int64_t> receiverId = std::nullopt,
                             const std::string& activityName = "");
    ChannelType GetChannelById(const std::string& channelId);
    std::string PrivateChannelIdPrefix() const;
    std::string GroupChannelPrefix() const;
    std::string ActivityChannelIdPrefix() const;
    void SetActivityChatKeyGenerator(const std::string& key, ChatKeyGenerator generator);
    bool IsActivityAvailable(const std::string& name);
    std::vector<std::string> GetActivityChannelIds(const std::string& name);

protected:
    ChatSDKController();

    void OnChatMessageChange(std::int32_t channelType, const std::string& channelId, Api::MessageChangeType changeType,
                             const Storage::MessageData::CMessageListPtr& messageList, const CMessagePtr& newMessage,
                             const std::shared_ptr<Protobuf::SenderInfo>& senderInfo,
                             const Protobuf::CommonResult* responseResult) final;
    void OnLogin(const Models::LoginData& loginData) final;
    void OnDeleteMessagePush(std::int32_t channelType, const std::string& channelId,
                             const Models::CMessageList& messages) final;

    // 1: every message that enters local chat data.
    virtual void DealChatData(const CMessagePtr& message) = 0;
    // 2
    virtual bool NeedsRefreshUnread(Api::MessageChangeType changeType, const CMessageList& data);
    // 3
    virtual void OnLogin(const std::shared_ptr<Models::CommonResult>& result);
    // 4
    virtual void OnMessageBlockByOthers(const Models::ChannelKey& key, const CMessagePtr& message);
    // 5
    virtual bool CareAboutMsgDelete(std::int32_t channelType);
    // 6
    virtual void OnMessageIllegalWords(const Models::ChannelKey& key, const CMessagePtr& message);
    // 7, 8
    virtual std::vector<std::string> GetActivityAttachKey(const std::string& name);
    virtual std::vector<std::string> GetAllActivityKeys();
    // 9: games that receive group system messages must supply it.
    virtual std::string TransformGroupSysMessageContent(Models::GroupSysType type,
                                                        const std::vector<std::string>& names);

    std::optional<std::int64_t> GetLatestMsgId(ChannelType channel, const std::string& channelId);
    bool NeedsBlockMsg(std::int32_t channel, std::int64_t uid);
    std::string CreateActivityChannelId(const std::string& name, const std::string& id) const;

    bool HasCurrentPrivateSession(const std::string& channelId) const;
    bool HasServerPrivateSession(std::optional<std::int64_t> userId) const;
    void AddLocalPrivateSession(const std::optional<Models::CPrivateSession>& session);

    std::map<std::string, ChatKeyGenerator> ChatKeyGenerators;

private:
    using Sessions = std::vector<Models::CPrivateSession>;

    static constexpr std::int32_t DefaultReportRemaining = 5;
    static constexpr std::int32_t DefaultPrivateSessionLimit = 100;

    // The message road.
    bool NeedsFilterForPushMsg(std::int32_t channelType, const CMessagePtr& message) const;
    void SaveChatData(std::int32_t channelType, const std::string& channelId, const CMessageList& messages,
                      Api::MessageChangeType changeType, bool isHistory);
    CMessageList SetChatData(std::int32_t channelType, const std::string& channelId, CMessageList& kept);
    void ProcessAtExtra(const CMessagePtr& message);
    void ProcessGroupSysMessage(const CMessagePtr& message);
    void ProcessRedPacketNotify(const CMessagePtr& message);
    CMessageList PerformGetChatData(std::int32_t channel, const std::string& channelId);
    void DeleteChatData(const std::string& channelId);
    void EmptyChatData(const std::string& channelId);

    // The counters.
    std::int32_t GetChannelUnreadCnt(const std::string& channelId) const;
    void SetChannelUnreadCnt(const std::string& channelId, std::int32_t count);
    void SetChannelAtMeCnt(const std::string& channelId, std::int32_t count);
    CMessageListPtr GetChannelAtMeMessages(const std::string& channelId);
    void SetChannelAtMeMessages(const std::string& channelId, CMessageListPtr list);
    CMessageListPtr GetChannelUnReadRedPacketMessages(const std::string& channelId);
    void SetChannelUnReadRedPacketMessages(const std::string& channelId, CMessageListPtr list);
    std::int64_t ReadMark(const std::string& channelId) const;
    void RefreshUnreadData(bool isInit, std::int32_t channelType, const std::string& channelId,
                           const CMessageList& messages = {}, std::optional<std::size_t> formerLength = std::nullopt,
                           const CMessageList& deleted = {});
    void RecountUnread(std::int32_t channelType, const std::string& channelId);
    void TriggerChatRedSync(std::int32_t channel, const std::string& channelId);
    void PerformUpdateReadMark(const std::string& channelId, std::int64_t messageId, Api::Success<bool> onSuccess);
    void UpdateReportRemainTimes();

    // The outcome of a one-channel exit: its entry's result.
    static bool ExitSucceeded(const Protobuf::ExitChannelRet& ret);

    // The private sessions.
    std::vector<std::int64_t> GetServerPrivateSessionIds() const;
    Models::CPrivateSession ConvertUserToSession(std::shared_ptr<Protobuf::UserInfo> user);
    void GetServerPrivateSessions(Api::Success<Sessions> onSuccess, std::function<void()> onError, bool forceRefresh);
    Sessions GetPrivateLocalSessions();
    void EvictPrivateSession(Sessions& sessions, bool needsDeleteFriendSession = false);
    void DeletePrivateLocalSession(std::int64_t userId);

    std::map<std::string, CMessageListPtr> mChatData;
    Sessions mCurrentPrivateSessions;
    // The sessions the game added here, newest first; copied in and out.
    Sessions mLocalSessionData;
    std::map<std::string, std::int32_t> mChannelAtMeCnt;
    std::map<std::string, CMessageListPtr> mChannelAtMeMessages;
    std::map<std::string, std::int32_t> mChannelUnreadCnt;
    std::map<std::string, CMessageListPtr> mChannelUnreadRedPacket;
    std::int32_t mReportRemainingTimes = DefaultReportRemaining;
};

}  // namespace Lumenbay::Chat::Controller
