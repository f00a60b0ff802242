#pragma once

#include "platform/ui/graphics/Graphic.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Engine::UI {

// A skeletal animation drawn as a UI graphic. Nothing is animated: it keeps
// the animation its skeleton offers by name and what each track was told to
// play, for the code and the tests that read it.
class SkeletonGraphic : public Graphic {
public:
    struct TrackEntry {
        std::string animation;
        bool loop = false;
        friend bool operator==(const TrackEntry&, const TrackEntry&) = default;
    };

    const std::vector<std::string>& AnimationNames() const noexcept { return mAnimationNames; }
    void SetAnimationNames(std::vector<std::string> names) { mAnimationNames = std::move(names); }
    bool StartingLoop() const noexcept { return mStartingLoop; }
    void SetStartingLoop(bool value) noexcept { mStartingLoop = value; }

    // Plays `name` on `track`. A name the skeleton lacks is warned of on
    // the console and leaves the track as it was.
    void SetAnimation(int track, std::string_view name, bool loop);
    // What the track plays; none before it was set.
    std::optional<TrackEntry> Track(int track) const;

    static void Register();

private:
    std::vector<std::string> mAnimationNames;
    bool mStartingLoop = false;
    std::map<int, TrackEntry> mTracks;
};

}  // namespace Engine::UI
