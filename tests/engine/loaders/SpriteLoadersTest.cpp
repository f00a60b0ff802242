/*
 * Drives the sprite, texture, material and skeleton loaders against the packed packages and checks
 * what their targets show before, during and after a load. Synchronous loads are checked straight
 * after the call, asynchronous ones after running frames until the expected asset appears. The
 * load count then shows whether an asset was fetched again or reused. The failure cases check what
 * stays on the target and what is logged.
 */
#include "engine/loaders/LoaderFixture.h"

#include "engine/loaders/MaterialLoader.h"
#include "engine/loaders/SkeletonAnimationLoader.h"
#include "engine/loaders/SpriteAssetInfo.h"
#include "engine/loaders/SpriteAtlasLoader.h"
#include "engine/loaders/SpriteLoader.h"
#include "engine/loaders/TextureImageLoader.h"
#include "engine/loaders/UIImageLoader.h"
#include "platform/engine/object/Renderer.h"
#include "platform/engine/object/SpriteRenderer.h"
#include "platform/ui/graphics/Graphic.h"
#include "platform/ui/graphics/SkeletonGraphic.h"

#include "support/RecordingLogHelper.h"

#include <gtest/gtest.h>

namespace LoaderTest {
namespace {

using EngineFramework::SpriteAssetInfo;
using Engine::UI::Image;

// Gives the sprite's name, or none for an empty image, so a failed comparison prints what was
// shown instead of reading through a null sprite.
std::string Shown(const Image& image) { return image.Sprite() ? image.Sprite()->Name() : "none"; }

class SpriteLoadersTest : public LoaderFixture {
protected:
    void SetUp() override {
        LoaderFixture::SetUp();
        Engine::SceneObject& object = Engine::SceneObject::Create("picture");
        // No sprite or placeholder is 50 by 50, so a size taken from a sprite always shows as a
        // change.
        Rect(object).SetSizeDelta({50, 50});
        image = &object.AddComponent<Image>();
        loader = &object.AddComponent<EngineFramework::UIImageLoader>();
    }

