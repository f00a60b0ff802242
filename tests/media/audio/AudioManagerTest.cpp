/*
 * Plays sounds through the audio manager with fake agents in place of playback, and checks what
 * each agent was told. A play request goes from the manager to AssetAudioHelper, on to the real
 * asset manager and down to the fake asset helper, which ends the load at once, on demand or with
 * an error. The clip's handle then lands in a FakeAgentHelper, whose log holds the calls in order.
 * The fixture notes the pool counts once the managers are set up, and after Shutdown it expects
 * the same counts and no live handles, so every test also checks for leaks.
 */
#include "media/audio/AudioManager.h"

#include "framework/asset/IAssetManager.h"
#include "framework/audio/IAudioManager.h"
#include "framework/base/Exceptions.h"
#include "framework/module/FrameworkManager.h"
#include "framework/reference/ReferencePool.h"
#include "framework/timer/ITimerManager.h"
#include "media/MediaTypes.h"
#include "media/audio/PlayAudioInfo.h"
#include "support/FakeAssetHelper.h"
#include "support/PoolCounts.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

namespace Framework::Audio {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Testing::FakeAssetHelper;
using Testing::FakeCompletion;
using Testing::FakePackageHelper;

// A clip as the fake asset helper serves it; its name tells clips apart.
class Clip : public Object {
public:
    explicit Clip(std::string name = {}) : name(std::move(name)) {}
    std::string name;
};

// The engine side's clip loader, over the real asset manager.
class AssetAudioHelper : public IAudioHelper {
public:
    // The user data is moved on untouched, since it has to come back with the finished load.
    Asset::AssetHandle* LoadAudioAsset(std::string_view packageName, std::string_view assetName,
                                       SharedObject userData) override {
        return FrameworkManager::GetManager<Asset::IAssetManager>()->LoadAssetAsync(TypeOf<Clip>(), packageName,
                                                                                     assetName, std::move(userData));
    }
};

// One playback slot: plays until stopped (or Finish), owns its handle as the
// engine's agent helper does, and logs what it is told.
class FakeAgentHelper : public IAudioAgentHelper {
public:
    explicit FakeAgentHelper(std::string name) : name(std::move(name)) {}
    // Covers a helper that goes away while it still holds a clip. After Stop or Destroy the handle
    // is already null and nothing is released twice.
    ~FakeAgentHelper() override { ReleaseHandle(); }

    // A paused slot is not playing, yet InUsing below still reports it as taken, so the two
    // answers differ during a pause.
    bool IsPlaying() const override { return playing && !paused; }
    float Length() const override { return handle ? 10.0f : 0.0f; }
    float Time() const override { return time; }
    void SetTime(float value) override { time = value; }
    bool Mute() const override { return mute; }
    void SetMute(bool value) override { mute = value; }
    bool Loop() const override { return loop; }
    void SetLoop(bool value) override { loop = value; }
    float Volume() const override { return volume; }
    void SetVolume(float value) override { volume = value; }
    float MaxDistance() const override { return maxDistance; }
    void SetMaxDistance(float value) override { maxDistance = value; }
    bool InUsing() const override { return playing; }
    // Takes over the handle it is given, even when the clip just runs on. The old handle is then
    // released and the new one kept, so the slot never holds more than one.
    void Play(Asset::AssetHandle* assetHandle, const PlayAudioParam& param) override {
        paused = false;
        // Worked out before the release below, because the comparison reads the clip behind the
        // old handle.
        const bool same = param.NoRestart && IsPlayingSameClip(assetHandle);
        // Without this check, playing the handle already held would release it and then keep using
        // it.
        if (handle != assetHandle) ReleaseHandle();
        handle = assetHandle;
        if (same) {
            log.push_back("runs on " + ClipName());
            return;
        }
        playing = true;
        log.push_back("play " + ClipName());
    }
    // Logs even when nothing plays, so tests can see which idle agents a call reaches.
    // std::to_string writes six decimals, which is why 0.5 shows up as "stop 0.500000".
    void Stop(float fadeOutSeconds) override {
        log.push_back("stop " + std::to_string(fadeOutSeconds));
        playing = paused = false;
        ReleaseHandle();
    }
    // The handle and the playing flag stay, which lets Resume carry on with the same clip.
    void Pause(float fadeOutSeconds) override {
        log.push_back("pause " + std::to_string(fadeOutSeconds));
        paused = true;
    }
    void Resume(float fadeInSeconds) override {
        log.push_back("resume " + std::to_string(fadeInSeconds));
        paused = false;
    }
    void Destroy() override {
        log.push_back("destroy");
        playing = paused = false;
        ReleaseHandle();
    }
    // Compares clip names rather than handles, so two separate loads of one asset count as the
    // same clip. An idle slot never matches.
    bool IsPlayingSameClip(Asset::AssetHandle* other) const override {
        return other != nullptr && playing && handle != nullptr && ClipOf(handle) == ClipOf(other);
    }

