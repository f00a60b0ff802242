#pragma once

#include "platform/engine/object/Component.h"
#include "platform/engine/object/Renderer.h"

#include <algorithm>
#include <span>
#include <vector>

namespace Engine {

// A particle system; nothing is simulated. Its renderer can be switched off
// while the system keeps its object active.
class ParticleSystem final : public Component {
public:
    struct Particle {
        float remainingLifetime = 0;
        float startLifetime = 0;
    };

    int MaxParticles() const noexcept { return mMaxParticles; }
    void SetMaxParticles(int value) noexcept { mMaxParticles = value; }
    // Stands for the simulation: the particles alive now, at most the maximum.
    void SetLiveParticles(std::vector<Particle> particles) {
        if (particles.size() > static_cast<std::size_t>(std::max(mMaxParticles, 0)))
            particles.resize(static_cast<std::size_t>(std::max(mMaxParticles, 0)));
        mLive = std::move(particles);
    }
    // Copies live particles into `out`, as many as fit; returns how many.
    int GetParticles(std::span<Particle> out) const {
        const std::size_t count = std::min(out.size(), mLive.size());
        std::copy_n(mLive.begin(), count, out.begin());
        return static_cast<int>(count);
    }

    bool RendererEnabled() const noexcept { return mRendererEnabled; }
    void SetRendererEnabled(bool value) noexcept { mRendererEnabled = value; }

private:
    bool mRendererEnabled = true;
    int mMaxParticles = 1000;
    std::vector<Particle> mLive;
};

// Draws the particles of the system on its object.
class ParticleSystemRenderer final : public Renderer {};

}  // namespace Engine
