/*
 * Checks how a sprite clip turns time into a sprite, how the animation component plays clips frame
 * by frame, and how clips written in scene files obtain and give back their sprites. Sprites are
 * told apart by name, so expected playback reads as a list of names. The clip tests call Init()
 * and query directly, while the component tests advance a manual clock and run engine frames. The
 * scene tests put a fake asset helper under the real asset manager and count live handles to see
 * that each loaded sprite is released.
 */
#include "media/sprite/SpriteAnimation.h"

#include "media/MediaTypes.h"
#include "platform/engine/EngineFixture.h"
#include "platform/engine/object/SceneObject.h"
#include "platform/engine/asset/Material.h"
#include "platform/engine/object/SpriteRenderer.h"
#include "platform/engine/scene/SceneReader.h"
#include "platform/engine/scene/Scenes.h"

#include "framework/asset/IAssetManager.h"
#include "framework/base/Exceptions.h"
#include "framework/module/FrameworkManager.h"
#include "support/FakeAssetHelper.h"

#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <optional>
#include <stdexcept>
#include <memory>
#include <string>
#include <vector>

namespace EngineFramework {
namespace {

// Each sprite is named after its index and has no texture, so a name says which list position was
// picked.
std::vector<std::shared_ptr<Engine::Sprite>> MakeSprites(int count) {
    std::vector<std::shared_ptr<Engine::Sprite>> sprites;
    for (int i = 0; i < count; ++i) sprites.push_back(std::make_shared<Engine::Sprite>(std::to_string(i), nullptr, Engine::Rect{}));
    return sprites;
}

std::string NameOf(const std::shared_ptr<Engine::Sprite>& sprite) { return sprite ? sprite->Name() : "none"; }

// Fields not set here keep the clip's own defaults. Init() is left to the caller because it
// derives the length and frame count from fields that a test may still change.
SpriteAnimationClip Clip(std::string name, int sprites, bool loop = false) {
    SpriteAnimationClip clip;
    clip.Name = std::move(name);
    clip.Loop = loop;
    clip.Sprites = MakeSprites(sprites);
    return clip;
}

// 24 frames in 0.4 s is 60 frames per second. Sprite 0 lasts for frames 0 to 12, so 12.5/60 s
// still shows it and 13.5/60 s, frame 13, shows sprite 1. Reversed play counts from the last
// sprite.
TEST(SpriteAnimationClipTest, DefaultsWithThreeSprites) {
    SpriteAnimationClip clip = Clip("walk", 3);
    clip.Init();
    EXPECT_FLOAT_EQ(clip.Length, 0.4f);
    EXPECT_EQ(clip.mTotalFrame, 24);
    const struct {
        float time;
        bool reversal;
        const char* sprite;
    } cases[] = {{0.1f, false, "0"},       {0.25f, false, "1"}, {12.5f / 60, false, "0"},
                 {13.5f / 60, false, "1"}, {0.0f, true, "2"},   {13.5f / 60, true, "1"}};
    for (const auto& c : cases) {
        EXPECT_EQ(NameOf(clip.GetSpriteInTime(c.time, c.reversal)), c.sprite) << c.time;
    }
    EXPECT_EQ(NameOf(clip.GetSpriteInFrame(13, false)), "1");
    // A frame past the end wraps by the total: 37 - 24 = 13, the same sprite as above.
    EXPECT_EQ(NameOf(clip.GetSpriteInFrame(24 + 13, false)), "1");
}

// Settings that would give an index outside the list are held to the first or last sprite, and
// clips with no samples or no sprites give none. A sprite lasts one frame more than the interval,
// which is why an interval of -1 leaves a divisor of 0.
TEST(SpriteAnimationClipTest, OddClipsNeverReadPastTheSprites) {
    const struct {
        int start, end, interval, samples, sprites;
        const char* frame0;
    } cases[] = {
        {30, 0, 12, 60, 3, "0"},   // start above the interval: index below 0
        {0, 30, 12, 60, 3, "2"},   // backwards with a long end: index above the last
        {0, 0, -5, 60, 3, "0"},    // negative interval
        {0, 0, -1, 60, 3, "0"},    // nothing to divide by
        {0, 0, 12, 60, 1, "0"},    // 0 total frames
        {0, 0, 12, 0, 3, "none"},  // no samples
        {0, 0, 12, 60, 0, "none"}, // no sprites
    };
    for (const auto& c : cases) {
        SpriteAnimationClip clip = Clip("odd", c.sprites);
        clip.StartFrame = c.start;
        clip.EndFrame = c.end;
        clip.FrameInterval = c.interval;
        clip.Samples = c.samples;
        clip.Init();
        // Just the row with a long end is checked in reverse, since reversed play is where that
        // end pushes the index too high.
        const bool backwards = c.end > 0;
        EXPECT_EQ(NameOf(clip.GetSpriteInTime(0, backwards)), c.frame0);
        // The results don't matter here; NameOf reads through the returned pointer, so a bad index
        // would be touched and not merely computed.
        for (int frame : {1, 7, 100, INT_MAX, INT_MIN}) (void)NameOf(clip.GetSpriteInFrame(frame, backwards));
        // Times of 1e30 give frame numbers far outside the range of int, where a plain conversion
        // is undefined. The opposite direction is used, so each odd clip is queried both ways.
        for (float time : {0.5f, 1e30f, -1e30f}) (void)NameOf(clip.GetSpriteInTime(time, !backwards));
    }
}

class SpriteAnimationTest : public EngineTest::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        Framework::RegisterMediaTypes();
        auto& object = Engine::SceneObject::Create("sprite");
        // The object stays inactive while its components are filled in, so that activation finds
        // the clips, the name and the autoplay flag in place.
        object.SetActive(false);
        renderer = &object.AddComponent<Engine::SpriteRenderer>();
        animation = &object.AddComponent<SpriteAnimation>();
        // Frames of 0.125 s at 8 samples: one frame of the clip per frame;
        // interval 1 and end 2 make it 4 frames (0.5 s) long.
        SpriteAnimationClip walk = Clip("walk", 3, true);
        walk.Samples = 8;
        walk.FrameInterval = 1;
        walk.EndFrame = 2;
        animation->mClips = {walk, Clip("idle", 2)};
        animation->mAnimationName = "walk";
        animation->mPlayAutomatically = true;
        object.SetActive(true);
    }
    std::string Shown() const { return NameOf(renderer->GetSprite()); }
    // A step is 1/8 s, which a float holds exactly. The timer therefore lands right on frame
    // boundaries with no rounding error, and the expected lists depend on that.
    void Steps(int count) {
        for (int i = 0; i < count; ++i) {
            clock.Advance(std::chrono::milliseconds(125));
            Engine::RunFrame();
        }
    }

