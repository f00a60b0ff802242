#pragma once

#include <string_view>

namespace EngineSdkConverter::SDK {

// The operations of a profile report, as the SDK names them.
class ReportProfileType {
public:
    ReportProfileType() = delete;

    static constexpr std::string_view PROFILE_SET = "profile_set";
    static constexpr std::string_view PROFILE_SET_ONCE = "profile_set_once";
    static constexpr std::string_view PROFILE_INCREMENT = "profile_increment";
    static constexpr std::string_view PROFILE_DELETE = "profile_delete";
    static constexpr std::string_view PROFILE_UNSET = "profile_unset";
};

}  // namespace EngineSdkConverter::SDK
