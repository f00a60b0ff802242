#pragma once

#include "platform/device/ISystemInfoProvider.h"

#include <utility>

namespace Engine::Device {

// Describes whatever device a test needs.
class FakeSystemInfoProvider final : public ISystemInfoProvider {
public:
    explicit FakeSystemInfoProvider(SystemInfo info = {}) : mInfo(std::move(info)) {}
    SystemInfo Read() const override { return mInfo; }

private:
    SystemInfo mInfo;
};

}  // namespace Engine::Device
