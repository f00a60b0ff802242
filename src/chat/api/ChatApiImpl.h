/*
 * Declares the abstract core that a game's chat client derives from and defines its typed request
 * path. A derived class supplies settings, user records, the clock and the web socket through pure
 * virtual methods, and the core calls back into it as the session advances. State arrives in
 * stages: Init brings settings and app info, Connect the user, the stores and the transport, and a
 * login push the login data. Accessors can therefore be null or empty until their stage has run.
 * SendRequest needs a transport and a login, and sends failures to the caller's error callback and
 * then to the OnError hook.
 */
#pragma once

#include "chat/api/Callbacks.h"
#include "chat/api/IChatApi.h"
#include "chat/api/IFriendApi.h"
#include "chat/common/codec/JsonHelper.h"
#include "chat/common/codec/PBUtil.h"
#include "chat/common/log/LogUtil.h"
#include "chat/common/timer/CTimer.h"
#include "chat/models/CError.h"
#include "chat/models/CMessage.h"
#include "chat/models/ChannelKey.h"
#include "chat/models/ChatRecords.h"
#include "chat/net/IWebSocket.h"
#include "chat/net/websocket/Transport.h"
#include "chat/schema/Protobuf.h"
#include "chat/setting/ChatRemoteConfig.h"
#include "chat/setting/FeatureConfigs.h"
#include "chat/setting/SettingInfo.h"
#include "chat/storage/ChannelData.h"
#include "chat/storage/MessageData.h"

#include <cstdint>
#include <exception>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Lumenbay::Chat::Api {

// The abstract chat core: life cycle, the connection to the chat service,
// requests and pushes, channel membership and history. The game derives
// from it (through the chat controller) and supplies the hooks. Main thread
// only. Virtual members are declared in their slot order.
class ChatApiImpl : public IChatApi {
public:
    using Object = Net::Websocket::Object;
    using UserInfoPtr = std::shared_ptr<Protobuf::UserInfo>;

    // Taken from the sender store's constant, so that the core and the store cannot disagree about
    // which sender is the system.
    static constexpr std::int64_t SystemUid = Storage::UserData::SystemUid;

    ChatApiImpl();
    // Does not run Exit. At this point the derived part is already destroyed, and Exit calls the
    // pure virtual GetFriendApi, so an owner that wants OnExit and the friend API's Exit has to
    // call Exit beforehand.
    ~ChatApiImpl() override;
    // Callbacks capture the address of this object, and a copy would share mAlive: destroying one
    // of the two would then leave the token valid for callbacks that point at the destroyed one.
    ChatApiImpl(const ChatApiImpl&) = delete;
    ChatApiImpl& operator=(const ChatApiImpl&) = delete;

    // Stops whatever ran, then takes the settings and app info afresh.
    void Init() override;
    // Clears the client and closes the connection; no reconnect follows.
    void Exit() override;
    // Gives the transport its turn and does nothing before the first connection. It is final, so a
    // derived class cannot replace it and leave the transport without updates.
    void Update() final;

    // --- state -------------------------------------------------------------
    const std::shared_ptr<const Setting::SettingInfo>& SettingInfo() const noexcept { return mSettingInfo; }
    // Filled by Init and kept through Exit, so a value here does not show that the client is
    // running.
    const std::optional<Protobuf::AppInfo>& AppInfo() const noexcept { return mAppInfo; }
    // Survives Clear, which is what lets Reconnect log the same user in again without asking the
    // game.
    const UserInfoPtr& UserInfo() const noexcept { return mUserInfo; }
    // The core keeps ownership. The pointer is null until the first Connect; after that a
    // reconnect empties the store but leaves the object, and so the pointer, in place.
    Storage::ChannelData* ChannelData() const noexcept { return mChannelData.get(); }
    Storage::MessageData* MessageData() const noexcept { return mMessageData.get(); }
    // Dropped by Clear, so a reconnect leaves this null until the configuration is set anew.
    const std::shared_ptr<const Setting::ChatRemoteConfig>& ChatRemoteConfig() const noexcept { return mChatRemoteConfig; }
    // Also filled after a failed login, so a value does not mean the user is logged in; IsLogin
    // looks at the result inside.
    const std::optional<Models::LoginData>& LoginData() const noexcept { return mLoginData; }

