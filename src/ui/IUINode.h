#pragma once

#include "framework/base/Object.h"

#include <string>

namespace Framework::UI {

// A control found in an open window, untyped: what the lookups return
// through their type-record slots.
class IUINodeBase {
public:
    virtual ~IUINodeBase() = default;
    virtual Object* TargetObject() const = 0;
    virtual const std::string& GroupName() const = 0;
    virtual int WindowId() const = 0;
};

template <class T>
class IUINode : public virtual IUINodeBase {
public:
    virtual T* Target() const = 0;
};

}  // namespace Framework::UI
