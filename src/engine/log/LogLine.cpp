/*
 * Builds the text that the log sinks write, keeping no state between calls. FormatLogLine picks a
 * pattern by level and fills in the time and message; ExceptionFullText joins type, message and
 * stack.
 */
#include "engine/log/LogLine.h"

#include "framework/base/Clock.h"
#include "framework/base/Exceptions.h"
#include "framework/utility/StackFrameHelper.h"
#include "framework/utility/Text.h"

#include <fmt/format.h>

#include <ctime>

namespace EngineFramework {

using Framework::LogLevel;

std::string LocalTimeOfDay() {
    // Negative before 1970: for -1500 the division gives -1 and the negative remainder takes off
    // one more, so the second is -2.
    const std::int64_t ms = Framework::Clock::Current().UnixMilliseconds();
    // Floor division, so times before 1970 keep their second.
    const std::time_t seconds = static_cast<std::time_t>(ms / 1000 - (ms % 1000 < 0 ? 1 : 0));
    std::tm local{};
    ::localtime_r(&seconds, &local);
    return fmt::format("{:02}:{:02}:{:02}", local.tm_hour, local.tm_min, local.tm_sec);
}

std::string FormatLogLine(LogLevel level, std::string_view message) {
    std::string_view format;
    switch (level) {
        case LogLevel::Debug: format = "[{0}][Debug]:{1}"; break;
        case LogLevel::Info: format = "[{0}][Info]:{1}"; break;
        case LogLevel::Warning: format = "[{0}][Warning]:{1}"; break;
        case LogLevel::Error: format = "[{0}][Error]:{1}"; break;
        case LogLevel::Fatal: format = "[{0}][Fatal]:{1}"; break;
        // Returns before the clock is read or the empty pattern is used.
        default: return {};
    }
    return Framework::Utility::Text::Format(format, LocalTimeOfDay(), message);
}

std::string ExceptionFullText(const std::exception& exception) {
    std::string text = Framework::ExceptionTypeName(exception) + ": " + exception.what();
    // Null when the exception carries no trace; the text then ends with the message and has no
    // trailing newline.
    if (const auto* trace = Framework::ExceptionStackTrace(exception)) {
        text += '\n';
        text += Framework::Utility::StackFrameHelper::GetStackTraceString(*trace);
    }
    return text;
}

}  // namespace EngineFramework
