/*
 * Sends each log message to standard error and then to the subscribed handlers, on the thread that
 * logged it. The public entries decide which stack text goes with a message, and all of them end
 * in Write. The settings are atomics shared by all threads, a mutex keeps echoed output whole, and
 * a flag per thread stops handlers from being raised again by their own messages.
 */
#include "platform/engine/services/Console.h"

#include "framework/base/Exceptions.h"

#include <boost/stacktrace.hpp>

#include <array>
#include <atomic>
#include <cstdio>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

namespace Engine {

namespace {

std::atomic<bool> gEcho{true};
// One flag per LogType, indexed by its value, so the size has to grow with the enum; at() throws
// for a value beyond it.
std::array<std::atomic<bool>, 4> gFullStackTrace{};
std::mutex gEchoMutex;
// Kept per thread, so a handler busy on one thread doesn't silence messages logged on another.
thread_local bool tNotifying = false;

const char* Label(LogType type) {
    switch (type) {
        case LogType::Log: return "Log";
        case LogType::Warning: return "Warning";
        case LogType::Error: return "Error";
        case LogType::Exception: return "Exception";
    }
    return "Log";
}

std::string StackText(const boost::stacktrace::stacktrace& trace) {
    std::ostringstream out;
    out << trace;
    return out.str();
}

}  // namespace

Framework::MulticastDelegate<Console::LogHandler>& Console::LogMessageReceived() {
    static Framework::MulticastDelegate<LogHandler> event;
    return event;
}

void Console::SetEcho(bool echo) { gEcho = echo; }

void Console::SetFullStackTrace(LogType type, bool full) { gFullStackTrace.at(static_cast<std::size_t>(type)) = full; }

bool Console::FullStackTrace(LogType type) { return gFullStackTrace.at(static_cast<std::size_t>(type)); }

void Console::Log(std::string_view message) { WriteWithStack(message, LogType::Log); }

void Console::LogWarning(std::string_view message) { WriteWithStack(message, LogType::Warning); }

void Console::LogError(std::string_view message) { WriteWithStack(message, LogType::Error); }

void Console::WriteWithStack(std::string_view message, LogType type) {
    // Skips this frame and the public entry that called it.
    constexpr std::size_t kSkip = 2;
    // The largest std::size_t as depth means no limit on the frames.
    if (FullStackTrace(type)) {
        Write(message, StackText(boost::stacktrace::stacktrace(kSkip, static_cast<std::size_t>(-1))), type);
    } else if (type == LogType::Error) {
        Write(message, StackText(boost::stacktrace::stacktrace(kSkip, 64)), type);
    } else {
        Write(message, {}, type);
    }
}

void Console::LogException(const std::exception& exception) {
    const std::string condition = Framework::ExceptionTypeName(exception) + ": " + exception.what();
    // Null when the exception carries no trace; the stack text is then empty.
    const auto* trace = Framework::ExceptionStackTrace(exception);
    Write(condition, trace ? StackText(*trace) : std::string(), LogType::Exception);
}

// Call it only from within a catch block: rethrowing with no exception in flight ends the program.
void Console::LogCurrentException() {
    try {
        throw;
    } catch (const std::exception& e) {
        LogException(e);
    } catch (...) {
        Write("Unknown exception", {}, LogType::Exception);
    }
}

void Console::Write(std::string_view condition, std::string_view stackTrace, LogType type) {
    if (gEcho.load(std::memory_order_relaxed)) {
        // Released before the handlers run; a handler that logs comes back here on the same thread
        // and would otherwise deadlock.
        std::lock_guard lock(gEchoMutex);
        // The length is passed along because a string view need not end in a NUL.
        std::fprintf(stderr, "[%s] %.*s\n", Label(type), static_cast<int>(condition.size()), condition.data());
        // Only exceptions echo their stack; the stack of an error reaches the handlers alone.
        if (type == LogType::Exception && !stackTrace.empty()) {
            std::fprintf(stderr, "%.*s", static_cast<int>(stackTrace.size()), stackTrace.data());
        }
    }
    if (tNotifying) return;
    tNotifying = true;
    // Every handler hears every message; one that fails is reported after
    // the others have run, so a failing sink costs no other sink its entries.
    std::vector<std::string> failures;
    // Catches what isn't a std::exception as well, so the flag is cleared below and later messages
    // on this thread still reach the handlers.
    try {
        LogMessageReceived().InvokeEach([&](const std::exception& e) { failures.emplace_back(e.what()); }, condition,
                                        stackTrace, type);
    } catch (...) {
        failures.emplace_back("Unknown exception");
    }
    tNotifying = false;
    if (failures.empty() || !gEcho.load(std::memory_order_relaxed)) return;
    std::lock_guard lock(gEchoMutex);
    // Written directly, not through LogError, which would call the failing handler again.
    for (const std::string& failure : failures) {
        std::fprintf(stderr, "[Error] log handler failed: %s\n", failure.c_str());
    }
}

}  // namespace Engine
