#pragma once

#include "framework/base/Delegate.h"

#include <exception>

namespace Engine {

// The process's event for exceptions nothing caught. It is raised on the
// failing thread: by the terminate handler installed with the first use of
// the event (before the process ends), and by worker loops that hand over
// what escaped their work. Handlers must not throw; what one throws is
// dropped.
class UnhandledExceptions {
public:
    using Handler = void(const std::exception& exception);

    UnhandledExceptions() = delete;

    static Framework::MulticastDelegate<Handler>& ExceptionRaised();

    // For worker loops: raises the event with `exception` on the calling
    // thread and returns. An exception of no std::exception kind is raised
    // as a FrameworkException "Unknown exception".
    static void Report(const std::exception_ptr& exception) noexcept;
};

}  // namespace Engine
