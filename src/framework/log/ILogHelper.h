#pragma once

#include "framework/log/LogLevel.h"

#include <exception>
#include <string_view>

namespace Framework {

// A sink of the log: console, file or server. Each sink guards its own state,
// since messages come from any thread.
class ILogHelper {
public:
    virtual ~ILogHelper() = default;

    virtual void Log(LogLevel level, std::string_view message) = 0;
    virtual void LogException(const std::exception& exception) = 0;
    // The whole system has started.
    virtual void InitDone() = 0;
    // Flush or persist what is held; called once at shutdown.
    virtual void Destroy() = 0;
};

}  // namespace Framework
