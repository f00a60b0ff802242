#pragma once

#include <string_view>

namespace Framework {
class Object;
}

namespace Framework::Engine::Profiler {

// A named profiling scope; it records nothing in this build. Ends at
// Dispose or when it goes out of scope.
class ProfilerScope {
public:
    explicit ProfilerScope(std::string_view sampleName) noexcept { (void)sampleName; }
    ProfilerScope(std::string_view sampleName, const Object* context) noexcept {
        (void)sampleName;
        (void)context;
    }
    ~ProfilerScope() { Dispose(); }
    ProfilerScope(const ProfilerScope&) = delete;
    ProfilerScope& operator=(const ProfilerScope&) = delete;

    void Dispose() noexcept {
        if (_beginSample) _beginSample = false;
    }

private:
    bool _beginSample = false;
};

}  // namespace Framework::Engine::Profiler
