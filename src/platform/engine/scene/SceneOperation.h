#pragma once

#include "platform/engine/routine/AsyncOperation.h"
#include "platform/engine/scene/Scene.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Engine {

class SceneObject;

enum class LoadSceneMode : std::uint8_t {
    Single,    // replaces every loaded scene; kept objects stay
    Additive,  // joins the loaded scenes
};

// A scene load or unload carried out by the frames. A load reads its scene
// in its first frame and stops at progress 0.9; it is activated (objects
// live and awake, progress 1) in a later frame, once activation is allowed.
// Operations run one after another in request order: one waiting for
// activation holds back those behind it.
class SceneOperation final : public AsyncOperation {
public:
    bool AllowSceneActivation() const noexcept { return mAllowActivation; }
    void SetAllowSceneActivation(bool allow) noexcept { mAllowActivation = allow; }
    // The scene loaded or unloaded; invalid before a load has read its scene.
    Scene GetScene() const;

    enum class Kind : std::uint8_t { Load, Unload };
    class Key {
        friend class World;
        Key() = default;
    };
    SceneOperation(Key, Kind kind, std::string name, LoadSceneMode mode) : mKind(kind), mName(std::move(name)), mMode(mode) {}

private:
    friend class World;

    Kind mKind;
    std::string mName;
    LoadSceneMode mMode;
    bool mAllowActivation = true;
    bool mImmediate = false;  // read at the request, activated at the next chance
    bool mRead = false;
    std::int32_t mSceneHandle = 0;
    std::vector<SceneObject*> mStaged;
};

}  // namespace Engine
