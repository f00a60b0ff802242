#pragma once

#include "framework/log/ILogHelper.h"

namespace EngineFramework {

// Framework messages to the engine's console, at the console's level for
// each; a Fatal message raises FrameworkException instead.
class ConsoleLogHelper final : public Framework::ILogHelper {
public:
    // Debug comes wrapped in a green colour tag.
    void Log(Framework::LogLevel level, std::string_view message) override;
    void LogException(const std::exception& exception) override;
    void InitDone() override {}
    void Destroy() override {}
};

}  // namespace EngineFramework
