#pragma once

#include "chat/models/ChatEnums.h"

#include <cstddef>
#include <optional>
#include <string>
#include <utility>

namespace Lumenbay::Chat::Models {

// A chat channel named by type and id. ExtraInfo rides along and is no part
// of identity, though it breaks ties in the order.
class ChannelKey final {
public:
    ChannelKey() = default;
    ChannelKey(ChannelType type, std::string channelId) : mType(type), mChannelId(std::move(channelId)) {}

    ChannelType Type() const noexcept { return mType; }
    const std::string& ChannelId() const noexcept { return mChannelId; }
    const std::optional<std::string>& ExtraInfo() const noexcept { return mExtraInfo; }
    void SetExtraInfo(std::optional<std::string> extraInfo) { mExtraInfo = std::move(extraInfo); }

    // -1, 0 or 1: by signed type value, then ordinal id, then ExtraInfo
    // (none first).
    int CompareTo(const ChannelKey& other) const noexcept;
    std::size_t Hash() const noexcept;

    friend bool operator==(const ChannelKey& a, const ChannelKey& b) noexcept {
        return a.mType == b.mType && a.mChannelId == b.mChannelId;
    }
    friend bool operator<(const ChannelKey& a, const ChannelKey& b) noexcept { return a.CompareTo(b) < 0; }

private:
    ChannelType mType = ChannelType::Unknown;
    std::string mChannelId;
    std::optional<std::string> mExtraInfo;
};

}  // namespace Lumenbay::Chat::Models

template <>
struct std::hash<Lumenbay::Chat::Models::ChannelKey> {
    std::size_t operator()(const Lumenbay::Chat::Models::ChannelKey& key) const noexcept { return key.Hash(); }
};
