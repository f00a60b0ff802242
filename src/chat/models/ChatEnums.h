/*
 * Fixes the numbers behind channel types, group notices and answers to applications. ChannelType
 * values are cast to and from the wire's integer and also order the channel keys, so renumbering
 * one changes both.
 */
#pragma once

#include <cstdint>

namespace Lumenbay::Chat::Models {

enum class ChannelType : std::int32_t {
    Unknown = 0,
    WorldChat = 1,
    AllianceChat = 2,
    AllianceAnnounce = 3,
    PrivateChat = -1,
    GroupChat = -2,
    CustomChat = -3,
    CustomDisposableChat = -4,
};

// Channels that come and go per conversation.
constexpr bool IsDynamic(ChannelType type) noexcept {
    // The other two negative types, CustomChat and CustomDisposableChat, give false.
    return type == ChannelType::PrivateChat || type == ChannelType::GroupChat;
}

enum class GroupSysType : std::int32_t {
    None = 0,
    GroupCreateOrAdd = 1,
    GroupRemove = 2,
    GroupNameUpdate = 3,
    GroupDismissed = 4,
    GroupAdminAdd = 5,
    GroupAdminRemove = 6,
    GroupOwnerChange = 7,
};

// Approve is 0, so a value-initialised DealApply means approval.
enum class DealApply : std::int32_t {
    Approve = 0,
    Refuse = -1,
};

}  // namespace Lumenbay::Chat::Models
