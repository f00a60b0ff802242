#pragma once

#include "platform/device/ISystemInfoProvider.h"

#include <filesystem>
#include <string_view>

namespace Engine::Device {

// Reads this Linux machine: processors (those this process may run on),
// their name and top frequency, and the memory, from /proc and /sys below
// `root`. The graphics device is the engine's renderer without a GPU and
// the screen a fixed portrait phone screen, since neither exists here.
class LinuxSystemInfoProvider final : public ISystemInfoProvider {
public:
    static constexpr std::string_view kEngineVersion = "1.0.0";

    explicit LinuxSystemInfoProvider(std::filesystem::path root = "/");
    SystemInfo Read() const override;

private:
    std::filesystem::path mRoot;
};

}  // namespace Engine::Device
