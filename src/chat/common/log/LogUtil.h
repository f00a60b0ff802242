#pragma once

#include <cstdint>
#include <string_view>

namespace Engine {
class EngineObject;
}

namespace Lumenbay::Chat::Common::Log {

// The chat client's own log switch, over the engine console. Error lines
// always go out; the others only once Init switched logging on.
class LogUtil {
public:
    enum class LogLevel : std::int32_t { Debug = 0, Info = 1, Warning = 2, Error = 3 };

    // Debug when enabled, Error otherwise (also the level at start).
    static void Init(bool enableLog);
    static LogLevel CurrentLogLevel();

    // `context` is the engine object a line belongs to; the console here
    // has no link to objects, so it only travels with the call.
    static void Debug(std::string_view message, const Engine::EngineObject* context = nullptr);
    static void Info(std::string_view message, const Engine::EngineObject* context = nullptr);
    static void Warning(std::string_view message, const Engine::EngineObject* context = nullptr);
    static void Error(std::string_view message, const Engine::EngineObject* context = nullptr);
    // The text form of a value with ToString(); none logs the bare prefix.
    template <class T>
        requires requires(const T& v) { v.ToString(); }
    static void Error(const T* value, const Engine::EngineObject* context = nullptr) {
        if (value) Error(std::string_view(value->ToString()), context);
        else Error(std::string_view(), context);
    }
};

}  // namespace Lumenbay::Chat::Common::Log