    // The clip ended on its own.
    void Finish() { playing = false; }
    std::string ClipName() const { return handle ? ClipOf(handle) : ""; }

    std::string name;
    std::vector<std::string> log;
    // Owned from Play until Stop, Destroy, the destructor or the next Play with another handle.
    Asset::AssetHandle* handle = nullptr;
    // While paused, both playing and paused are true; Finish clears playing alone.
    bool playing = false, paused = false, mute = false, loop = false;
    // The -1 differs from every value the tests expect, so a setting the manager never passed on
    // shows up.
    float time = -1, volume = -1, maxDistance = -1;

private:
    // An object that is not a Clip gives an empty name instead of a null access.
    static std::string ClipOf(const Asset::AssetHandle* h) {
        const auto clip = h->GetObject().As<Clip>();
        return clip ? clip->name : "";
    }
    void ReleaseHandle() {
        // The member is cleared before Release runs, so a repeated call finds null and does
        // nothing.
        if (auto* h = std::exchange(handle, nullptr)) h->Release();
    }
};

class AudioManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterMediaTypes();
        // SetUp runs for each test but the type should be registered once per process, so a static
        // initialiser does it on the first run.
        static const bool registered = [] {
            RegisterType<Clip>("Framework.Audio.AudioManagerTest.Clip");
            return true;
        }();
        (void)registered;
        timers = FrameworkManager::CreateManager<ITimerManager>();
        auto* assetManager = FrameworkManager::CreateManager<Asset::IAssetManager>();
        manager = FrameworkManager::CreateManager<IAudioManager>();
        ASSERT_NE(manager, nullptr);
        FrameworkManager::InitDone();
        for (const char* name : {"click", "boom", "theme", "other"}) {
            assets->Add("sfx", name, SharedObject::Make(std::make_shared<Clip>(name)));
            // Lets the play forms without a package name find one. An asset missing from this map
            // has no package.
            packages->packageOfAsset[name] = "sfx";
        }
        assetManager->Init(assets, packages, Asset::PlayMode::OfflinePlayMode, "");
        manager->SetAudioHelper(std::make_shared<AssetAudioHelper>());
        // The baseline is taken last, so records already in use after the setup are not blamed on
        // the test.
        paramsInUse = InUse<PlayAudioParam>();
        infosInUse = InUse<PlayAudioInfo>();
    }
    void TearDown() override {
        // Must come before the counts, since the manager may still hold records and handles until
        // it shuts down. The fake agents outlive this method, so the handles have to come back
        // through Destroy and not through their destructors.
        FrameworkManager::Shutdown();
        // Every record the manager took went back, on every path.
        EXPECT_EQ(InUse<PlayAudioParam>(), paramsInUse);
        EXPECT_EQ(InUse<PlayAudioInfo>(), infosInUse);
        EXPECT_EQ(assets->LiveHandles(), 0);
    }

    template <class T>
    static int InUse() {
        return Testing::PooledInUse<T>();
    }

    // A group with `count` fake agents.
    std::vector<FakeAgentHelper*> Group(const std::string& name, int count, bool replace = false, float volume = 1) {
        // The second argument is the mute flag. A name that already exists is refused, so each
        // call within a test needs its own name.
        manager->AddGroup(name, false, volume, replace);
        std::vector<FakeAgentHelper*> made;
        for (int i = 0; i < count; ++i) {
            // Held by unique_ptr so that the raw pointers given to the manager and the test stay
            // valid when the vector grows.
            helpers.push_back(std::make_unique<FakeAgentHelper>(name + "-" + std::to_string(i)));
            manager->AddAgent(name, helpers.back().get());
            made.push_back(helpers.back().get());
        }
        return made;
    }
    int Play(const char* asset, const char* group, PlayAudioParam* param = nullptr) {
        return manager->PlayAudio("sfx", asset, group, param);
    }
    // Only the frame number matters to the tests; both time steps are fixed.
    void Frame(int frame) { FrameworkManager::Update(0.016f, 0.016f, frame); }

    ITimerManager* timers = nullptr;
    IAudioManager* manager = nullptr;
    std::shared_ptr<FakeAssetHelper> assets = std::make_shared<FakeAssetHelper>();
    std::shared_ptr<FakePackageHelper> packages = std::make_shared<FakePackageHelper>();
    std::vector<std::unique_ptr<FakeAgentHelper>> helpers;  // outlive the manager's groups
    int paramsInUse = 0;
    int infosInUse = 0;
};

