/*
 * Plays sounds through the real audio manager and checks what reaches the scene: agent objects,
 * their AudioSource state, live clip handles and pooled parameters. SetUp builds a component with
 * two groups from one agent template, and Start initialises it and hands back the manager. Tests
 * then play, fade, pause or stop by id and step time with Frames, because ended sounds and fades
 * are settled as frames pass. The later tests drive the same manager through PlayAudioComponent or
 * check only the fields read from scene text. TearDown shuts the framework down before it counts
 * handles and parameters.
 */
#include "media/engine/AudioComponent.h"

#include "framework/asset/IAssetManager.h"
#include "framework/audio/IAudioManager.h"
#include "framework/base/Exceptions.h"
#include "framework/module/FrameworkManager.h"
#include "framework/reference/ReferencePool.h"
#include "framework/timer/ITimerManager.h"
#include "framework/utility/Assembly.h"
#include "media/MediaTypes.h"
#include "media/engine/DefaultAudioAgentHelper.h"
#include "media/engine/PlayAudioComponent.h"
#include "media/engine/localized/LocalizationAudio.h"
#include "platform/audio/AudioSource.h"
#include "platform/engine/EngineFixture.h"
#include "platform/engine/object/SceneObject.h"
#include "platform/engine/scene/SceneReader.h"
#include "platform/engine/services/app/Application.h"
#include "support/FakeAssetHelper.h"
#include "support/PoolCounts.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace EngineFramework {
namespace {

using Framework::FrameworkManager;
using Framework::Audio::IAudioManager;
using Framework::Audio::PlayAudioParam;
using Framework::Testing::FakeAssetHelper;
using Framework::Testing::FakePackageHelper;

// The audio component over the real asset and audio managers; clips come
// from the shared fake asset helper. Frames are 0.1 s.
class EngineAudioTest : public EngineTest::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        Framework::RegisterMediaTypes();
        auto* assetManager = FrameworkManager::CreateManager<Framework::Asset::IAssetManager>();
        FrameworkManager::CreateManager<Framework::ITimerManager>();
        // At 0.25 s the click is over after three 0.1 s frames, while the 30 s theme outlasts
        // every test here. Tests choose between them according to whether the sound has to end on
        // its own.
        assets->Add("sfx", "click", Clip("click", 0.25f));
        assets->Add("sfx", "theme", Clip("theme", 30));
        // Only the click is mapped to a package, so it can be played by asset name alone. The
        // theme has no mapping and is played with "sfx" spelled out.
        packages->packageOfAsset["click"] = "sfx";
        assetManager->Init(assets, packages, Framework::Asset::PlayMode::OfflinePlayMode, "");

