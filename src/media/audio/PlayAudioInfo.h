/*
 * Declares the pooled record that travels with a clip load; it comes from Create and goes back
 * through Release, not through new and delete.
 */
#pragma once

#include "framework/audio/PlayAudioParam.h"
#include "framework/base/Reference.h"
#include "framework/base/SharedObject.h"

namespace Framework::Audio {

class AudioGroup;

// What a clip load carries until it ends: the request's id, group and
// parameters. Pooled.
class PlayAudioInfo final : public IReference {
public:
    static PlayAudioInfo* Create(int id, AudioGroup* audioGroup, PlayAudioParam* playAudioParam, SharedObject userData);
    static void Release(PlayAudioInfo* info);

    int Id() const noexcept { return mId; }
    AudioGroup* GetAudioGroup() const noexcept { return mAudioGroup; }
    PlayAudioParam* GetPlayAudioParam() const noexcept { return mPlayAudioParam; }
    // This refers into the record, so copy it if it is needed after Clear.
    const SharedObject& UserData() const noexcept { return mUserData; }

    void Clear() override;

private:
    int mId = 0;
    // The group and the parameters are borrowed: Clear only forgets the pointers.
    AudioGroup* mAudioGroup = nullptr;
    PlayAudioParam* mPlayAudioParam = nullptr;
    SharedObject mUserData;
};

}  // namespace Framework::Audio
