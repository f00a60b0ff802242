/*
 * Builds the asset packages the loader tests draw on, brings up an asset manager over them and
 * takes it all down again. SetUp packs two JSON descriptions, hands the manager a helper that
 * counts loads, and runs frames until both packages are ready. The count is static, so it is set
 * back to zero once the packages are up. Tests then make scene objects with Make and Rect, move
 * asynchronous loads on with FramesUntil or Frames, and compare Loads to tell a new load from a
 * reused asset.
 */
#pragma once

// Two packages packed by corvel-pack and served through the asset manager
// over the real package library, with the loads counted at the asset helper
// and the loaders' placeholder among the built-in resources.
#include "platform/packages/PackageFixture.h"

#include "engine/EngineFrameworkTypes.h"
#include "engine/asset/BundleAssetHelper.h"
#include "framework/asset/IAssetManager.h"
#include "framework/module/FrameworkManager.h"
#include "platform/engine/object/SceneObject.h"
#include "platform/engine/scene/Instantiation.h"
#include "platform/engine/scene/SceneReader.h"
#include "platform/engine/services/storage/BuiltinResources.h"
#include "platform/ui/layout/RectTransform.h"

#include <string>

namespace LoaderTest {

// Counts every load that reaches the package library.
class CountingAssetHelper final : public EngineFramework::BundleAssetHelper {
public:
    using Base = EngineFramework::BundleAssetHelper;
    // Static because the manager takes the helper as a shared pointer and the tests keep none of
    // their own. It outlives each test, so SetUp has to reset it.
    static inline int loads = 0;

