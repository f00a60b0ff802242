/*
 * Stateless conversions between protobuf messages and the client's own types.
 */
#pragma once

#include "chat/models/ChannelKey.h"
#include "chat/models/ChatRecords.h"
#include "chat/models/CommonResult.h"
#include "chat/schema/Protobuf.h"

#include <memory>

namespace Lumenbay::Chat::Models {

// Between the client's channel key and the wire's.
class CChatExtensions {
public:
    static Protobuf::CommonChannel ToCommonChannel(const ChannelKey& key);
    // ExtraInfo is left unset, so a key sent out and read back is still equal but may sort
    // differently.
    static ChannelKey ToChannelKey(const Protobuf::CommonChannel& channel);
};

class PbExtensions {
public:
    // Each call makes a new object, never null.
    static std::shared_ptr<CommonResult> To(const Protobuf::CommonResult& result);
};

}  // namespace Lumenbay::Chat::Models