    // Both point at components of the scene object made in SetUp; the fixture does not own them.
    Engine::SpriteRenderer* renderer = nullptr;
    SpriteAnimation* animation = nullptr;
};

// The first step shows timer 0, so the steps show frames 0, 1, 2, 3 and then 4, which wraps to 0.
// The sixth would be 0.625 s, past the 0.5 s length, and restarts at 0, followed by frames 1 and
// 2. With two frames per sprite this gives the list below.
TEST_F(SpriteAnimationTest, PlaysLoopsPausesAndKeepsAnUnknownName) {
    std::vector<std::string> shown;
    for (int i = 0; i < 8; ++i) {
        Steps(1);
        shown.push_back(Shown());
    }
    // Frame 4 (0.5 s) wraps to frame 0; past the length the timer restarts.
    EXPECT_EQ(shown, (std::vector<std::string>{"0", "0", "1", "1", "0", "0", "0", "1"}));
    // An unknown name leaves the current clip running: the next step is frame 3, still sprite 1.
    animation->Play("nothing");
    Steps(1);
    EXPECT_EQ(Shown(), "1");
    // Pausing holds the timer as well as the picture. After five paused steps, play goes on with
    // frame 4, which wraps to sprite 0; had time run on, another frame would be due.
    animation->Pause();
    Steps(5);
    EXPECT_EQ(Shown(), "1");
    animation->Resume();
    Steps(1);
    EXPECT_EQ(Shown(), "0");
}

TEST_F(SpriteAnimationTest, SpeedScalesTheClock) {
    animation->SetSpeed(2);
    Steps(2);
    EXPECT_EQ(Shown(), "1");  // timer 0.25: frame 2
    // Speed 0 freezes the timer without pausing. The sprite is noted after one step at that speed,
    // and five more must not change it.
    animation->SetSpeed(0);
    Steps(1);
    const std::string held = Shown();
    Steps(5);
    EXPECT_EQ(Shown(), held);
    animation->Play("idle");
    animation->SetSpeed(1);
    Steps(1);
    animation->Stop();
    Steps(30);
    EXPECT_EQ(Shown(), "0");  // stopped: the last sprite stays
}