    Image* image = nullptr;
    EngineFramework::UIImageLoader* loader = nullptr;
};

TEST_F(SpriteLoadersTest, AnAtlasSpriteShowsThePlaceholderUntilItsAtlasArrivesThenTakesItsNativeSize) {
    loader->SetAsyncLoad(true);
    loader->SetAutoSize(true);
    loader->Load("Fixture", "A");
    EXPECT_EQ(Shown(*image), "sp_async_load_place_holder");
    EXPECT_EQ(image->Sprite()->NativeWidth(), 8);
    ASSERT_TRUE(FramesUntil([&] { return Shown(*image) == "A"; }));
    EXPECT_EQ(Rect(image->GetSceneObject()).SizeDelta(), (Engine::Vector2{2, 3}));
    EXPECT_TRUE(loader->IsCurrentSprite("Fixture", "A"));
    // The atlas is what gets loaded, not the sprite, and the placeholder comes from the built-in
    // resources without passing the counter.
    EXPECT_EQ(Loads(), 1);

    // Another sprite of the loaded atlas: at once, no placeholder, no load.
    loader->Load("Fixture", "B");
    EXPECT_EQ(Shown(*image), "B");
    EXPECT_EQ(Rect(image->GetSceneObject()).SizeDelta(), (Engine::Vector2{2, 2}));
    loader->Load("Fixture", "A");
    EXPECT_EQ(Shown(*image), "A");
    // A and B both lie in Atlas/X, which the loader still holds, so three requests have cost one
    // load.
    EXPECT_EQ(Loads(), 1);
    EXPECT_FALSE(loader->IsCurrentSprite("Fixture", "B"));
}

TEST_F(SpriteLoadersTest, ALaterAtlasSupersedesOneStillLoading) {
    loader->SetAsyncLoad(true);
    loader->Load("Fixture", "A");
    // C lies in another atlas, so this starts a second load while the first is still running.
    loader->Load("Fixture", "C");
    ASSERT_TRUE(FramesUntil([&] { return Shown(*image) == "C"; }));
    // Gives the first atlas time to arrive late; if its completion were still applied, A would
    // replace C here.
    Frames(5);
    EXPECT_EQ(Shown(*image), "C");
    // Both loads had reached the package library; it is the first one's result that is dropped.
    EXPECT_EQ(Loads(), 2);
}

TEST_F(SpriteLoadersTest, ASpriteOfItsOwnLoadsAloneAndIsReappliedWithoutALoad) {
    loader->Load("Fixture", "S");
    EXPECT_EQ(Shown(*image), "S");
    EXPECT_TRUE(loader->IsCurrentRawSprite("Fixture", "S"));
    // A stand-alone sprite and an atlas sprite are tracked apart, so S counts as current for the
    // raw question alone.
    EXPECT_FALSE(loader->IsCurrentSprite("Fixture", "S"));
    // Cleared behind the loader's back, so that seeing S again proves the repeated request applied
    // it anew.
    image->SetSprite(nullptr);
    loader->Load("Fixture", "S");
    EXPECT_EQ(Shown(*image), "S");
    EXPECT_EQ(Loads(), 1);
    // Back to an atlas: the stand-alone sprite is no longer current.
    loader->Load("Fixture", "A");
    EXPECT_FALSE(loader->IsCurrentRawSprite("Fixture", "S"));
}

TEST_F(SpriteLoadersTest, AMissingSpriteShowsTheOverrideForThatCallAndTheDefaultOtherwise) {
    // Z is in Atlas/Common, as is the default fallback. The next call gives no override and gets
    // the default, so the override isn't remembered.
    loader->Load("Fixture", "nowhere", "Z");
    EXPECT_EQ(Shown(*image), "Z");
    loader->Load("Fixture", "nowhere");
    EXPECT_EQ(Shown(*image), "sp_cmn_btnj3_1_1");
    // A name of blanks alone is handled like a missing one.
    loader->Load("Fixture", "  ");
    EXPECT_EQ(Shown(*image), "sp_cmn_btnj3_1_1");
}

TEST_F(SpriteLoadersTest, AMissingFallbackClearsTheImageAndWarns) {
    Framework::Testing::ScopedRecordingLog log;
    loader->Load("Fixture", "A");
    ASSERT_EQ(Shown(*image), "A");
    // The second package has no default fallback sprite, so neither the name nor its replacement
    // can be found. That clears the image instead of throwing, and A stops being current.
    EXPECT_NO_THROW(loader->Load("Second", "nowhere"));
    EXPECT_EQ(Shown(*image), "none");
    EXPECT_FALSE(loader->IsCurrentSprite("Fixture", "A"));
    bool warned = false;
    for (const auto& entry : log.Sink().Entries()) {
        warned |= entry.level == Framework::LogLevel::Warning && entry.message.find("nowhere") != std::string::npos;
    }
    EXPECT_TRUE(warned);
}

TEST_F(SpriteLoadersTest, RecordsSetTheSizeAndGoBackToThePool) {
    // The fourth argument wins over the third when it isn't empty: A with B shows B, and A with an
    // empty string, further down, shows A.
    auto* info = SpriteAssetInfo::Create("Fixture", "Atlas/X", "A", "B", true);
    // Taken before the load, because Load gives the record back to the pool and info must not be
    // used afterwards. The handle is what can still tell that the record is gone.
    const Framework::RecordHandle<SpriteAssetInfo> record(info);
    loader->Load(info, true);
    EXPECT_FALSE(record.IsValid());
    EXPECT_EQ(Shown(*image), "B");
    EXPECT_EQ(Rect(image->GetSceneObject()).SizeDelta(), (Engine::Vector2{2, 2}));
    loader->Load(SpriteAssetInfo::Create("Fixture", "Atlas/X", "A", "", false), true);
    EXPECT_EQ(Shown(*image), "A");
    loader->Unload();
    EXPECT_EQ(Shown(*image), "none");
    // A null record is accepted and does nothing that throws.
    EXPECT_NO_THROW(loader->Load(nullptr));
}

TEST_F(SpriteLoadersTest, TheAtlasLoaderNeverShowsAPlaceholderAndKeepsADisabledImageDisabled) {
    // Built from a description because the image has to be disabled, and the loader asynchronous,
    // from the start.
    Engine::SceneObject& object = Make(R"({"objects": [{"id": 1, "name": "atlas", "components": [
        {"id": 2, "type": "Engine.UI.RectTransform"},
        {"id": 3, "type": "Engine.UI.Image", "enabled": false},
        {"id": 4, "type": "EngineFramework.SpriteAtlasLoader", "fields": {"mAsyncLoad": true}}]}]})");
    auto& atlasImage = *object.GetComponent<Image>();
    auto& atlasLoader = *object.GetComponent<EngineFramework::SpriteAtlasLoader>();
    atlasLoader.Load("A");
    // Still empty right after the call, where the image loader would show its placeholder.
    EXPECT_EQ(Shown(atlasImage), "none");
    ASSERT_TRUE(FramesUntil([&] { return Shown(atlasImage) == "A"; }));
    EXPECT_FALSE(atlasImage.Enabled());
    atlasLoader.Load("C");
    // The old sprite stays until the new atlas arrives, so a change of atlas leaves no gap.
    EXPECT_EQ(Shown(atlasImage), "A");
    ASSERT_TRUE(FramesUntil([&] { return Shown(atlasImage) == "C"; }));
    EXPECT_FALSE(atlasImage.Enabled());
}

