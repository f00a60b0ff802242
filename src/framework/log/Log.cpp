#include "framework/log/Log.h"

#include <exception>
#include <mutex>
#include <vector>

namespace Framework {

namespace {

// The list is read again before every sink, so a sink added by a sink's own
// call is reached in the same pass; sinks are called without the lock.
struct Sinks {
    std::mutex mutex;
    std::vector<std::shared_ptr<ILogHelper>> list;

    bool At(std::size_t index, std::shared_ptr<ILogHelper>& sink) {
        std::lock_guard lock(mutex);
        if (index >= list.size()) return false;
        sink = list[index];
        return true;
    }
};

Sinks& TheSinks() {
    static Sinks sinks;
    return sinks;
}

template <class F>
void ForEachSink(F&& call) {
    Sinks& sinks = TheSinks();
    std::shared_ptr<ILogHelper> sink;
    for (std::size_t i = 0; sinks.At(i, sink); ++i) {
        if (sink) call(*sink);
    }
}

}  // namespace

std::string_view EnumName(LogLevel level) noexcept {
    switch (level) {
    case LogLevel::Debug: return "Debug";
    case LogLevel::Info: return "Info";
    case LogLevel::Warning: return "Warning";
    case LogLevel::Error: return "Error";
    case LogLevel::Fatal: return "Fatal";
    }
    return {};
}

void Log::AddLogHelper(std::shared_ptr<ILogHelper> logHelper) {
    Sinks& sinks = TheSinks();
    std::lock_guard lock(sinks.mutex);
    sinks.list.push_back(std::move(logHelper));
}

void Log::WriteMessage(LogLevel level, std::string_view message) {
    ForEachSink([&](ILogHelper& sink) { sink.Log(level, message); });
}

void Log::WriteFormat(LogLevel level, std::string_view format, std::span<const Utility::FormatArg> args) {
    ForEachSink([&](ILogHelper& sink) { sink.Log(level, Utility::Text::FormatList(format, args)); });
}

void Log::WriteArray(LogLevel level, std::string_view format, const std::vector<std::any>* args) {
    ForEachSink([&](ILogHelper& sink) { sink.Log(level, Utility::Text::Format(format, args)); });
}

void Log::Exception(const std::exception& exception) {
    ForEachSink([&](ILogHelper& sink) { sink.LogException(exception); });
}

void Log::InitDone() {
    ForEachSink([](ILogHelper& sink) { sink.InitDone(); });
}

void Log::Destroy() {
    // Every sink gets its Destroy and the list always empties, or the next
    // start adds its sinks beside the old ones; the first failure then still
    // reaches the caller.
    std::exception_ptr first;
    ForEachSink([&first](ILogHelper& sink) {
        try {
            sink.Destroy();
        } catch (...) {
            if (!first) first = std::current_exception();
        }
    });
    Sinks& sinks = TheSinks();
    {
        std::lock_guard lock(sinks.mutex);
        sinks.list.clear();
    }
    if (first) std::rethrow_exception(first);
}

}  // namespace Framework
