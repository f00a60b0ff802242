#pragma once

#include "platform/engine/asset/Mesh.h"
#include "platform/engine/object/Renderer.h"

#include <memory>

namespace Engine {

// A renderer of a skinned mesh, which it holds itself.
class SkinnedMeshRenderer final : public Renderer {
public:
    const std::shared_ptr<Mesh>& SharedMesh() const noexcept { return mSharedMesh; }
    void SetSharedMesh(std::shared_ptr<Mesh> mesh) noexcept { mSharedMesh = std::move(mesh); }

private:
    std::shared_ptr<Mesh> mSharedMesh;
};

}  // namespace Engine
