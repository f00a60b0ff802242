#pragma once

#include "framework/base/Delegate.h"

#include <cstdint>
#include <exception>
#include <string_view>

namespace Engine {

enum class LogType : std::uint8_t { Log, Warning, Error, Exception };

// The engine's own log. Callable from any thread; the notification runs on
// the logging thread. Errors carry the stack where they were logged,
// exceptions the stack where they were made (ours) or none (foreign ones).
class Console {
public:
    using LogHandler = void(std::string_view condition, std::string_view stackTrace, LogType type);

    static void Log(std::string_view message);
    static void LogWarning(std::string_view message);
    static void LogError(std::string_view message);
    // Condition "<type name>: <message>".
    static void LogException(const std::exception& exception);
    // The exception being handled, of any kind.
    static void LogCurrentException();

    // Raised for every message. A message logged by a handler while it runs
    // is written out but not raised again, so a handler cannot loop.
    static Framework::MulticastDelegate<LogHandler>& LogMessageReceived();

    // Whether messages of `type` carry the whole stack where they were
    // logged. Off by default: errors then carry their innermost 64 frames,
    // plain messages and warnings none. Exceptions always carry the stack
    // where they were made.
    static void SetFullStackTrace(LogType type, bool full);
    static bool FullStackTrace(LogType type);

    // Whether messages are also written to standard error (on by default).
    static void SetEcho(bool echo);

private:
    static void Write(std::string_view condition, std::string_view stackTrace, LogType type);
    static void WriteWithStack(std::string_view message, LogType type);
};

}  // namespace Engine
