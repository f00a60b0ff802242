#pragma once

#include "platform/engine/asset/Mesh.h"
#include "platform/engine/object/Component.h"

#include <memory>

namespace Engine {

// Hands its object's mesh renderer the mesh to draw.
class MeshFilter final : public Component {
public:
    const std::shared_ptr<Mesh>& SharedMesh() const noexcept { return mSharedMesh; }
    void SetSharedMesh(std::shared_ptr<Mesh> mesh) noexcept { mSharedMesh = std::move(mesh); }

private:
    std::shared_ptr<Mesh> mSharedMesh;
};

}  // namespace Engine
