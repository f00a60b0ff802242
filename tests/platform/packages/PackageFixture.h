/*
 * Gives tests a real package to load, without stubs for the tool or the library. SetUp writes the
 * source files and initialises the library but builds nothing. A test calls Build, which runs the
 * tool, points the application at the built-in output and reads the manifest back, and then Init,
 * which creates the package and runs frames until it is ready. Bundle and BuiltinFile look into
 * that manifest and the key members hold the keys of the last build, so all of these need a Build
 * first. TearDown resets the global state the tests share.
 */
#pragma once

// Packages built by corvel-pack into a fresh folder, the engine reset with
// that folder as its built-in files, and the library initialised.
#include "platform/engine/Engine.h"
#include "platform/engine/EngineTypes.h"
#include "platform/engine/services/app/Application.h"
#include "platform/engine/services/Console.h"
#include "platform/packages/Manifest.h"
#include "platform/packages/runtime/ContentPackages.h"

#include "support/Command.h"
#include "support/TempFolder.h"
#include "support/WaitUntil.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <random>

namespace Testing {

// For paths without a single quote, which would end the quoting early.
inline std::string ShellQuote(const std::filesystem::path& path) { return "'" + path.string() + "'"; }

class PackageFixture : public ::testing::Test {
protected:
    // Tests count on how the assets are spread over bundles: "uses-art" takes its texture from
    // "art", so loading UI/corner opens two bundles, while Text/hello and Config/table share
    // "base". The rects fit the 4x3 texture, for example "rest" with y 1 plus height 2.
    static constexpr const char* kDescription = R"({
      "package": "Fixture", "version": "3.0.0", "storedForm": "plain",
      "bundles": [
        {"name": "base", "builtin": true, "assets": [
          {"location": "Text/hello", "kind": "text", "file": "hello.txt"},
          {"location": "Config/table", "kind": "data", "file": "table.json"}]},
        {"name": "art", "builtin": true, "assets": [
          {"location": "UI/tex", "kind": "texture", "file": "tex.png"},
          {"location": "UI/atlas", "kind": "atlas", "texture": "UI/tex", "sprites": [
            {"name": "left", "rect": [0, 0, 2, 3]}, {"name": "right", "rect": [2, 0, 2, 3]}]}]},
        {"name": "uses-art", "builtin": true, "assets": [
          {"location": "UI/corner", "kind": "sprite", "texture": "UI/tex", "rect": [1, 1, 2, 2]},
          {"location": "UI/sheet", "kind": "sheet", "texture": "UI/tex", "sprites": [
            {"name": "top", "rect": [0, 0, 4, 1]}, {"name": "rest", "rect": [0, 1, 4, 2]}]},
          {"location": "Mat/glow", "kind": "material", "shader": "FX/Glow",
           "properties": {"_Power": 2.5, "_Tint": [1, 0.5, 0.25, 1]}, "textures": {"_MainTex": "UI/tex"}},
          {"location": "UI/panel", "kind": "template", "file": "panel.json"}]},
        {"name": "scenes", "builtin": true, "assets": [
          {"location": "Scenes/one", "kind": "scene", "file": "one.json"},
          {"location": "Scenes/two", "kind": "scene", "file": "two.json"}]},
        {"name": "movie", "raw": true, "builtin": true, "assets": [
          {"location": "Video/intro", "kind": "raw", "file": "intro.mp4"}]}
      ]})";

    void SetUp() override {
        Engine::RegisterEngineTypes();
        Engine::Console::SetEcho(false);
        // The folder bears the package's name because the editor simulation test sets its parent
        // as the source root.
        mSource = mFolder / "source" / "Fixture";
        mFolder.Write("source/Fixture/hello.txt", "Hello, loads.\n");
        mFolder.Write("source/Fixture/table.json", R"({"rows": [1, 2, 3]})");
        mFolder.Write("source/Fixture/panel.json", R"({"objects": [{"id": 1, "name": "Panel"}]})");
        mFolder.Write("source/Fixture/one.json", R"({"objects": [{"id": 1, "name": "One"}]})");
        mFolder.Write("source/Fixture/two.json", R"({"objects": [{"id": 1, "name": "Two"}]})");
        std::string movie;
        // The pattern starts with a zero byte and repeats after 251 bytes, so code that stops at a
        // NUL, or drops or repeats a block, does not get the same 5000 bytes.
        for (int i = 0; i < 5000; ++i) movie += static_cast<char>(i * 13 % 251);
        mFolder.Write("source/Fixture/intro.mp4", movie);
        // A 4x3 RGBA image, written by python so that no code of ours made it.
        const auto png = Framework::Testing::RunCommand(
            "/usr/bin/python3 -c \"import struct, sys, zlib\n"
            "w, h = 4, 3\n"
            "raw = b''.join(b'\\x00' + bytes(sum(((x * 60, y * 100, 7, 200 + x) for x in range(w)), ())) for y in range(h))\n"
            "chunk = lambda t, d: struct.pack('>I', len(d)) + t + d + struct.pack('>I', zlib.crc32(t + d))\n"
            "sys.stdout.buffer.write(b'\\x89PNG\\r\\n\\x1a\\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 6, 0, 0, 0)) + "
            "chunk(b'IDAT', zlib.compress(raw)) + chunk(b'IEND', b''))\" > " + ShellQuote(mSource / "tex.png"));
        // A failure here ends SetUp and skips the test body, rather than letting the build fail on
        // a missing texture.
        ASSERT_EQ(png.status, 0);
        Engine::Reset();
        // Initialised after the engine reset, so the library starts on a fresh engine. TearDown
        // goes the other way round.
        Packages::ContentPackages::Initialize();
    }

    void TearDown() override {
        Packages::ContentPackages::Destroy();
        // The switch belongs to the whole process, not to a package, so a test that turned it on
        // would otherwise change the ones after it.
        Packages::ContentPackages::SetSyncLoadAssetInAsyncLoadBundle(false);
        Engine::Reset();
        Engine::Application::Reset();
    }

    // Builds the description in `storedForm` with fresh keys and makes its
    // built-in folder the application's.
    void Build(std::string_view storedForm = "plain", bool editor = false, std::string_view package = "Fixture") {
        // Parsed anew on each call, so a test may edit mDescription between builds. Form and
        // package name are then overwritten by the arguments.
        nlohmann::json d = nlohmann::json::parse(mDescription);
        d["storedForm"] = storedForm;
        d["package"] = package;
        mFolder.Write("source/Fixture/description.json", d.dump());
        std::random_device random;
        std::string inPlace;
        for (int i = 0; i < 24; ++i) inPlace += "0123456789abcdef"[random() % 16];
        // 1 to 255, because a zero key would leave the stored bytes plain.
        mXorKey = static_cast<std::uint8_t>(random() % 255 + 1);
        char xorText[3];
        // Two digits with a leading zero, so 10 becomes "0a"; the third char of the buffer is for
        // the terminating NUL.
        std::snprintf(xorText, sizeof xorText, "%02x", mXorKey);
        mFolder.Write("keys.json", nlohmann::json{{"xor", xorText}, {"inPlace", inPlace}}.dump());
        // Turns each pair of digits back into a byte, so the tests hold the very key the tool got:
        // byte 1 comes from digits 2 and 3.
        for (int i = 0; i < 12; ++i) mInPlaceKey[i] = static_cast<std::uint8_t>(std::stoi(inPlace.substr(2 * i, 2), nullptr, 16));
        const auto result = Framework::Testing::RunCommand(
            std::string(CORVEL_PACK_TOOL) + " --source " + ShellQuote(mSource) + " --description " +
            ShellQuote(mSource / "description.json") + " --out " + ShellQuote(mFolder / "out") + " --keys " +
            ShellQuote(mFolder / "keys.json") + " 2>&1");
        // An assertion in a helper returns from the helper alone. After a failed build the test
        // goes on, with the application not set up for it.
        ASSERT_EQ(result.status, 0) << result.output;
        Engine::ApplicationInfo info;
        info.isEditor = editor;
        // The parent of the package folders; this package's files lie one level below, in
        // "Fixture".
        info.streamingAssetsPath = (mFolder / "out" / "builtin").string();
        info.dataPath = (mFolder / "data").string();
        info.persistentDataPath = (mFolder / "persistent").string();
        info.temporaryCachePath = (mFolder / "cache").string();
        Engine::Application::Configure(info);
        // Another package's manifest has another file name. In that case mManifest keeps its
        // earlier content.
        if (package == "Fixture") {
            mManifest = Packages::ParseManifest(ReadText(mFolder / "out" / "host" / "Fixture_3.0.0.manifest"), "manifest");
        }
    }

    // The reference points into mManifest and is good until the next Build replaces it. An unknown
    // name throws, so a typing error in a test cannot pass as an empty bundle.
    const Packages::BundleInfo& Bundle(std::string_view name) const {
        for (const auto& b : mManifest.bundles) {
            if (b.name == name) return b;
        }
        throw std::logic_error("no bundle");
    }
    // Built file names carry a digest, so the path has to come from the manifest.
    std::filesystem::path BuiltinFile(std::string_view bundle) const {
        return mFolder / "out" / "builtin" / "Fixture" / Bundle(bundle).fileName;
    }

    // Works for anything with IsDone, handles and operations alike. A frame is run between checks
    // because completion is delivered on the main thread, which would otherwise be stuck waiting.
    // False means the wait gave up, so callers assert the result.
    template <class State>
    bool Frames(const std::shared_ptr<State>& state) {
        return WaitUntil([&] { return state->IsDone(); }, [] { Engine::RunFrame(); });
    }

    // An initialised package, asserted.
    std::shared_ptr<Packages::ResourcePackage> Init(Packages::InitializeParameters parameters = Packages::OfflinePlayModeParameters{}) {
        // Throws if a "Fixture" package already exists, so a second Init in one test needs Destroy
        // and Initialize before it.
        auto package = Packages::ContentPackages::CreatePackage("Fixture");
        auto op = package->InitializeAsync(std::move(parameters));
        // EXPECT and not ASSERT, which cannot be used in a function that returns a value. The
        // package is handed back even when initialising failed.
        EXPECT_TRUE(Frames(op));
        EXPECT_EQ(op->LastError(), "");
        return package;
    }

    TempFolder mFolder;
    // What Build packs; tests may change it first.
    std::string mDescription = kDescription;
    std::filesystem::path mSource;
    Packages::Manifest mManifest;
    // The last build's keys as bytes, ready for a decryption service.
    std::uint8_t mXorKey = 0;
    std::array<std::uint8_t, 12> mInPlaceKey{};
};

}  // namespace Testing
