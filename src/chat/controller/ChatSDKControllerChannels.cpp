/*
 * Maps chat channel types to channel id strings and back, and keeps the key generators behind
 * disposable activity channels. A registered generator yields a name and an id, which GetChannelId
 * turns into a string such as C_7_act_boss_12 for app 7; without a generator the activity has no
 * channel. GetChannelById reads the same prefixes to recover the type, so building and parsing
 * have to change together.
 */
#include "chat/controller/ChatSDKController.h"

#include <algorithm>
#include <utility>

namespace Lumenbay::Chat::Controller {

// The closing underscore ends the app number: with app 7 the prefix P7_ does not match an id that
// starts with P70_.
std::string ChatSDKController::PrivateChannelIdPrefix() const { return "P" + std::to_string(AppId()) + "_"; }
std::string ChatSDKController::GroupChannelPrefix() const { return "G" + std::to_string(AppId()) + "_"; }
std::string ChatSDKController::ActivityChannelIdPrefix() const { return "C_" + std::to_string(AppId()) + "_act_"; }

// Reads just the first entry of the reply, so it suits a request that named one channel. A reply
// with an empty list counts as failure.
bool ChatSDKController::ExitSucceeded(const Protobuf::ExitChannelRet& ret) {
    return ret.channellist_size() > 0 && ret.channellist(0).result().success();
}

std::string ChatSDKController::CreateActivityChannelId(const std::string& name, const std::string& id) const {
    return ActivityChannelIdPrefix() + name + "_" + id;
}

std::string ChatSDKController::GetChannelId(ChannelType channel, std::optional<std::int64_t> receiverId,
                                            const std::string& activityName) {
    switch (channel) {
    case ChannelType::WorldChat: return WorldChannelId();
    case ChannelType::AllianceChat: return AllianceChannelId();
    case ChannelType::AllianceAnnounce: return AllianceAnnounceChannelId();
    case ChannelType::CustomChat: return LongTermActivityChannelId();
    case ChannelType::CustomDisposableChat: {
        if (activityName.empty() || !IsActivityAvailable(activityName)) return {};
        // IsActivityAvailable has just found this entry, so at() has one to return. The generator
        // ran once there and runs again here, which is why its result is checked afresh.
        const auto key = ChatKeyGenerators.at(activityName)();
        if (key.ID.empty() || key.Name != activityName) return {};
        return CreateActivityChannelId(key.Name, key.ID);
    }
    case ChannelType::PrivateChat: return receiverId ? ConvertUidToChannelId(*receiverId) : std::string();
    default: return {};
    }
}

ChatSDKController::ChannelType ChatSDKController::GetChannelById(const std::string& channelId) {
    if (channelId == WorldChannelId()) return ChannelType::WorldChat;
    if (channelId == AllianceChannelId()) return ChannelType::AllianceChat;
    if (channelId == AllianceAnnounceChannelId()) return ChannelType::AllianceAnnounce;
    if (channelId.starts_with(ActivityChannelIdPrefix())) return ChannelType::CustomDisposableChat;
    if (channelId.starts_with(PrivateChannelIdPrefix())) return ChannelType::PrivateChat;
    if (channelId.starts_with(GroupChannelPrefix())) return ChannelType::GroupChat;
    if (channelId == LongTermActivityChannelId()) return ChannelType::CustomChat;
    return ChannelType::Unknown;
}

void ChatSDKController::SetActivityChatKeyGenerator(const std::string& key, ChatKeyGenerator generator) {
    if (key.empty()) return;
    const auto names = GetAllActivityKeys();
    // A key that GetAllActivityKeys does not list is dropped silently. Registering a listed key
    // again replaces its earlier generator.
    if (std::find(names.begin(), names.end(), key) == names.end()) return;
    ChatKeyGenerators[key] = std::move(generator);
}

bool ChatSDKController::IsActivityAvailable(const std::string& name) {
    const auto found = ChatKeyGenerators.find(name);
    return found != ChatKeyGenerators.end() && found->second && !found->second().ID.empty();
}

std::vector<std::string> ChatSDKController::GetActivityChannelIds(const std::string& name) {
    std::vector<std::string> ids;
    auto own = GetChannelId(ChannelType::CustomDisposableChat, std::nullopt, name);
    // The activity's own id gates the rest: without one, the attached activities are not looked up
    // at all.
    if (own.empty()) return ids;
    ids.push_back(std::move(own));
    for (const auto& attached : GetActivityAttachKey(name)) {
        if (attached.empty()) continue;
        auto id = GetChannelId(ChannelType::CustomDisposableChat, std::nullopt, attached);
        if (!id.empty()) ids.push_back(std::move(id));
    }
    return ids;
}

}  // namespace Lumenbay::Chat::Controller
