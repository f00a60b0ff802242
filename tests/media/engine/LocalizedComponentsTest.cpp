/*
 * Checks that localised texts, images, atlas sprites and sounds show the current language and
 * follow a change of it. SetUp starts the real managers over fake assets and dictionaries whose
 * English and French versions differ visibly. Components are mostly made on a switched-off object
 * by Make, configured and then woken, since waking is when they find their label or image and
 * load. ChangeLanguage reloads the dictionaries and then delivers the queued event to which the
 * components react. TearDown destroys what was made and requires all asset handles and pooled
 * records back.
 */
#include "media/engine/localized/LocalizationAudio.h"
#include "media/engine/localized/LocalizationSpriteAtlas.h"
#include "media/engine/localized/LocalizationText.h"
#include "media/engine/localized/LocalizationTextureImage.h"

#include "engine/loaders/SpriteAssetInfo.h"
#include "framework/asset/IAssetManager.h"
#include "framework/audio/IAudioManager.h"
#include "framework/event/IEventManager.h"
#include "framework/module/FrameworkManager.h"
#include "framework/timer/ITimerManager.h"
#include "media/MediaTypes.h"
#include "media/engine/AudioComponent.h"
#include "media/engine/DefaultAudioAgentHelper.h"
#include "media/localization/ILocalizationManager.h"
#include "media/localization/LanguageChangeEventArgs.h"
#include "platform/audio/AudioSource.h"
#include "platform/engine/EngineFixture.h"
#include "platform/engine/object/SceneObject.h"
#include "platform/engine/scene/Instantiation.h"
#include "platform/engine/scene/SceneReader.h"
#include "platform/ui/graphics/Graphic.h"
#include "platform/ui/layout/RectTransform.h"
#include "support/FakeAssetHelper.h"
#include "support/FrameDriver.h"
#include "support/PoolCounts.h"
#include "support/media/FakeLocalizationHelper.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace EngineFramework {
namespace {

using Framework::FrameworkManager;
using Framework::SharedObject;
using Framework::Localization::ILocalizationManager;
using Framework::Localization::Language;
using Framework::Testing::FakeAssetHelper;
using Framework::Testing::FakeCompletion;
using Framework::Testing::FakeLocalizationHelper;
using Framework::Testing::FakePackageHelper;

// The localised components over the real event, asset, audio and
// localisation managers; assets come from the shared fake asset helper,
// dictionaries from the fake localisation helper.
class LocalizedComponentsTest : public EngineTest::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        Framework::RegisterMediaTypes();
        events = FrameworkManager::CreateManager<Framework::Event::IEventManager>();
        FrameworkManager::CreateManager<Framework::ITimerManager>();
        auto* assetManager = FrameworkManager::CreateManager<Framework::Asset::IAssetManager>();
        AddTextures();
        AddAtlases();
        // The English hello is short enough to finish within a test while its French version runs
        // 30 s. A finished sound that was wrongly restarted after a change would thus still be
        // playing.
        assets->Add("sfx", "Voice/hello_English", Clip("hello en", 0.25f));
        assets->Add("sfx", "Voice/hello_French", Clip("hello fr", 30));
        assets->Add("sfx", "Voice/theme_English", Clip("theme en", 30));
        assets->Add("sfx", "Voice/theme_French", Clip("theme fr", 30));
        // Only the English names are mapped to packages. A component given no package finds it
        // through the English name and stores it, so the later French load can use the stored
        // package.
        packages->packageOfAsset["Art/logo_English.png"] = "art";
        packages->packageOfAsset["Art/flags_English"] = "art";
        packages->packageOfAsset["Voice/hello_English"] = "sfx";
        assetManager->Init(assets, packages, Framework::Asset::PlayMode::OfflinePlayMode, "");

