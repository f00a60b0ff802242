#pragma once

#include "framework/log/ILogHelper.h"
#include "framework/log/LogLevel.h"
#include "framework/utility/Text.h"

#include <array>
#include <exception>
#include <memory>
#include <span>
#include <string_view>

namespace Framework {

// The kernel's logging front: fans each message out to the registered sinks
// in registration order. A message with arguments is a composite format
// ("{0}", as Utility::Text::Format), formatted for each sink and not at all
// when there is none. Nothing is caught: a sink that throws ends the fan-out
// and the exception reaches the caller. Messages may come from any thread;
// sinks are added at start-up and dropped by Destroy on the main thread.
class Log {
public:
    static void AddLogHelper(std::shared_ptr<ILogHelper> logHelper);

    template <class... A>
    static void Debug(std::string_view format, const A&... args) { Write(LogLevel::Debug, format, args...); }
    template <class... A>
    static void Info(std::string_view format, const A&... args) { Write(LogLevel::Info, format, args...); }
    template <class... A>
    static void Warning(std::string_view format, const A&... args) { Write(LogLevel::Warning, format, args...); }
    template <class... A>
    static void Error(std::string_view format, const A&... args) { Write(LogLevel::Error, format, args...); }
    template <class... A>
    static void Fatal(std::string_view format, const A&... args) { Write(LogLevel::Fatal, format, args...); }

    static void Exception(const std::exception& exception);
    static void InitDone();
    // Calls Destroy on every sink, then forgets them all.
    static void Destroy();

    // The message unchanged, no formatting.
    static void WriteMessage(LogLevel level, std::string_view message);
    static void WriteFormat(LogLevel level, std::string_view format, std::span<const Utility::FormatArg> args);

private:
    template <class... A>
    static void Write(LogLevel level, std::string_view format, const A&... args) {
        if constexpr (sizeof...(A) == 0) {
            WriteMessage(level, format);
        } else if constexpr (Utility::detail::IsArgsArray<A...>) {
            WriteArray(level, format, args...);
        } else {
            const std::array<Utility::FormatArg, sizeof...(A)> list{Utility::MakeFormatArg(args)...};
            WriteFormat(level, format, list);
        }
    }
    static void WriteArray(LogLevel level, std::string_view format, const std::vector<std::any>* args);
};

}  // namespace Framework
