/*
 * Checks the image controls that load a sprite, an atlas sprite or a texture from packages and
 * then show it. Controls are created from scene text with authored fields, loads are started on
 * them, and frames are run until the callbacks arrive. The callbacks append to a shared list, so a
 * test can compare their number, their order and what was on show at that moment. A load counter
 * tells reused assets from new loads. The cases range from repeated and superseded requests to
 * failed ones and the choice of package.
 */
#include "engine/loaders/LoaderFixture.h"

#include "engine/ui/CvImage.h"
#include "engine/ui/CvImageSpriteAtlas.h"
#include "engine/ui/CvTextureImage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace LoaderTest {
namespace {

using EngineFramework::CvImage;
using EngineFramework::CvImageSpriteAtlas;
using EngineFramework::CvTextureImage;

// Gives the sprite name and its size in whole units, such as "A 2x3". The size matters because
// sprites of the same name can come from different packages.
std::string Shown(const Engine::UI::Image& image) {
    if (!image.Sprite()) return "none";
    const auto& rect = image.Sprite()->GetRect();
    return image.Sprite()->Name() + " " + std::to_string(static_cast<int>(rect.width)) + "x" +
           std::to_string(static_cast<int>(rect.height));
}

class ImageControlsTest : public LoaderFixture {
protected:
    // A control made as a scene makes it, with its authored fields.
    template <class T>
    T& Control(const std::string& type, const std::string& fields, bool active = true) {
        // The fields text is inserted as it stands and must be a complete JSON object. The type
        // text has to be the registered name of T, or the lookup below will not find the
        // component.
        Engine::SceneObject& object = Make(R"({"objects": [{"id": 1, "name": "control", "active": )" +
                                           std::string(active ? "true" : "false") +
                                           R"(, "components": [{"id": 2, "type": "Engine.UI.RectTransform"},
                                           {"id": 3, "type": ")" + type + R"(", "fields": )" + fields + "}]}]}");
        return *object.GetComponent<T>();
    }

    // A callback that records its name, and what was shown when it ran.
    std::function<void()> Note(const std::string& name, const Engine::UI::Image* image = nullptr) {
        // The image is described when the callback runs, not when it is created, which proves that
        // the sprite was already in place by then. The control must therefore outlive the
        // callback.
        return [this, name, image] { calls.push_back(image ? name + ": " + Shown(*image) : name); };
    }

    std::vector<std::string> calls;
};

TEST_F(ImageControlsTest, SpritesOfALoadedAtlasAreShownAtOnceAndEachCallbackRunsOnce) {
    auto& image = Control<CvImageSpriteAtlas>("EngineFramework.CvImageSpriteAtlas", R"({"mAsyncLoad": true})");
    image.Load("Atlas/X", "A", Note("first", &image));
    // The control loads asynchronously, so nothing may be reported before a frame has run.
    EXPECT_TRUE(calls.empty());
    ASSERT_TRUE(FramesUntil([&] { return !calls.empty(); }));
    // The atlas is now held by the control, so these two calls finish before they return and need
    // neither a frame nor a second load.
    image.Load("B", Note("second", &image));
    image.Load("A", Note("third", &image));
    EXPECT_EQ(calls, (std::vector<std::string>{"first: A 2x3", "second: B 2x2", "third: A 2x3"}));
    EXPECT_EQ(Loads(), 1);
    // Further frames would expose a callback that is run a second time.
    Frames(3);
    EXPECT_EQ(calls.size(), 3u);
    ASSERT_TRUE(image.Asset());
    EXPECT_EQ(image.Asset()->Name(), "X");
}

TEST_F(ImageControlsTest, ARepeatedRequestWaitsForTheRunningLoad) {
    auto& image = Control<CvImage>("EngineFramework.CvImage", R"({"mAsynLoad": true})");
    // Three requests for the same sprite, one of them without a package name, join the load
    // already running. They share one load and are answered in the order in which they were made.
    image.Load("Fixture", "Art/sheet", "rest", Note("first", &image));
    image.Load("Fixture", "Art/sheet", "rest", Note("again", &image));
    image.Load("Art/sheet", "rest", Note("by asset", &image));
    EXPECT_TRUE(calls.empty());
    ASSERT_TRUE(FramesUntil([&] { return !calls.empty(); }));
    EXPECT_EQ(calls, (std::vector<std::string>{"first: rest 4x2", "again: rest 4x2", "by asset: rest 4x2"}));
    EXPECT_EQ(Loads(), 1);
    // Done: now at once.
    image.Load("rest", Note("done"));
    EXPECT_EQ(calls.back(), "done");
    // Another sprite of the same sheet also comes from the asset already held, so the load count
    // stays at 1.
    image.Load("top", Note("other sprite", &image));
    EXPECT_EQ(calls.back(), "other sprite: top 4x1");
    EXPECT_EQ(Loads(), 1);
}

TEST_F(ImageControlsTest, ASupersededLoadNeverRunsItsCallbackNorChangesTheControl) {
    auto& image = Control<CvImageSpriteAtlas>("EngineFramework.CvImageSpriteAtlas", R"({"mAsyncLoad": true})");
    image.Load("Atlas/X", "A", Note("x"));
    // The second request arrives before the first has finished and replaces it. The extra frames
    // below give the abandoned load time to complete, should it still be able to do harm.
    image.Load("Atlas/Y", "C", Note("y", &image));
    ASSERT_TRUE(FramesUntil([&] { return !calls.empty(); }));
    Frames(5);
    EXPECT_EQ(calls, (std::vector<std::string>{"y: C 1x1"}));
    EXPECT_EQ(Shown(image), "C 1x1");
}

