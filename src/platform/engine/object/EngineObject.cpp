#include "platform/engine/object/EngineObject.h"

#include "framework/base/Exceptions.h"

#include <limits>

namespace Engine {

namespace {

std::int32_t NextInstanceId() {
    static std::atomic<std::int32_t> last{0};
    const std::int32_t id = last.fetch_add(1, std::memory_order_relaxed) + 1;
    // Ids are never reused: running out is a hard stop, not a wrap-around.
    if (id <= 0) throw Framework::InvalidOperationException("The engine has run out of instance ids.");
    return id;
}

}  // namespace

EngineObject::EngineObject() : mInstanceId(NextInstanceId()), mLifetime(std::make_shared<Lifetime>()) {}

EngineObject::~EngineObject() { mLifetime->alive.store(false, std::memory_order_relaxed); }

}  // namespace Engine
