#pragma once

#include "framework/audio/AudioInfo.h"
#include "framework/audio/IAudioAgentHelper.h"
#include "framework/audio/IAudioGroup.h"
#include "framework/audio/IAudioHelper.h"
#include "framework/audio/PlayAudioParam.h"

#include <memory>
#include <string_view>
#include <vector>

namespace Framework::Audio {

// Plays sounds by package and asset name in named groups. A request gets an
// id at once, its clip loads asynchronously, and the group then picks an
// agent. Main thread.
class IAudioManager {
public:
    static constexpr std::string_view FullName = "Framework.Audio.IAudioManager";
    // The answer to every refused request.
    static constexpr int InValidId = -1;

    virtual ~IAudioManager() = default;

    virtual int GroupCount() const = 0;
    virtual void SetAudioHelper(std::shared_ptr<IAudioHelper> audioHelper) = 0;
    virtual bool HasGroup(std::string_view groupName) const = 0;
    // None for a blank name or one that no group has.
    virtual IAudioGroup* GetGroup(std::string_view groupName) const = 0;
    // In the order they were added; one list, refilled on each call.
    virtual const std::vector<IAudioGroup*>& GetAllGroups() = 0;
    virtual bool AddGroup(std::string_view groupName, bool groupMute, float groupVolume,
                          bool allowReplaceWhenNoFreeAgent) = 0;
    // The helper is the engine's and outlives the manager's use of it.
    virtual void AddAgent(std::string_view groupName, IAudioAgentHelper* agentHelper) = 0;
    virtual bool IsPlaying(int id) const = 0;
    // The play forms take over `playInfo` (none for the defaults); each
    // answers the sound's id or InValidId.
    virtual int PlayAudio(std::string_view packageName, std::string_view assetName, std::string_view groupName,
                          PlayAudioParam* playInfo) = 0;
    // InValidId when the asset already got an id in this frame.
    virtual int PlayAudioThisFrameOnce(std::string_view packageName, std::string_view assetName,
                                       std::string_view groupName, PlayAudioParam* playInfo) = 0;
    // The package is the asset manager's for the asset.
    virtual int PlayAudio(std::string_view assetName, std::string_view groupName, PlayAudioParam* playInfo) = 0;
    virtual int PlayAudio(const AudioInfo& audioInfo, PlayAudioParam* playInfo) = 0;
    virtual void StopAudio(int id, float fadeOutSeconds) = 0;
    virtual void StopAllAudios(float fadeOutSeconds) = 0;
    virtual void PauseAudio(int id, float fadeOutSeconds) = 0;
    virtual void ResumeAudio(int id, float fadeInSeconds) = 0;
    virtual void StopGroupAudio(std::string_view groupName, float fadeOutSeconds) = 0;
    virtual void PauseGroupAudio(std::string_view groupName, float fadeOutSeconds) = 0;
    virtual void ResumeGroupAudio(std::string_view groupName, float fadeInSeconds) = 0;
};

}  // namespace Framework::Audio