        localization = FrameworkManager::CreateManager<ILocalizationManager>();
        dictionaries = std::make_shared<FakeLocalizationHelper>();
        // Keys are package, slash and asset name, with the language in front of the extension.
        // Common is loaded below as the basic dictionary and Shop as a named one, so tests can
        // tell which of the two was read.
        dictionaries->assets["ui/Lang/Common_English.bytes"] = {
            {"hello", "Hello"}, {"pair", "{0} and {1}"}, {"one", "only {0}"}};
        dictionaries->assets["ui/Lang/Common_French.bytes"] = {
            {"hello", "Bonjour"}, {"pair", "{0} et {1}"}, {"one", "seulement {0}"}};
        dictionaries->assets["ui/Lang/Shop_English.bytes"] = {{"buy", "Buy {0}"}};
        dictionaries->assets["ui/Lang/Shop_French.bytes"] = {{"buy", "Acheter {0}"}};
        localization->SetLocalizationHelper(dictionaries);

        auto& agentTemplate = Engine::SceneObject::Create("agent template");
        agentTemplate.AddComponent<Engine::AudioSource>();
        auto& helperTemplate = agentTemplate.AddComponent<DefaultAudioAgentHelper>();
        auto& host = Engine::SceneObject::Create("audio");
        auto& audioComponent = host.AddComponent<AudioComponent>();
        // Two agents let the sound test run a looping and a brief sound at the same time.
        audioComponent.mAudioGroups.push_back({"Voice", false, 1, 2, &helperTemplate, true});
        audioComponent.OnInit();
        FrameworkManager::InitDone();
        Frames();  // the audio agents are made
        audio = FrameworkManager::GetManager<Framework::Audio::IAudioManager>();

