#pragma once

#include "platform/device/SystemInfo.h"

namespace Engine::Device {

// A source of the device description.
class ISystemInfoProvider {
public:
    virtual ~ISystemInfoProvider() = default;
    virtual SystemInfo Read() const = 0;
};

}  // namespace Engine::Device
