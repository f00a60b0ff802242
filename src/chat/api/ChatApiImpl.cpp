/*
 * Runs the chat client from settings to a logged-in session. Init loads the settings, Connect
 * stores the user and starts the connection routine, and the transport then feeds what arrives
 * into HandlePush. A successful login push unlocks requests, and an init push fills the channel
 * and sender stores and starts a chain of configuration, joining and history that ends in
 * OnInitialized. When the transport asks for a reconnect, the session state is cleared and the
 * routine runs again for the same user. Callbacks given to the transport check a liveness token,
 * and those that act on the connection also a generation number.
 */
#include "chat/api/ChatApiImpl.h"

#include "chat/net/websocket/PBNames.h"
#include "chat/schema/Schema.h"
#include "chat/utils/CUtil.h"
#include "platform/device/SystemInfo.h"

#include <array>
#include <utility>

namespace Lumenbay::Chat::Api {

using Common::Log::LogUtil;
using Models::CError;
using Net::Websocket::PBNames;

namespace {

// Protobuf's generated name lookup gives an empty string for a number outside the enum, so
// validity is tested first and an unknown code is logged as its digits.
std::string CodeName(std::int32_t code) {
    if (Protobuf::CommonOpCode_IsValid(code)) return Protobuf::CommonOpCode_Name(static_cast<Protobuf::CommonOpCode>(code));
    return std::to_string(code);
}

// The text is a view that owns nothing, so entries have to point at string literals, which last
// for the whole run.
struct ErrorText {
    std::int32_t code;
    std::string_view text;
};

// The size has to match the number of rows. A row too many does not compile, while a row too few
// leaves a zero-filled entry, and OnError would then swap the message of code 0 for an empty text.
constexpr std::array<ErrorText, 11> kErrorTexts{{
    {-201, "未处于频道内"},
    {-202, "您已被禁言"},
    {-203, "频道链接失败"},
    {-204, "内容为空"},
    {-205, "频道已不存在"},
    {-206, "输入有敏感词，请重新输入"},
    {-207, "您的输入过于频繁，请稍后再输入"},
    {-208, "已屏蔽"},
    {-209, "您今日消息已达上限，请明日再来"},
    {-901, "今日举报次数已用完"},
    {-902, "举报已受理"},
}};

}  // namespace

ChatApiImpl::ChatApiImpl() = default;

ChatApiImpl::~ChatApiImpl() {
    // Nothing the transport still holds may reach a destroyed core.
    mAlive.reset();
    ++mTransportGeneration;
}

// --- life cycle ---------------------------------------------------------

void ChatApiImpl::Init() {
    // Exit comes first so that a second Init starts from an empty session. It also raises
    // mDestroyed, so the flag can be lowered only afterwards; left up, it would make Reconnect
    // give up.
    Exit();
    mDestroyed = false;
    Schema::Initialize();
    // Settings and app info are in place before the friend API is initialised, since it receives
    // this object and can read both from it.
    mSettingInfo = std::make_shared<const Setting::SettingInfo>(GetSettingInfo());
    mAppInfo = GetAppInfo();
    if (auto* friends = GetFriendApi()) friends->Init(*this);
    LogUtil::Init(mSettingInfo->EnableLog());
    OnInit();
}

void ChatApiImpl::Exit() {
    // Raised before anything else, so that a reconnect requested while the transport closes is
    // turned down.
    mDestroyed = true;
    Clear();
    // Not waited for; the transport stays referenced until the next routine.
    if (mTransport) mTransport->Exit();
    if (auto* friends = GetFriendApi()) friends->Exit();
    OnExit();
}

void ChatApiImpl::Update() {
    // The local copy keeps the transport alive for the whole call, even if a callback run from
    // inside it resets mTransport.
    if (auto transport = mTransport) transport->Update();
}

// Ends the session but not the client: the stores are emptied yet stay allocated, and settings,
// user and transport are kept. With the login data gone, SendRequest refuses until the next
// successful login push. The cached channel ids go too, because the app id or world key behind
// them may differ next time.
void ChatApiImpl::Clear() {
    if (mMessageData) mMessageData->Clear();
    if (mChannelData) mChannelData->Clear();
    mChatTimer.Clear();
    mChatRemoteConfig.reset();
    mLoginData.reset();
    mLongTermActivityId.reset();
    mWorldChannelId.reset();
    mMultiLogin = false;
}

void ChatApiImpl::Connect(Protobuf::UserInfo userInfo) {
    mUserInfo = std::make_shared<Protobuf::UserInfo>(std::move(userInfo));
    if (!mChannelData) mChannelData = std::make_unique<Storage::ChannelData>();
    if (!mMessageData) mMessageData = std::make_unique<Storage::MessageData>(mUserInfo, mSettingInfo);
    // The message store is built on the first call only, so a later user reaches it through this
    // line.
    mMessageData->UserData.SetSelfUserInfo(mUserInfo);
    InitConnection();
}

// --- the connection routine ---------------------------------------------
//
// Idle -> (ClosingPrevious: the last transport's Exit) -> Connected: the
// new transport's Connect, which completes when the connection has ended
// or failed to open -> Idle. mConnecting is set for the whole run.

void ChatApiImpl::InitConnection() {
    if (!mSettingInfo) {
        LogUtil::Error("聊天配置未初始化!");
        return;
    }
    if (!mUserInfo) {
        LogUtil::Error("用户信息未设置！");
        return;
    }
    // A routine that is closing the old transport or holding an open connection still counts as
    // running, so a second call starts nothing.
    if (mConnecting) return;
    mConnecting = true;
    try {
        if (mTransport) {
            mStep = ConnectionStep::ClosingPrevious;
            mWaiting = mTransport->Exit();
            mWaiting.OnCompleted([this, alive = Alive()](const Framework::Completion<>&) {
                // The token is tested first because the step check already reads a member. The
                // step check drops a completion that arrives after the routine has moved on.
                if (!alive.lock() || mStep != ConnectionStep::ClosingPrevious) return;
                mTransport.reset();
                ++mTransportGeneration;
                // The outer try may have been left long before this runs, so failures are caught
                // here as well; EndConnection then lets a later call try again.
                try {
                    OpenTransport();
                } catch (const std::exception& e) {
                    LogUtil::Error(e.what());
                    EndConnection();
                }
            });
            return;
        }
        OpenTransport();
    } catch (const std::exception& e) {
        LogUtil::Error(e.what());
        EndConnection();
    }
}

void ChatApiImpl::OpenTransport() {
    Net::Websocket::Config config;
    config.URL = mSettingInfo->URL();
    config.AppId = std::to_string(mSettingInfo->AppId());
    config.RoleId = std::to_string(mUserInfo->userid());
    config.ServerId = std::to_string(mSettingInfo->ServerId());
    config.AppVersion = mSettingInfo->AppVersion();
    config.SdkVersion = mSettingInfo->SDKVersion();
    config.Platform = mSettingInfo->Platform();
    config.Secret = mSettingInfo->Secret();
    config.PingDelay = mSettingInfo->PingDelay();
    config.ReconnectDelay = mSettingInfo->ReconnectDelay();

    // Counting from 0, the first connection takes 1. A reconnect raises the count to 2 when the
    // old transport is dropped and to 3 here, so callbacks stamped 1 no longer match and a late
    // push from the old connection is ignored.
    const std::uint64_t generation = ++mTransportGeneration;
    // The clock callback below checks this token alone, because it has to return a number in any
    // case: once the core is gone, the utility clock answers instead.
    const auto alive = Alive();
    auto current = [this, alive, generation] { return alive.lock() && IsCurrent(generation); };
    mTransport = Net::Websocket::Transport::Create(
        std::move(config),
        [this, current](std::shared_ptr<const Models::IResponse<Object>> push) {
            if (current()) HandlePush(push);
        },
        [this, current](const std::string& url, const Net::Websocket::Headers& headers) {
            return current() ? CreateWebSocket(url, headers) : nullptr;
        },
        [this, current] {
            if (current()) SendHeartBeat();
        },
        [this, current] {
            if (current()) Reconnect();
        },
        [this, alive] { return alive.lock() ? GetCurrentTimestamp() : Utils::CUtil::GetCurrentTimeStampMs(); });
    // Set before the wait is registered, because the continuation ends the routine only if it
    // finds this step.
    mStep = ConnectionStep::Connected;
    mWaiting = mTransport->Connect();
    mWaiting.OnCompleted([this, alive, generation](const Framework::Completion<>&) {
        if (!alive.lock() || !IsCurrent(generation) || mStep != ConnectionStep::Connected) return;
        EndConnection();
    });
}

// mTransport is left in place, so the next run goes through ClosingPrevious and waits for its Exit
// before opening another.
void ChatApiImpl::EndConnection() {
    mStep = ConnectionStep::Idle;
    mConnecting = false;
}

void ChatApiImpl::Reconnect() {
    if (mDestroyed) return;
    // Has to come before Clear, which lowers this flag; otherwise the client would reconnect
    // although the account is in use elsewhere.
    if (mMultiLogin) {
        LogUtil::Warning("其他端登录，放弃重连。");
        return;
    }
    Clear();
    // The sender store forgot the self user with everything else; without
    // it the next login would join no alliance and count own messages.
    if (mMessageData && mUserInfo) mMessageData->UserData.SetSelfUserInfo(mUserInfo);
    InitConnection();
}

// InitConnection has checked settings and user before a transport could exist, so they are read
// here without a test.
void ChatApiImpl::SendHeartBeat() {
    Protobuf::WSPingReq req;
    req.set_appid(mSettingInfo->AppId());
    req.set_userid(mUserInfo->userid());
    req.set_pingtime(GetCurrentTimestamp());
    SendRequest<Protobuf::WSPingRet>(PBNames::WSPingReq, req,
                                     [](const Protobuf::WSPingRet&) { LogUtil::Debug("发送心跳成功!"); });
}

// --- requests -----------------------------------------------------------

bool ChatApiImpl::IsReady(const Api::Error& onError) {
    if (mSettingInfo && mUserInfo && IsLogin()) return true;
    // Missing settings or user outrank a missing login. Unlike Report, this refusal does not reach
    // the OnError hook.
    const CError& error = !mSettingInfo || !mUserInfo ? CError::SdkNotInit : CError::NotLogin;
    LogUtil::Error(error.ToString());
    if (onError) onError(error);
    return false;
}

void ChatApiImpl::Report(const CError& error, const Api::Error& onError) {
    if (onError) onError(error);
    Error(error);
}

void ChatApiImpl::HandleFailedAnswer(std::string_view msgId, const Models::CommonResult* result,
                                     const Api::Error& onError) {
    // An answer without a result head gets CommonInvalidOpCode and an empty message, so the
    // callbacks still receive a code.
    const CError error = result ? CError(result->Code, result->Message) : CError(Protobuf::CommonInvalidOpCode, "");
    if (onError) onError(error);
    LogUtil::Warning("SendRequest " + std::string(msgId) + " response failed: " + error.ToString());
    Error(error);
}

void ChatApiImpl::Error(const CError& error) { OnError(error.Code(), error.Message()); }

// A listed code replaces the incoming message in the log: -204 is logged as 内容为空 whatever msg
// says, while a code outside the table keeps msg.
void ChatApiImpl::OnError(std::int32_t code, const std::string& msg) {
    std::string text = msg;
    for (const auto& entry : kErrorTexts)
        if (entry.code == code) text = std::string(entry.text);
    LogUtil::Warning("OnError code:" + std::to_string(code) + " transFormedMessage:" + text);
}

// --- pushes -------------------------------------------------------------

void ChatApiImpl::HandlePush(const std::shared_ptr<const Models::IResponse<Object>>& push) {
    const google::protobuf::Message* data = push ? push->Data().get() : nullptr;
    // The name only: pushes carry other users' messages and profiles.
    LogUtil::Debug("Handle push " + (data ? data->GetDescriptor()->name() : std::string("null")));
    if (!data) return;
    // Generated message classes do not derive from one another, so at most one of these tests
    // matches and their order does not change the outcome.
    if (const auto* login = dynamic_cast<const Protobuf::LoginResultPush*>(data)) return HandleLoginResult(*login);
    if (const auto* message = dynamic_cast<const Protobuf::NewMessagePush*>(data)) return HandleNewMessagePush(*message);
    if (const auto* emoji = dynamic_cast<const Protobuf::EmojiReplyPush*>(data)) return HandleEmojiReplyPush(*emoji);
    if (const auto* deleted = dynamic_cast<const Protobuf::DeleteMsgPush*>(data)) return HandleDeleteMsgPush(*deleted);
    if (const auto* update = dynamic_cast<const Protobuf::ChannelUpdatePush*>(data)) {
        // The core's own handling runs before the game's hook.
        OnChannelUpdate(*update);
        return ChannelUpdatePush(*update);
    }
    if (const auto* init = dynamic_cast<const Protobuf::InitPush*>(data)) {
        LogUtil::Debug("init push....");
        return HandleInitPush(*init);
    }
    if (const auto* another = dynamic_cast<const Protobuf::AnotherLoginPush*>(data)) return HandleAnotherLogin(*another);
    if (const auto* muted = dynamic_cast<const Protobuf::MutedPush*>(data)) {
        if (mMessageData) mMessageData->UpdateMuted(muted);
        return;
    }
    // Returning here keeps these two from being reported below as pushes without a handler.
    if (dynamic_cast<const Protobuf::NewMessageListPush*>(data) || dynamic_cast<const Protobuf::DeleteHistoryPush*>(data))
        return;
    auto* friends = GetFriendApi();
    if (!friends || !friends->HandlePush(*data)) LogUtil::Error("未找到推送 " + data->GetDescriptor()->name() + " 对应处理器");
}

void ChatApiImpl::HandleLoginResult(const Protobuf::LoginResultPush& push) {
    Models::LoginData loginData = Models::LoginData::From(push);
    // Without a head there is nothing to say the login worked.
    if (!push.has_result()) loginData.Result->Success = false;
    if (!loginData.Result->Success)
        LogUtil::Error("登录失败 Code:" + CodeName(loginData.Result->Code) + " Message:" + loginData.Result->Message);
    // Stored before the hooks run, so a request sent from either one passes the login check. Both
    // also run after a failed login and have to test for success themselves.
    mLoginData = loginData;
    if (auto* friends = GetFriendApi()) friends->OnLogin();
    OnLogin(loginData);
}

void ChatApiImpl::OnLogin(const Models::LoginData&) {}

void ChatApiImpl::HandleInitPush(const Protobuf::InitPush& push) {
    if (mChannelData) {
        // Copies of the store's current values are extended and written back together after the
        // loop, so entries from before this push survive.
        auto settings = mChannelData->ChannelSetting();
        auto noNotify = mChannelData->NoNotifyChannelIds();
        auto onTop = mChannelData->StayOnTopChannelIds();
        for (const auto& entry : push.channeldatalist()) {
            if (!entry.has_channelbase() || entry.channelbase().channelid().empty()) continue;
            const auto& base = entry.channelbase();
            // A group in any other status is left by request instead of being put into the channel
            // store.
            if (entry.has_group() && entry.group().status() != Protobuf::GroupStatusTypeNomal) {
                ReqExitChannel(base.channeltype(), base.channelid(), [](const Protobuf::ExitChannelRet&) {}, {});
            } else {
                mChannelData->JoinChannel(base.channeltype(), base.channelid(),
                                          std::make_shared<Protobuf::ChannelData>(entry));
            }
            const auto found = push.channelsettingmap().find(base.channelid());
            if (found == push.channelsettingmap().end()) continue;
            settings[base.channelid()] = found->second;
            if (found->second.silent()) noNotify.insert(base.channelid());
            if (found->second.toptime() > 0) onTop.insert(base.channelid());
        }
        mChannelData->SetChannelSetting(std::move(settings));
        mChannelData->SetNoNotifyChannelIds(std::move(noNotify));
        mChannelData->SetStayOnTopChannelIds(std::move(onTop));
    }
    if (mMessageData) {
        std::map<std::int64_t, Storage::UserData::SenderPtr> senders;
        for (const auto& [id, sender] : push.sendusermap())
            senders.emplace(id, std::make_shared<Protobuf::SenderInfo>(sender));
        mMessageData->UserData.RecordSenderInfo(senders);
    }
    // Lowered for this round, so that OnInitialized runs once even if the history step answers
    // repeatedly. Each step starts from the callback of the one before, and the flags they pass
    // are ignored: a false answer does not hold back the next step.
    mOnInitialized = false;
    const auto alive = Alive();
    ReqConfig([this, alive](bool) {
        if (!alive.lock()) return;
        JoinChannelAfterLogin(
            [this, alive](bool) {
                if (!alive.lock()) return;
                ReqHistoryMsgAfterJoin([this, alive](bool) {
                    if (!alive.lock() || mOnInitialized) return;
                    mOnInitialized = true;
                    try {
                        OnInitialized();
                    } catch (const std::exception& e) {
                        LogUtil::Error(e.what());
                    }
                });
            },
            {});
    });
}

void ChatApiImpl::HandleAnotherLogin(const Protobuf::AnotherLoginPush& push) {
    if (!mUserInfo || push.uid() != mUserInfo->userid()) return;
    // Set before the hook runs, so that a hook that throws cannot leave reconnecting enabled.
    mMultiLogin = true;
    try {
        OnAnotherLogin();
    } catch (const std::exception& e) {
        LogUtil::Warning(e.what());
    }
    LogUtil::Warning(CError::OtherLogin.Message());
    OnError(CError::OtherLogin.Code(), CError::OtherLogin.Message());
}

// --- identity -----------------------------------------------------------

std::int64_t ChatApiImpl::Uid() const { return mUserInfo ? mUserInfo->userid() : 0; }

std::int32_t ChatApiImpl::AppId() const { return mSettingInfo ? mSettingInfo->AppId() : 0; }

bool ChatApiImpl::IsLogin() const { return mUserInfo && mLoginData && mLoginData->Result && mLoginData->Result->Success; }

const std::string& ChatApiImpl::WorldChannelId() {
    // Built on first use and kept until Clear, which also ends the life of the returned reference.
    // App id 7 and world key 12 give C7_serverId_12.
    if (!mWorldChannelId) mWorldChannelId = "C" + std::to_string(AppId()) + "_serverId_" + GetWorldChannelKey();
    return *mWorldChannelId;
}

const std::string& ChatApiImpl::LongTermActivityChannelId() {
    if (!mLongTermActivityId) mLongTermActivityId = WorldChannelId() + "_activity";
    return *mLongTermActivityId;
}

bool ChatApiImpl::IsInAlliance() const {
    if (!mMessageData) return false;
    const auto& self = mMessageData->UserData.SelfUserInfo();
    // An empty id and the text 0 both mean no alliance, so neither ends up in a channel id.
    return self && !self->allianceid().empty() && self->allianceid() != "0";
}

// Not cached, so it follows a change of the self user at once. App id 7 and alliance 345 give
// C7_guildId_345.
std::string ChatApiImpl::AllianceChannelId() const {
    if (!IsInAlliance()) return {};
    return "C" + std::to_string(AppId()) + "_guildId_" + mMessageData->UserData.SelfUserInfo()->allianceid();
}

std::string ChatApiImpl::AllianceAnnounceChannelId() const {
    // Without this test the empty alliance id would turn into the bare text _announce.
    if (!IsInAlliance()) return {};
    return AllianceChannelId() + "_announce";
}

std::string ChatApiImpl::ConvertUidToChannelId(std::int64_t id) const {
    // The other user's id goes before the own one here, while the reverse conversion takes the own
    // id first. Both are integers, so a swap would still compile.
    return Utils::CUtil::ConvertUidToChannelId(AppId(), id, Uid());
}

std::optional<std::int64_t> ChatApiImpl::ConvertChannelIdToUid(const std::string& channelId) const {
    return Utils::CUtil::ConvertChannelIdToUid(AppId(), Uid(), channelId);
}

std::int32_t ChatApiImpl::GetFixedChannelCount() const { return mChannelData ? mChannelData->GetFixedChannelCount() : 0; }

std::vector<Models::ChannelKey> ChatApiImpl::GetAllChannels() const {
    if (!mChannelData) return {};
    return mChannelData->ChannelIds();
}

Protobuf::DeviceInfo ChatApiImpl::GetDeviceInfo() {
    const auto system = Engine::Device::SystemInfo::Current();
    Protobuf::DeviceInfo info;
    info.set_devicename(system.deviceName);
    info.set_devicetype(system.deviceTypeName);
    info.set_systemversion(system.operatingSystem);
    return info;
}

// Hooks that do nothing unless the game overrides them.
void ChatApiImpl::OnReqJoinAllianceChannel(Protobuf::WantJoinChannel&) {}
void ChatApiImpl::OnEmojiReplyPush(const Protobuf::EmojiReplyPush&) {}
void ChatApiImpl::OnDeleteMessagePush(std::int32_t, const std::string&, const Models::CMessageList&) {}
void ChatApiImpl::ChannelUpdatePush(const Protobuf::ChannelUpdatePush&) {}
void ChatApiImpl::OnJoinGroupChannel(const Models::ChannelKey&) {}
void ChatApiImpl::OnGroupChannelDataUpdate(const Protobuf::ChannelData&) {}
void ChatApiImpl::OnExitGroupChannel(const Models::ChannelKey&) {}

}  // namespace Lumenbay::Chat::Api