    // --- requests ----------------------------------------------------------
    // Settings, user and a successful login; else SdkNotInit or NotLogin,
    // logged and handed to onError.
    bool IsReady(const Api::Error& onError = {});

    // Sends one request. An answer whose result head fails (unless
    // careAboutSuccess is false) becomes a CError for onError and OnError.
    template <class T>
    void SendRequest(std::string_view msgId, const google::protobuf::Message& msgData, Success<const T&> onSuccess,
                     Api::Error onError = {}, bool careAboutSuccess = true);

    // --- identity and channel ids -----------------------------------------
    std::int64_t Uid() const;
    // Zero until Init has read the settings.
    std::int32_t AppId() const;
    // Uid is 0 while no user is set, so the answer means something only after Connect.
    bool IsSelf(std::int64_t id) const { return id == Uid(); }
    // True from a successful login push until the next Clear. An open connection alone is not
    // enough.
    bool IsLogin() const;
    // Not const, because the first call fills the cache. Copy the string if it has to outlast a
    // reconnect or an Exit.
    const std::string& WorldChannelId();
    const std::string& LongTermActivityChannelId();
    std::string AllianceChannelId() const;
    std::string AllianceAnnounceChannelId() const;
    bool IsInAlliance() const;
    std::string ConvertUidToChannelId(std::int64_t id) const;
    std::optional<std::int64_t> ConvertChannelIdToUid(const std::string& channelId) const;
    static bool IsSystemUid(std::int64_t uid) { return uid == SystemUid; }
    static bool IsDynamicChannel(Models::ChannelType type) { return Models::IsDynamic(type); }
    // Zero before the first Connect, when there is no channel store to ask.
    std::int32_t GetFixedChannelCount() const;
    // Returned by value, so the caller may join or leave channels while walking the list.
    std::vector<Models::ChannelKey> GetAllChannels() const;

    // --- game users --------------------------------------------------------
    // The game's record of a user, read from the user's `userExtra` JSON;
    // none when there is no record or it does not read as T.
    template <class T>
    std::optional<T> TryGetGameUser(std::int64_t id) {
        return DecodeGameUser<T>(TryGetGameUserExtra(id));
    }
    template <class T>
    void GetGameUser(std::int64_t id, Success<std::optional<T>> onSuccess) {
        // The callback is moved into the lambda, so the answer may come after this call has
        // returned. The lambda captures no `this` and DecodeGameUser is static, so it needs no
        // liveness token.
        GetGameUserExtra(id, [onSuccess = std::move(onSuccess)](const std::optional<std::string>& extra) {
            // A missing or unreadable record still calls back, with none, so the caller can tell
            // that the lookup is over.
            if (onSuccess) onSuccess(DecodeGameUser<T>(extra));
        });
    }

    // --- channels, configuration and history ------------------------------
    bool IsInChannel(std::int32_t type, const std::string& channelId) const;
    std::vector<std::string> GetChannelIds(std::int32_t type) const;
    std::optional<std::int32_t> GetChannelHistoryCount(std::int32_t type) const;
    bool IsChannelInHistory(const std::string& channelId) const;
    std::optional<std::int64_t> GetChannelReadMark(const std::string& channelId) const;
    void InitEmojis() {}

