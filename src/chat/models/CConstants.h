#pragma once

#include <cstdint>

namespace Lumenbay::Chat::Models {

// Values of a message's gameType.
struct CConstants {
    static constexpr std::int32_t GameTypeDefault = 0;
    static constexpr std::int32_t GameTypeRedPacket = 1000;
    static constexpr std::int32_t GameTypeRedPacketNotify = 1001;
};

}  // namespace Lumenbay::Chat::Models
