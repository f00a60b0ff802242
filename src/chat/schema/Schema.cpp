#include "chat/schema/Schema.h"

#include "framework/log/Log.h"

#include <google/protobuf/stubs/logging.h>

#include <mutex>
#include <string>

namespace Lumenbay::Chat::Schema {
namespace {

void OnLibraryLog(google::protobuf::LogLevel level, const char* file, int line, const std::string& message) {
    // A fatal line is written as an error: the library aborts right after,
    // and a sink that throws on fatal lines must not unwind through it.
    const Framework::LogLevel ours = level == google::protobuf::LOGLEVEL_INFO      ? Framework::LogLevel::Info
                                     : level == google::protobuf::LOGLEVEL_WARNING ? Framework::LogLevel::Warning
                                                                                    : Framework::LogLevel::Error;
    try {
        // Written as it is: the library's text is no composite format.
        Framework::Log::WriteMessage(ours,
                                     std::string("protobuf ") + file + ":" + std::to_string(line) + ": " + message);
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