    // First step of the chain that an init push starts. The next step begins inside this callback,
    // so a path that did not call it would keep OnInitialized from running.
    void ReqConfig(Success<bool> onSuccess);
    // Second step of the same chain. It is called there with an empty error callback, so onError
    // has to be tested before use.
    void JoinChannelAfterLogin(Success<bool> onSuccess, Api::Error onError);
    void ExitAndCleanChannelData(const std::vector<Models::ChannelType>& concernedTypes,
                                 const std::optional<std::vector<std::string>>& excludes);
    void ReqJoinChannel(const std::vector<Protobuf::WantJoinChannel>& channels, Success<bool> onSuccess,
                        Api::Error onError);
    void ReqJoinChannel(const Protobuf::JoinChannelReq& req, Success<bool> onSuccess, Api::Error onError);
    void ReqExitChannels(const std::vector<Protobuf::CommonChannel>& channels,
                         Success<const Protobuf::ExitChannelRet&> onSuccess, Api::Error onError);
    // Also called while an init push is handled, for groups no longer in normal status, with an
    // empty onError.
    void ReqExitChannel(std::int32_t type, const std::string& channelId,
                        Success<const Protobuf::ExitChannelRet&> onSuccess, Api::Error onError);
    // Called for a channel update push just before the ChannelUpdatePush hook, so what is changed
    // here is visible to the game there.
    void OnChannelUpdate(const Protobuf::ChannelUpdatePush& data);

    // Last step of the start-up chain. Only its first answer triggers OnInitialized; further ones
    // find mOnInitialized already set.
    void ReqHistoryMsgAfterJoin(Success<bool> onSuccess);
    void ReqHistoryMsgIds(const std::map<std::string, std::int64_t>& map, Success<bool> onSuccess, Api::Error onError);
    void ReqHistoryMsgIdsByChannel(const std::vector<std::string>& channels, Success<bool> onSuccess,
                                   Api::Error onError);
    void ReqHistoryMsgByChannelId(std::int32_t channelType, const std::string& channelId, Success<bool> onSuccess,
                                  Api::Error onError);
    void ReqHistoryMsgByChannelIds(std::int32_t channelType, const std::vector<std::string>& channelIds,
                                   Success<bool> onSuccess, Api::Error onError);
    void ReqHistoryMsg(std::int32_t channelType, const std::vector<std::int64_t>& ids, Success<bool> onSuccess,
                       Api::Error onError, bool isBatch);

    // These handlers receive a reference into the push that is being dispatched. It is sure to be
    // valid only during the call, so whatever is kept or used in a later callback has to be
    // copied.
    void HandleNewMessagePush(const Protobuf::NewMessagePush& push);
    void HandleEmojiReplyPush(const Protobuf::EmojiReplyPush& push);
    void HandleDeleteMsgPush(const Protobuf::DeleteMsgPush& push);
    // Raises the stored read mark on success (never lowers it).
    void ReqSetChannelReadMark(const std::string& channelId, std::int64_t messageId, Success<bool> onSuccess,
                               Api::Error onError);

    // --- sending -----------------------------------------------------------
    using Extra = std::optional<Protobuf::MessageExtraInfo>;

