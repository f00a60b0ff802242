/*
 * Turns a play request into an id, loads the clip and, on completion, hands it to the group's
 * agents. An id moves from mAudioBeingLoaded to an agent, or through mAudioToReleaseOnLoad when it
 * is stopped while loading. mAudioGroups owns the groups, while mGroupOrder keeps raw pointers to
 * them in the order they were added, which is also the order in which they are searched. Init
 * comes first, and an audio helper must be set before a sound is played.
 */
#include "media/audio/AudioManager.h"

#include "framework/base/Exceptions.h"
#include "framework/module/FrameworkManager.h"
#include "media/audio/PlayAudioInfo.h"

#include <climits>
#include <memory>

namespace Framework::Audio {

namespace {

// Empty text counts as blank too, since the search then also returns npos.
bool IsBlank(std::string_view text) { return text.find_first_not_of(" \t\n\v\f\r") == std::string_view::npos; }

// The manager takes over a caller's param, so refusals that return InValidId give it back here.
void ReleaseParam(PlayAudioParam* param) {
    if (param != nullptr) PlayAudioParam::Release(param);
}

}  // namespace

void AudioManager::Init() {
    mAudioGroups.clear();
    mGroupOrder.clear();
    mAudioBeingLoaded.clear();
    mAudioToReleaseOnLoad.clear();
    _lastAudioAssetPlayFrame.clear();
    mAutoId = 0;
    mIdsWrapped = false;
    // Dropped as well, so the helper has to be set after Init.
    mAudioHelper = nullptr;
}

void AudioManager::InitDone() {
    mAssetManager = FrameworkManager::GetManager<Asset::IAssetManager>();
    mTimerManager = FrameworkManager::GetManager<ITimerManager>();
}

void AudioManager::Shutdown() {
    mAssetManager = nullptr;
    mAudioHelper = nullptr;
    // The raw pointers are used and dropped before mAudioGroups.clear() frees the groups they
    // point to.
    for (AudioGroup* group : mGroupOrder) group->Destroy();
    mGroupOrder.clear();
    mCacheAudioGroups.clear();
    mAudioGroups.clear();
    mAudioBeingLoaded.clear();
    mAudioToReleaseOnLoad.clear();
    _lastAudioAssetPlayFrame.clear();
}

AudioGroup* AudioManager::Find(std::string_view groupName) const {
    if (IsBlank(groupName)) return nullptr;
    const auto found = mAudioGroups.find(groupName);
    return found != mAudioGroups.end() ? found->second.get() : nullptr;
}

const std::vector<IAudioGroup*>& AudioManager::GetAllGroups() {
    // The list is refilled in place, so a reference from an earlier call shows the new contents.
    mCacheAudioGroups.assign(mGroupOrder.begin(), mGroupOrder.end());
    return mCacheAudioGroups;
}

bool AudioManager::AddGroup(std::string_view groupName, bool groupMute, float groupVolume,
                            bool allowReplaceWhenNoFreeAgent) {
    // A duplicate name leaves the existing group and its settings untouched.
    if (mAudioGroups.contains(groupName)) return false;
    auto group = std::make_unique<AudioGroup>(groupName, groupMute, groupVolume, allowReplaceWhenNoFreeAgent);
    // The pointer is taken before std::move empties the unique_ptr.
    mGroupOrder.push_back(group.get());
    mAudioGroups.emplace(std::string(groupName), std::move(group));
    return true;
}

void AudioManager::AddAgent(std::string_view groupName, IAudioAgentHelper* agentHelper) {
    if (agentHelper == nullptr) throw FrameworkException("Audio agent helper is invalid.");
    AudioGroup* group = Find(groupName);
    if (group == nullptr) throw FrameworkException("Audio group is not exist.");
    group->AddAgent(*agentHelper);
}

bool AudioManager::IsPlaying(int id) const {
    // A clip still loading counts as playing; one stopped during its load does not, as StopAudio
    // took it out of this map.
    if (mAudioBeingLoaded.contains(id)) return true;
    for (const AudioGroup* group : mGroupOrder) {
        if (group->Holds(id)) return group->IsPlaying(id);
    }
    return false;
}

bool AudioManager::IdInUse(int id) const {
    // Unlike in IsPlaying, a cancelled load still counts. Its id waits in mAudioToReleaseOnLoad,
    // and a new sound given the same id could be taken for the cancelled one when it completes.
    if (mAudioBeingLoaded.contains(id) || mAudioToReleaseOnLoad.contains(id)) return true;
    for (const AudioGroup* group : mGroupOrder) {
        if (group->Holds(id)) return true;
    }
    return false;
}

int AudioManager::NextId() const {
    int id = mAutoId;
    // After a wrap, an id still loading or held by an agent is skipped, so a
    // long-running sound's id is never given twice. Every id in use is held
    // by a load or an agent, so the walk ends.
    do {
        // Counting from 0, the first id is 1. After INT_MAX the walk restarts at 1, so it never
        // gives 0 or -1, which agents carry when they hold no sound.
        id = id == INT_MAX ? 1 : id + 1;
    } while ((mIdsWrapped || id < mAutoId) && IdInUse(id));
    return id;
}

int AudioManager::PlayAudio(std::string_view packageName, std::string_view assetName, std::string_view groupName,
                            PlayAudioParam* playInfo) {
    if (!mAudioHelper) throw FrameworkException("AudioHelper is invalid.");
    AudioGroup* group = Find(groupName);
    if (group == nullptr || group->AgentCount() == 0 || (!group->Enable() && !group->IsMusic())) {
        ReleaseParam(playInfo);
        return InValidId;
    }
    if (playInfo == nullptr) playInfo = PlayAudioParam::Create();
    const int id = NextId();
    // An id below the previous one means the count has passed INT_MAX. From then on NextId checks
    // each candidate, until Init resets the flag.
    if (id < mAutoId) mIdsWrapped = true;
    mAutoId = id;
    // Keyed by the asset name alone, without package or group, and noted at the request rather
    // than when the sound starts.
    if (mTimerManager != nullptr) _lastAudioAssetPlayFrame[std::string(assetName)] = mTimerManager->FrameCount();

    PlayAudioInfo* info = PlayAudioInfo::Create(id, group, playInfo, SharedObject());
    // The load's user data points at the pooled record without owning it.
    auto userData = SharedObject::Make(std::shared_ptr<PlayAudioInfo>(info, [](PlayAudioInfo*) {}));
    Asset::AssetHandle* handle = nullptr;
    try {
        handle = mAudioHelper->LoadAudioAsset(packageName, assetName, std::move(userData));
    } catch (...) {
        // The load threw before a completion handler was attached, so the records are given back
        // here.
        PlayAudioParam::Release(playInfo);
        PlayAudioInfo::Release(info);
        throw;
    }
    // Entered before the handler is attached: if that ran at once, a later insert would leave a
    // finished id marked as loading.
    mAudioBeingLoaded[id] = handle;
    handle->AddCompleted(MakeDelegate<&AudioManager::OnLoadAudioAssetCompleted>(this));
    return id;
}

int AudioManager::PlayAudioThisFrameOnce(std::string_view packageName, std::string_view assetName,
                                         std::string_view groupName, PlayAudioParam* playInfo) {
    if (IsBlank(assetName)) {
        ReleaseParam(playInfo);
        return InValidId;
    }
    if (mTimerManager != nullptr) {
        const auto last = _lastAudioAssetPlayFrame.find(assetName);
        // With a name last requested in frame 120, another call in frame 120 is refused and one in
        // frame 121 goes through. Plain PlayAudio requests count too, as they write the same map.
        if (last != _lastAudioAssetPlayFrame.end() && last->second == mTimerManager->FrameCount()) {
            ReleaseParam(playInfo);
            return InValidId;
        }
    }
    return PlayAudio(packageName, assetName, groupName, playInfo);
}

int AudioManager::PlayAudio(std::string_view assetName, std::string_view groupName, PlayAudioParam* playInfo) {
    const std::string packageName = mAssetManager != nullptr ? mAssetManager->GetPackageName(assetName) : std::string();
    // An asset with no known package is refused before an id is used up.
    if (packageName.empty()) {
        ReleaseParam(playInfo);
        return InValidId;
    }
    return PlayAudio(packageName, assetName, groupName, playInfo);
}

int AudioManager::PlayAudio(const AudioInfo& audioInfo, PlayAudioParam* playInfo) {
    if (playInfo == nullptr) playInfo = PlayAudioParam::Create();
    // Overwrites the loop setting of a param the caller passed in.
    playInfo->Loop = audioInfo.Loop();
    return PlayAudio(audioInfo.PackageName(), audioInfo.AssetName(), audioInfo.Group(), playInfo);
}

void AudioManager::OnLoadAudioAssetCompleted(Asset::AssetHandle* assetHandle) {
    const auto info = assetHandle->UserData().As<PlayAudioInfo>();
    if (!info) throw FrameworkException("Play audio info is invalid.");
    const int id = info->Id();
    PlayAudioParam* param = info->GetPlayAudioParam();
    mAudioBeingLoaded.erase(id);
    // The erase tells whether the sound was stopped while loading, and it frees the id for reuse.
    const bool cancelled = mAudioToReleaseOnLoad.erase(id) > 0;
    if (cancelled || !assetHandle->Error().empty()) {
        PlayAudioParam::Release(param);
        PlayAudioInfo::Release(info.get());
        assetHandle->Release();
        return;
    }
    // The records go back to the pool whatever the group does with the clip.
    struct GiveBack {
        PlayAudioParam* param;
        PlayAudioInfo* info;
        ~GiveBack() {
            PlayAudioParam::Release(param);
            PlayAudioInfo::Release(info);
        }
    } giveBack{param, info.get()};
    // The param is lent for this call and goes back to the pool as soon as it returns, so the
    // group must not keep the reference.
    info->GetAudioGroup()->PlayAudio(id, assetHandle, *param);
}

void AudioManager::StopAudio(int id, float fadeOutSeconds) {
    if (const auto loading = mAudioBeingLoaded.find(id); loading != mAudioBeingLoaded.end()) {
        // The load itself runs on; its completion handler finds the id here and releases the clip
        // instead of playing it.
        mAudioToReleaseOnLoad[id] = loading->second;
        mAudioBeingLoaded.erase(loading);
        return;
    }
    for (AudioGroup* group : mGroupOrder) {
        if (group->StopAudio(id, fadeOutSeconds)) return;
    }
}

void AudioManager::StopAllAudios(float) {
    // Loads under way are cancelled as well, otherwise their clips would start after everything
    // had been stopped.
    for (const auto& [id, handle] : mAudioBeingLoaded) mAudioToReleaseOnLoad[id] = handle;
    mAudioBeingLoaded.clear();
    for (AudioGroup* group : mGroupOrder) group->StopAllAudios();
}

void AudioManager::PauseAudio(int id, float fadeOutSeconds) {
    for (AudioGroup* group : mGroupOrder) {
        // A sound still loading is in no group yet, so pausing it by id does nothing.
        if (group->PauseAudio(id, fadeOutSeconds)) return;
    }
}

void AudioManager::ResumeAudio(int id, float fadeInSeconds) {
    for (AudioGroup* group : mGroupOrder) {
        if (group->ResumeAudio(id, fadeInSeconds)) return;
    }
}

void AudioManager::StopGroupAudio(std::string_view groupName, float fadeOutSeconds) {
    // A blank or unknown name is ignored. Loads under way for the group go on, as this reaches
    // agents alone.
    if (AudioGroup* group = Find(groupName)) group->StopAudios(fadeOutSeconds);
}

void AudioManager::PauseGroupAudio(std::string_view groupName, float fadeOutSeconds) {
    if (AudioGroup* group = Find(groupName)) group->PauseAllAudios(fadeOutSeconds);
}

void AudioManager::ResumeGroupAudio(std::string_view groupName, float fadeInSeconds) {
    // Reaches every agent of the group, including those paused singly by id.
    if (AudioGroup* group = Find(groupName)) group->ResumeAllAudios(fadeInSeconds);
}

}  // namespace Framework::Audio