        auto& agentTemplate = Engine::SceneObject::Create("agent template");
        agentTemplate.AddComponent<Engine::AudioSource>();
        auto& helperTemplate = agentTemplate.AddComponent<DefaultAudioAgentHelper>();
        auto& host = Engine::SceneObject::Create("audio");
        component = &host.AddComponent<AudioComponent>();
        // The third value is the group's volume and the fourth its number of agents. A sound of
        // volume 0.6 therefore plays at 0.6 in Sfx and at 0.6 * 0.5 = 0.3 in Music, and Music has
        // one agent to share.
        component->mAudioGroups.push_back({"Sfx", false, 1, 3, &helperTemplate, true});
        component->mAudioGroups.push_back({"Music", false, 0.5f, 1, &helperTemplate, true});
        // Taken as a baseline because the pool is static and may already have records out from
        // elsewhere. TearDown compares against this number instead of zero.
        paramsInUse = ParamsInUse();
    }
    static int ParamsInUse() { return Framework::Testing::PooledInUse<PlayAudioParam>(); }
    void TearDown() override {
        // Several tests end with a sound still playing and holding its clip, so the counts below
        // are only meaningful after Shutdown. The paused flag is static too and is cleared here so
        // that it cannot leak into the next test.
        FrameworkManager::Shutdown();
        EXPECT_EQ(assets->LiveHandles(), 0);
        EXPECT_EQ(ParamsInUse(), paramsInUse);
        Engine::Application::SetPaused(false);
        EngineFixture::TearDown();
    }

    static Framework::SharedObject Clip(const std::string& name, float length) {
        return Framework::SharedObject::Make(std::make_shared<Engine::AudioClip>(name, length, 44100, 2));
    }
    // A test that changes the component's fields has to do so before this call, since OnInit reads
    // them. The manager can be fetched only after OnInit, and the one frame lets the agent objects
    // come into being.
    IAudioManager& Start() {
        component->OnInit();
        FrameworkManager::InitDone();
        Frames();
        return *FrameworkManager::GetManager<IAudioManager>();
    }
    // Agents are the direct children of the audio object. They are returned in child order, which
    // the naming test relies on.
    std::vector<Engine::SceneObject*> Agents() const {
        std::vector<Engine::SceneObject*> agents;
        const Engine::Transform& host = component->GetSceneObject().GetTransform();
        for (std::size_t i = 0; i < host.ChildCount(); ++i) agents.push_back(&host.GetChild(i).GetSceneObject());
        return agents;
    }
    // Throws with the name instead of returning null, so a wrong name fails the test readably and
    // callers may use the reference unchecked.
    Engine::SceneObject& Agent(const std::string& name) {
        for (Engine::SceneObject* agent : Agents()) {
            if (agent->Name() == name) return *agent;
        }
        throw std::runtime_error("no agent " + name);
    }
    Engine::AudioSource& SourceOf(const std::string& name) { return *Agent(name).GetComponent<Engine::AudioSource>(); }
    // The caller hands the result to PlayAudio and does not give it back itself. The parameter
    // count in TearDown holds only if the playing side returns it to the pool.
    static PlayAudioParam* Param(float volume, bool loop = false) {
        auto* param = PlayAudioParam::Create();
        param->VolumeInSoundGroup = volume;
        param->Loop = loop;
        return param;
    }

    std::shared_ptr<FakeAssetHelper> assets = std::make_shared<FakeAssetHelper>();
    std::shared_ptr<FakePackageHelper> packages = std::make_shared<FakePackageHelper>();
    AudioComponent* component = nullptr;
    int paramsInUse = 0;
};

TEST_F(EngineAudioTest, GroupsGetNamedAgentObjectsThatSleepUntilUsed) {
    IAudioManager& audio = Start();
    EXPECT_EQ(audio.GroupCount(), 2);
    EXPECT_EQ(audio.GetGroup("Sfx")->AgentCount(), 3);
    std::vector<std::string> names;
    for (Engine::SceneObject* agent : Agents()) {
        names.push_back(agent->Name());
        EXPECT_FALSE(agent->ActiveSelf()) << names.back();
    }
    // A name is the group's name, a dash and an index from 0. The groups follow the order in which
    // SetUp pushed them.
    EXPECT_THAT(names, ::testing::ElementsAre("Sfx-0", "Sfx-1", "Sfx-2", "Music-0"));

    const int id = audio.PlayAudio("click", "Sfx", Param(0.8f));
    EXPECT_TRUE(Agent("Sfx-0").ActiveSelf());
    EXPECT_TRUE(audio.IsPlaying(id));
    EXPECT_FLOAT_EQ(SourceOf("Sfx-0").Volume(), 0.8f);
    EXPECT_EQ(SourceOf("Sfx-0").Clip()->Name(), "click");
}

TEST_F(EngineAudioTest, AnEndedSoundReleasesItsClipAndTheAgentSleeps) {
    IAudioManager& audio = Start();
    const int id = audio.PlayAudio("click", "Sfx", nullptr);
    EXPECT_EQ(assets->LiveHandles(), 1);
    // Three frames make 0.3 s, just past the click's 0.25 s. The sound no longer counts as
    // playing, and one further frame is allowed for releasing the clip and putting the agent to
    // sleep.
    Frames(3);
    EXPECT_FALSE(audio.IsPlaying(id));
    Frames();
    EXPECT_EQ(assets->LiveHandles(), 0);
    EXPECT_FALSE(Agent("Sfx-0").ActiveSelf());
    EXPECT_EQ(SourceOf("Sfx-0").Clip(), nullptr);
}

TEST_F(EngineAudioTest, WhileTheApplicationIsPausedEndedSoundsKeepTheirClips) {
    IAudioManager& audio = Start();
    audio.PlayAudio("click", "Sfx", nullptr);
    Engine::Application::SetPaused(true);
    // Five frames are 0.5 s, twice the length of the click. Without the pause the handle would be
    // gone by now, as the test above shows; here it goes one frame after resuming.
    Frames(5);
    EXPECT_EQ(assets->LiveHandles(), 1);
    Engine::Application::SetPaused(false);
    Frames();
    EXPECT_EQ(assets->LiveHandles(), 0);
}

