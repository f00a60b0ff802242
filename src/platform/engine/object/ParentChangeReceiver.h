#pragma once

namespace Engine {

// Told when its object, or one above it, was moved under another parent.
// Behaviours that want the notification derive from it as well.
class IParentChangeReceiver {
public:
    virtual ~IParentChangeReceiver() = default;
    virtual void OnTransformParentChanged() = 0;
};

}  // namespace Engine