        // Both dictionaries are in before any test makes a component, so a text can be shown as
        // soon as it wakes.
        localization->LoadBasicConfig("ui", "Lang/Common.bytes");
        localization->LoadConfig("ui", "Lang/Shop.bytes");
        infosInUse = InfosInUse();
    }

    void TearDown() override {
        // Tests that shut the framework down themselves leave the audio pointer stale, so it is
        // used only while the framework is valid. The three frames give stopped sounds time to
        // release their clips before the count.
        if (FrameworkManager::IsValid()) {
            audio->StopAllAudios(0);
            Pump(3);
        }
        // Destroying the components gives back every handle they took.
        for (const auto& object : made) Engine::Destroy(object.Get());
        Frames();
        // Counted before Shutdown, so in an ordinary test the components and sounds must have
        // returned their handles themselves and cannot lean on the managers being torn down.
        EXPECT_EQ(assets->LiveHandles(), 0);
        EXPECT_EQ(InfosInUse(), infosInUse);
        FrameworkManager::Shutdown();
        EngineFixture::TearDown();
    }

    static int InfosInUse() { return Framework::Testing::PooledInUse<SpriteAssetInfo>(); }

    void AddTextures() {
        for (const char* language : {"English", "French"}) {
            // The English logo is 4 wide and the French one 8, so the width alone tells which was
            // loaded.
            assets->Add("art", std::string("Art/logo_") + language + ".png",
                        SharedObject::Make(Texture(language == std::string("English") ? 4 : 8, 2)));
        }
    }
    void AddAtlases() {
        // All sprites share one texture and differ only in name and size. The French atlas has a
        // larger star and no moon, which the language-change test needs.
        const std::shared_ptr<const Engine::Texture2D> texture = Texture(64, 64);
        const auto sprite = [&](const std::string& name, float w, float h) {
            return std::make_shared<Engine::Sprite>(name, texture, Engine::Rect{0, 0, w, h});
        };
        assets->Add("art", "Art/flags_English",
                    SharedObject::Make(std::make_shared<Engine::SpriteAtlas>(
                        "flags en", std::vector{sprite("star", 10, 20), sprite("moon", 5, 6)})));
        assets->Add("art", "Art/flags_French",
                    SharedObject::Make(std::make_shared<Engine::SpriteAtlas>("flags fr", std::vector{sprite("star", 30, 40)})));
    }
    static std::shared_ptr<Engine::Texture2D> Texture(std::uint32_t width, std::uint32_t height) {
        // Four bytes per pixel, all zero; the tests look only at the width.
        return std::make_shared<Engine::Texture2D>("t", width, height, std::vector<std::uint8_t>(width * height * 4));
    }
    static SharedObject Clip(const std::string& name, float length) {
        return SharedObject::Make(std::make_shared<Engine::AudioClip>(name, length, 44100, 2));
    }

    // One engine frame and one framework frame: queued events are delivered.
    void Pump(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            Frames();
            driver.Step();
        }
    }
    // Reloads the dictionaries, then delivers the language-change event.
    void ChangeLanguage(Language language) {
        // The steps depend on their order. Setting the language starts the reloads, Complete
        // finishes them in the fake helper, and Pump delivers the event, so that the handlers read
        // the new dictionaries.
        localization->SetCurrentLanguage(language);
        dictionaries->Complete();
        Pump();
    }

    // An object with the given parts, switched off until the test has set
    // the component up; wake it with `Wake`.
    template <class T, class... Parts>
    T& Make(const std::string& name) {
        auto& object = Engine::SceneObject::Create(name);
        made.emplace_back(object);
        // Switched off before any component is added, so nothing wakes early. The component under
        // test is added last, after the label or image it is to find on the same object.
        object.SetActive(false);
        object.AddComponent<Engine::UI::RectTransform>();
        (object.AddComponent<Parts>(), ...);
        return object.AddComponent<T>();
    }
    template <class T>
    static T& Wake(T& component) {
        // Returns the same component, so that waking can be chained with making it and with a
        // first call.
        component.GetSceneObject().SetActive(true);
        return component;
    }
    Engine::SceneObject& FromScene(const std::string& description) {
        // The tests work on an instantiated copy and the original is destroyed. References between
        // objects in the description have to be carried over to the copy, which the first text
        // test checks.
        Engine::SceneObject& original = Engine::SceneReader::ReadTemplate(description, "test");
        Engine::SceneObject& copy = Engine::Instantiate(original);
        Engine::Destroy(&original);
        made.emplace_back(copy);
        return copy;
    }
    // Loads that reached the asset helper.
    int Loads() const {
        // The fake helper logs its calls as text. A request that a component skips because it
        // already holds the asset does not appear here.
        return static_cast<int>(std::count_if(assets->Calls().begin(), assets->Calls().end(),
                                              [](const std::string& call) { return call.starts_with("Load"); }));
    }
    // Requires a label. A component that found none has to be checked through the Label component
    // itself.
    static std::string Text(const LocalizationTextBase& text) { return text.Label()->Text(); }

    std::shared_ptr<FakeAssetHelper> assets = std::make_shared<FakeAssetHelper>();
    std::shared_ptr<FakePackageHelper> packages = std::make_shared<FakePackageHelper>();
    std::shared_ptr<FakeLocalizationHelper> dictionaries;
    Framework::Event::IEventManager* events = nullptr;
    ILocalizationManager* localization = nullptr;
    Framework::Audio::IAudioManager* audio = nullptr;
    Framework::Testing::FrameDriver driver;
    int infosInUse = 0;
    // Weak references, because some tests destroy their objects before TearDown goes through the
    // list.
    std::vector<Engine::WeakRef<Engine::SceneObject>> made;
};

// --- texts ---

