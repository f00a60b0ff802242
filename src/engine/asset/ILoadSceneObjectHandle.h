#pragma once

#include "platform/engine/object/SceneObject.h"

#include <functional>
#include <memory>

namespace EngineFramework {

// One load-and-instantiate request. Main thread only.
class ILoadSceneObjectHandle {
public:
    using CompletedCallback = std::function<void(ILoadSceneObjectHandle*)>;

    virtual ~ILoadSceneObjectHandle() = default;

    // Registered callbacks run once when the request ends, then are dropped;
    // one added after the end runs at once.
    virtual void Completed(CompletedCallback callback) = 0;
    virtual bool IsDone() const = 0;
    // The copy; none until done, after a failure, or once destroyed.
    virtual Engine::SceneObject* SceneObject() const = 0;
    // Destroys the copy when there is one, else cancels the load.
    virtual void Delete() = 0;
};

}  // namespace EngineFramework
