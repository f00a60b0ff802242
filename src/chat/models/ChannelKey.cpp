/*
 * Orders and hashes channel keys. CompareTo stops at the first difference, while Hash leaves
 * ExtraInfo out because operator== does too, and equal keys must hash alike.
 */
#include "chat/models/ChannelKey.h"

#include <functional>
#include <string_view>

namespace Lumenbay::Chat::Models {

namespace {
// string::compare promises only a sign, so a result of 7 becomes 1 here.
int Sign(int value) noexcept { return (value > 0) - (value < 0); }
}  // namespace

int ChannelKey::CompareTo(const ChannelKey& other) const noexcept {
    // PrivateChat (-1) sorts before WorldChat (1).
    if (mType != other.mType) return static_cast<std::int32_t>(mType) < static_cast<std::int32_t>(other.mType) ? -1 : 1;
    if (int byId = Sign(mChannelId.compare(other.mChannelId))) return byId;
    // At least one side is empty here: none against some gives 0 - 1 = -1, none against none gives
    // 0.
    if (!mExtraInfo || !other.mExtraInfo) return static_cast<int>(mExtraInfo.has_value()) - static_cast<int>(other.mExtraInfo.has_value());
    return Sign(mExtraInfo->compare(*other.mExtraInfo));
}

std::size_t ChannelKey::Hash() const noexcept {
    return static_cast<std::size_t>(static_cast<std::int64_t>(mType)) + std::hash<std::string_view>{}(mChannelId);
}

}  // namespace Lumenbay::Chat::Models
