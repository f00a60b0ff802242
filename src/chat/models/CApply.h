#pragma once

#include "chat/models/ChatEnums.h"
#include "chat/schema/Protobuf.h"

#include <cstdint>
#include <optional>
#include <string>

namespace Lumenbay::Chat::Models {

// One friend application, received or sent.
struct CApply {
    std::int64_t FromId = 0;
    std::int64_t ToId = 0;
    // As the server sends it.
    std::int64_t SendTime = 0;
    // The other party; the applicant when received, the recipient when sent.
    std::optional<Protobuf::UserInfo> User;
    std::string GameExtra;
};

}  // namespace Lumenbay::Chat::Models
