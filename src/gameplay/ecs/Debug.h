#pragma once

#include <functional>
#include <string>

namespace Corvel::ECS {

// Hooks that game code installs and calls; the library itself never calls
// them. An unset hook makes its call do nothing.
class Debug {
public:
    static inline std::function<void(const std::string&)> LogCallback;
    static inline std::function<void(const std::string&)> ErrorCallback;
    static inline std::function<void(const std::string&)> BeginSampleCallback;
    static inline std::function<void()> EndSampleCallback;

    static void Log(const std::string& message) {
        if (LogCallback) LogCallback(message);
    }
    static void Error(const std::string& message) {
        if (ErrorCallback) ErrorCallback(message);
    }
    static void BeginSample(const std::string& name) {
        if (BeginSampleCallback) BeginSampleCallback(name);
    }
    static void EndSample() {
        if (EndSampleCallback) EndSampleCallback();
    }
};

}  // namespace Corvel::ECS