TEST_F(LocalizedComponentsTest, AuthoredKeysAreShownOnWakingAndAgainInTheNewLanguage) {
    Engine::SceneObject& root = FromScene(R"({"objects": [
        {"id": 1, "name": "title", "components": [
            {"id": 2, "type": "Engine.UI.RectTransform"}, {"id": 3, "type": "Engine.UI.Label"},
            {"id": 4, "type": "EngineFramework.LocalizationText", "fields": {"Key": "hello"}}],
         "children": [{"id": 10, "name": "price", "components": [
            {"id": 11, "type": "Engine.UI.RectTransform"},
            {"id": 12, "type": "EngineFramework.LocalizationRichText",
             "fields": {"mLabel": {"ref": 3}, "PackageName": "ui", "AssetName": "Lang/Shop.bytes", "Key": "buy"}}]}]}]})");
    auto& title = *root.GetComponent<LocalizationText>();
    auto& price = *root.GetTransform().GetChild(0).GetSceneObject().GetComponent<LocalizationRichText>();
    // The price drives the title's label, authored by reference, and woke last.
    EXPECT_EQ(price.Label(), title.Label());
    // The title woke first and wrote "Hello", then the child overwrote the shared label. No
    // parameters were given, so the placeholder stays in the text.
    EXPECT_EQ(Text(title), "Buy {0}");
    title.SetText("hello");
    EXPECT_EQ(Text(title), "Hello");
    ChangeLanguage(Language::French);
    // Handlers run in subscription order: the title, then the price.
    EXPECT_EQ(Text(price), "Acheter {0}");
    // SetText drops the authored dictionary names, so the key is now looked up in the basic
    // dictionary. With the Shop names still set it would not be found.
    price.SetText("hello");
    EXPECT_EQ(Text(title), "Bonjour");
}

// The parameters are stored in the component's fields and not only used once for formatting. The
// event handler can therefore fill the French pattern "{0} et {1}" with the same two words.
TEST_F(LocalizedComponentsTest, ParametersAreKeptAcrossALanguageChange) {
    auto& text = Wake(Make<LocalizationText, Engine::UI::Label>("pair"));
    text.SetText("pair", "cats", "dogs");
    EXPECT_EQ(Text(text), "cats and dogs");
    ChangeLanguage(Language::French);
    EXPECT_EQ(Text(text), "cats et dogs");
    EXPECT_EQ(text.mParam0, "cats");
    EXPECT_EQ(text.mParam1, "dogs");
    EXPECT_EQ(text.mParam2, "");
    EXPECT_EQ(text.GetKey(), "pair");
}

TEST_F(LocalizedComponentsTest, SetTextClearsTheDictionaryNamesAndReadsTheBasicOne) {
    auto& text = Wake(Make<LocalizationRichText, Engine::UI::Label>("shop"));
    text.SetTextByConfig("ui", "Lang/Shop.bytes", "buy", "milk");
    EXPECT_EQ(Text(text), "Buy milk");
    EXPECT_EQ(text.PackageName, "ui");
    text.SetText("one", "thing");
    // Both names must be cleared for the basic dictionary to be read. The French text proves that
    // this also holds for the later refresh, since Shop has no key "one".
    EXPECT_EQ(text.PackageName, "");
    EXPECT_EQ(text.AssetName, "");
    ChangeLanguage(Language::French);
    EXPECT_EQ(Text(text), "seulement thing");
}

TEST_F(LocalizedComponentsTest, TheFirstEmptyParameterEndsTheList) {
    auto& text = Make<LocalizationText, Engine::UI::Label>("gap");
    text.Key = "one";
    text.mParam0 = "a";
    text.mParam2 = "c";  // after a gap: not used
    Wake(text);
    EXPECT_EQ(Text(text), "only a");
    // The empty mParam1 ends the list, and waking also clears the value behind the gap instead of
    // merely skipping it.
    EXPECT_EQ(text.mParam2, "");
}

TEST_F(LocalizedComponentsTest, TheRichTextComponentTakesOnlyARichLabel) {
    auto& plain = Make<LocalizationRichText, Engine::UI::Label>("plain");
    // Done before waking, because that is when the component looks for its label. A label without
    // rich text is then turned down and Label stays null.
    plain.GetSceneObject().GetComponent<Engine::UI::Label>()->SetRichText(false);
    plain.Key = "hello";
    Wake(plain);
    EXPECT_EQ(plain.Label(), nullptr);
    plain.SetText("hello");  // no label: nothing
    EXPECT_EQ(plain.GetSceneObject().GetComponent<Engine::UI::Label>()->Text(), "");
    // The key is kept even though there is no label to show it on.
    EXPECT_EQ(plain.GetKey(), "hello");

    auto& text = Make<LocalizationText, Engine::UI::Label>("either");
    text.Key = "hello";
    Wake(text);
    EXPECT_EQ(Text(text), "Hello");
}

