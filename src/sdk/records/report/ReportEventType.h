/*
 * Supplies report type names as compile-time text constants. They are views of string literals and
 * stay valid for the whole run, but a std::optional<std::string> parameter such as setTypeName's
 * needs an explicit std::string made from them.
 */
#pragma once

#include <string_view>

namespace EngineSdkConverter::SDK {

// The analytics report types, as the SDK names them.
class ReportEventType {
public:
    // Only static constants here, so no instance can be made.
    ReportEventType() = delete;

    static constexpr std::string_view TRACK = "track";
    static constexpr std::string_view GAME = "game";
    static constexpr std::string_view COIN = "coin";
    static constexpr std::string_view LOGIN = "login";
    static constexpr std::string_view PAY = "pay";
    static constexpr std::string_view PUSH = "push";
    static constexpr std::string_view PROFILE = "profile";
    static constexpr std::string_view PREFORMANCE = "preformance";
    static constexpr std::string_view ADBOX = "adbox";
    static constexpr std::string_view SDK = "sdk";
    static constexpr std::string_view ABTEST = "abtest";
};

}  // namespace EngineSdkConverter::SDK
