/*
 * Carries the connection, history and logging settings from the game to the chat client. The
 * values come in through the constructor, or through the codec by way of JsonMembers, and there
 * are no setters, so other code can only read them. History and refresh counts are looked up by
 * channel type, with the two default constants covering types that have no entry.
 */
#pragma once

#include "chat/common/codec/JsonHelper.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

namespace Lumenbay::Chat::Setting {

// The connection and history settings the game gives once per
// initialisation. The secret is read by the JSON codec but never written:
// no JSON form of a SettingInfo shows it.
class SettingInfo {
public:
    // Used for a type missing from the map, not as a lower or upper bound on stored values.
    static constexpr std::int32_t DefaultHistoryCount = 50;
    static constexpr std::int32_t DefaultHistoryRefreshCount = 30;
    using CountMap = std::map<std::int32_t, std::int32_t>;

    // No history map gives an empty one; no or an empty platform gives the
    // device's operating-system description.
    SettingInfo(std::int32_t appId, std::int32_t serverId, std::string url, std::optional<CountMap> historyCount,
                std::optional<CountMap> historyRefreshCount, bool isOversea, std::string secret,
                std::string appVersion = "", std::string sdkVersion = "1.0", std::string platform = "",
                std::int32_t pingDelay = 10000, std::int32_t reconnectDelay = 5000, bool enableTrack = true,
                bool enableLog = true);
    // For the codec.
    SettingInfo() : SettingInfo(0, 0, "", std::nullopt, std::nullopt, false, "") {}

    // The entry for the channel type, else 50 (history) or 30 (a page).
    std::int32_t GetChannelHistoryCount(std::int32_t type) const;
    std::int32_t GetChannelRefreshCount(std::int32_t type) const;

    std::int32_t AppId() const noexcept { return mAppId; }
    std::int32_t ServerId() const noexcept { return mServerId; }
    // The text getters return references into this object, so copy the string if it has to outlive
    // the settings.
    const std::string& URL() const noexcept { return mUrl; }
    const std::string& AppVersion() const noexcept { return mAppVersion; }
    const std::string& SDKVersion() const noexcept { return mSdkVersion; }
    const std::string& Platform() const noexcept { return mPlatform; }
    // Returns the full value; it is only the JSON form that leaves it out.
    const std::string& Secret() const noexcept { return mSecret; }
    std::int32_t PingDelay() const noexcept { return mPingDelay; }
    std::int32_t ReconnectDelay() const noexcept { return mReconnectDelay; }
    bool IsOversea() const noexcept { return mIsOversea; }
    bool EnableTrack() const noexcept { return mEnableTrack; }
    bool EnableLog() const noexcept { return mEnableLog; }

    // The two history maps have no entry here, so they are not part of the JSON. An object filled
    // by the codec keeps them empty, and its lookups give 50 and 30.
    static constexpr auto JsonMembers() {
        using Common::Codec::Member;
        using Common::Codec::ReadOnlyMember;
        return std::tuple{Member("AppId", &SettingInfo::mAppId),
                          Member("ServerId", &SettingInfo::mServerId),
                          Member("URL", &SettingInfo::mUrl),
                          Member("AppVersion", &SettingInfo::mAppVersion),
                          Member("SDKVersion", &SettingInfo::mSdkVersion),
                          Member("Platform", &SettingInfo::mPlatform),
                          ReadOnlyMember("Secret", &SettingInfo::mSecret),
                          Member("PingDelay", &SettingInfo::mPingDelay),
                          Member("ReconnectDelay", &SettingInfo::mReconnectDelay),
                          Member("IsOversea", &SettingInfo::mIsOversea),
                          Member("EnableTrack", &SettingInfo::mEnableTrack),
                          Member("EnableLog", &SettingInfo::mEnableLog)};
    }

private:
    CountMap mHistoryCount;
    CountMap mHistoryRefreshCount;
    // The numbers and flags have no initialisers of their own. The default constructor delegates
    // to the full one, which sets them all, and a new constructor must do the same. Fields are
    // initialised in this declaration order.
    std::int32_t mAppId;
    std::int32_t mServerId;
    std::string mUrl;
    std::string mAppVersion;
    std::string mSdkVersion;
    // The system description is filled in by the constructor, not when the field is assigned
    // later.
    std::string mPlatform;
    std::string mSecret;
    std::int32_t mPingDelay;
    std::int32_t mReconnectDelay;
    bool mIsOversea;
    bool mEnableTrack;
    bool mEnableLog;
};

}  // namespace Lumenbay::Chat::Setting