    // The error callback has no default in the sending methods, so a caller with no interest in
    // failures passes an empty one explicitly.
    void ReqSendChatMsgToWorld(const std::string& content, std::int32_t messageType, Success<bool> onSuccess,
                               Api::Error onError, std::int32_t gameType = 0, Extra extra = std::nullopt);
    void ReqSendChatMsgToAlliance(const std::string& content, std::int32_t messageType, Success<bool> onSuccess,
                                  Api::Error onError, std::int32_t gameType = 0, Extra extra = std::nullopt);
    void ReqSendChatMsgToAllianceAnnounce(const std::string& content, std::int32_t messageType, Success<bool> onSuccess,
                                          Api::Error onError, std::int32_t gameType = 0, Extra extra = std::nullopt);
    void ReqSendChatMsgToPrivate(std::int64_t receiverId, const std::string& content, std::int32_t messageType,
                                 Success<bool> onSuccess, Api::Error onError, std::int32_t gameType = 0,
                                 Extra extra = std::nullopt);
    void ReqSendChatMsgToLongTermActivity(const std::string& content, std::int32_t messageType, Success<bool> onSuccess,
                                          Api::Error onError, std::int32_t gameType = 0, Extra extra = std::nullopt);
    void ReqSendChatMsgToCustomChannel(const std::string& channelId, const std::string& content,
                                       std::int32_t messageType, Success<bool> onSuccess, Api::Error onError,
                                       std::int32_t gameType = 0, Extra extra = std::nullopt);
    void ReqSendChatMsgToDisposableChannel(const std::string& channelId, const std::string& content,
                                           std::int32_t messageType, Success<bool> onSuccess, Api::Error onError,
                                           std::int32_t gameType = 0, Extra extra = std::nullopt);
    void ReqSendChatMsgToGroup(const std::string& channelId, const std::string& content, std::int32_t messageType,
                               Success<bool> onSuccess, Api::Error onError, std::int32_t gameType = 0,
                               Extra extra = std::nullopt);
    // Takes channel type and id directly, and gameType has no default here. The trailing optionals
    // are positional: to pass serverId, a caller also has to fill receiverId, extra, openId and
    // senderId, using nullopt where there is no value.
    void ReqSendChatMsg(std::int32_t channelType, const std::string& channelId, const std::string& content,
                        std::int32_t messageType, Success<bool> onSuccess, Api::Error onError, std::int32_t gameType,
                        std::optional<std::int64_t> receiverId = std::nullopt, Extra extra = std::nullopt,
                        std::optional<std::string> openId = std::nullopt,
                        std::optional<std::int64_t> senderId = std::nullopt,
                        std::optional<std::int64_t> serverId = std::nullopt);
    // The sender id is 32 bits wide here but 64 bits in ReqSendChatMsg, so only ids up to
    // 2147483647 fit.
    void ReqSendSystemMessage(std::int32_t channelType, const std::string& channelId, const std::string& content,
                              Success<bool> onSuccess, Api::Error onError, std::int32_t gameType, bool validateJson,
                              std::optional<std::int32_t> senderId = std::nullopt,
                              std::optional<std::int32_t> senderServer = std::nullopt);
    void ReqBatchSendChatMsg(std::int32_t channelType, const std::vector<Protobuf::BatchReceiveList>& receiverList,
                             const std::string& content, std::int32_t messageType, Success<bool> onSuccess,
                             Api::Error onError, std::int32_t gameType = 0, Extra extra = std::nullopt);
    void ReqBatchSendChatMsgToPrivate(const std::vector<std::int64_t>& receiverIds, const std::string& content,
                                      std::int32_t messageType, Success<bool> onSuccess, Api::Error onError,
                                      std::int32_t gameType = 0, Extra extra = std::nullopt);
    // None when the send may go; starts the channel type's cooldown then.
    std::optional<Models::CError> ChatLimitValidator(std::int32_t channelType, const std::string& content,
                                                     std::int32_t gameType);
    void PostSendMessage(std::optional<Protobuf::MessageInfoServerPart> serverPart,
                         Protobuf::MessageInfoCommonPart commonPart, const Protobuf::CommonResult& result);

    // --- extras ------------------------------------------------------------
    Models::MessageExtraWrapper PackAtExtra(const std::string& content, const std::vector<Protobuf::UserInfo>& users);
    Protobuf::MessageExtraInfo PackReplyExtra(const Protobuf::MessageInfo& replyMsg);
    Models::MessageExtraWrapper PackReplyAtExtra(const Protobuf::MessageInfo& replyMsg, const std::string& content,
                                                 const std::vector<Protobuf::UserInfo>& users);
    static std::optional<Protobuf::MessageExtraInfo> DecodeMessageExtra(const std::optional<std::string>& extra);
    bool IsAtMe(const Models::CMessage& msg) const;
    bool IsSelfMessage(std::optional<std::int64_t> userId) const;
    static int GetMessageIndex(const Models::CMessageList* data, std::optional<std::int64_t> id);

