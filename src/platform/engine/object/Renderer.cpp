/*
 * Fills the first material slot, turns shared materials into private copies on first request, and
 * passes visibility changes on to the behaviours beside the renderer.
 */
#include "platform/engine/object/Renderer.h"

#include "platform/engine/object/SceneObject.h"

namespace Engine {

void Renderer::SetSharedMaterial(std::shared_ptr<Material> material) {
    if (mSharedMaterials.empty()) mSharedMaterials.resize(1);
    mSharedMaterials.front() = std::move(material);
}

void Renderer::SetVisible(bool visible) {
    if (mVisible == visible) return;
    // Stored before the callbacks, so a receiver that asks the renderer gets the new state.
    mVisible = visible;
    for (Behaviour* behaviour : GetSceneObject().GetComponents<Behaviour>()) {
        auto* receiver = dynamic_cast<IVisibilityReceiver*>(behaviour);
        if (receiver == nullptr || !behaviour->IsActiveAndEnabled()) continue;
        if (visible) {
            receiver->OnBecameVisible();
        } else {
            receiver->OnBecameInvisible();
        }
    }
}

const std::vector<std::shared_ptr<Material>>& Renderer::Materials() {
    if (!mInstanced) {
        for (auto& material : mSharedMaterials) {
            // Gaps stay null, so slot numbers do not shift.
            if (material) material = std::make_shared<Material>(*material);
        }
        mInstanced = true;
    }
    return mSharedMaterials;
}

}  // namespace Engine