TEST_F(EngineAudioTest, PauseWithAFadeThenResumeRestoresTheLastVolume) {
    IAudioManager& audio = Start();
    const int id = audio.PlayAudio("sfx", "theme", "Sfx", Param(0.8f, true));
    // The fade lasts 1 s, so after three frames it is partly done and the volume lies strictly
    // between 0 and 0.8. The sound already counts as not playing at that point.
    audio.PauseAudio(id, 1);
    Frames(3);
    const float fading = SourceOf("Sfx-0").Volume();
    EXPECT_LT(fading, 0.8f);
    EXPECT_GT(fading, 0.0f);
    EXPECT_FALSE(audio.IsPlaying(id));
    audio.ResumeAudio(id, 0);
    EXPECT_FLOAT_EQ(SourceOf("Sfx-0").Volume(), 0.8f);
    EXPECT_TRUE(audio.IsPlaying(id));
    // Twelve frames are 1.2 s, longer than the whole fade. A fade left running after the resume
    // would have pulled the volume down by then.
    Frames(12);
    EXPECT_FLOAT_EQ(SourceOf("Sfx-0").Volume(), 0.8f);  // the stopped fade no longer runs
    EXPECT_TRUE(audio.IsPlaying(id));
}

TEST_F(EngineAudioTest, FadedStopEndsSilentAndReleasesTheClip) {
    IAudioManager& audio = Start();
    const int id = audio.PlayAudio("sfx", "theme", "Sfx", Param(1, true));
    audio.StopAudio(id, 0.5f);
    // Two frames cover 0.2 s of the 0.5 s fade, so the clip is still held. Six more bring the
    // total to 0.8 s, past the end of the fade, and the looping sound is released although it
    // would not end by itself.
    Frames(2);
    EXPECT_EQ(assets->LiveHandles(), 1);
    Frames(6);
    EXPECT_EQ(assets->LiveHandles(), 0);
    EXPECT_FALSE(Agent("Sfx-0").ActiveSelf());
}

TEST_F(EngineAudioTest, NoRestartKeepsThePositionAndTakesTheNewSettings) {
    IAudioManager& audio = Start();
    audio.PlayAudio("sfx", "theme", "Music", Param(1));
    Frames(4);
    const float position = SourceOf("Music-0").Time();
    EXPECT_GT(position, 0.0f);
    auto* again = Param(0.6f, true);
    // The only Music agent already holds this clip, so NoRestart leaves its position alone while
    // loop and volume are taken over. The new volume is 0.6 * 0.5 = 0.3.
    again->NoRestart = true;
    audio.PlayAudio("sfx", "theme", "Music", again);
    // The second PlayAudio loads the theme again. One of the two handles must already have been
    // given back here, which the two theme releases counted at the end confirm.
    EXPECT_EQ(assets->LiveHandles(), 1);
    EXPECT_FLOAT_EQ(SourceOf("Music-0").Time(), position);
    EXPECT_FLOAT_EQ(SourceOf("Music-0").Volume(), 0.3f);
    EXPECT_TRUE(SourceOf("Music-0").Loop());

    // A different clip replaces it from the start; the old handle goes once.
    audio.PlayAudio("click", "Music", nullptr);
    EXPECT_EQ(assets->LiveHandles(), 1);
    EXPECT_EQ(SourceOf("Music-0").Time(), 0);
    // Shutting down here makes the click's release visible to the counts below. TearDown then
    // calls Shutdown a second time, which has to be harmless.
    FrameworkManager::Shutdown();
    const auto& releases = assets->Releases();
    EXPECT_EQ(std::count(releases.begin(), releases.end(), "sfx/theme"), 2);  // one per load
    EXPECT_EQ(std::count(releases.begin(), releases.end(), "sfx/click"), 1);
}

TEST_F(EngineAudioTest, AHelperTypeThatIsNoLoaderIsReported) {
    // This names a registered type that cannot do the job. Start still succeeds and only reports
    // the type on the console; the failure becomes an exception once a sound is played.
    component->mAudioHelperTypeName = "EngineFramework.AudioComponent";
    IAudioManager& audio = Start();
    bool reported = false;
    for (const auto& message : console) reported |= message.condition.find("EngineFramework.AudioComponent") != std::string::npos;
    EXPECT_TRUE(reported);
    EXPECT_THROW(audio.PlayAudio("click", "Sfx", nullptr), Framework::FrameworkException);
}

