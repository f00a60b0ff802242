/*
 * Holds the chat and friend options that the game supplies, with defaults that stand until
 * something is set. ChatFeatureConfig hides its fields behind getters and setters, while the two
 * friend structs are open data. All three list their JSON keys in JsonMembers.
 */
#pragma once

#include "chat/common/codec/JsonHelper.h"

#include <cstdint>
#include <optional>
#include <tuple>

namespace Lumenbay::Chat::Setting {

// What the game switches on; the hooks return a new one each call.
class ChatFeatureConfig {
public:
    bool EnableLongTermActivity() const noexcept { return mEnableLongTermActivity; }
    void SetEnableLongTermActivity(bool value) noexcept { mEnableLongTermActivity = value; }
    // Unset means 100.
    std::optional<std::int32_t> PrivateSessionLimit() const noexcept { return mPrivateSessionLimit; }
    // Passing nullopt goes back to the unset state, whereas 0 is stored as a real value and
    // doesn't bring back the default.
    void SetPrivateSessionLimit(std::optional<std::int32_t> value) noexcept { mPrivateSessionLimit = value; }
    bool EnableAllianceAnnounce() const noexcept { return mEnableAllianceAnnounce; }
    void SetEnableAllianceAnnounce(bool value) noexcept { mEnableAllianceAnnounce = value; }
    bool EnableAt() const noexcept { return mEnableAt; }
    void SetEnableAt(bool value) noexcept { mEnableAt = value; }

    // Being a member lets this take pointers to the private fields. The keys leave out the m
    // prefix, so they match the getter names.
    static constexpr auto JsonMembers() {
        using Common::Codec::Member;
        return std::tuple{Member("EnableLongTermActivity", &ChatFeatureConfig::mEnableLongTermActivity),
                          Member("PrivateSessionLimit", &ChatFeatureConfig::mPrivateSessionLimit),
                          Member("EnableAllianceAnnounce", &ChatFeatureConfig::mEnableAllianceAnnounce),
                          Member("EnableAt", &ChatFeatureConfig::mEnableAt)};
    }

private:
    bool mEnableLongTermActivity = false;
    std::optional<std::int32_t> mPrivateSessionLimit;
    bool mEnableAllianceAnnounce = false;
    bool mEnableAt = false;
};

// These limits start above zero, so a default-built config is usable without setting anything.
struct FriendConfig {
    std::int32_t MaxBlackLimit = 50;
    std::int32_t MaxSearchLimit = 10;
    std::int32_t MaxFriendLimit = 50;

    static constexpr auto JsonMembers() {
        using Common::Codec::Member;
        return std::tuple{Member("MaxBlackLimit", &FriendConfig::MaxBlackLimit),
                          Member("MaxSearchLimit", &FriendConfig::MaxSearchLimit),
                          Member("MaxFriendLimit", &FriendConfig::MaxFriendLimit)};
    }
};

struct FriendFeatureConfig {
    // Starts true, unlike the flags in ChatFeatureConfig, which start false.
    bool AutoBlockApplyInBlack = true;

    static constexpr auto JsonMembers() {
        using Common::Codec::Member;
        return std::tuple{Member("AutoBlockApplyInBlack", &FriendFeatureConfig::AutoBlockApplyInBlack)};
    }
};

}  // namespace Lumenbay::Chat::Setting
