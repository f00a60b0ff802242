/*
 * Declares the chat controller a game derives from, with the records for red packets and shared
 * content. Incoming changes enter through the final overrides, pass the private message road into
 * mChatData and the counters, and reach the game through the numbered hooks and through events.
 * The public methods read that state or start requests that report back through callbacks. A
 * derived class must supply DealChatData, or it stays abstract. Lists and counters are maps keyed
 * by channel id alone, so two channel types must not share an id.
 */
#pragma once

#include "chat/api/ChatApiImpl.h"
#include "chat/common/event/CEvent.h"
#include "chat/models/ChatEnums.h"
#include "chat/models/ChatRecords.h"
#include "chat/models/CommonResult.h"
#include "platform/engine/services/OneShotTimer.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace Lumenbay::Chat::Controller {

using ChatKeyGenerator = std::function<Models::ChatActivityKey()>;

// A red packet as the game fills it; its JSON form travels as the content
// of a red-packet message.
struct RedPacketData {
    std::int32_t ID = 0;
    std::int64_t OwnerId = 0;
    std::int32_t Count = 0;
    std::string Title;
    std::string Content;
    std::string Icon;

    // Pairs each JSON key with its field. The quoted names are the message format: renaming a
    // field leaves the format as it is, while changing a quoted name changes the content that
    // other clients have to read.
    static constexpr auto JsonMembers() {
        using Common::Codec::Member;
        return std::tuple{Member("ID", &RedPacketData::ID),         Member("OwnerId", &RedPacketData::OwnerId),
                          Member("Count", &RedPacketData::Count),   Member("Title", &RedPacketData::Title),
                          Member("Content", &RedPacketData::Content), Member("Icon", &RedPacketData::Icon)};
    }
};

// A game record posted to a channel as JSON text; type and id choose where.
template <class T>
struct ChatShareInfo {
    // Has to be declared, since the constructor below would otherwise suppress it. It needs a T
    // that can be default-constructed.
    ChatShareInfo() = default;
    ChatShareInfo(std::int32_t gameType, Models::ChannelType channelType, std::string channelId, T data)
        : GameType(gameType), ChannelType(channelType), ChannelId(std::move(channelId)), Data(std::move(data)) {}

