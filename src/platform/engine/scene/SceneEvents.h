#pragma once

#include "framework/base/Delegate.h"
#include "platform/engine/scene/Scene.h"

namespace Engine {

// Scene notifications, raised on the main thread.
class SceneEvents {
public:
    // After the active scene changed: (old, new); an old scene that has
    // gone is invalid.
    static Framework::MulticastDelegate<void(Scene, Scene)>& ActiveSceneChanged();
    // As a scene goes, while its name can still be read.
    static Framework::MulticastDelegate<void(Scene)>& SceneUnloaded();
};

}  // namespace Engine
