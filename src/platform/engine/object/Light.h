#pragma once

#include "platform/engine/object/Behaviour.h"

namespace Engine {

// A light; its direction is its transform's forward axis.
class Light final : public Behaviour {
public:
    // Shadow casters are culled by the view frustum instead of the light's
    // own bounds.
    bool UseViewFrustumForShadowCasterCull() const noexcept { return mViewFrustumShadowCull; }
    void SetUseViewFrustumForShadowCasterCull(bool value) noexcept { mViewFrustumShadowCull = value; }

private:
    bool mViewFrustumShadowCull = false;
};

}  // namespace Engine
