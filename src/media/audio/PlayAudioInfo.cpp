/*
 * Fills and empties the pooled record of one clip load: Create acquires it and sets all four
 * fields, and Release hands it back to the pool.
 */
#include "media/audio/PlayAudioInfo.h"

#include "framework/reference/ReferencePool.h"

#include <utility>

namespace Framework::Audio {

PlayAudioInfo* PlayAudioInfo::Create(int id, AudioGroup* audioGroup, PlayAudioParam* playAudioParam,
                                     SharedObject userData) {
    auto* info = ReferencePool::Acquire<PlayAudioInfo>();
    info->mId = id;
    info->mAudioGroup = audioGroup;
    info->mPlayAudioParam = playAudioParam;
    info->mUserData = std::move(userData);
    return info;
}

void PlayAudioInfo::Release(PlayAudioInfo* info) { ReferencePool::Release(info); }

void PlayAudioInfo::Clear() {
    mId = 0;
    mAudioGroup = nullptr;
    mPlayAudioParam = nullptr;
    // Assigning an empty object lets go of the user data now, so an idle record does not hold it.
    mUserData = SharedObject();
}

}  // namespace Framework::Audio