TEST_F(AudioManagerTest, GroupsAreFoundByNameInTheOrderAdded) {
    EXPECT_TRUE(manager->AddGroup("Sfx", false, 1, false));
    EXPECT_TRUE(manager->AddGroup("Music", true, 0.5f, true));
    // A second group of the same name is refused and leaves the first as it was, even though the
    // other settings differ.
    EXPECT_FALSE(manager->AddGroup("Sfx", true, 0, true));
    EXPECT_EQ(manager->GroupCount(), 2);
    EXPECT_TRUE(manager->HasGroup("Music"));
    // A blank name and a name in the wrong case both give null rather than an error.
    EXPECT_EQ(manager->GetGroup("  "), nullptr);
    EXPECT_EQ(manager->GetGroup("sfx"), nullptr);
    IAudioGroup* music = manager->GetGroup("Music");
    ASSERT_NE(music, nullptr);
    EXPECT_TRUE(music->IsMusic());
    EXPECT_TRUE(music->Mute());
    EXPECT_FALSE(manager->GetGroup("Sfx")->IsMusic());
    std::vector<std::string> names;
    for (IAudioGroup* group : manager->GetAllGroups()) names.push_back(group->Name());
    EXPECT_THAT(names, ElementsAre("Sfx", "Music"));
    // Equal addresses show that the list is handed out by reference and not built anew for each
    // call.
    EXPECT_EQ(&manager->GetAllGroups(), &manager->GetAllGroups());
}

TEST_F(AudioManagerTest, RefusalsAndErrors) {
    FakeAgentHelper helper("h");
    // The inner try checks the message, then rethrows so that EXPECT_THROW can check the type.
    EXPECT_THROW(
        {
            try {
                manager->AddAgent("Sfx", &helper);
            } catch (const FrameworkException& e) {
                EXPECT_STREQ(e.what(), "Audio group is not exist.");
                throw;
            }
        },
        FrameworkException);
    manager->AddGroup("Sfx", false, 1, false);
    EXPECT_THROW(manager->AddAgent("Sfx", nullptr), FrameworkException);
    manager->AddGroup("Empty", false, 1, false);

    // The refused calls are given a pooled param on purpose: the manager has to return it even
    // when it plays nothing, and TearDown's count would catch one left behind.
    EXPECT_EQ(Play("click", "Empty", PlayAudioParam::Create()), IAudioManager::InValidId);
    EXPECT_EQ(Play("click", "Nowhere", PlayAudioParam::Create()), IAudioManager::InValidId);
    EXPECT_EQ(Play("click", "Nowhere"), IAudioManager::InValidId);
    EXPECT_EQ(manager->PlayAudio("unknown asset", "Sfx", PlayAudioParam::Create()), IAudioManager::InValidId);
    EXPECT_EQ(manager->PlayAudioThisFrameOnce("sfx", " ", "Sfx", PlayAudioParam::Create()), IAudioManager::InValidId);

    manager->SetAudioHelper(nullptr);
    // This group gets an agent because a group without one is answered with InValidId, as above,
    // and the test is after the exception for a missing helper.
    Group("Ui", 1);
    EXPECT_THROW(Play("click", "Ui"), FrameworkException);
}

