#pragma once

#include "platform/engine/object/Component.h"

namespace Engine {

// A particle system; nothing is simulated. Its renderer can be switched off
// while the system keeps its object active.
class ParticleSystem final : public Component {
public:
    bool RendererEnabled() const noexcept { return mRendererEnabled; }
    void SetRendererEnabled(bool value) noexcept { mRendererEnabled = value; }

private:
    bool mRendererEnabled = true;
};

}  // namespace Engine
