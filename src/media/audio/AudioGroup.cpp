/*
 * Hands sounds to a list of agents ordered by last use and applies the group's mute, volume and
 * enabled state to them. PlayAudio searches from the head and moves the agent it picks to the
 * tail, StopAudio moves the stopped one back to the head, and pausing and resuming by id search
 * from the tail. Disabling pauses the group named Music, so that it can resume, and stops the
 * sounds of other groups for good.
 */
#include "media/audio/AudioGroup.h"

namespace Framework::Audio {

AudioGroup::AudioGroup(std::string_view name, bool mute, float volume, bool allowReplaceWhenNoFreeAgent)
    : mName(name), mMute(mute), mVolume(volume), mAllowReplaceWhenNoFreeAgent(allowReplaceWhenNoFreeAgent) {}

void AudioGroup::SetMute(bool mute) {
    mMute = mute;
    for (AudioAgent& agent : mAgents) agent.RefreshMute();
}

void AudioGroup::SetVolume(float volume) {
    mVolume = volume;
    for (AudioAgent& agent : mAgents) agent.RefreshVolume();
}

void AudioGroup::SetEnable(bool enable) {
    // Setting the current state again must not pause, resume or stop anything.
    if (mIsEnable == enable) return;
    mIsEnable = enable;
    if (IsMusic()) {
        if (enable) ResumeAllAudios(0);
        else PauseAllAudios(0);
    } else if (!enable) {
        StopAllAudios();
    }
}

void AudioGroup::AddAgent(IAudioAgentHelper& agentHelper) { mAgents.emplace_back(*this, agentHelper); }

void AudioGroup::PlayAudio(int id, Asset::AssetHandle* assetHandle, const PlayAudioParam& playAudioParam) {
    // The group takes over the handle, so a refusal has to release it. A disabled music group
    // still accepts sounds.
    if ((!mIsEnable && !IsMusic()) || mAgents.empty()) {
        assetHandle->Release();
        return;
    }
    auto chosen = mAgents.begin();
    while (chosen != mAgents.end() && chosen->IsPlaying()) ++chosen;
    if (chosen == mAgents.end()) {
        if (!mAllowReplaceWhenNoFreeAgent) {
            assetHandle->Release();
            return;
        }
        chosen = mAgents.begin();
    }
    // Splicing relinks the node without copying the agent, so back() is the chosen one. With three
    // busy agents in the order 1, 2, 3, replacement takes 1 and leaves 2, 3, 1.
    mAgents.splice(mAgents.end(), mAgents, chosen);
    AudioAgent& agent = mAgents.back();
    // A busy agent is cut off at once, unless NoRestart is set and it already plays this clip.
    if (agent.IsPlaying() && !(playAudioParam.NoRestart && agent.Helper().IsPlayingSameClip(assetHandle))) {
        agent.Stop(0);
    }
    agent.Play(id, assetHandle, playAudioParam);
    // Started and then paused, so that enabling the group later resumes it.
    if (!mIsEnable) agent.Pause(0);
}

bool AudioGroup::StopAudio(int id, float fadeOutSeconds) {
    for (auto it = mAgents.begin(); it != mAgents.end(); ++it) {
        if (it->Id() != id) continue;
        it->Stop(fadeOutSeconds);
        mAgents.splice(mAgents.begin(), mAgents, it);
        return true;
    }
    return false;
}

AudioAgent* AudioGroup::FromTail(int id) {
    for (auto it = mAgents.rbegin(); it != mAgents.rend(); ++it) {
        if (it->Id() == id) return &*it;
    }
    return nullptr;
}

bool AudioGroup::PauseAudio(int id, float fadeOutSeconds) {
    AudioAgent* agent = FromTail(id);
    if (agent != nullptr) agent->Pause(fadeOutSeconds);
    return agent != nullptr;
}

bool AudioGroup::ResumeAudio(int id, float fadeInSeconds) {
    AudioAgent* agent = FromTail(id);
    if (agent != nullptr) agent->Resume(fadeInSeconds);
    return agent != nullptr;
}

bool AudioGroup::IsPlaying(int id) const {
    for (auto it = mAgents.rbegin(); it != mAgents.rend(); ++it) {
        if (it->Id() == id) return it->IsPlaying();
    }
    return false;
}

bool AudioGroup::Holds(int id) const {
    for (const AudioAgent& agent : mAgents) {
        if (agent.Id() == id) return true;
    }
    return false;
}

void AudioGroup::StopAudios(float fadeOutSeconds) {
    for (auto it = mAgents.rbegin(); it != mAgents.rend(); ++it) {
        if (it->InUsing()) it->Stop(fadeOutSeconds);
    }
}

void AudioGroup::StopAllAudios() {
    for (auto it = mAgents.rbegin(); it != mAgents.rend(); ++it) it->Stop(0);
}

void AudioGroup::PauseAllAudios(float fadeOutSeconds) {
    for (auto it = mAgents.rbegin(); it != mAgents.rend(); ++it) it->Pause(fadeOutSeconds);
}

void AudioGroup::ResumeAllAudios(float fadeInSeconds) {
    for (auto it = mAgents.rbegin(); it != mAgents.rend(); ++it) it->Resume(fadeInSeconds);
}

void AudioGroup::Destroy() {
    // Helpers are destroyed explicitly, because dropping an agent from the list leaves its helper
    // alone.
    for (AudioAgent& agent : mAgents) agent.Destroy();
    mAgents.clear();
}

}  // namespace Framework::Audio