TEST_F(SpriteLoadersTest, TheAtlasLoaderFillsItsRendererAndAnEnabledImageStaysEnabled) {
    Engine::SceneObject& object = Engine::SceneObject::Create("both");
    auto& both = object.AddComponent<Image>();
    auto& renderer = object.AddComponent<Engine::SpriteRenderer>();
    auto& atlasLoader = object.AddComponent<EngineFramework::SpriteAtlasLoader>();
    // The atlas path is left empty and B is still found from its name and package. This loader
    // isn't asynchronous, so the result can be checked on the next line.
    atlasLoader.Load(SpriteAssetInfo::Create("Fixture", "", "B", "", false));
    EXPECT_EQ(Shown(both), "B");
    ASSERT_TRUE(renderer.GetSprite());
    EXPECT_EQ(renderer.GetSprite()->Name(), "B");
    EXPECT_TRUE(both.Enabled());
    EXPECT_TRUE(renderer.Enabled());
    atlasLoader.Unload();
    EXPECT_FALSE(renderer.GetSprite());
}

TEST_F(SpriteLoadersTest, ALoadBeforeCreationIsStoredAndMadeOnCreationOnlyWithAutoLoad) {
    // The object starts inactive, so its components aren't created yet; %s takes the JSON value of
    // the flag for each round.
    const char* kTemplate = R"({"objects": [{"id": 1, "name": "later", "active": false, "components": [
        {"id": 2, "type": "Engine.SpriteRenderer"},
        {"id": 3, "type": "EngineFramework.SpriteLoader", "fields": {"mAutoLoad": %s}}]}]})";
    for (const bool autoLoad : {false, true}) {
        SCOPED_TRACE(autoLoad);
        char text[512];
        std::snprintf(text, sizeof text, kTemplate, autoLoad ? "true" : "false");
        Engine::SceneObject& object = Make(text);
        object.GetComponent<EngineFramework::SpriteLoader>()->Load("C");
        // The request was only stored: nothing has been loaded before the object is activated.
        EXPECT_EQ(Loads(), 0);
        // Activation creates the loader. With the flag it now makes the stored load of C, which
        // counts 1; without it the request isn't carried out and the renderer stays empty.
        object.SetActive(true);
        auto* renderer = object.GetComponent<Engine::SpriteRenderer>();
        EXPECT_EQ(renderer->GetSprite() ? renderer->GetSprite()->Name() : "none", autoLoad ? "C" : "none");
        EXPECT_EQ(Loads(), autoLoad ? 1 : 0);
        // Once created it loads at once.
        object.GetComponent<EngineFramework::SpriteLoader>()->Load("B");
        EXPECT_EQ(renderer->GetSprite()->Name(), "B");
        // The fixture resets the count once per test, but this test has two rounds and each
        // expects to start from zero.
        CountingAssetHelper::loads = 0;
    }
}

TEST_F(SpriteLoadersTest, TheTextureLoaderReappliesADoneTextureAndLeavesARunningOneToItsCompletion) {
    Engine::SceneObject& object = Make(R"({"objects": [{"id": 1, "name": "texture", "components": [
        {"id": 2, "type": "Engine.UI.RectTransform"},
        {"id": 3, "type": "Engine.UI.RawImage"},
        {"id": 4, "type": "EngineFramework.TextureImageLoader", "fields": {"mAsynLoad": true, "mAutoSize": true}}]}]})");
    auto& raw = *object.GetComponent<Engine::UI::RawImage>();
    auto& textureLoader = *object.GetComponent<EngineFramework::TextureImageLoader>();
    textureLoader.Load("Art/tex");
    ASSERT_TRUE(raw.Texture());
    EXPECT_EQ(raw.Texture()->Name(), "sp_async_load_place_holder");
    // The same request while the first still runs: the placeholder stays, and the count at the end
    // shows no second load.
    textureLoader.Load("Art/tex");
    EXPECT_EQ(raw.Texture()->Name(), "sp_async_load_place_holder");
    // The width tells the two apart, since the real texture is 4 wide and the placeholder 8.
    ASSERT_TRUE(FramesUntil([&] { return raw.Texture() && raw.Texture()->Width() == 4; }));
    EXPECT_EQ(Rect(object).SizeDelta(), (Engine::Vector2{4, 3}));
    raw.SetTexture(nullptr);
    // Names the package this time and is still taken as the texture already held: it is back at
    // once, with the count at 1.
    textureLoader.Load("Fixture", "Art/tex");
    ASSERT_TRUE(raw.Texture());
    EXPECT_EQ(raw.Texture()->Width(), 4u);
    EXPECT_EQ(Loads(), 1);
}

