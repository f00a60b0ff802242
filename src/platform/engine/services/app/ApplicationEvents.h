#pragma once

#include "framework/base/Delegate.h"

namespace Engine {

class ApplicationEvents {
public:
    // Raised once, by the first Application::Quit, on its caller's thread.
    static Framework::MulticastDelegate<void()>& Quitting();
};

}  // namespace Engine
