/*
 * Declares the module that keeps named audio groups and takes play, stop, pause and resume
 * requests by sound id or by group name. One map owns the groups, while a vector holds plain
 * pointers to them. HasGroup and GetGroup both rest on Find, so they give the same answer for a
 * name. The clip loader is shared with whoever passes it to SetAudioHelper.
 */
#pragma once

#include "framework/asset/IAssetManager.h"
#include "framework/audio/IAudioManager.h"
#include "framework/base/StringMap.h"
#include "framework/module/FrameworkModule.h"
#include "framework/timer/ITimerManager.h"
#include "media/audio/AudioGroup.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Framework::Audio {

class AudioManager final : public FrameworkModule, public IAudioManager {
public:
    int Priority() const override { return -6; }
    void Init() override;
    void InitDone() override;
    void Shutdown() override;

    // The count comes from the order list, not from the map, so a group has to be entered in both
    // for this to agree with HasGroup.
    int GroupCount() const override { return static_cast<int>(mGroupOrder.size()); }
    // Replacing the loader drops this manager's share of the previous one. A null pointer is
    // stored as it is.
    void SetAudioHelper(std::shared_ptr<IAudioHelper> audioHelper) override { mAudioHelper = std::move(audioHelper); }
    bool HasGroup(std::string_view groupName) const override { return Find(groupName) != nullptr; }
    // The result is null for a name Find does not know, and otherwise stays owned by this manager,
    // so callers must not delete it.
    IAudioGroup* GetGroup(std::string_view groupName) const override { return Find(groupName); }
    const std::vector<IAudioGroup*>& GetAllGroups() override;
    bool AddGroup(std::string_view groupName, bool groupMute, float groupVolume,
                  bool allowReplaceWhenNoFreeAgent) override;
    void AddAgent(std::string_view groupName, IAudioAgentHelper* agentHelper) override;
    bool IsPlaying(int id) const override;
    int PlayAudio(std::string_view packageName, std::string_view assetName, std::string_view groupName,
                  PlayAudioParam* playInfo) override;
    int PlayAudioThisFrameOnce(std::string_view packageName, std::string_view assetName, std::string_view groupName,
                               PlayAudioParam* playInfo) override;
    int PlayAudio(std::string_view assetName, std::string_view groupName, PlayAudioParam* playInfo) override;
    int PlayAudio(const AudioInfo& audioInfo, PlayAudioParam* playInfo) override;
    void StopAudio(int id, float fadeOutSeconds) override;
    // The groups stop at once; the fade-out is not applied.
    void StopAllAudios(float fadeOutSeconds) override;
    void PauseAudio(int id, float fadeOutSeconds) override;
    void ResumeAudio(int id, float fadeInSeconds) override;
    void StopGroupAudio(std::string_view groupName, float fadeOutSeconds) override;
    void PauseGroupAudio(std::string_view groupName, float fadeOutSeconds) override;
    void ResumeGroupAudio(std::string_view groupName, float fadeInSeconds) override;

    // The last id given, so that tests can reach the wrap.
    void SetLastIdForTesting(int id) noexcept { mAutoId = id; }

private:
    AudioGroup* Find(std::string_view groupName) const;
    // Being const, this cannot advance mAutoId; the caller has to store the id it gets.
    int NextId() const;
    bool IdInUse(int id) const;
    void OnLoadAudioAssetCompleted(Asset::AssetHandle* assetHandle);

    std::shared_ptr<IAudioHelper> mAudioHelper;
    StringMap<std::unique_ptr<AudioGroup>> mAudioGroups;
    // These pointers stay valid when the map grows, since each group sits behind its own
    // unique_ptr, but they dangle once a group is erased there.
    std::vector<AudioGroup*> mGroupOrder;
    int mAutoId = 0;
    bool mIdsWrapped = false;
    std::vector<IAudioGroup*> mCacheAudioGroups;
    // Erasing an entry here or below does not release its handle; that takes a call of its own.
    std::map<int, Asset::AssetHandle*> mAudioBeingLoaded;
    std::map<int, Asset::AssetHandle*> mAudioToReleaseOnLoad;
    Asset::IAssetManager* mAssetManager = nullptr;
    ITimerManager* mTimerManager = nullptr;
    StringMap<int> _lastAudioAssetPlayFrame;
};

}  // namespace Framework::Audio
