#pragma once

#include "platform/engine/asset/Material.h"
#include "platform/engine/object/Behaviour.h"

#include <memory>
#include <vector>

namespace Framework::Engine {

// Keeps its materials referenced while it exists, so that what only a
// scene's copy of them uses is not unloaded; no behaviour of its own.
class SceneMaterialRef : public ::Engine::Behaviour {
public:
    std::vector<std::shared_ptr<::Engine::Material>> refMaterials;
};

}  // namespace Framework::Engine
