/*
 * Maps each log level to one console call in a single switch, without state or buffering.
 */
#include "engine/log/ConsoleLogHelper.h"

#include "framework/base/Exceptions.h"
#include "framework/utility/Text.h"
#include "platform/engine/services/Console.h"

#include <string>

namespace EngineFramework {

using Framework::LogLevel;

void ConsoleLogHelper::Log(LogLevel level, std::string_view message) {
    // There is no default case: a value outside the five levels is dropped silently.
    switch (level) {
        case LogLevel::Debug:
            Engine::Console::Log(Framework::Utility::Text::Format("<color=#168405>{0}</color>", message));
            break;
        case LogLevel::Info: Engine::Console::Log(message); break;
        case LogLevel::Warning: Engine::Console::LogWarning(message); break;
        case LogLevel::Error: Engine::Console::LogError(message); break;
        // The text travels in the exception; nothing is written to the console here.
        case LogLevel::Fatal: throw Framework::FrameworkException(std::string(message));
    }
}

void ConsoleLogHelper::LogException(const std::exception& exception) { Engine::Console::LogException(exception); }

}  // namespace EngineFramework