TEST_F(AudioManagerTest, LoadedClipPlaysWithTheGroupsVolumeAndMute) {
    auto agents = Group("Sfx", 2, false, 0.5f);
    // Passing the param to Play hands it over, so the test never releases it.
    auto* param = PlayAudioParam::Create();
    param->VolumeInSoundGroup = 0.8f;
    param->Loop = true;
    param->MaxDistance = 30;
    param->Time = 1.5f;
    const int id = Play("click", "Sfx", param);
    EXPECT_EQ(id, 1);
    EXPECT_THAT(agents[0]->log, ElementsAre("play click"));
    // Group volume 0.5 times the sound's own 0.8 gives 0.4.
    EXPECT_FLOAT_EQ(agents[0]->volume, 0.4f);
    EXPECT_TRUE(agents[0]->loop);
    EXPECT_EQ(agents[0]->maxDistance, 30);
    EXPECT_EQ(agents[0]->time, 1.5f);
    EXPECT_FALSE(agents[0]->mute);
    EXPECT_TRUE(manager->IsPlaying(id));

    // The sound's own 0.8 has to be kept apart from the product: with the group at 1 the agent
    // goes to 1 * 0.8, not to 0.4 * 1.
    manager->GetGroup("Sfx")->SetVolume(1);
    EXPECT_FLOAT_EQ(agents[0]->volume, 0.8f);
    manager->GetGroup("Sfx")->SetMute(true);
    EXPECT_TRUE(agents[0]->mute);
    // The group's mute reaches the idle agent as well as the playing one.
    EXPECT_TRUE(agents[1]->mute);

    // The next sound takes the free agent; with both busy and no replacement it is dropped.
    EXPECT_EQ(Play("boom", "Sfx"), 2);
    EXPECT_THAT(agents[1]->log, ElementsAre("play boom"));
    const int dropped = Play("theme", "Sfx");
    // A dropped sound still uses up an id, so callers must ask IsPlaying to learn whether it runs.
    // Its handle goes back, leaving the two of the busy agents.
    EXPECT_EQ(dropped, 3);
    EXPECT_FALSE(manager->IsPlaying(dropped));
    EXPECT_EQ(assets->LiveHandles(), 2);
}

TEST_F(AudioManagerTest, OneAgentGroupDropsOrReplaces) {
    for (const bool replace : {false, true}) {
        const std::string name = replace ? "Replacing" : "Keeping";
        auto agents = Group(name, 1, replace);
        const int first = Play("click", name.c_str());
        const int second = Play("boom", name.c_str());
        EXPECT_EQ(agents[0]->ClipName(), replace ? "boom" : "click") << name;
        // Without replacement the first id stays live and the second is dropped; with it, the
        // first is stopped without a fade before the second starts, and its id goes dead.
        EXPECT_EQ(manager->IsPlaying(first), !replace) << name;
        EXPECT_EQ(manager->IsPlaying(second), replace) << name;
        const std::vector<std::string> expected =
            replace ? std::vector<std::string>{"play click", "stop 0.000000", "play boom"}
                    : std::vector<std::string>{"play click"};
        EXPECT_EQ(agents[0]->log, expected) << name;
        EXPECT_EQ(assets->LiveHandles(), 1) << name;
        // Gives back this pass's handle, so the next pass can expect exactly one live handle
        // again.
        manager->StopGroupAudio(name, 0);
    }
}

