/*
 * Builds a role's own flag name: role 42 gives "EVERY_START_UP_FIRST_ENTER_NORMAL_42".
 */
#include "framework/setting/SettingConst.h"

namespace Framework::Setting {

std::string SettingConst::EVERY_START_UP_FIRST_ENTER_NORMAL_WITH_UID(std::int64_t roleId) {
    return std::string(EVERY_START_UP_FIRST_ENTER_NORMAL) + "_" + std::to_string(roleId);
}

}  // namespace Framework::Setting
