#pragma once

#include "framework/log/LogLevel.h"

#include <exception>
#include <string>
#include <string_view>

namespace EngineFramework {

// The lines of the file and server sinks: "[HH:mm:ss][Info]:message", the
// local time of day read from the process clock. Empty for a level that is
// none of the five.
std::string FormatLogLine(Framework::LogLevel level, std::string_view message);

// "HH:mm:ss" of the process clock's wall time, in the local time zone.
std::string LocalTimeOfDay();

// "Type: message", then the stack the exception carries, one frame a line.
std::string ExceptionFullText(const std::exception& exception);

}  // namespace EngineFramework