    std::int32_t GameType = 0;
    // The field has the same name as its type, hence the full Models:: spelling of the type here
    // and in the constructor.
    Models::ChannelType ChannelType = Models::ChannelType::Unknown;
    // Must be filled before sending, as SendShareMsg does nothing for an empty id.
    std::string ChannelId;
    T Data{};
};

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

    ~ChatSDKController() override;

    // Final, as are Exit and the incoming overrides further down: a game adds its behaviour
    // through the hooks and cannot leave out the steps taken here.
    void Init() final;
    // Drops the counters; the local chat data, the sessions and the key
    // generators stay.
    void Exit() final;

    // Reads 5 until the first answer to the request that OnLogin makes.
    std::int32_t ReportRemainingTimes() const noexcept { return mReportRemainingTimes; }

    // --- local chat data ----------------------------------------------------
    CMessageList GetChatData(ChannelType channel, const std::string& channelId);
    // Works out the channel id through GetChannelId and then reads as above. As the overload with
    // defaults it is also the one that a call with the channel alone picks.
    CMessageList GetChatData(ChannelType channel, std::optional<std::int64_t> receiverId = std::nullopt,
                             const std::string& activityName = "");
    // The last visible message, which need not be the last stored one: if the newest is deleted or
    // its sender blocked, the one before it is returned. Null when none is visible.
    CMessagePtr GetLatestMessage(const Models::ChannelKey& key);
    // Gives 0 when no message is visible, so test for 0 before comparing the result with another
    // time.
    std::int64_t GetChatLastMsgServerTime(ChannelType channel, std::optional<std::int64_t> receiverId = std::nullopt);

    // --- counters and red dots ----------------------------------------------
    std::int32_t GetChannelAtMeCnt(const std::string& channelId) const;
    bool IsChannelRed(ChannelType channel, bool considerAnnounce = false, const std::string& activity = "");
    // Pass the id as a std::string. A string literal converts to bool by a standard conversion,
    // which beats the one to std::string, so it would pick the overload above.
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
    bool IsInActivityChannel(const std::string& activityName);
    void UpdateActivityChannel(const std::string& name, Api::Success<bool> onSuccess, Api::Error onError = {});

    // --- alliance, channels and groups --------------------------------------
    void JoinAlliance(const Protobuf::UserInfo& userInfo, Api::Success<bool> onSuccess = {});
    void LeaveAlliance(const Protobuf::UserInfo& userInfo, Api::Success<bool> onSuccess = {}, Api::Error onError = {});
    void ExitChannel(const Models::ChannelKey& key, Api::Success<bool> onSuccess, Api::Error onError = {});
    std::vector<Models::ChannelKey> GroupChannels() const;
    std::vector<Storage::ChannelData::ChannelDataPtr> GroupChannelDataList() const;
    Storage::ChannelData::ChannelDataPtr GetGroupChannelData(const std::string& channelId) const;
    bool IsGroupOwner(const std::string& channelId, std::int64_t uid) const;
    bool IsSelfGroupOwner(const std::string& channelId) const;
    bool IsGroupAdmin(const std::string& channelId, std::int64_t uid) const;
    bool IsGroupAdmin(const std::string& channelId) const;
    void CreateGroup(const std::string& name, std::vector<std::int64_t> userIds, Api::Success<bool> onSuccess,
                     const std::string& pic = "", Api::Error onError = {});
    void GetGroupMembers(const std::string& channelId, Api::Success<const std::vector<Protobuf::UserInfo>&> onSuccess,
                         Api::Error onError = {});
    void ModifyGroupName(const std::string& channelId, const std::string& name, Api::Success<bool> onSuccess,
                         Api::Error onError = {});
    void ModifyGroupMember(const std::string& channelId, const std::vector<std::int64_t>& uids, bool add,
                           Api::Success<bool> onSuccess, Api::Error onError = {});
    void LeaveGroup(const std::string& channelId, Api::Success<bool> onSuccess, Api::Error onError = {});
    void DismissGroup(const std::string& channelId, Api::Success<bool> onSuccess, Api::Error onError = {});
    void ModifyGroupAdmin(const std::string& channelId, const std::vector<std::int64_t>& admins,
                          Api::Success<bool> onSuccess, Api::Error onError = {});
    void ModifyGroupOwner(const std::string& channelId, std::int64_t uid, Api::Success<bool> onSuccess,
                          Api::Error onError = {});

    // --- sending by purpose ----------------------------------------------------
    using MessageTypeArg = std::optional<Protobuf::MessageType>;
    // A messageType of none says that the caller names no type, which is different from passing
    // the enum's zero value. The same holds for toUserId, where 0 is a given id and none is not.
    void SendChatMsg(ChannelType channel, const std::string& content, std::int32_t gameType, Api::Success<bool> onSuccess,
                     Api::Error onError = {}, std::optional<std::int64_t> toUserId = std::nullopt,
                     const std::string& activityName = "", MessageTypeArg messageType = std::nullopt,
                     std::shared_ptr<Protobuf::MessageExtraInfo> extra = nullptr);
    // The reading side fills mentions by position (see ProcessAtExtra), so users must stand in the
    // same order as their mentions in the content.
    void SendAtMsg(ChannelType channel, const std::string& content, const std::vector<Protobuf::UserInfo>& users,
                   Api::Success<bool> onSuccess, Api::Error onError = {}, const std::string& activityName = "",
                   MessageTypeArg messageType = std::nullopt);
    // Unlike SendAtMsg, this has no defaults for the error handler, the receiver, the activity or
    // the users, so a caller has to state each of them, if only as an empty value.
    void SendReplyAtMsg(ChannelType channel, const std::string& content, const Models::CMessage& replied,
                        Api::Success<bool> onSuccess, Api::Error onError, std::optional<std::int64_t> toUserId,
                        const std::string& activityName, const std::vector<Protobuf::UserInfo>& users,
                        MessageTypeArg messageType = std::nullopt);
    void SendAtMsgToActivity(const std::string& channelId, const std::string& content,
                             const std::vector<Protobuf::UserInfo>& users, Api::Success<bool> onSuccess,
                             Api::Error onError = {}, MessageTypeArg messageType = std::nullopt);
    void SendMsgToActivityChannel(const std::string& channelId, const std::string& content, Api::Success<bool> onSuccess,
                                  MessageTypeArg messageType = std::nullopt, Api::Error onError = {},
                                  std::int32_t gameType = 0, std::shared_ptr<Protobuf::MessageExtraInfo> extra = nullptr);
    // gameType stands before onError here, while SendMsgToActivityChannel takes onError first.
    // Mind the order when a call is moved from one to the other.
    void SendMsgToGroupChannel(const std::string& channelId, const std::string& content, Api::Success<bool> onSuccess,
                               MessageTypeArg messageType = std::nullopt, std::int32_t gameType = 0,
                               Api::Error onError = {});
    void SendSystemMessage(ChannelType channel, const std::string& channelId, const std::string& content,
                           Api::Success<bool> onSuccess, Api::Error onError = {}, std::int32_t gameType = 0,
                           std::optional<std::int32_t> senderId = std::nullopt,
                           std::optional<std::int32_t> senderServer = std::nullopt);
    // Both the key and the data may be none, so a caller can hand on the result of a lookup
    // without unpacking it first.
    void SendRedPacketMessage(const std::optional<Models::ChannelKey>& key, const std::optional<RedPacketData>& data,
                              Api::Success<bool> onSuccess = {}, Api::Error onError = {});
    void SendThankMessage(const std::string& content, std::int64_t uid, ChannelType channel,
                          Api::Success<bool> onSuccess = {}, Api::Error onError = {});
    void SendRedPacketNotify(std::int32_t packetId, std::int64_t uid, const Models::ChannelKey& key,
                             Api::Success<bool> onSuccess = {}, Api::Error onError = {});
    // Turns the record into JSON and passes it on as the message content. Only this step depends
    // on T; the sending itself is left to the non-template SendShareContent.
    template <class T>
    void SendShareMsg(const std::optional<ChatShareInfo<T>>& info, Api::Success<bool> onSuccess = {},
                      Api::Error onError = {}) {
        // Neither callback is called in this case, so a caller that waits for one must check the
        // record and its channel id beforehand.
        if (!info || info->ChannelId.empty()) return;
        std::string content;
        try {
            content = Common::Codec::JsonHelper::ToJson(info->Data);
        } catch (const std::exception& e) {
            Common::Log::LogUtil::Warning(e.what());
            // Called before this method returns and with nothing sent, so the handler must be
            // ready to run inside the call.
            if (onError) onError(Models::CError::ToJsonFailed);
            return;
        }
        // The handlers can be moved because this is their last use; the failure branch above has
        // already returned.
        SendShareContent(info->GameType, info->ChannelType, info->ChannelId, content, std::move(onSuccess),
                         std::move(onError));
    }
    // The record a share message carries; none, with a warning, when its
    // content does not read as T.
    template <class T>
    static std::optional<T> ConvertShareInfoFromMessage(const Models::CMessage& message) {
        // Only the content is looked at, not the message's game type. Check that type first, since
        // the JSON of another kind of record might also read as T.
        try {
            return Common::Codec::JsonHelper::FromJson<T>(message.Content());
        } catch (const std::exception& e) {
            Common::Log::LogUtil::Warning(e.what());
            return std::nullopt;
        }
    }

    // --- game users, profile updates and reports -----------------------------
    template <class T>
    void GetGameUser(const Models::ChannelKey& key, Api::Success<std::optional<T>> onSuccess) {
        // A user id is derived only from a private channel, the kind that has a single other
        // party. For other types, or an id that yields no user, the result is none.
        const auto other = key.Type() == ChannelType::PrivateChat ? ConvertChannelIdToUid(key.ChannelId()) : std::nullopt;
        if (!other) {
            // The caller still gets an answer, at once and with none, so it need not handle
            // silence as a separate case.
            if (onSuccess) onSuccess(std::nullopt);
            return;
        }
        // The base is named outright, so this goes to the version that takes a user id and not
        // back to this overload.
        ChatApiImpl::GetGameUser<T>(*other, std::move(onSuccess));
    }
    using ChatApiImpl::GetGameUser;
    // Not immediate: sent 2,000 ms after the last call, only the last one.
    void UpdateUserInfo(const Protobuf::UserInfo& userInfo, bool immediate = false,
                        Api::Success<const Protobuf::UserInfo&> onSuccess = {});
    void Report(const Models::CMessage& message, const std::vector<std::int32_t>& reasons,
                const std::string& language = "", Api::Success<bool> onSuccess = {}, Api::Error onError = {});

