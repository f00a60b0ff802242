/*
 * Sends a group's settings and a loaded clip to one helper. The helper receives group and agent
 * values already combined, so AudioGroup calls the Refresh methods again when its own mute or
 * volume changes.
 */
#include "media/audio/AudioAgent.h"

#include "media/audio/AudioGroup.h"

namespace Framework::Audio {

AudioAgent::AudioAgent(AudioGroup& group, IAudioAgentHelper& agentHelper) : mGroup(&group), mAgentHelper(&agentHelper) {}

void AudioAgent::SetMuteInAudioGroup(bool mute) {
    mMuteInAudioGroup = mute;
    RefreshMute();
}

void AudioAgent::SetVolumeInAudioGroup(float volume) {
    mVolumeInAudioGroup = volume;
    RefreshVolume();
}

void AudioAgent::RefreshMute() { mAgentHelper->SetMute(mGroup->Mute() || mMuteInAudioGroup); }

// A group at 0.5 and an agent at 0.8 give 0.4.
void AudioAgent::RefreshVolume() { mAgentHelper->SetVolume(mGroup->Volume() * mVolumeInAudioGroup); }

void AudioAgent::Play(int id, Asset::AssetHandle* assetHandle, const PlayAudioParam& playAudioParam) {
    mAssetHandle = assetHandle;
    mId = id;
    // Under NoRestart the same clip keeps its current position; otherwise playback is set to Time.
    if (!(playAudioParam.NoRestart && mAgentHelper->IsPlayingSameClip(assetHandle))) {
        mAgentHelper->SetTime(playAudioParam.Time);
    }
    SetVolumeInAudioGroup(playAudioParam.VolumeInSoundGroup);
    SetMuteInAudioGroup(playAudioParam.MuteInSoundGroup);
    mAgentHelper->SetLoop(playAudioParam.Loop);
    mAgentHelper->SetMaxDistance(playAudioParam.MaxDistance);
    mAgentHelper->Play(assetHandle, playAudioParam);
}

void AudioAgent::Stop(float fadeOutSeconds) {
    // With -1 in place, later calls with the old id no longer find this agent.
    mId = -1;
    mAssetHandle = nullptr;
    mAgentHelper->Stop(fadeOutSeconds);
}

void AudioAgent::Destroy() {
    mAgentHelper->Destroy();
    mAssetHandle = nullptr;
}

}  // namespace Framework::Audio
