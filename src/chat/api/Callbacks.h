#pragma once

#include "chat/models/CError.h"

#include <functional>

namespace Lumenbay::Chat::Api {

// Every request takes a Success and usually an Error; either may be empty.
template <class T>
using Success = std::function<void(T)>;
using Error = std::function<void(const Models::CError&)>;

enum class MessageChangeType : std::int32_t {
    None = 0,
    InitHistory = 1,
    RefreshHistory = 2,
    Send = 3,
    Push = 4,
};

}  // namespace Lumenbay::Chat::Api
