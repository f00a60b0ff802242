/*
 * Filters chat log lines by one process-wide level and writes those that pass to the engine
 * console with a severity prefix. Init sets the level, and each method but Error compares it with
 * its own before Line joins prefix and text. The level is atomic, so Init and the log calls may
 * run on different threads.
 */
#include "chat/common/log/LogUtil.h"

#include "platform/engine/services/Console.h"

#include <atomic>
#include <string>

namespace Lumenbay::Chat::Common::Log {

namespace {

std::atomic<LogUtil::LogLevel> gLevel{LogUtil::LogLevel::Error};

// A lower level lets more through: at Error (3) a Warning (2) gives 3 <= 2 and is dropped, while
// at Debug (0) it passes.
bool Enabled(LogUtil::LogLevel level) { return gLevel.load(std::memory_order_relaxed) <= level; }

std::string Line(std::string_view prefix, std::string_view message) {
    std::string line;
    line.reserve(prefix.size() + message.size());
    line.append(prefix).append(message);
    return line;
}

}  // namespace

void LogUtil::Init(bool enableLog) { gLevel = enableLog ? LogLevel::Debug : LogLevel::Error; }

LogUtil::LogLevel LogUtil::CurrentLogLevel() { return gLevel.load(std::memory_order_relaxed); }

void LogUtil::Debug(std::string_view message, const Engine::EngineObject*) {
    if (Enabled(LogLevel::Debug)) Engine::Console::Log(Line("[DEBUG] ", message));
}

void LogUtil::Info(std::string_view message, const Engine::EngineObject*) {
    if (Enabled(LogLevel::Info)) Engine::Console::Log(Line("[INFO] ", message));
}

void LogUtil::Warning(std::string_view message, const Engine::EngineObject*) {
    if (Enabled(LogLevel::Warning)) Engine::Console::LogWarning(Line("[WARNING] ", message));
}

void LogUtil::Error(std::string_view message, const Engine::EngineObject*) {
    Engine::Console::LogError(Line("[ERROR] ", message));
}

}  // namespace Lumenbay::Chat::Common::Log
