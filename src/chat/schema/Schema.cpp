#include "chat/schema/Schema.h"

#include <google/protobuf/stubs/logging.h>

#include <iostream>
#include <mutex>
#include <string>
#include <string_view>

namespace Lumenbay::Chat::Schema {
namespace {

enum class Level { Info, Warning, Error };

// The one place that knows where the project's log lives.
void WriteToProjectLog(Level level, std::string_view text) {
    static constexpr std::string_view kNames[] = {"Info", "Warning", "Error"};
    std::clog << "[" << kNames[static_cast<int>(level)] << "] " << text << '\n';
}

void OnLibraryLog(google::protobuf::LogLevel level, const char* file, int line, const std::string& message) {
    // A fatal line is written as an error: the library aborts right after,
    // and a sink that throws on fatal lines must not unwind through it.
    const Level ours = level == google::protobuf::LOGLEVEL_INFO      ? Level::Info
                       : level == google::protobuf::LOGLEVEL_WARNING ? Level::Warning
                                                                      : Level::Error;
    try {
        WriteToProjectLog(ours, std::string("protobuf ") + file + ":" + std::to_string(line) + ": " + message);
    } catch (...) {
        // The library calls us from code that cannot take an exception.
    }
}

}  // namespace

void Initialize() {
    static std::once_flag once;
    std::call_once(once, [] { google::protobuf::SetLogHandler(&OnLibraryLog); });
}

}  // namespace Lumenbay::Chat::Schema
