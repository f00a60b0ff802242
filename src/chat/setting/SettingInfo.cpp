/*
 * Builds the settings object, filling in missing maps and platform, and answers history counts per
 * channel type with a default for types that have no entry.
 */
#include "chat/setting/SettingInfo.h"

#include "platform/device/SystemInfo.h"

#include <utility>

namespace Lumenbay::Chat::Setting {

// Arguments are taken by value and moved into the fields. The device is asked for its system
// description only when platform is empty.
SettingInfo::SettingInfo(std::int32_t appId, std::int32_t serverId, std::string url, std::optional<CountMap> historyCount,
                         std::optional<CountMap> historyRefreshCount, bool isOversea, std::string secret,
                         std::string appVersion, std::string sdkVersion, std::string platform, std::int32_t pingDelay,
                         std::int32_t reconnectDelay, bool enableTrack, bool enableLog)
    : mHistoryCount(historyCount ? std::move(*historyCount) : CountMap()),
      mHistoryRefreshCount(historyRefreshCount ? std::move(*historyRefreshCount) : CountMap()),
      mAppId(appId),
      mServerId(serverId),
      mUrl(std::move(url)),
      mAppVersion(std::move(appVersion)),
      mSdkVersion(std::move(sdkVersion)),
      mPlatform(platform.empty() ? Engine::Device::SystemInfo::Current().operatingSystem : std::move(platform)),
      mSecret(std::move(secret)),
      mPingDelay(pingDelay),
      mReconnectDelay(reconnectDelay),
      mIsOversea(isOversea),
      mEnableTrack(enableTrack),
      mEnableLog(enableLog) {}

// A stored value is returned as it is, even 0. With the map {1: 20}, type 1 gives 20 and type 2
// gives 50.
std::int32_t SettingInfo::GetChannelHistoryCount(std::int32_t type) const {
    auto it = mHistoryCount.find(type);
    return it == mHistoryCount.end() ? DefaultHistoryCount : it->second;
}

// Reads its own map, so an entry in the history map has no effect here.
std::int32_t SettingInfo::GetChannelRefreshCount(std::int32_t type) const {
    auto it = mHistoryRefreshCount.find(type);
    return it == mHistoryRefreshCount.end() ? DefaultHistoryRefreshCount : it->second;
}

}  // namespace Lumenbay::Chat::Setting
