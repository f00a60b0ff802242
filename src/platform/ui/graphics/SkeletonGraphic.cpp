/*
 * Records for each track the animation it was last told to play, accepting only names in the
 * registered list; the tracks themselves are not registered.
 */
#include "platform/ui/graphics/SkeletonGraphic.h"

#include "platform/engine/scene/Field.h"
#include "platform/engine/services/Console.h"

#include <algorithm>

namespace Engine::UI {

void SkeletonGraphic::SetAnimation(int track, std::string_view name, bool loop) {
    if (std::find(mAnimationNames.begin(), mAnimationNames.end(), name) == mAnimationNames.end()) {
        Console::LogWarning("Animation not found: " + std::string(name));
        return;
    }
    // Indexing creates the track on first use and otherwise replaces what it played; nothing is
    // queued behind it.
    mTracks[track] = TrackEntry{std::string(name), loop};
}

std::optional<SkeletonGraphic::TrackEntry> SkeletonGraphic::Track(int track) const {
    const auto it = mTracks.find(track);
    if (it == mTracks.end()) return std::nullopt;
    return it->second;
}

void SkeletonGraphic::Register() {
    Framework::RegisterType<SkeletonGraphic, Graphic>("Engine.UI.SkeletonGraphic")
        .AddField(Field<&SkeletonGraphic::mAnimationNames>("animationNames"))
        .AddField(Field<&SkeletonGraphic::mStartingLoop>("startingLoop"));
}

}  // namespace Engine::UI
