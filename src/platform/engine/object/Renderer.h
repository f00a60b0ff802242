#pragma once

#include "platform/engine/asset/Material.h"
#include "platform/engine/object/Behaviour.h"

#include <memory>
#include <vector>

namespace Engine {

// Something the render pipeline draws: its materials, the layer it is drawn
// in and whether it casts shadows. Nothing is rasterised; the pipeline
// stand-in records what it would draw.
class Renderer : public Behaviour {
public:
    const std::vector<std::shared_ptr<Material>>& SharedMaterials() const noexcept { return mMaterials; }
    void SetSharedMaterials(std::vector<std::shared_ptr<Material>> materials) { mMaterials = std::move(materials); }
    // 0..31; layer masks select renderers by it.
    int Layer() const noexcept { return mLayer; }
    void SetLayer(int layer) noexcept { mLayer = layer; }
    bool ShadowCasting() const noexcept { return mShadowCasting; }
    void SetShadowCasting(bool value) noexcept { mShadowCasting = value; }

private:
    std::vector<std::shared_ptr<Material>> mMaterials;
    int mLayer = 0;
    bool mShadowCasting = true;
};

}  // namespace Engine
