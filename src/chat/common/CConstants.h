#pragma once

#include <string_view>

namespace Lumenbay::Chat::Common {

struct CConstants {
    // Display name of system messages.
    static constexpr std::string_view SysName = "SYSTEM MESSAGE";
};

}  // namespace Lumenbay::Chat::Common
