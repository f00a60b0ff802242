#pragma once

#include "framework/base/Object.h"

namespace Framework {

// Base of every manager. The registry creates it by its interface, calls Init
// before registering it, InitDone once start-up is complete, and PreShutdown
// then Shutdown in reverse priority order.
class FrameworkModule : public Object {
public:
    // Lower runs first.
    virtual int Priority() const = 0;
    virtual void Init() = 0;
    virtual void InitDone() = 0;
    virtual void PreShutdown() {}
    virtual void Shutdown() = 0;
};

}  // namespace Framework
