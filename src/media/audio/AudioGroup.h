#pragma once

#include "framework/asset/AssetHandle.h"
#include "framework/audio/IAudioGroup.h"
#include "framework/audio/PlayAudioParam.h"
#include "media/audio/AudioAgent.h"

#include <list>
#include <string>
#include <string_view>

namespace Framework::Audio {

// A group's agents are kept in order of use: the head was chosen longest
// ago, the tail last.
class AudioGroup final : public IAudioGroup {
public:
    AudioGroup(std::string_view name, bool mute, float volume, bool allowReplaceWhenNoFreeAgent);

    const std::string& Name() const override { return mName; }
    int AgentCount() const override { return static_cast<int>(mAgents.size()); }
    bool Mute() const override { return mMute; }
    void SetMute(bool mute) override;
    float Volume() const override { return mVolume; }
    void SetVolume(float volume) override;
    bool Enable() const override { return mIsEnable; }
    void SetEnable(bool enable) override;
    bool AllowReplaceWhenNoFreeAgent() const override { return mAllowReplaceWhenNoFreeAgent; }
    bool IsMusic() const override { return mName == "Music"; }

    void AddAgent(IAudioAgentHelper& agentHelper);
    // Plays the loaded clip in a free agent, or in the one chosen longest ago
    // when the group may replace; otherwise releases the handle.
    void PlayAudio(int id, Asset::AssetHandle* assetHandle, const PlayAudioParam& playAudioParam);
    // The first agent with the id, from the head; it is reused first then.
    bool StopAudio(int id, float fadeOutSeconds);
    // The most recently chosen agent with the id.
    bool PauseAudio(int id, float fadeOutSeconds);
    bool ResumeAudio(int id, float fadeInSeconds);
    bool IsPlaying(int id) const;
    // Whether an agent still carries the id.
    bool Holds(int id) const;
    // Agents whose helper is in use.
    void StopAudios(float fadeOutSeconds);
    void StopAllAudios();
    void PauseAllAudios(float fadeOutSeconds);
    void ResumeAllAudios(float fadeInSeconds);
    void Destroy();

private:
    AudioAgent* FromTail(int id);

    std::string mName;
    bool mIsEnable = true;
    bool mMute;
    float mVolume;
    bool mAllowReplaceWhenNoFreeAgent;
    std::list<AudioAgent> mAgents;
};

}  // namespace Framework::Audio