protected:
    // Protected because the controller exists only as the base of a game's own class.
    ChatSDKController();

    std::optional<std::string> TryGetGameUserExtra(std::int64_t id) final;
    void GetGameUserExtra(std::int64_t id, Api::Success<const std::optional<std::string>&> onSuccess) final;

    // Entry of the message road. History changes read messageList, which may be null, while Send
    // and Push read newMessage. responseResult is looked at for Send only and may be null; change
    // types other than these four are ignored.
    void OnChatMessageChange(std::int32_t channelType, const std::string& channelId, Api::MessageChangeType changeType,
                             const Storage::MessageData::CMessageListPtr& messageList, const CMessagePtr& newMessage,
                             const std::shared_ptr<Protobuf::SenderInfo>& senderInfo,
                             const Protobuf::CommonResult* responseResult) final;
    // Shares its name with hook 3 but takes the whole login data. It asks for the report count and
    // then passes the result to that hook, which is the one a game overrides.
    void OnLogin(const Models::LoginData& loginData) final;
    // Marks stored messages with the pushed delete type instead of removing them. It does nothing
    // for channel types that CareAboutMsgDelete declines, which by default is every type but
    // AllianceAnnounce.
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
    // Like GetActivityAttachKey, this returns an empty list unless the game overrides it.
    virtual std::vector<std::string> GetAllActivityKeys();
    // 9: games that receive group system messages must supply it.
    virtual std::string TransformGroupSysMessageContent(Models::GroupSysType type,
                                                        const std::vector<std::string>& names);

    // The id of the last visible message, or none. Deleted messages and those of blocked senders
    // are passed over, so a newer id may be stored.
    std::optional<std::int64_t> GetLatestMsgId(ChannelType channel, const std::string& channelId);
    // Asked both when a message is stored and when the list is read. The first keeps blocked
    // senders out of the list, the second hides messages stored before the sender was blocked.
    bool NeedsBlockMsg(std::int32_t channel, std::int64_t uid);
    std::string CreateActivityChannelId(const std::string& name, const std::string& id) const;
    void PerformJoinActivityChannel(const std::string& name, Api::Success<bool> onSuccess, Api::Error onError = {});
    void ExitExpiredActivityChannels(const std::string& name, const std::vector<std::string>& excludes,
                                     Api::Success<bool> onSuccess, Api::Error onError = {});

    bool HasCurrentPrivateSession(const std::string& channelId) const;
    bool HasServerPrivateSession(std::optional<std::int64_t> userId) const;
    void AddLocalPrivateSession(const std::optional<Models::CPrivateSession>& session);

    // Exit leaves this map alone, so whatever a generator captures must stay valid beyond Exit,
    // until the generator is replaced or the controller ends.
    std::map<std::string, ChatKeyGenerator> ChatKeyGenerators;