TEST_F(LocalizedComponentsTest, WithoutALocalizationManagerTextsShowNothing) {
    // The localisation pointer of the fixture is stale from here on. The text has to notice the
    // absent manager itself: it replaces "old" with an empty string but still stores the
    // parameter.
    FrameworkManager::Shutdown();
    auto& text = Wake(Make<LocalizationText, Engine::UI::Label>("lonely"));
    text.GetSceneObject().GetComponent<Engine::UI::Label>()->SetText("old");
    text.SetText("hello", "x");
    EXPECT_EQ(Text(text), "");
    EXPECT_EQ(text.mParam0, "x");
}

// --- texture images ---

TEST_F(LocalizedComponentsTest, ATextureIsLoadedOnceForTheSameLanguageAndAgainAfterAChange) {
    auto& image = Make<LocalizationTextureImage, Engine::UI::RawImage>("logo");
    // Waking starts the load. Only the asset name is given, so the package "art" checked below
    // comes from the lookup and is written back to the field.
    image.mAutoLoad = true;
    image.mAssetName = "Art/logo.png";
    Wake(image);
    ASSERT_TRUE(image.TextureImage()->Texture());
    EXPECT_EQ(image.TextureImage()->Texture()->Width(), 4u);
    EXPECT_EQ(image.mPackageName, "art");
    // Both calls name the picture already held, with and without its package. Neither may reach
    // the asset helper, so the count stays at one.
    image.Load("Art/logo.png");
    image.Load("art", "Art/logo.png");
    EXPECT_EQ(Loads(), 1);

    ChangeLanguage(Language::French);
    ASSERT_TRUE(image.Asset());
    EXPECT_EQ(image.TextureImage()->Texture()->Width(), 8u);
    // The English handle is released and the French one held, leaving one alive. The asset name
    // stays free of a language, so the next change can again build its own name from it.
    EXPECT_EQ(assets->Releases(), (std::vector<std::string>{"art/Art/logo_English.png"}));
    EXPECT_EQ(assets->LiveHandles(), 1);
    EXPECT_EQ(image.mAssetName, "Art/logo.png");
}

TEST_F(LocalizedComponentsTest, AnAsynchronousTextureAppliesOnCompletionAndAFailedOneShowsNone) {
    // From here loads stay pending until Complete is called, which makes the state in between
    // visible.
    assets->SetCompletion(FakeCompletion::OnDemand);
    auto& image = Make<LocalizationTextureImage, Engine::UI::RawImage>("logo");
    image.SetAsyncLoad(true);
    Wake(image);
    image.Load("art", "Art/logo.png");
    EXPECT_FALSE(image.TextureImage()->Texture());
    assets->Complete();
    ASSERT_TRUE(image.TextureImage()->Texture());

    image.Load("art", "Art/missing.png");
    assets->Complete();
    EXPECT_FALSE(image.TextureImage()->Texture());
    // The failed load clears the earlier texture but leaves a handle without an asset. It still
    // has to be released, which TearDown's count covers.
    EXPECT_TRUE(image.AssetHandle());
    EXPECT_FALSE(image.Asset());
}

