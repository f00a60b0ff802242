/*
 * Takes sound descriptions from the reference pool, fills in all four fields and hands them back
 * through Release.
 */
#include "framework/audio/AudioInfo.h"

#include "framework/reference/ReferencePool.h"

namespace Framework::Audio {

AudioInfo* AudioInfo::Create(std::string_view packageName, std::string_view assetName, std::string_view group,
                             bool loop) {
    auto* info = ReferencePool::Acquire<AudioInfo>();
    info->packageName = packageName;
    info->assetName = assetName;
    info->group = group;
    info->loop = loop;
    return info;
}

void AudioInfo::Release() { ReferencePool::Release(this); }

// Returns the fields to the state of a newly constructed object: empty names, no looping.
void AudioInfo::Clear() {
    packageName.clear();
    assetName.clear();
    group.clear();
    loop = false;
}

}  // namespace Framework::Audio