    // --- groups, users, reports, translation --------------------------------
    void ReqCreateGroup(const std::string& name, const std::string& pic, const std::vector<std::int64_t>& userIds,
                        Success<std::optional<Models::ChannelKey>> onSuccess, Api::Error onError);
    void ReqQueryGroupMember(const Models::ChannelKey& channel,
                             Success<const std::vector<Protobuf::SenderInfo>&> onSuccess, Api::Error onError);
    void ReqModifyGroupName(const Models::ChannelKey& channel, const std::string& groupName,
                            Success<const Models::CommonResult&> onSuccess, Api::Error onError);
    void ReqModifyGroupMember(const Models::ChannelKey& channel, bool add, const std::vector<std::int64_t>& uIds,
                              Success<const Protobuf::ModifyGroupMemberRet&> onSuccess, Api::Error onError);
    void ReqModifyGroupStatus(const Models::ChannelKey& channel, std::int32_t status,
                              Success<const Protobuf::ModifyGroupStatusRet&> onSuccess, Api::Error onError);
    void ReqModifyGroupAdmins(const Models::ChannelKey& channel, const std::optional<std::vector<std::int64_t>>& admins,
                              Success<const Protobuf::ModifyGroupAdminsRet&> onSuccess, Api::Error onError);
    void ReqModifyGroupOwner(const Models::ChannelKey& channel, std::int64_t uid,
                             Success<const Protobuf::ModifyGroupOwnerRet&> onSuccess, Api::Error onError);
    void ReqUserList(const std::vector<std::int64_t>& userIdList,
                     Success<const std::vector<Protobuf::UserInfo>&> onSuccess, Api::Error onError);
    void ReqUserInfo(std::int64_t id, Success<const std::optional<Protobuf::UserInfo>&> onSuccess, Api::Error onError);
    void ReqUpdateUserInfo(Protobuf::UserInfo userInfo, Success<const Protobuf::UserInfo&> onSuccess,
                           Api::Error onError);
    void ReqReportRemainTimes(std::int64_t uid, Success<std::int64_t> onSuccess, Api::Error onError);
    void ReqReport(std::int64_t msgId, std::int64_t reportedUserId, const std::string& userName,
                   const std::string& headPic, std::int32_t source, const std::string& channelId,
                   const std::vector<std::int32_t>& reasons, Success<const Protobuf::MessageReportRet&> onSuccess,
                   Api::Error onError, const std::string& language = "");
    bool IsInGroup() const;
    Storage::UserData::SenderPtr TryGetSenderInfo(std::optional<std::int64_t> id) const;
    // Answers at once from the sender store when it can; any failure gives
    // none.
    void GetSenderInfo(std::int64_t id, Success<const std::optional<Protobuf::UserInfo>&> onSuccess);
    // The callbacks run on a worker of the chat library, not on the main
    // thread.
    void Translate(const std::string& content, Success<const std::optional<std::string>&> onSuccess,
                   const std::string& targetLanguage, Api::Error onError);

protected:
    // Takes the user and starts the connection routine.
    void Connect(Protobuf::UserInfo userInfo);