    Framework::Asset::IAssetHandleBase* LoadAssetSyncTyped(const Framework::Type& type, std::string_view packageName,
                                                           std::string_view assetName) override {
        // Counted before the call is passed on, here and in the other three overrides, so a load
        // that fails counts too. A loader that reuses what it holds doesn't get this far and adds
        // nothing.
        ++loads;
        return Base::LoadAssetSyncTyped(type, packageName, assetName);
    }
    Framework::Asset::IAssetHandleBase* LoadAssetAsyncTyped(const Framework::Type& type, std::string_view packageName,
                                                            std::string_view assetName,
                                                            Framework::SharedObject userData) override {
        ++loads;
        return Base::LoadAssetAsyncTyped(type, packageName, assetName, std::move(userData));
    }
    Framework::Asset::IAssetHandleBase* LoadSubAssetSyncTyped(const Framework::Type& type, std::string_view packageName,
                                                              std::string_view assetName) override {
        ++loads;
        return Base::LoadSubAssetSyncTyped(type, packageName, assetName);
    }
    Framework::Asset::IAssetHandleBase* LoadSubAssetAsyncTyped(const Framework::Type& type,
                                                               std::string_view packageName,
                                                               std::string_view assetName,
                                                               Framework::SharedObject userData) override {
        ++loads;
        return Base::LoadSubAssetAsyncTyped(type, packageName, assetName, std::move(userData));
    }
};

// Which atlas holds a sprite decides how many loads a test should see: A and B share Atlas/X,
// while C is alone in Atlas/Y. Atlas/Shared is in both packages with a sprite E, 1 by 2 in the
// first and 4 by 1 in the second, so the size tells which package answered.
class LoaderFixture : public Testing::PackageFixture {
protected:
    // Sprites are told apart by their rectangles' sizes.
    static constexpr const char* kFixture = R"({
      "package": "Fixture", "version": "3.0.0", "storedForm": "plain",
      "bundles": [
        {"name": "art", "builtin": true, "assets": [
          {"location": "Art/tex", "kind": "texture", "file": "tex.png"},
          {"location": "Atlas/X", "kind": "atlas", "texture": "Art/tex", "sprites": [
            {"name": "A", "rect": [0, 0, 2, 3]}, {"name": "B", "rect": [2, 0, 2, 2]}]},
          {"location": "Atlas/Y", "kind": "atlas", "texture": "Art/tex", "sprites": [
            {"name": "C", "rect": [0, 0, 1, 1]}]},
          {"location": "Atlas/Common", "kind": "atlas", "texture": "Art/tex", "sprites": [
            {"name": "Z", "rect": [1, 1, 3, 2]}, {"name": "sp_cmn_btnj3_1_1", "rect": [0, 0, 4, 3]}]},
          {"location": "Atlas/Shared", "kind": "atlas", "texture": "Art/tex", "sprites": [
            {"name": "E", "rect": [0, 0, 1, 2]}]},
          {"location": "S", "kind": "sprite", "texture": "Art/tex", "rect": [1, 0, 3, 1]},
          {"location": "Art/sheet", "kind": "sheet", "texture": "Art/tex", "sprites": [
            {"name": "top", "rect": [0, 0, 4, 1]}, {"name": "rest", "rect": [0, 1, 4, 2]}]},
          {"location": "Mat/glow", "kind": "material", "shader": "FX/Glow",
           "properties": {"_Power": 2.5}, "textures": {"_MainTex": "Art/tex"}},
          {"location": "Text/hello", "kind": "text", "file": "hello.txt"},
          {"location": "Skel/hero", "kind": "template", "file": "hero.json"}]}
      ]})";
    // No default fallback sprite here; an atlas of the same name as one of
    // the first package, with other sprites.
    static constexpr const char* kSecond = R"({
      "package": "Second", "version": "3.0.0", "storedForm": "plain",
      "bundles": [
        {"name": "other", "builtin": true, "assets": [
          {"location": "Art/other", "kind": "texture", "file": "tex.png"},
          {"location": "Atlas/W", "kind": "atlas", "texture": "Art/other", "sprites": [
            {"name": "D", "rect": [0, 0, 3, 3]}]},
          {"location": "Atlas/Shared", "kind": "atlas", "texture": "Art/other", "sprites": [
            {"name": "E", "rect": [0, 0, 4, 1]}]}]}
      ]})";

    void SetUp() override {
        PackageFixture::SetUp();
        EngineFramework::RegisterEngineFrameworkTypes();
        // Written before the packing, because the description of the first package names this file
        // for Skel/hero. Its animations are idle and run, and it starts out looping.
        mFolder.Write("source/Fixture/hero.json",
                      R"({"objects": [{"id": 1, "name": "Hero", "children": [{"id": 2, "name": "Body", "components": [
                           {"id": 3, "type": "Engine.UI.SkeletonGraphic",
                            "fields": {"animationNames": ["idle", "run"], "startingLoop": true}}]}]}]})");
        // Build packs the description held at that moment, so each is set just before its call.
        // The first package comes last and its description is the one left in place.
        mDescription = kSecond;
        Build("plain", false, "Second");
        mDescription = kFixture;
        Build();
        // Has to lie at this path under the root set on the next line. At 8 by 8 it is larger than
        // any sprite or texture described above, so its size alone gives it away.
        WritePng(mFolder / "resources" / "SpriteAtlas/Sprites/SA_PlaceHolder/sp_async_load_place_holder.png", 8, 8);
        Engine::BuiltinResources::SetRoot(mFolder / "resources");
        assets = Framework::FrameworkManager::CreateManager<Framework::Asset::IAssetManager>();
        assets->Init(std::make_shared<CountingAssetHelper>(), std::make_shared<EngineFramework::BundlePackageHelper>(),
                     Framework::Asset::PlayMode::OfflinePlayMode, "https://unused.invalid");
        for (const char* package : {"Fixture", "Second"}) {
            auto op = assets->InitPackage(package);
            // The package becomes ready over several frames, so they are run here. A fatal failure
            // in SetUp makes gtest skip the test's body, and no test runs on a package that isn't
            // ready.
            ASSERT_TRUE(Testing::WaitUntil([&] { return op->IsDone(); }, [] { Engine::RunFrame(); }));
            ASSERT_EQ(op->Error(), "");
        }
        // Comes last, so that a test counts from zero whatever the set-up or an earlier test
        // loaded.
        CountingAssetHelper::loads = 0;
    }

    void TearDown() override {
        // The manager goes down first, while the packages and folders it was using still exist;
        // the base cleans up after it.
        Framework::FrameworkManager::Shutdown();
        Engine::BuiltinResources::SetRoot({});
        PackageFixture::TearDown();
        Engine::Console::SetEcho(true);
    }

    // Writes an image of a single colour as 8-bit RGBA. Each row is a filter byte of 0 followed by
    // 4 bytes a pixel, so 8 by 8 makes 264 bytes before compression. The folder is created first
    // because the shell's redirection wouldn't create it.
    static void WritePng(const std::filesystem::path& file, int width, int height) {
        std::filesystem::create_directories(file.parent_path());
        // The script stands in double quotes for the shell, so its own strings use single ones,
        // and the backslashes are doubled to reach Python as escapes.
        const auto result = Framework::Testing::RunCommand(
            "/usr/bin/python3 -c \"import struct, sys, zlib\n"
            "w, h = " + std::to_string(width) + ", " + std::to_string(height) + "\n"
            "raw = b''.join(b'\\x00' + b'\\x10\\x20\\x30\\xff' * w for y in range(h))\n"
            "chunk = lambda t, d: struct.pack('>I', len(d)) + t + d + struct.pack('>I', zlib.crc32(t + d))\n"
            "sys.stdout.buffer.write(b'\\x89PNG\\r\\n\\x1a\\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 6, 0, 0, 0)) + "
            "chunk(b'IDAT', zlib.compress(raw)) + chunk(b'IEND', b''))\" > " + Testing::ShellQuote(file));
        ASSERT_EQ(result.status, 0);
    }

    static int Loads() { return CountingAssetHelper::loads; }

    // A live object made from a description of one root object, so that
    // authored fields are set as a scene would set them. "active": false
    // keeps its components uncreated until it is activated.
    static Engine::SceneObject& Make(const std::string& description) {
        // The template is only a source to copy from; it is destroyed once the copy exists, so the
        // test is left with one object.
        Engine::SceneObject& original = Engine::SceneReader::ReadTemplate(description, "test");
        Engine::SceneObject& copy = Engine::Instantiate(original);
        Engine::Destroy(&original);
        return copy;
    }

    // Adds a rectangle only where the object has none, so a test can read or set the size of any
    // object without asking first.
    static Engine::UI::RectTransform& Rect(Engine::SceneObject& object) {
        if (auto* rect = object.GetComponent<Engine::UI::RectTransform>()) return *rect;
        return object.AddComponent<Engine::UI::RectTransform>();
    }

    // Answers what WaitUntil answers, so a caller asserts on it before relying on the condition.
    bool FramesUntil(const std::function<bool()>& done) {
        return Testing::WaitUntil(done, [] { Engine::RunFrame(); });
    }
    // For showing that nothing more happens, where there is no condition to wait for.
    void Frames(int count) {
        for (int i = 0; i < count; ++i) Engine::RunFrame();
    }

    Framework::Asset::IAssetManager* assets = nullptr;
};

}  // namespace LoaderTest
