#pragma once

#include "chat/models/ChatEnums.h"

#include <string_view>

namespace Lumenbay::Chat::Models {

// Localisation keys of the group system messages, one per GroupSysType.
struct GroupSysTypeKeys {
    static constexpr std::string_view GroupCreateOrAddMemberKey = "CorVelChat00240";
    static constexpr std::string_view GroupRemoveMemberKey = "CorVelChat00241";
    static constexpr std::string_view GroupNameUpdateKey = "CorVelChat00246";
    static constexpr std::string_view GroupDismissed = "CorVelChat00267";
    static constexpr std::string_view GroupAdminAdd = "CorVelChat00244";
    static constexpr std::string_view GroupAdminRemove = "CorVelChat00245";
    static constexpr std::string_view GroupOwnerChange = "CorVelChat00242";

    // None, with a warning, for a key that is none of the seven.
    static GroupSysType KeyToType(std::string_view key);
};

}  // namespace Lumenbay::Chat::Models