    // 1, 2: the game's record of a user as its `userExtra` text; none when
    // there is none.
    virtual std::optional<std::string> TryGetGameUserExtra(std::int64_t id) = 0;
    // GetGameUser answers only when this calls back. An override that finds no record should
    // therefore call onSuccess with none instead of staying silent.
    virtual void GetGameUserExtra(std::int64_t id, Success<const std::optional<std::string>&> onSuccess) = 0;
    // 3
    virtual void OnChatMessageChange(std::int32_t channelType, const std::string& channelId,
                                     MessageChangeType changeType, const Storage::MessageData::CMessageListPtr& messageList,
                                     const Models::CMessagePtr& newMessage,
                                     const std::shared_ptr<Protobuf::SenderInfo>& senderInfo,
                                     const Protobuf::CommonResult* responseResult) = 0;

public:
    // 4
    virtual IFriendApi* GetFriendApi() = 0;

protected:
    // 5..7
    virtual std::string GetWorldChannelKey() = 0;
    // Asked once in each Init, and the result is then held as const. A changed setting takes
    // effect only through another Init.
    virtual Setting::SettingInfo GetSettingInfo() = 0;
    // Called after the settings are stored, so an override can already read SettingInfo().
    virtual Protobuf::AppInfo GetAppInfo() = 0;

public:
    // 8: Unix milliseconds.
    virtual std::int64_t GetCurrentTimestamp() = 0;

protected:
    // 9
    virtual std::shared_ptr<Net::IWebSocket> CreateWebSocket(const std::string& url,
                                                             const Net::Websocket::Headers& headers) = 0;
    // 10..24
    virtual void OnLogin(const Models::LoginData& loginData);
    // Runs last in Init, when settings, app info, friend API and log are set up, so a derived
    // class may call Connect from here.
    virtual void OnInit() {}
    // Init begins with Exit, so this also runs before the very first OnInit and has to cope with
    // nothing having been started. The stores are already emptied and the login data is gone by
    // then.
    virtual void OnExit() {}
    virtual Protobuf::DeviceInfo GetDeviceInfo();
    // The base version only writes the log, with its own text for known codes. An override
    // receives the untranslated message and loses that log line unless it calls the base.
    virtual void OnError(std::int32_t code, const std::string& msg);
    virtual void OnReqJoinAllianceChannel(Protobuf::WantJoinChannel& channel);
    // A default-constructed configuration applies unless the game overrides this.
    virtual Setting::ChatFeatureConfig GetChatFeatureConfig() { return {}; }
    virtual void OnEmojiReplyPush(const Protobuf::EmojiReplyPush& data);
    virtual void OnDeleteMessagePush(std::int32_t channelType, const std::string& channelId,
                                     const Models::CMessageList& messages);
    virtual void ChannelUpdatePush(const Protobuf::ChannelUpdatePush& push);
    // Runs once per init push, so it can run again after a reconnect. What it throws is caught and
    // logged.
    virtual void OnInitialized() {}
    // Reconnecting is already disabled when this runs. An OnError call with the OtherLogin code
    // follows, even if the override throws.
    virtual void OnAnotherLogin() {}
    virtual void OnJoinGroupChannel(const Models::ChannelKey& key);
    virtual void OnGroupChannelDataUpdate(const Protobuf::ChannelData& data);
    virtual void OnExitGroupChannel(const Models::ChannelKey& key);

    // Reports an error through OnError.
    void Error(const Models::CError& error);

private:
    // Where the connection routine stands.
    enum class ConnectionStep { Idle, ClosingPrevious, Connected };

    // Static, so that a late answer can be decoded without touching the core.
    template <class T>
    static std::optional<T> DecodeGameUser(const std::optional<std::string>& extra);

    void Clear();
    void InitConnection();
    // Needs settings and user to be set, which InitConnection checks. Exceptions are left to the
    // caller, and both callers answer them with EndConnection.
    void OpenTransport();
    // Each way out of the routine has to come through here. Otherwise mConnecting stays set and
    // later InitConnection calls return without doing anything.
    void EndConnection();
    void Reconnect();
    void SendHeartBeat();
    // Reports to onError, then OnError.
    void Report(const Models::CError& error, const Api::Error& onError);
    void HandleFailedAnswer(std::string_view msgId, const Models::CommonResult* result, const Api::Error& onError);

    void HandlePush(const std::shared_ptr<const Models::IResponse<Object>>& push);
    void HandleLoginResult(const Protobuf::LoginResultPush& push);
    void HandleInitPush(const Protobuf::InitPush& push);
    void HandleAnotherLogin(const Protobuf::AnotherLoginPush& push);
    void ReqHistoryMsgByChannelId(std::int32_t channelType, const std::string& channelId, Success<bool> onSuccess,
                                  Api::Error onError, int idRequestsLeft);
    // Refuses a group operation of a user who is not the owner (or admin).
    bool HasGroupPermission(const Models::ChannelKey& channel, bool ownerOnly, const Api::Error& onError);

    // Whether a callback made for transport `generation` still speaks for
    // the current one.
    bool IsCurrent(std::uint64_t generation) const { return generation == mTransportGeneration; }
    // Capture this next to `this` and lock it before touching a member. Holding it weakly matters:
    // a strong copy in a callback would keep the token valid after the core is destroyed.
    std::weak_ptr<int> Alive() const { return mAlive; }

