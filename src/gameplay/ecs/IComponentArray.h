#pragma once

#include <cstdint>

namespace Corvel::ECS {

// The untyped face of one component class's dense storage.
class IComponentArray {
public:
    virtual ~IComponentArray() = default;

    // The entity's component, or none; the caller knows its class.
    virtual void* GetData(std::int64_t entity) = 0;
    // Nothing when the entity has no component here.
    virtual void RemoveData(std::int64_t entity) = 0;
};

}  // namespace Corvel::ECS
