/*
 * Looks up single values in the remote configuration, giving none or null when a section on the
 * way is absent.
 */
#include "chat/setting/ChatRemoteConfig.h"

namespace Lumenbay::Chat::Setting {

std::optional<std::string> ChatRemoteConfig::TranslateUrl() const {
    if (!globalConfig || !globalConfig->url) return std::nullopt;
    return globalConfig->url->translate;
}

// The result points into chatLimit, so it is valid only while this config keeps that entry.
const ChatLimit* ChatRemoteConfig::FindChatLimit(std::int32_t channelType) const {
    if (!globalConfig || !globalConfig->chatLimit) return nullptr;
    auto it = globalConfig->chatLimit->find(std::to_string(channelType));
    return it == globalConfig->chatLimit->end() ? nullptr : &it->second;
}

}  // namespace Lumenbay::Chat::Setting
