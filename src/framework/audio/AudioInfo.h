/*
 * Describes a sound by package, asset and group name plus a loop flag, as a pooled object: Create
 * hands one out filled and Release gives it back.
 */
#pragma once

#include "framework/base/Reference.h"

#include <string>
#include <string_view>

namespace Framework::Audio {

// Names a sound for IAudioManager::PlayAudio(audioInfo, ...); its caller owns it.
class AudioInfo final : public IReference {
public:
    static AudioInfo* Create(std::string_view packageName, std::string_view assetName, std::string_view group,
                             bool loop);
    void Release();

    // The name getters return references into this object, so copy a name that must outlast
    // Release or Clear.
    const std::string& PackageName() const noexcept { return packageName; }
    const std::string& AssetName() const noexcept { return assetName; }
    const std::string& Group() const noexcept { return group; }
    bool Loop() const noexcept { return loop; }
    void SetLoop(bool value) noexcept { loop = value; }

    void Clear() override;

private:
    std::string packageName;
    std::string assetName;
    std::string group;
    bool loop = false;
};

}  // namespace Framework::Audio