TEST_F(AudioManagerTest, StopWhileLoadingNeverPlays) {
    auto agents = Group("Sfx", 1);
    // The load now stays open until Complete, which leaves room to stop the sound in between.
    assets->SetCompletion(FakeCompletion::OnDemand);
    const int id = Play("click", "Sfx");
    // A sound counts as playing from the request on, while its clip is still loading.
    EXPECT_TRUE(manager->IsPlaying(id));
    manager->StopAudio(id, 0.5f);
    EXPECT_FALSE(manager->IsPlaying(id));
    assets->Complete();
    // The late clip must not reach the agent, and its handle must be released, since no agent is
    // there to own it.
    EXPECT_THAT(agents[0]->log, IsEmpty());
    EXPECT_EQ(assets->LiveHandles(), 0);

    const int failed = [&] {
        assets->SetCompletion(FakeCompletion::WithError);
        return Play("click", "Sfx");
    }();
    // A failed load frees its id in the same way and leaves the agent alone.
    EXPECT_FALSE(manager->IsPlaying(failed));
    EXPECT_THAT(agents[0]->log, IsEmpty());

    assets->SetCompletion(FakeCompletion::OnDemand);
    Play("click", "Sfx");
    Play("boom", "Sfx");
    manager->StopAllAudios(2);
    assets->Complete();
    // The single entry comes from StopAllAudios itself, with a fade of 0 and not the 2 passed in,
    // as nothing was playing. Neither of the two loads adds a play after it.
    EXPECT_THAT(agents[0]->log, ElementsAre("stop 0.000000"));  // stop-all reaches idle agents too
}

TEST_F(AudioManagerTest, StopPauseAndResumeById) {
    auto agents = Group("Sfx", 2);
    const int a = Play("click", "Sfx");
    const int b = Play("boom", "Sfx");
    manager->PauseAudio(b, 1);
    // Paused means not playing, but the id stays tied to its agent, so the resume below can still
    // find it.
    EXPECT_FALSE(manager->IsPlaying(b));
    manager->ResumeAudio(b, 0.25f);
    EXPECT_TRUE(manager->IsPlaying(b));
    manager->StopAudio(a, 0.5f);
    EXPECT_FALSE(manager->IsPlaying(a));
    EXPECT_THAT(agents[0]->log, ElementsAre("play click", "stop 0.500000"));
    EXPECT_THAT(agents[1]->log, ElementsAre("play boom", "pause 1.000000", "resume 0.250000"));

    // The stopped agent is reused first.
    Play("theme", "Sfx");
    EXPECT_EQ(agents[0]->ClipName(), "theme");
}

TEST_F(AudioManagerTest, DisabledGroupsStopButMusicPauses) {
    auto sfx = Group("Sfx", 1);
    auto music = Group("Music", 1);
    Play("click", "Sfx");
    manager->GetGroup("Sfx")->SetEnable(false);
    EXPECT_THAT(sfx[0]->log, ElementsAre("play click", "stop 0.000000"));
    // A disabled group refuses the request outright, unlike the music group below, which accepts
    // it.
    EXPECT_EQ(Play("boom", "Sfx", PlayAudioParam::Create()), IAudioManager::InValidId);

    manager->GetGroup("Music")->SetEnable(false);
    const int theme = Play("theme", "Music");
    EXPECT_NE(theme, IAudioManager::InValidId);
    // The first pause comes from disabling the idle group. The theme is then started and paused at
    // once, so that enabling the group lets it sound.
    EXPECT_THAT(music[0]->log, ElementsAre("pause 0.000000", "play theme", "pause 0.000000"));
    EXPECT_FALSE(manager->IsPlaying(theme));
    manager->GetGroup("Music")->SetEnable(true);
    EXPECT_TRUE(manager->IsPlaying(theme));

    // A disabled group at the end of the load drops the clip.
    assets->SetCompletion(FakeCompletion::OnDemand);
    manager->GetGroup("Sfx")->SetEnable(true);
    Play("boom", "Sfx");
    manager->GetGroup("Sfx")->SetEnable(false);
    assets->Complete();
    // The last stop comes from disabling the group while "boom" was loading. No "play boom"
    // follows, because the group is checked again when the load ends.
    EXPECT_THAT(sfx[0]->log, ElementsAre("play click", "stop 0.000000", "stop 0.000000"));
}

