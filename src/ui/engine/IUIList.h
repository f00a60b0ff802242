#pragma once

namespace EngineFramework {

// What a UI object needs of the item lists it made.
class IUIList {
public:
    virtual ~IUIList() = default;
    // Empties the list of its items; the list stays usable.
    virtual void CleanAll() = 0;
    // Frees the list and its items.
    virtual void Release() = 0;
};

}  // namespace EngineFramework
