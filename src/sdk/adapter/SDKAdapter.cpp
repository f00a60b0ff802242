/*
 * Passes analytics events, attribution and customer-support requests on to NativeInterface, and
 * keeps the consent flag in the device preferences. Tracking calls turn their enum into a name
 * through a table, and Report packs it with the parameters into one event. GAProfileTrack and
 * AfTrack drop their data until _sdkInitialized is set, while GAEventTrack sends in either state.
 * Answers come back through lambdas handed to the native side.
 */
#include "sdk/adapter/SDKAdapter.h"

#include "framework/log/Log.h"
#include "platform/engine/services/storage/DevicePreferences.h"
#include "sdk/adapter/LoginRecords.h"
#include "sdk/adapter/RecordFields.h"
#include "sdk/adapter/ReplyReading.h"
#include "sdk/operations/NativeInterface.h"
#include "sdk/records/report/ReportEventBuilder.h"
#include "sdk/records/report/ReportEventType.h"
#include "sdk/records/report/ReportProfileType.h"
#include "sdk/records/support/AIHelpSetLoginUserInfoTypeBuilder.h"
#include "sdk/records/support/AIHelpShowTypeBuilder.h"
#include "sdk/records/support/AiHelpEventType.h"

#include <nlohmann/json.hpp>

namespace Framework::Extensions {

namespace {

namespace Sdk = EngineSdkConverter::SDK;

// Read and written under this one key. Changing the text would make consent already stored on a
// device read as not given.
constexpr std::string_view kAcceptTermsKey = "DEVICE_ACCEPT_TERMS_PRIVACY_AND_LOGIN";

// Treats an absent text and an empty one alike, and makes it valid to dereference the optional
// afterwards.
bool HasText(const std::optional<std::string_view>& text) { return text && !text->empty(); }

// A value without a row, such as one cast from an unlisted number, gets the name of UNKNOWN. Each
// table must therefore keep its UNKNOWN row, or at() throws. The reference returned points into
// the table.
template <class Enum>
const std::string& NameOf(const std::map<Enum, std::string>& table, Enum value) {
    const auto found = table.find(value);
    return found != table.end() ? found->second : table.at(Enum::UNKNOWN);
}

// Builds the event that all three tracking calls send. Either name may be none: profile reports
// carry no event name and attribution events no type name. Without parameters the event holds just
// its names.
std::shared_ptr<Sdk::ReportEventBuilder::ReportEvent> Report(std::optional<std::string> typeName,
                                                            std::optional<std::string> eventName,
                                                            const SDKAdapter::Parameters& parameters) {
    Sdk::ReportEventBuilder builder;
    builder.setTypeName(std::move(typeName)).setEventName(std::move(eventName));
    if (parameters) {
        for (const auto& [key, value] : *parameters) builder.addReportEvent(key, value);
    }
    return builder.Build();
}

using ReplyReading::LogReadError;
using ReplyReading::MemberText;

}  // namespace

const std::map<GAEventType, std::string>& SDKAdapter::GAEventType2Str() {
    using T = Sdk::ReportEventType;
    // Built on the first call and kept until the process ends, so references handed out by NameOf
    // stay valid. A new enum value needs a row here, or it is reported under UNKNOWN's name.
    static const std::map<GAEventType, std::string> table = {
        {GAEventType::UNKNOWN, "unknow"},
        {GAEventType::TRACK, std::string(T::TRACK)},
        {GAEventType::GAME, std::string(T::GAME)},
        {GAEventType::COIN, std::string(T::COIN)},
        {GAEventType::LOGIN, std::string(T::LOGIN)},
        {GAEventType::PAY, std::string(T::PAY)},
        {GAEventType::PUSH, std::string(T::PUSH)},
        {GAEventType::PROFILE, std::string(T::PROFILE)},
        {GAEventType::PREFORMANCE, std::string(T::PREFORMANCE)},
        {GAEventType::ADBOX, std::string(T::ADBOX)},
        {GAEventType::SDK, std::string(T::SDK)},
        {GAEventType::ABTEST, std::string(T::ABTEST)},
    };
    return table;
}

const std::map<GAProfileReportType, std::string>& SDKAdapter::GaProfileType2Str() {
    using T = Sdk::ReportProfileType;
    static const std::map<GAProfileReportType, std::string> table = {
        {GAProfileReportType::UNKNOWN, "unknown"},
        {GAProfileReportType::PROFILE_SET, std::string(T::PROFILE_SET)},
        {GAProfileReportType::PROFILE_SET_ONCE, std::string(T::PROFILE_SET_ONCE)},
        {GAProfileReportType::PROFILE_INCREMENT, std::string(T::PROFILE_INCREMENT)},
        {GAProfileReportType::PROFILE_DELETE, std::string(T::PROFILE_DELETE)},
        {GAProfileReportType::PROFILE_UNSET, std::string(T::PROFILE_UNSET)},
    };
    return table;
}

// Register accepts only types that satisfy Record, so a type added here needs a static Fields
// visiting its members, or the code does not compile.
void SDKAdapter::RegisterTypes() {
    RecordFields::Register<ServerInfo>("Framework.Extensions.ServerInfo");
    RecordFields::Register<ChannelUserInfo>("Framework.Extensions.ChannelUserInfo");
    RecordFields::Register<LoginResult>("Framework.Extensions.LoginResult");
    RecordFields::Register<LoginRet>("Framework.Extensions.LoginRet");
    RecordFields::Register<LocalProductInfo>("Framework.Extensions.SDKAdapter.LocalProductInfo");
}

void SDKAdapter::GAEventTrack(const std::string& eventName, const Parameters& parameters) {
    GAEventTrack(GAEventType::TRACK, eventName, parameters);
}

void SDKAdapter::GAEventTrack(GAEventType eventType, const std::string& eventName, const Parameters& parameters) {
    Sdk::NativeInterface::GAEventTrack(Report(NameOf(GAEventType2Str(), eventType), eventName, parameters));
}

void SDKAdapter::GAProfileTrack(GAProfileReportType reportType, const Parameters& parameters) {
    // Nothing is queued: a profile report made before the SDK has started is lost, and the caller
    // is not told.
    if (!_sdkInitialized) return;
    Sdk::NativeInterface::GAProfileTrack(Report(NameOf(GaProfileType2Str(), reportType), std::nullopt, parameters));
}

void SDKAdapter::AfTrack(const std::string& eventName, const Parameters& parameters) {
    if (!_sdkInitialized) return;
    Sdk::NativeInterface::AppsFlyerEventReport(Report(std::nullopt, eventName, parameters));
}

// The callback gets an empty uid when the reply cannot be read, lacks a member or carries a code
// other than 0, so the caller has to treat empty as "no uid".
void SDKAdapter::GetAFUid(std::function<void(const std::string& uid)> callback) {
    Sdk::NativeInterface::GetAppsFlyerDeviceId([callback = std::move(callback)](std::string_view text) {
        std::string uid;
        try {
            const nlohmann::json reply = nlohmann::json::parse(text);
            // The comparison is on text, so 0 and "0" both pass. A missing "code" or "result"
            // throws before uid is assigned, which leaves it empty.
            if (MemberText(reply, "code") == "0") uid = MemberText(reply, "result");
        } catch (const std::exception& e) {
            LogReadError(e);
        }
        // Called outside the try block, so an exception thrown by the callback itself is not
        // logged as a failure to read the reply.
        if (callback) callback(uid);
    });
}

void SDKAdapter::SetUserId(std::string_view) {}

void SDKAdapter::SetAfCustomUid(std::string_view) {}

// A missing entry falls back to 0 and so means not accepted; the value 1 written below passes the
// test.
bool SDKAdapter::LocalHasAcceptTermsFlag() { return Engine::DevicePreferences::GetInt(kAcceptTermsKey, 0) > 0; }

void SDKAdapter::MarkLocalHasAcceptTermsFlag() {
    Engine::DevicePreferences::SetInt(kAcceptTermsKey, 1);
    Engine::DevicePreferences::Save();
}

void SDKAdapter::ShowAiHelpPage(std::string_view entranceId, std::optional<std::string_view> showMessage) {
    Sdk::AIHelpShowTypeBuilder builder;
    builder.SetEntranceId(std::string(entranceId));
    // The setter is skipped for a missing or empty text, which leaves the builder's own default in
    // place. The entrance id is passed even when empty.
    if (HasText(showMessage)) builder.SetWelcomeMsg(std::string(*showMessage));
    Sdk::NativeInterface::ShowAIHelp(builder.Build());
}

void SDKAdapter::SetAiHelpUserInfo(std::string_view userId, std::string_view userName, std::string_view serverId,
                                   std::optional<std::string_view> tag, std::optional<std::string_view> customData) {
    Sdk::AIHelpSetLoginUserInfoTypeBuilder builder;
    builder.SetUserId(std::string(userId)).SetUserName(std::string(userName)).SetServerId(std::string(serverId));
    // Both optional texts follow the same rule: when there is nothing to say, the setter is not
    // called at all.
    if (HasText(tag)) builder.SetTag(std::string(*tag));
    if (HasText(customData)) builder.SetCustomData(std::string(*customData));
    Sdk::NativeInterface::SetLoginUserInfo(builder.Build());
}

void SDKAdapter::LogoutAiHelpUser() { Sdk::NativeInterface::LogoutAIHelp(); }

void SDKAdapter::FetchAiHelpUnreadMsgCount() { Sdk::NativeInterface::FetchAIHelpUnreadMessageCount(); }

// There is one slot for the action, so a later call replaces the earlier one. The listener
// captures nothing and reads the slot at each event, so a listener registered before also runs the
// newest action. The caller has to keep its shared_ptr alive for as long as it wants events.
void SDKAdapter::RegisterAiHelpEventOnMessageArrived(const std::shared_ptr<std::function<void()>>& onMessageArrived) {
    OnAiHelpMessageReceivedCallback = onMessageArrived;
    Sdk::NativeInterface::RegisterAIHelpEventListener(Sdk::AiHelpEventType::MESSAGE_ARRIVAL,
                                                      [](std::string_view, const Java::JavaObject&) {
                                                          // lock() holds the action until the call returns,
                                                          // even if the owner lets go of it meanwhile. The
                                                          // second test is needed because calling an empty
                                                          // std::function throws.
                                                          const auto action = OnAiHelpMessageReceivedCallback.lock();
                                                          if (action && *action) (*action)();
                                                      });
}

}  // namespace Framework::Extensions