TEST_F(ImageControlsTest, ALoadBeforeCreationIsStoredAndMadeOnCreationOnlyWithAutoLoad) {
    for (const bool autoLoad : {false, true}) {
        SCOPED_TRACE(autoLoad);
        // The control is created inactive, so the request below arrives before its creation step
        // has run.
        auto& image = Control<CvImageSpriteAtlas>("EngineFramework.CvImageSpriteAtlas",
                                                  autoLoad ? R"({"mAutoLoad": true})" : "{}", false);
        image.Load("Atlas/Y", "C", Note("never"));
        // Activation runs the creation step. With mAutoLoad the stored request is loaded there and
        // then, without waiting for a frame; without it nothing is loaded. The callback is not
        // kept in either case.
        image.GetSceneObject().SetActive(true);
        EXPECT_EQ(Shown(image), autoLoad ? "C 1x1" : "none");
        EXPECT_EQ(Loads(), autoLoad ? 1 : 0);
        EXPECT_TRUE(calls.empty());
        // The counter is static and not tied to a control, so it is set back before the next pass.
        CountingAssetHelper::loads = 0;
    }
}

TEST_F(ImageControlsTest, AnAsynchronousTextureIsShownAndCalledBackOnCompletion) {
    auto& image = Control<CvTextureImage>("EngineFramework.CvTextureImage", R"({"mAsynLoad": true})");
    bool called = false;
    // The callback captures locals by reference, which works because the test waits for it before
    // returning. The texture must already be set when it runs.
    image.Load("Art/tex", [&] {
        called = true;
        ASSERT_TRUE(image.Texture());
        EXPECT_EQ(image.Texture()->Width(), 4u);
    });
    EXPECT_FALSE(called);
    EXPECT_FALSE(image.Texture());
    ASSERT_TRUE(FramesUntil([&] { return called; }));
    EXPECT_EQ(image.Asset(), image.Texture());
}

TEST_F(ImageControlsTest, AFailedLoadShowsNothingAndStillCallsBack) {
    auto& sheet = Control<CvImage>("EngineFramework.CvImage", "{}");
    sheet.Load("Fixture", "Art/sheet", "rest");
    ASSERT_EQ(Shown(sheet), "rest 4x2");
    // The control showed a sprite before, so the failure has to remove it and not leave the old
    // picture standing. This load is synchronous, and its callback has run by the next line.
    sheet.Load("Fixture", "Art/sheet", "nosuch", Note("sync", &sheet));
    EXPECT_EQ(calls, (std::vector<std::string>{"sync: none"}));

    auto& texture = Control<CvTextureImage>("EngineFramework.CvTextureImage", R"({"mAsynLoad": true})");
    texture.Load("Fixture", "Text/hello", Note("async"));
    // The count is still 1 because the asynchronous control reports a failure on a later frame,
    // not from within Load.
    EXPECT_EQ(calls.size(), 1u);
    ASSERT_TRUE(FramesUntil([&] { return calls.size() == 2; }));
    EXPECT_FALSE(texture.Texture());
}

TEST_F(ImageControlsTest, AnAssetNoPackageHoldsIsIgnored) {
    auto& texture = Control<CvTextureImage>("EngineFramework.CvTextureImage", "{}");
    // Without a package name the asset has to be looked up. When that finds nothing, no load
    // starts and the callback is dropped, unlike a load that starts and then fails.
    texture.Load("Nowhere/tex", Note("never"));
    auto& atlas = Control<CvImageSpriteAtlas>("EngineFramework.CvImageSpriteAtlas", "{}");
    atlas.Load("Atlas/Nowhere", "A", Note("never"));
    Frames(3);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(Loads(), 0);
}

// A package the control looked up serves only that asset; one it was given
// (authored or passed) stays for later loads by asset name.
TEST_F(ImageControlsTest, OnlyAPackageTheControlLookedUpIsLookedUpAgain) {
    auto& found = Control<CvImageSpriteAtlas>("EngineFramework.CvImageSpriteAtlas", "{}");
    found.Load("Atlas/X", "A");
    EXPECT_EQ(Shown(found), "A 2x3");
    found.Load("Atlas/W", "D");
    EXPECT_EQ(Shown(found), "D 3x3");
    // Atlas/Shared exists in more than one package, and the size of E tells them apart: 1x2 from
    // the lookup, 4x1 from "Second". Had the control kept the package that supplied Atlas/W, this
    // would show 4x1.
    found.Load("Atlas/Shared", "E");
    EXPECT_EQ(Shown(found), "E 1x2");

    auto& passed = Control<CvImageSpriteAtlas>("EngineFramework.CvImageSpriteAtlas", "{}");
    // The package name is passed explicitly here, so the next call, which gives no package, still
    // uses "Second".
    passed.Load("Second", "Atlas/W", "D");
    passed.Load("Atlas/Shared", "E");
    EXPECT_EQ(Shown(passed), "E 4x1");

    auto& authored = Control<CvImageSpriteAtlas>("EngineFramework.CvImageSpriteAtlas", R"({"mPackageName": "Second"})");
    authored.Load("Atlas/Shared", "E");
    EXPECT_EQ(Shown(authored), "E 4x1");
}

}  // namespace
}  // namespace LoaderTest