TEST_F(LocalizedComponentsTest, ATextureNamedBeforeWakingLoadsOnlyWithAutoLoad) {
    for (const bool autoLoad : {false, true}) {
        SCOPED_TRACE(autoLoad);
        auto& image = Make<LocalizationTextureImage, Engine::UI::RawImage>("logo");
        image.mAutoLoad = autoLoad;
        // On a sleeping object Load only records the names. Whether the texture appears on waking
        // then depends on mAutoLoad alone.
        image.Load("art", "Art/logo.png");
        Wake(image);
        EXPECT_EQ(static_cast<bool>(image.TextureImage()->Texture()), autoLoad);
        // Each pass destroys its object and pumps a frame, so the handle taken with auto load is
        // back before the final count.
        Engine::Destroy(&image.GetSceneObject());
        Pump();
    }
    EXPECT_EQ(assets->LiveHandles(), 0);
}

// --- sprite atlases ---

TEST_F(LocalizedComponentsTest, TheAtlasImageIsHiddenUntilItsFirstSpriteAndSizedToIt) {
    assets->SetCompletion(FakeCompletion::NextFrame);
    Engine::SceneObject& object = FromScene(R"({"objects": [{"id": 1, "name": "flag", "components": [
        {"id": 2, "type": "Engine.UI.RectTransform"}, {"id": 3, "type": "Engine.UI.Image"},
        {"id": 4, "type": "EngineFramework.LocalizationSpriteAtlas", "fields": {"mAutoSize": true}}]}]})");
    auto& atlas = *object.GetComponent<LocalizationSpriteAtlas>();
    auto& image = *object.GetComponent<Engine::UI::Image>();
    // Waking hides the image, and it stays hidden while no sprite is named, however many frames
    // pass.
    EXPECT_FALSE(image.Enabled());
    Pump(3);
    EXPECT_FALSE(image.Enabled());

    atlas.Load("art", "Art/flags", "star");
    EXPECT_FALSE(image.Enabled());
    // The image appears only now that the atlas has arrived. With mAutoSize it takes the size of
    // the English star, 10 by 20.
    assets->NextFrame();
    EXPECT_TRUE(image.Enabled());
    ASSERT_TRUE(image.Sprite());
    EXPECT_EQ(image.Sprite()->Name(), "star");
    EXPECT_EQ(object.GetComponent<Engine::UI::RectTransform>()->SizeDelta(), (Engine::Vector2{10, 20}));

    // Another sprite of the held atlas: at once, no new load.
    atlas.Load("moon");
    EXPECT_EQ(image.Sprite()->Name(), "moon");
    EXPECT_EQ(Loads(), 1);

    ChangeLanguage(Language::French);
    // The French atlas arrives on this step, after ChangeLanguage has delivered the event that
    // requested it.
    assets->NextFrame();
    // The French atlas has no moon: none shown, the size stays.
    EXPECT_EQ(image.Sprite(), nullptr);
    EXPECT_TRUE(image.Enabled());
    EXPECT_EQ(object.GetComponent<Engine::UI::RectTransform>()->SizeDelta(), (Engine::Vector2{5, 6}));
    // The size left at 5 by 6 was that of the English moon. Asking for a sprite the French atlas
    // does have makes one appear again.
    atlas.Load("star");
    EXPECT_EQ(image.Sprite()->Name(), "star");
}

TEST_F(LocalizedComponentsTest, AnAtlasThatFailsShowsNoSpriteAndRestoresTheEnabledState) {
    auto& atlas = Make<LocalizationSpriteAtlas, Engine::UI::Image>("flag");
    atlas.mAutoSize = true;
    Wake(atlas);
    atlas.Load("art", "Art/nothing", "star");
    Engine::UI::Image& image = *atlas.Image();
    // The failed load completes within Load, and the image goes back to the enabled state it had
    // before waking. It shows no sprite, and its size stays at 100 by 100 because there is nothing
    // to measure.
    EXPECT_TRUE(image.Enabled());
    EXPECT_EQ(image.Sprite(), nullptr);
    EXPECT_EQ(atlas.GetSceneObject().GetComponent<Engine::UI::RectTransform>()->SizeDelta(), (Engine::Vector2{100, 100}));
}

