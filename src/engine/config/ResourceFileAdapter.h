#pragma once

#include "framework/base/Object.h"
#include "framework/config/FileAdapter.h"

namespace EngineFramework {

// Text files of the engine's built-in resources.
class ResourceFileAdapter final : public Framework::Object, public Framework::FileAdapter {
public:
    std::string ReadFile(std::string_view path) override;
};

}  // namespace EngineFramework
