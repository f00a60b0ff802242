#pragma once

#include "framework/asset/AssetHandle.h"
#include "framework/audio/IAudioAgentHelper.h"
#include "framework/audio/PlayAudioParam.h"

namespace Framework::Audio {

class AudioGroup;

// One playback slot of a group over its engine-side helper. Its own volume
// and mute combine with the group's.
class AudioAgent {
public:
    AudioAgent(AudioGroup& group, IAudioAgentHelper& agentHelper);

    // The id it plays; -1 after a stop, 0 before its first sound.
    int Id() const noexcept { return mId; }
    AudioGroup& SoundGroup() const noexcept { return *mGroup; }
    IAudioAgentHelper& Helper() const noexcept { return *mAgentHelper; }

    bool IsPlaying() const { return mAgentHelper->IsPlaying(); }
    float Length() const { return mAgentHelper->Length(); }
    float Time() const { return mAgentHelper->Time(); }
    bool Mute() const { return mAgentHelper->Mute(); }
    bool Loop() const { return mAgentHelper->Loop(); }
    float Volume() const { return mAgentHelper->Volume(); }
    float MaxDistance() const { return mAgentHelper->MaxDistance(); }
    bool InUsing() const { return mAgentHelper->InUsing(); }

    bool MuteInAudioGroup() const noexcept { return mMuteInAudioGroup; }
    void SetMuteInAudioGroup(bool mute);
    float VolumeInAudioGroup() const noexcept { return mVolumeInAudioGroup; }
    void SetVolumeInAudioGroup(float volume);

    void Play(int id, Asset::AssetHandle* assetHandle, const PlayAudioParam& playAudioParam);
    void Stop(float fadeOutSeconds);
    void Pause(float fadeOutSeconds) { mAgentHelper->Pause(fadeOutSeconds); }
    void Resume(float fadeInSeconds) { mAgentHelper->Resume(fadeInSeconds); }
    void RefreshMute();
    void RefreshVolume();
    // Destroys the helper, which stops its source and releases its clip.
    void Destroy();

private:
    int mId = 0;
    AudioGroup* mGroup;
    IAudioAgentHelper* mAgentHelper;
    bool mMuteInAudioGroup = false;
    float mVolumeInAudioGroup = 1;
    // The helper owns it; kept to know what plays.
    Asset::AssetHandle* mAssetHandle = nullptr;
};

}  // namespace Framework::Audio