TEST_F(AudioManagerTest, NoRestartLetsTheSameClipRunOn) {
    // One agent with replacement allowed, so the second request is bound to meet the clip already
    // playing.
    auto agents = Group("Sfx", 1, true);
    Play("click", "Sfx");
    // A marker for the running position: if the param's Time of 0 were applied, the 4 would be
    // lost.
    agents[0]->time = 4;
    auto* again = PlayAudioParam::Create();
    again->NoRestart = true;
    again->Time = 0;
    again->VolumeInSoundGroup = 0.3f;
    again->MuteInSoundGroup = true;
    Play("click", "Sfx", again);
    // No stop lies between the two entries, yet the new volume and mute still take effect on the
    // running clip.
    EXPECT_THAT(agents[0]->log, ElementsAre("play click", "runs on click"));
    EXPECT_EQ(agents[0]->time, 4);
    EXPECT_FLOAT_EQ(agents[0]->volume, 0.3f);
    EXPECT_TRUE(agents[0]->mute);
    EXPECT_EQ(assets->LiveHandles(), 1);

    auto* other = PlayAudioParam::Create();
    other->NoRestart = true;
    Play("boom", "Sfx", other);
    // NoRestart has no effect for a different clip, which replaces the old one as usual.
    EXPECT_THAT(agents[0]->log, ElementsAre("play click", "runs on click", "stop 0.000000", "play boom"));
}

TEST_F(AudioManagerTest, ThisFrameOnceRefusesTheSameAssetInOneFrame) {
    // Three agents and replacement rule out a busy group as the reason for a refusal.
    Group("Sfx", 3, true);
    Frame(10);
    EXPECT_NE(manager->PlayAudioThisFrameOnce("sfx", "click", "Sfx", nullptr), IAudioManager::InValidId);
    EXPECT_EQ(manager->PlayAudioThisFrameOnce("sfx", "click", "Sfx", PlayAudioParam::Create()),
              IAudioManager::InValidId);
    // The refusal is per asset, so another clip may still start in frame 10. In frame 11 "click"
    // is free again.
    EXPECT_NE(manager->PlayAudioThisFrameOnce("sfx", "boom", "Sfx", nullptr), IAudioManager::InValidId);
    Frame(11);
    EXPECT_NE(manager->PlayAudioThisFrameOnce("sfx", "click", "Sfx", nullptr), IAudioManager::InValidId);
}

TEST_F(AudioManagerTest, OtherPlayFormsResolveThePackageAndTheInfo) {
    auto agents = Group("Sfx", 2);
    // No package is named here; it is looked up from the asset name.
    EXPECT_EQ(manager->PlayAudio("click", "Sfx", nullptr), 1);
    EXPECT_EQ(agents[0]->ClipName(), "click");
    AudioInfo* info = AudioInfo::Create("sfx", "boom", "Sfx", true);
    EXPECT_EQ(manager->PlayAudio(*info, nullptr), 2);
    EXPECT_TRUE(agents[1]->loop);
    // The info is passed by reference and stays with the test, unlike a param, so the test returns
    // it.
    info->Release();
}

TEST_F(AudioManagerTest, IdsWrapAndSkipIdsStillInUse) {
    Group("Sfx", 3);
    // The hook that sets the last id belongs to the concrete class, not to the interface.
    auto& audio = dynamic_cast<AudioManager&>(*manager);
    EXPECT_EQ(Play("click", "Sfx"), 1);  // held by an agent
    assets->SetCompletion(FakeCompletion::OnDemand);
    EXPECT_EQ(Play("theme", "Sfx"), 2);  // still loading
    assets->SetCompletion(FakeCompletion::AtOnce);
    audio.SetLastIdForTesting(INT_MAX - 1);
    EXPECT_EQ(Play("boom", "Sfx"), INT_MAX);
    // After INT_MAX the count starts over at 1. Id 1 is held by an agent and 2 by the open load,
    // so 3 is the first free one.
    EXPECT_EQ(Play("other", "Sfx"), 3);
    // All three agents are busy by now, so this sound is dropped, though it still receives an id.
    EXPECT_EQ(Play("other", "Sfx"), 4);
    assets->Complete();
}

TEST_F(AudioManagerTest, ShutdownDestroysEveryAgent) {
    auto agents = Group("Sfx", 2);
    Play("click", "Sfx");
    // TearDown calls Shutdown again, so a second call has to be harmless.
    FrameworkManager::Shutdown();
    EXPECT_THAT(agents[0]->log, ElementsAre("play click", "destroy"));
    // An agent that never played is destroyed too.
    EXPECT_THAT(agents[1]->log, ElementsAre("destroy"));
    EXPECT_EQ(assets->LiveHandles(), 0);
}

}  // namespace
}  // namespace Framework::Audio
