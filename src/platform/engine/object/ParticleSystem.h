#pragma once

#include "platform/engine/object/Component.h"
#include "platform/engine/object/Renderer.h"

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

// Draws the particles of the system on its object.
class ParticleSystemRenderer final : public Renderer {};

}  // namespace Engine
