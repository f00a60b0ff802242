#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Engine {

class SceneObject;

// A value naming one scene by its handle. Handles are never reused, so a
// Scene of an unloaded scene stays invalid.
class Scene {
public:
    Scene() = default;

    std::int32_t Handle() const noexcept { return mHandle; }
    // True while the scene is loading or loaded.
    bool IsValid() const;
    bool IsLoaded() const;
    // Empty for an invalid scene.
    std::string Name() const;
    std::vector<SceneObject*> GetRootObjects() const;

    friend bool operator==(const Scene&, const Scene&) = default;

private:
    friend class World;
    explicit Scene(std::int32_t handle) : mHandle(handle) {}
    std::int32_t mHandle = 0;
};

}  // namespace Engine
