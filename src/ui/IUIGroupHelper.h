#pragma once

#include "framework/base/Object.h"
#include "framework/base/Type.h"

namespace Framework::UI {

// The engine side of one window group.
class IUIGroupHelper {
public:
    virtual ~IUIGroupHelper() = default;

    // Told on every depth change.
    virtual void SetDepth(int depth) = 0;
    virtual void Destroy() = 0;
    virtual float GroupAlpha() const = 0;
    virtual void SetGroupAlpha(float value) = 0;
    // The component of that type on the group's scene object.
    virtual bool GetRoot(const Type& type, Object*& root) = 0;

    template <class T>
    bool GetRoot(T*& root) {
        Object* found = nullptr;
        const bool ok = GetRoot(TypeOf<T>(), found);
        root = dynamic_cast<T*>(found);
        return ok && root != nullptr;
    }
};

}  // namespace Framework::UI