TEST_F(LocalizedComponentsTest, AnImageDisabledWhenTheAtlasWokeStaysDisabled) {
    auto& atlas = Make<LocalizationSpriteAtlas, Engine::UI::Image>("flag");
    // The state at the moment of waking is the one restored after loading. An image that was off
    // gets its sprite but is not switched on.
    atlas.GetSceneObject().GetComponent<Engine::UI::Image>()->SetEnabled(false);
    atlas.mAutoLoad = true;
    atlas.Load("Art/flags", "star");
    Wake(atlas);
    EXPECT_EQ(atlas.mPackageName, "art");
    ASSERT_TRUE(atlas.Image()->Sprite());
    EXPECT_FALSE(atlas.Image()->Enabled());
}

TEST_F(LocalizedComponentsTest, LoadByRecordReturnsTheRecordToThePoolWhetherItLoadsOrSkips) {
    auto& atlas = Wake(Make<LocalizationSpriteAtlas, Engine::UI::Image>("flag"));
    // The component returns the pooled record itself, so the caller must not touch it after this
    // call. The final true asks for sizing to the sprite, which gives 5 by 6 although mAutoSize
    // was not set here.
    atlas.Load(SpriteAssetInfo::Create("art", "Art/flags", "moon", "ignored", true));
    EXPECT_EQ(InfosInUse(), infosInUse);
    ASSERT_TRUE(atlas.Image()->Sprite());
    EXPECT_EQ(atlas.GetSceneObject().GetComponent<Engine::UI::RectTransform>()->SizeDelta(), (Engine::Vector2{5, 6}));

    atlas.Load(SpriteAssetInfo::Create("art", "Art/flags", "moon", "", false));  // the same: skipped
    atlas.Load(SpriteAssetInfo::Create("art", "", "moon", "", false));            // a name missing: skipped
    atlas.Load(nullptr);
    // Skipped records must go back to the pool just like the loaded one, and null is accepted. The
    // load count stays at one from the first call.
    EXPECT_EQ(InfosInUse(), infosInUse);
    EXPECT_EQ(Loads(), 1);
}

// --- sounds ---

TEST_F(LocalizedComponentsTest, APlayingSoundRestartsInTheNewLanguageAndAFinishedOneForgetsItsId) {
    auto& looped = Make<LocalizationAudio>("theme");
    looped.mAudioGroup = "Voice";
    looped.mLoop = true;
    Wake(looped);
    looped.Play("sfx", "Voice/theme");
    const int first = looped.AudioId();
    ASSERT_GE(first, 0);
    auto& brief = Make<LocalizationAudio>("hello");
    brief.mAudioGroup = "Voice";
    // Playing starts on waking, and the package is again found through the English asset name.
    brief.mAutoPlay = true;
    brief.mAssetName = "Voice/hello";
    Wake(brief);
    EXPECT_EQ(brief.mPackageName, "sfx");
    ASSERT_GE(brief.AudioId(), 0);
    Pump(5);  // the English hello (0.25 s) has ended
    // The component still holds its old id although the sound is over. It is the language change
    // below that finds it ended and resets the id to -1 instead of starting the French clip.
    EXPECT_FALSE(audio->IsPlaying(brief.AudioId()));

    ChangeLanguage(Language::French);
    EXPECT_EQ(brief.AudioId(), -1);
    ASSERT_GE(looped.AudioId(), 0);
    // The looping sound is stopped and played again, so it comes back under a new id and the old
    // one is dead.
    EXPECT_NE(looped.AudioId(), first);
    EXPECT_FALSE(audio->IsPlaying(first));
    EXPECT_TRUE(audio->IsPlaying(looped.AudioId()));
    // A new id could also come from replaying the English clip, so the call log is searched for
    // the French one.
    const auto clips = assets->Calls();
    EXPECT_NE(std::find_if(clips.begin(), clips.end(),
                           [](const std::string& call) { return call.find("Voice/theme_French") != std::string::npos; }),
              clips.end());
}

