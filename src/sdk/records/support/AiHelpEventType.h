#pragma once

#include <cstdint>
#include <string_view>

namespace EngineSdkConverter::SDK {

// The customer-support events one can listen to; crosses the bridge as the
// member's name.
enum class AiHelpEventType : std::int32_t {
    INITIALIZATION = 0,
    USER_LOGIN = 1,
    ENTERPRISE_AUTH = 2,
    SESSION_OPEN = 3,
    SESSION_CLOSE = 4,
    MESSAGE_ARRIVAL = 5,
    LOG_UPLOAD = 6,
    URL_CLICK = 7,
};

// The member's name ("MESSAGE_ARRIVAL"), empty for a value that is none of them.
std::string_view EnumName(AiHelpEventType type) noexcept;

}  // namespace EngineSdkConverter::SDK
