/*
 * Routes uncaught exceptions to one process-wide event, from the terminate handler or from a
 * direct Report.
 */
#include "platform/engine/services/app/UnhandledExceptions.h"

#include "framework/base/Exceptions.h"

#include <cstdlib>
#include <mutex>

namespace Engine {

namespace {

std::terminate_handler gPreviousTerminate = nullptr;

void Dropped(const std::exception&) {}

[[noreturn]] void OnTerminate() noexcept {
    // Null when terminate was called with no exception in flight; then nothing is reported.
    if (const std::exception_ptr current = std::current_exception()) UnhandledExceptions::Report(current);
    if (gPreviousTerminate != nullptr) gPreviousTerminate();
    // A terminate handler must not return, even if the previous one does.
    std::abort();
}

}  // namespace

Framework::MulticastDelegate<UnhandledExceptions::Handler>& UnhandledExceptions::ExceptionRaised() {
    static Framework::MulticastDelegate<Handler> event;
    static std::once_flag installed;
    // Installed once only: a second call would get OnTerminate back as the previous handler, and
    // it would then call itself without end.
    std::call_once(installed, [] { gPreviousTerminate = std::set_terminate(&OnTerminate); });
    return event;
}

void UnhandledExceptions::Report(const std::exception_ptr& exception) noexcept {
    if (!exception) return;
    auto& event = ExceptionRaised();
    try {
        try {
            // Rethrowing is how the exception's type is recovered from the pointer.
            std::rethrow_exception(exception);
        } catch (const std::exception& e) {
            event.InvokeEach(Dropped, e);
        } catch (...) {
            const Framework::FrameworkException unknown("Unknown exception");
            event.InvokeEach(Dropped, unknown);
        }
    } catch (...) {
        // Nothing may leave a report: it runs inside terminate.
    }
}

}  // namespace Engine
