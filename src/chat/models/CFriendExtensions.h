#pragma once

#include "chat/models/CApply.h"
#include "chat/schema/Protobuf.h"

namespace Lumenbay::Chat::Models {

struct CFriendExtensions {
    // The wire reason and status are not carried.
    static CApply To(const Protobuf::FriApply& data);
};

}  // namespace Lumenbay::Chat::Models
