#include "chat/schema/RequestIdCounter.h"

namespace Lumenbay::Chat::Schema {

std::int32_t RequestIdCounter::Next() noexcept {
    // Ids need uniqueness only, no ordering with other memory.
    return static_cast<std::int32_t>(mNext.fetch_add(1, std::memory_order_relaxed));
}

RequestIdCounter& RequestIdCounter::Process() noexcept {
    static RequestIdCounter counter;
    return counter;
}

}  // namespace Lumenbay::Chat::Schema
