#pragma once

namespace Engine::UI {

// Told when the width or height of its object's rectangle changed.
// Behaviours that want the notification derive from it as well.
class IRectChangeReceiver {
public:
    virtual ~IRectChangeReceiver() = default;
    virtual void OnRectTransformDimensionsChange() = 0;
};

}  // namespace Engine::UI
