/*
 * Maps an event value to its name by using the value as a table index, so the table must keep the
 * enumerators' order.
 */
#include "sdk/records/support/AiHelpEventType.h"

#include <array>

namespace EngineSdkConverter::SDK {

namespace {

// By value, from 0.
constexpr std::array<std::string_view, 8> kNames = {"INITIALIZATION", "USER_LOGIN",      "ENTERPRISE_AUTH",
                                                    "SESSION_OPEN",   "SESSION_CLOSE",   "MESSAGE_ARRIVAL",
                                                    "LOG_UPLOAD",     "URL_CLICK"};

}  // namespace

std::string_view EnumName(AiHelpEventType type) noexcept {
    // The unsigned cast sends negatives out of range: -1 becomes 4294967295 and fails the size
    // check.
    const auto index = static_cast<std::size_t>(static_cast<std::uint32_t>(type));
    return index < kNames.size() ? kNames[index] : std::string_view();
}

}  // namespace EngineSdkConverter::SDK
