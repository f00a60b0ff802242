#pragma once

#include "platform/engine/object/Behaviour.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Engine::UI {

// Named clips with their lengths; playing one only records which it was,
// as nothing here moves anything.
class Animation final : public Behaviour {
public:
    struct Clip {
        std::string name;
        float length = 0;  // seconds
    };

    void AddClip(std::string name, float length) { mClips.push_back({std::move(name), length}); }
    // None when there is no clip of that name.
    const Clip* GetClip(std::string_view name) const {
        for (const Clip& clip : mClips) {
            if (clip.name == name) return &clip;
        }
        return nullptr;
    }
    // False when there is no such clip.
    bool Play(std::string_view name) {
        if (GetClip(name) == nullptr) return false;
        mPlayed.emplace_back(name);
        return true;
    }
    const std::vector<std::string>& Played() const noexcept { return mPlayed; }

    static void Register();

private:
    std::vector<Clip> mClips;
    std::vector<std::string> mPlayed;
};

}  // namespace Engine::UI