TEST_F(LocalizedComponentsTest, PlayBeforeWakingOrARefusedPlayLeavesNoId) {
    auto& sound = Make<LocalizationAudio>("sound");
    sound.mAudioGroup = "Voice";
    // Playing on a sleeping object starts nothing and leaves no id.
    sound.Play("sfx", "Voice/theme");
    EXPECT_EQ(sound.AudioId(), -1);
    Wake(sound);
    // An unknown group makes the manager refuse. The component must keep that failure to itself
    // and end without an id, and the language change must not revive a sound that did not start.
    sound.mAudioGroup = "NoSuchGroup";
    sound.Play("sfx", "Voice/theme");
    EXPECT_EQ(sound.AudioId(), -1);
    ChangeLanguage(Language::French);
    EXPECT_EQ(sound.AudioId(), -1);
}

TEST_F(LocalizedComponentsTest, DisablingStopsTheSoundAndStopAfterShutdownDoesNothing) {
    auto& sound = Make<LocalizationAudio>("sound");
    sound.mAudioGroup = "Voice";
    sound.mLoop = true;
    Wake(sound).Play("sfx", "Voice/theme");
    int id = sound.AudioId();
    sound.GetSceneObject().SetActive(false);
    EXPECT_EQ(sound.AudioId(), -1);
    EXPECT_FALSE(audio->IsPlaying(id));

    sound.GetSceneObject().SetActive(true);
    // Play without arguments uses the names stored by the earlier Play, which survived the object
    // being switched off.
    sound.Play();
    id = sound.AudioId();
    ASSERT_GE(id, 0);
    FrameworkManager::Shutdown();
    sound.Stop(1);
    // With no manager left Stop returns without touching the id. While the framework runs,
    // stopping resets it to -1, as the disabling above shows.
    EXPECT_EQ(sound.AudioId(), id);
}

// --- subscriptions ---

TEST_F(LocalizedComponentsTest, DestroyedComponentsLeaveNoHandlerBehind) {
    // Measured as a baseline because other parts may listen to this event as well. Each of the
    // four components adds exactly one handler.
    const int before = events->Count(Framework::Localization::LanguageChangeEventArgs::EventId());
    Wake(Make<LocalizationText, Engine::UI::Label>("a"));
    Wake(Make<LocalizationTextureImage, Engine::UI::RawImage>("b")).Load("art", "Art/logo.png");
    Wake(Make<LocalizationSpriteAtlas, Engine::UI::Image>("c")).Load("art", "Art/flags", "star");
    Wake(Make<LocalizationAudio>("d"));
    EXPECT_EQ(events->Count(Framework::Localization::LanguageChangeEventArgs::EventId()), before + 4);
    // The texture and the atlas hold one handle each; the text and the silent sound hold none.
    EXPECT_EQ(assets->LiveHandles(), 2);
    for (const char* name : {"a", "b", "c", "d"}) Engine::Destroy(Engine::SceneObject::Find(name));
    Pump();
    EXPECT_EQ(events->Count(Framework::Localization::LanguageChangeEventArgs::EventId()), before);
    EXPECT_EQ(assets->LiveHandles(), 0);
    // The event is sent once more with the components gone. A handler left behind would run on a
    // destroyed component here.
    ChangeLanguage(Language::French);
}

TEST_F(LocalizedComponentsTest, ComponentsDestroyedAfterShutdownReleaseTheirHandlesWithoutTheEventManager) {
    Wake(Make<LocalizationTextureImage, Engine::UI::RawImage>("b")).Load("art", "Art/logo.png");
    Wake(Make<LocalizationText, Engine::UI::Label>("a")).SetText("hello");
    // The components still hold a handle and a subscription at this point. On destruction they
    // must skip unsubscribing, as the event manager is gone, yet still release the texture, which
    // TearDown counts.
    FrameworkManager::Shutdown();
    Engine::Destroy(Engine::SceneObject::Find("a"));
    Engine::Destroy(Engine::SceneObject::Find("b"));
    Frames();
}

}  // namespace
}  // namespace EngineFramework