TEST_F(SpriteLoadersTest, TheMaterialLoaderRestoresTheOriginalAndKeepsTheCurrentOneWhenALoadFails) {
    Framework::Testing::ScopedRecordingLog log;
    Engine::SceneObject& object = Engine::SceneObject::Create("mesh");
    auto& renderer = object.AddComponent<Engine::MeshRenderer>();
    // Held by the test as well, so the last check can compare the very same material and not just
    // an equal one.
    auto original = std::make_shared<Engine::Material>("Original", "Plain");
    renderer.SetSharedMaterial(original);
    auto& materialLoader = object.AddComponent<EngineFramework::MaterialLoader>();
    materialLoader.Load("Mat/glow");
    ASSERT_TRUE(renderer.GetMaterial());
    EXPECT_EQ(renderer.GetMaterial(), materialLoader.Asset());
    EXPECT_EQ(renderer.GetMaterial()->ShaderName(), "FX/Glow");
    // The package is given explicitly, yet it is the same material, so nothing is loaded again.
    materialLoader.Load("Fixture", "Mat/glow");
    EXPECT_EQ(Loads(), 1);
    // Not a material: the renderer keeps the glow.
    materialLoader.Load("Fixture", "Text/hello");
    EXPECT_FALSE(materialLoader.Asset());
    ASSERT_TRUE(renderer.GetMaterial());
    EXPECT_EQ(renderer.GetMaterial()->ShaderName(), "FX/Glow");
    // Goes back to the material the renderer had before the first load, even though a failed load
    // came in between.
    materialLoader.RestoreMaterial();
    EXPECT_EQ(renderer.GetMaterial(), original);
}

TEST_F(SpriteLoadersTest, TheSkeletonLoaderPlaysTrackZeroOnOneCopyOfItsTemplate) {
    Engine::SceneObject& object = Make(R"({"objects": [{"id": 1, "name": "stage", "position": [5, 0, 0], "components": [
        {"id": 2, "type": "EngineFramework.SkeletonAnimationLoader",
         "fields": {"mAsynLoad": true, "mAssetName": "Skel/hero", "mPackageName": "Fixture"}}]}]})");
    auto& skeleton = *object.GetComponent<EngineFramework::SkeletonAnimationLoader>();
    // Asked for before the template has arrived, so the loader has to keep the name and the loop
    // flag and apply them once the copy exists.
    skeleton.Play("run", false);
    ASSERT_TRUE(FramesUntil([&] { return skeleton.Instance() != nullptr; }));
    Engine::SceneObject* hero = skeleton.Instance();
    EXPECT_EQ(&hero->GetTransform().Parent()->GetSceneObject(), &object);
    // The parent stands at x = 5; a local position of zero puts the copy exactly on it.
    EXPECT_EQ(hero->GetTransform().LocalPosition(), Engine::Vector3::Zero());
    auto graphics = hero->GetComponentsInChildren<Engine::UI::SkeletonGraphic>();
    ASSERT_EQ(graphics.size(), 1u);
    EXPECT_EQ(graphics[0]->Track(0), (Engine::UI::SkeletonGraphic::TrackEntry{"run", false}));
    // The template starts with looping on, so the false given to Play has replaced the authored
    // value.
    EXPECT_FALSE(graphics[0]->StartingLoop());
    // Without a second argument the animation loops, as the track shows. The copy is the same
    // object as before and no further load is made.
    skeleton.Play("idle");
    EXPECT_EQ(skeleton.Instance(), hero);
    EXPECT_EQ(graphics[0]->Track(0), (Engine::UI::SkeletonGraphic::TrackEntry{"idle", true}));
    EXPECT_EQ(Loads(), 1);
    // A name the skeleton lacks leaves the track as it was.
    skeleton.Play("fly");
    EXPECT_EQ(graphics[0]->Track(0), (Engine::UI::SkeletonGraphic::TrackEntry{"idle", true}));
}

TEST_F(SpriteLoadersTest, TheSkeletonLoaderLogsAFailedTemplateAndMakesNothing) {
    Framework::Testing::ScopedRecordingLog log;
    Engine::SceneObject& object = Make(R"({"objects": [{"id": 1, "name": "stage", "components": [
        {"id": 2, "type": "EngineFramework.SkeletonAnimationLoader",
         "fields": {"mAssetName": "Text/hello", "mPackageName": "Fixture"}}]}]})");
    auto& skeleton = *object.GetComponent<EngineFramework::SkeletonAnimationLoader>();
    // Text/hello exists but is a text, not a template. The load isn't asynchronous here, so the
    // failure has already been handled when Play returns.
    EXPECT_NO_THROW(skeleton.Play("run"));
    EXPECT_EQ(skeleton.Instance(), nullptr);
    EXPECT_EQ(object.GetTransform().ChildCount(), 0u);
    bool logged = false;
    // The message has to name the asset, so that the log tells which template failed.
    for (const auto& entry : log.Sink().Entries()) logged |= entry.message.find("Text/hello") != std::string::npos;
    EXPECT_TRUE(logged);
}

}  // namespace
}  // namespace LoaderTest