TEST_F(EngineAudioTest, ThePlayComponentReplacesOrAddsSounds) {
    // The registered name differs from the C++ class name. Scene text refers to the component by
    // the registered one.
    EXPECT_EQ(Framework::Utility::Assembly::GetType("EngineFramework.PlayAudio"),
              &Framework::TypeOf<PlayAudioComponent>());
    IAudioManager& audio = Start();
    for (const bool replace : {true, false}) {
        auto& object = Engine::SceneObject::Create(replace ? "replacing" : "adding");
        // The object is switched off while the fields are filled in, so the component wakes with
        // all of them set.
        object.SetActive(false);
        auto& player = object.AddComponent<PlayAudioComponent>();
        player.mIsReplace = replace;
        player.mAudioGroup = "Sfx";
        player.mAssetName = "click";
        object.SetActive(true);
        player.Play();
        const int first = player.AudioId();
        player.Play();
        // When replacing, the second Play ends the first sound. When adding, both run side by
        // side, for which Sfx has enough agents.
        EXPECT_EQ(audio.IsPlaying(first), !replace) << replace;
        EXPECT_TRUE(audio.IsPlaying(player.AudioId()));
        player.Stop(0);
        EXPECT_EQ(player.AudioId(), -1);
        // The player holds one id, that of its latest sound. In the adding pass the first sound is
        // still running, so the whole group is stopped before the next pass.
        audio.StopGroupAudio("Sfx", 0);
    }
}

TEST_F(EngineAudioTest, ThePlayComponentDoesNothingOnceTheFrameworkShutDown) {
    Start();
    auto& object = Engine::SceneObject::Create("player");
    auto& player = object.AddComponent<PlayAudioComponent>();
    player.mAudioGroup = "Sfx";
    player.mAssetName = "click";
    player.Play();
    // Proves that the player worked while the framework was up; otherwise the calls after Shutdown
    // would show nothing.
    ASSERT_GE(player.AudioId(), 0);
    FrameworkManager::Shutdown();
    player.Play();
    player.Play("other");
    player.Play("sfx", "click");
    player.Stop(0);
    EXPECT_EQ(player.AudioManager(), nullptr);
}

TEST_F(EngineAudioTest, BothSoundComponentsReadTheSoundSettingsUnderTheSameNames) {
    for (const std::string type : {"EngineFramework.PlayAudio", "EngineFramework.LocalizationAudio"}) {
        // The type name is spliced into the middle of the raw string, so both components read
        // identical fields. Start is not called, as only the values read are checked.
        Engine::SceneObject& speaker = Engine::SceneReader::ReadTemplate(R"({"objects": [
            {"id": 1, "name": "speaker", "components": [{"id": 2, "type": ")" + type + R"(", "fields": {
               "mAutoPlay": true, "mPackageName": "sfx", "mAssetName": "click", "mAudioGroup": "Sfx",
               "mLoop": true, "mVolumeInSoundGroup": 0.5, "mFadeInSeconds": 2, "mIs3DSound": true,
               "mTarget": {"ref": 1}, "mMaxDistance": 40}}]}]})", type);
        const auto* sound = speaker.GetComponent<SoundPlayerBase>();
        ASSERT_NE(sound, nullptr) << type;
        EXPECT_EQ(sound->GetType(), Framework::Utility::Assembly::GetType(type)) << type;
        EXPECT_TRUE(sound->AutoPlay()) << type;
        EXPECT_EQ(sound->mPackageName, "sfx") << type;
        EXPECT_EQ(sound->mAssetName, "click") << type;
        EXPECT_EQ(sound->AudioGroup(), "Sfx") << type;
        EXPECT_TRUE(sound->Loop()) << type;
        EXPECT_EQ(sound->VolumeInSoundGroup(), 0.5f) << type;
        EXPECT_EQ(sound->FadeInSeconds(), 2) << type;
        EXPECT_TRUE(sound->Is3DSound()) << type;
        // The reference 1 is the id of the speaker itself, so the target resolves to the
        // component's own transform.
        EXPECT_EQ(sound->Target(), &speaker.GetTransform()) << type;
        EXPECT_EQ(sound->MaxDistance(), 40) << type;
        Engine::Destroy(&speaker);
    }
    Frames();
}

}  // namespace
}  // namespace EngineFramework