// At timer 0 a reversed clip is at its end, so the first step already shows the last of the three
// sprites.
TEST_F(SpriteAnimationTest, ReversedPlayStartsAtTheLastSprite) {
    animation->Play("walk", true);
    Steps(1);
    EXPECT_EQ(Shown(), "2");
}

// A clip without sprites must not clear what the renderer already shows; it is reported as a
// warning instead.
TEST_F(SpriteAnimationTest, UnplayableClipKeepsTheSprite) {
    auto& object = Engine::SceneObject::Create("broken");
    object.SetActive(false);
    auto& other = object.AddComponent<Engine::SpriteRenderer>();
    other.SetSprite(MakeSprites(1)[0]);
    auto& broken = object.AddComponent<SpriteAnimation>();
    broken.mClips = {Clip("empty", 0)};
    broken.mAnimationName = "empty";
    broken.mPlayAutomatically = true;
    object.SetActive(true);
    Steps(3);
    EXPECT_EQ(NameOf(other.GetSprite()), "0");
    // Has to stop the test when the log is empty, because back() on an empty container is
    // undefined.
    ASSERT_FALSE(console.empty());
    EXPECT_EQ(console.back().type, Engine::LogType::Warning);
}

// Clips authored in a scene file, their sprites named as assets and served by
// the shared fake under the real asset manager.
class SceneSpriteClipTest : public EngineTest::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        Framework::RegisterMediaTypes();
        auto* manager = Framework::FrameworkManager::CreateManager<Framework::Asset::IAssetManager>();
        // The asset is called "Hero/run_0" but the sprite in it "run0"; the tests compare the
        // sprite's name.
        for (int i = 0; i < 3; ++i) {
            const std::string name = "Hero/run_" + std::to_string(i);
            assets->Add("art", name, Framework::SharedObject::Make(
                                         std::make_shared<Engine::Sprite>("run" + std::to_string(i), nullptr, Engine::Rect{})));
        }
        // An asset that exists but is not a sprite, for the wrong-type case.
        assets->Add("art", "Hero/face", Framework::SharedObject::Make(std::make_shared<Engine::Material>("Face", "Sprites/Default")));
        // Lets a reference leave out its package. Run_2 is the one asset with an entry, so run_1
        // without a package cannot be found.
        packages->packageOfAsset["Hero/run_2"] = "art";
        manager->Init(assets, packages, Framework::Asset::PlayMode::OfflinePlayMode, "");
        // The map is searched at each request, so a test adds or replaces a scene simply by
        // writing to it. A name that is not there gives nullopt.
        Engine::Scenes::AddSource([this](std::string_view name) -> std::optional<std::string> {
            auto it = scenes.find(std::string(name));
            return it == scenes.end() ? std::nullopt : std::optional<std::string>(it->second);
        });
        scenes["Empty"] = R"({"objects": []})";
    }
    // Goes in reverse order of SetUp: the framework is shut down while the engine it was started
    // on is still there.
    void TearDown() override {
        Framework::FrameworkManager::Shutdown();
        EngineFixture::TearDown();
    }

    // A hero whose looping "run" clip shows a sprite per frame at 8 samples.
    static std::string HeroScene(const std::string& sprites) {
        // The sprite list is pasted in as raw JSON, so a test can also pass something that is not
        // a list. Interval 0 gives each sprite one frame, and the end of 3 makes the clip 3 frames
        // long, 0.375 s at 8 samples. The ref of 1 points to the renderer with that id in the same
        // scene.
        return R"({"objects": [{"name": "hero", "components": [
            {"id": 1, "type": "Engine.SpriteRenderer"},
            {"type": "EngineFramework.SpriteAnimation", "fields": {
                "mSpriteRenderer": {"ref": 1}, "mPlayAutomatically": true, "mAnimationName": "run",
                "mClips": [{"Name": "run", "Loop": true, "Samples": 8, "FrameInterval": 0, "EndFrame": 3,
                            "Sprites": )" +
               sprites + R"(}]}}]}]})";
    }
    std::vector<std::string> Play(Engine::SpriteRenderer& renderer, int frames) {
        std::vector<std::string> shown;
        for (int i = 0; i < frames; ++i) {
            clock.Advance(std::chrono::milliseconds(125));
            Engine::RunFrame();
            shown.push_back(NameOf(renderer.GetSprite()));
        }
        return shown;
    }
    // Throws when the object is missing, since gtest's ASSERT macros cannot be used in a function
    // that returns a value.
    Engine::SpriteRenderer& Renderer(std::string_view object) {
        Engine::SceneObject* hero = Engine::SceneObject::Find(object);
        if (!hero) throw std::runtime_error("no hero");
        return *hero->GetComponent<Engine::SpriteRenderer>();
    }

    std::shared_ptr<Framework::Testing::FakeAssetHelper> assets = std::make_shared<Framework::Testing::FakeAssetHelper>();
    std::shared_ptr<Framework::Testing::FakePackageHelper> packages = std::make_shared<Framework::Testing::FakePackageHelper>();
    std::map<std::string, std::string> scenes;
};

// Each sprite reference holds one asset handle for as long as the scene lives. The clip shows
// frames 0, 1 and 2; frame 3 wraps to 0, and the next step, 0.5 s, is past the 0.375 s length and
// restarts, hence run0 twice.
TEST_F(SceneSpriteClipTest, AClipFromASceneFilePlaysAndItsSpritesGoWithTheScene) {
    scenes["Hero"] = HeroScene(R"([{"package": "art", "asset": "Hero/run_0"}, {"package": "art", "asset": "Hero/run_1"},
                                   {"asset": "Hero/run_2"}])");
    Engine::Scenes::LoadScene("Hero");
    Engine::RunFrame();
    EXPECT_EQ(assets->LiveHandles(), 3);
    Engine::SpriteRenderer& renderer = Renderer("hero");
    EXPECT_EQ(Play(renderer, 5), (std::vector<std::string>{"run0", "run1", "run2", "run0", "run0"}));

    // Replacing the scene is what gives the handles back. Three releases for three handles show
    // that none was released twice.
    Engine::Scenes::LoadScene("Empty");
    Engine::RunFrame();
    EXPECT_EQ(assets->LiveHandles(), 0);
    EXPECT_EQ(assets->Releases().size(), 3u);
}

// All rows but the last start with a good run_0, so a handle may already be held when the bad
// entry is reached. The load must raise a FormatException that names the problem and leave no
// handle behind; another exception type would escape the catch and fail the test.
TEST_F(SceneSpriteClipTest, AReferenceThatCannotLoadFailsTheSceneAndReleasesWhatLoaded) {
    const struct {
        const char* sprites;
        const char* problem;
    } cases[] = {
        {R"([{"package": "art", "asset": "Hero/run_0"}, {"package": "art", "asset": "Hero/none"}])", "Hero/none"},
        {R"([{"package": "art", "asset": "Hero/run_0"}, {"package": "art", "asset": "Hero/face"}])", "not a Engine.Sprite"},
        {R"([{"package": "art", "asset": "Hero/run_0"}, {"asset": "Hero/run_1"}])", "Hero/run_1"},
        {R"([{"package": "art", "asset": "Hero/run_0"}, {"package": "art"}])", "needs \"asset\""},
        {R"([{"package": "art", "asset": "Hero/run_0"}, {"package": "art", "asset": "Hero/run_1", "sub": "x"}])", "no \"sub\""},
        {R"([{"package": "art", "asset": "Hero/run_0"}, {"package": 1, "asset": "Hero/run_1"}])", "\"package\""},
        {R"({"package": "art", "asset": "Hero/run_0"})", "expected a list"},
    };
    for (const auto& c : cases) {
        scenes["Hero"] = HeroScene(c.sprites);
        try {
            Engine::Scenes::LoadScene("Hero");
            ADD_FAILURE() << c.sprites << ": the scene loaded";
        } catch (const Framework::FormatException& e) {
            EXPECT_NE(std::string(e.what()).find(c.problem), std::string::npos) << e.what();
        }
        EXPECT_EQ(assets->LiveHandles(), 0) << c.sprites;
    }
    // None of the failed loads may leave a half-built hero in the scene.
    EXPECT_EQ(Engine::SceneObject::Find("hero"), nullptr);
}

// The same text with this sprite reference is acceptable in a scene, but as a template it is
// refused, and no handle is left open.
TEST_F(SceneSpriteClipTest, ATemplateCannotNameAssets) {
    EXPECT_THROW(Engine::SceneReader::ReadTemplate(HeroScene(R"([{"package": "art", "asset": "Hero/run_0"}])"), "Hero"),
                 Framework::FormatException);
    EXPECT_EQ(assets->LiveHandles(), 0);
}

}  // namespace
}  // namespace EngineFramework
