#pragma once

#include "chat/schema/Protobuf.h"

#include <string>
#include <utility>

namespace Lumenbay::Chat::Models {

// The result head of an answer as the game sees it.
class CommonResult {
public:
    CommonResult(bool success, Protobuf::CommonOpCode code, std::string message)
        : Success(success), Code(code), Message(std::move(message)) {}

    bool Success;
    Protobuf::CommonOpCode Code;
    std::string Message;
};

}  // namespace Lumenbay::Chat::Models