private:
    using Sessions = std::vector<Models::CPrivateSession>;

    static constexpr std::int32_t DefaultReportRemaining = 5;
    static constexpr std::int32_t DefaultPrivateSessionLimit = 100;

    // The message road.
    bool NeedsFilterForPushMsg(std::int32_t channelType, const CMessagePtr& message) const;
    // The common path for histories, sends and pushes. isHistory decides whether a non-empty batch
    // replaces the list, and changeType whether the counters are refreshed. Null messages and
    // those of blocked senders are left out of both the list and the event.
    void SaveChatData(std::int32_t channelType, const std::string& channelId, const CMessageList& messages,
                      Api::MessageChangeType changeType, bool isHistory);
    // Appends the messages and returns those trimmed from the front to meet the channel's history
    // limit. The caller passes them to RefreshUnreadData, as they can no longer be found in the
    // list.
    CMessageList SetChatData(std::int32_t channelType, const std::string& channelId, CMessageList& kept);
    // This and the two methods below change the message in place and dereference it unchecked, so
    // it must not be null; SaveChatData skips null entries first. A message without MessageInfo is
    // left untouched by all three.
    void ProcessAtExtra(const CMessagePtr& message);
    void ProcessGroupSysMessage(const CMessagePtr& message);
    void ProcessRedPacketNotify(const CMessagePtr& message);
    // Filters the stored list on each call and so walks all of it, even when GetLatestMessage
    // needs only the last entry.
    CMessageList PerformGetChatData(std::int32_t channel, const std::string& channelId);
    // Neither this nor EmptyChatData creates an entry for an unknown channel, and neither touches
    // the counters; both leave a known channel with an empty list.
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
    // SaveChatData passes the batch, the length before it and the trimmed messages.
    // OnDeleteMessagePush passes only isInit as true with the channel, so formerLength is none
    // there, which is not the same as 0 for a channel that was empty.
    void RefreshUnreadData(bool isInit, std::int32_t channelType, const std::string& channelId,
                           const CMessageList& messages = {}, std::optional<std::size_t> formerLength = std::nullopt,
                           const CMessageList& deleted = {});
    void RecountUnread(std::int32_t channelType, const std::string& channelId);
    // The visible unread messages of others the channel keeps outside
    // `batch`, counted no further than `enough`.
    std::int32_t CountKeptUnread(std::int32_t channelType, const std::string& channelId, const CMessageList& batch,
                                 std::int64_t readMark, std::int32_t enough);
    void TriggerChatRedSync(std::int32_t channel, const std::string& channelId);
    void PerformUpdateReadMark(const std::string& channelId, std::int64_t messageId, Api::Success<bool> onSuccess);
    void UpdateReportRemainTimes();

    // Milliseconds that UpdateUserInfo waits after the last call: calls at 0, 500 and 1500 lead to
    // one send at 3500.
    static constexpr std::int32_t UpdateDelay = 2000;

    // Takes content that is already JSON; SendShareMsg has checked that the channel id is not
    // empty.
    void SendShareContent(std::int32_t gameType, ChannelType channel, const std::string& channelId,
                          const std::string& content, Api::Success<bool> onSuccess, Api::Error onError);

    std::vector<Protobuf::CommonChannel> PackAllianceChannel();
    void JoinAndLoad(std::vector<Protobuf::WantJoinChannel> channels, Api::Success<bool> onSuccess, Api::Error onError);
    // Logs a failed check and hands it on.
    static void Refuse(const Models::CError& error, const Api::Error& onError);
    void SendUserInfo(const Protobuf::UserInfo& userInfo, Api::Success<const Protobuf::UserInfo&> onSuccess);

    // The outcome of a one-channel exit: its entry's result.
    static bool ExitSucceeded(const Protobuf::ExitChannelRet& ret);

    // The private sessions.
    std::vector<std::int64_t> GetServerPrivateSessionIds() const;
    Models::CPrivateSession ConvertUserToSession(std::shared_ptr<Protobuf::UserInfo> user);
    // onError takes no argument here, unlike Api::Error, so a caller learns that the request
    // failed but not why.
    void GetServerPrivateSessions(Api::Success<Sessions> onSuccess, std::function<void()> onError, bool forceRefresh);
    Sessions GetPrivateLocalSessions();
    void EvictPrivateSession(Sessions& sessions, bool needsDeleteFriendSession = false);
    void DeletePrivateLocalSession(std::int64_t userId);

    // Holds hidden messages too, so its sizes are not counts of visible ones. An entry must not
    // stay null: SaveChatData and EmptyChatData dereference it unchecked, and SetChatData fills a
    // new entry at once.
    std::map<std::string, CMessageListPtr> mChatData;
    Sessions mCurrentPrivateSessions;
    // The sessions the game added here, newest first; copied in and out.
    Sessions mLocalSessionData;
    // Exit clears this map and the three below it, while mChatData stays. After Exit a channel can
    // therefore have messages but no counters until they are refreshed.
    std::map<std::string, std::int32_t> mChannelAtMeCnt;
    std::map<std::string, CMessageListPtr> mChannelAtMeMessages;
    std::map<std::string, std::int32_t> mChannelUnreadCnt;
    std::map<std::string, CMessageListPtr> mChannelUnreadRedPacket;
    // Written by the callback in UpdateReportRemainTimes, which narrows the 64-bit answer to 32
    // bits.
    std::int32_t mReportRemainingTimes = DefaultReportRemaining;
    // The pending delayed profile update. It works together with the two members below: the
    // generation tells an outdated expiry from the current one, and the token tells whether the
    // controller still exists.
    Engine::OneShotTimer::Handle mUpdateUserTimer;
    // Rises with every profile update; only the latest one's send goes out.
    std::uint64_t mUpdateUserGeneration = 0;
    // Expiries that come after the controller is gone touch nothing.
    std::shared_ptr<int> mControllerAlive = std::make_shared<int>(0);
};

}  // namespace Lumenbay::Chat::Controller
