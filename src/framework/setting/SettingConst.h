#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace Framework::Setting {

// Names of flags the script modules keep.
class SettingConst {
public:
    static constexpr std::string_view EVERY_START_UP_FIRST_ENTER_NORMAL = "EVERY_START_UP_FIRST_ENTER_NORMAL";

    // The per-role form: the name, "_" and the role id in decimal.
    static std::string EVERY_START_UP_FIRST_ENTER_NORMAL_WITH_UID(std::int64_t roleId);
};

}  // namespace Framework::Setting