    // Up from Exit until the next Init; Reconnect does nothing while it is.
    bool mDestroyed = false;
    std::optional<Models::LoginData> mLoginData;
    // Set when the same user logs in elsewhere and lowered by Clear, so a fresh Init allows
    // reconnecting again.
    bool mMultiLogin = false;
    // Points to const: new settings replace the whole object, and a holder of the old pointer
    // keeps a consistent set.
    std::shared_ptr<const Setting::SettingInfo> mSettingInfo;
    std::optional<Protobuf::AppInfo> mAppInfo;
    // Shared with the message store, which takes it as its self user.
    UserInfoPtr mUserInfo;
    std::unique_ptr<Storage::ChannelData> mChannelData;
    std::unique_ptr<Storage::MessageData> mMessageData;
    // No value in these two means not built yet; an id is made on demand and dropped by Clear.
    std::optional<std::string> mLongTermActivityId;
    std::optional<std::string> mWorldChannelId;
    std::shared_ptr<const Setting::ChatRemoteConfig> mChatRemoteConfig;
    bool mOnInitialized = false;
    Common::Timer::CTimer mChatTimer;
    // Stays set for as long as the connection is open, not just while it is being opened.
    bool mConnecting = false;
    // Still set after Exit; the next connection run waits for it to close and then releases it.
    std::shared_ptr<Net::Websocket::Transport> mTransport;

    ConnectionStep mStep = ConnectionStep::Idle;
    // Changes whenever mTransport does.
    std::uint64_t mTransportGeneration = 0;
    // The wait the routine is in, kept so that its continuation lives.
    Framework::Completion<> mWaiting;
    // Callbacks that outlive the core hold this weakly.
    std::shared_ptr<int> mAlive = std::make_shared<int>(0);
};

// T is the expected answer type. Take an answer whose result has code -207 and Success false: it
// becomes a CError with -207 and the server's message, given to onError and then to OnError. With
// careAboutSuccess false the same answer goes to onSuccess, and so does one without a result head.
template <class T>
void ChatApiImpl::SendRequest(std::string_view msgId, const google::protobuf::Message& msgData,
                              Success<const T&> onSuccess, Api::Error onError, bool careAboutSuccess) {
    // Both refusals are reported before this call returns, so onError has to be ready to run while
    // the caller is still inside SendRequest.
    if (!mTransport) return Report(Models::CError::SdkNotInit, onError);
    if (!IsLogin()) return Report(Models::CError::NotLogin, onError);
    // The view may refer to text that is gone by the time the answer arrives, so the callback
    // carries its own copy.
    const std::string name(msgId);
    mTransport->SendAsync<T>(
        name, msgData,
        [this, alive = Alive(), name, onSuccess, onError, careAboutSuccess](
            std::shared_ptr<const Models::IResponse<T>> answer) {
            // With the core gone, the request ends without calling either callback. The generation
            // is not compared, so a replaced transport that still delivers an answer is heard.
            if (!alive.lock() || !answer) return;
            const auto result = answer->Result();
            if (!careAboutSuccess || (result && result->Success)) {
                // The reference is sure to hold only during the callback; copy the data to keep
                // it.
                if (onSuccess) onSuccess(answer->Data());
                return;
            }
            HandleFailedAnswer(name, result.get(), onError);
        },
        [this, alive = Alive(), onError](std::int32_t code, const std::string& message) {
            // Failures the transport reports itself carry its own code and text, and reach onError
            // and OnError in the same order as a failed answer.
            if (!alive.lock()) return;
            Report(Models::CError(code, message), onError);
        });
}

template <class T>
std::optional<T> ChatApiImpl::DecodeGameUser(const std::optional<std::string>& extra) {
    // No text means no record, so the decoder is not called and the result is none.
    if (!extra) return std::nullopt;
    return Common::Codec::PBUtil::CvtExtraToGameUser<T>(*extra);
}

}  // namespace Lumenbay::Chat::Api
