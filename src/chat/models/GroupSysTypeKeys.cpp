/*
 * Maps the localisation key of a group notice to its GroupSysType by walking a fixed table. The
 * match is exact and case-sensitive, and an unknown key is logged and reported as None.
 */
#include "chat/models/GroupSysTypeKeys.h"

#include "chat/common/log/LogUtil.h"

#include <array>
#include <string>
#include <utility>

namespace Lumenbay::Chat::Models {

GroupSysType GroupSysTypeKeys::KeyToType(std::string_view key) {
    // The size must match the number of rows. A spare slot would hold an empty name with None, and
    // an empty key would then match it without the warning.
    static constexpr std::array<std::pair<std::string_view, GroupSysType>, 7> kKeys{{
        {GroupCreateOrAddMemberKey, GroupSysType::GroupCreateOrAdd},
        {GroupRemoveMemberKey, GroupSysType::GroupRemove},
        {GroupNameUpdateKey, GroupSysType::GroupNameUpdate},
        {GroupDismissed, GroupSysType::GroupDismissed},
        {GroupAdminAdd, GroupSysType::GroupAdminAdd},
        {GroupAdminRemove, GroupSysType::GroupAdminRemove},
        {GroupOwnerChange, GroupSysType::GroupOwnerChange},
    }};
    for (const auto& [name, type] : kKeys) {
        if (name == key) return type;
    }
    Common::Log::LogUtil::Warning("群组系统消息未匹配的类型：" + std::string(key));
    return GroupSysType::None;
}

}  // namespace Lumenbay::Chat::Models
