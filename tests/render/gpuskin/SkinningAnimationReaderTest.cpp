/*
 * Checks the path from asset JSON through the reader to the blob. Read throws FormatException with
 * the place of the fault, Load turns the same refusal into a console error and a null result, and
 * Build converts an accepted asset into the hashed form used by the ECS side. The tests start from
 * one valid two-clip asset and alter a copy, so a refusal can be put down to that single change.
 */
#include "render/gpuskin/SkinningAnimationReader.h"

#include "framework/base/Exceptions.h"
#include "platform/engine/EngineFixture.h"
#include "render/gpuskin/AssetJson.h"
#include "render/gpuskin/SkinningAnimationBlob.h"

#include <gtest/gtest.h>

#include <functional>
#include <numbers>
#include <string>

namespace Framework::GPUSkinning::Data {
namespace {

using Testing::AssetJson;
using Testing::ClipJson;
using Json = nlohmann::json;

// Frame counts fit length and fps: 1 * 30 + 1 = 31 for idle and 0.5 * 20 + 1 = 11 for run. Each
// clip has two joint motions, and the asset has two textures, which the cases below index into.
Json ValidAsset() {
    return AssetJson({ClipJson("idle", 1.0f, 30, 31, 1, 2), ClipJson("run", 0.5f, 20, 11, 0, 2, true, 64,
                                                                       {0, 0, 2}, {0, 90, -45})},
                     2);
}

TEST(SkinningAnimationReaderTest, RefusesAssetsThatBreakTheInvariants) {
    const struct {
        const char* name;
        // Edits a fresh copy of the valid asset. Erasing one transform from run, for example,
        // leaves 10 for its 11 frames, and 1e39 fits a double but not a float.
        std::function<void(Json&)> spoil;
        // A part of the message that must name the offending member, index included, so that a
        // refusal for some other reason does not pass.
        const char* mentions;
    } cases[] = {
        {"empty frame table", [](Json& a) { a["clips"][0]["frames"] = Json::array(); }, "clips[0].frames"},
        {"joint motion short of the frames",
         [](Json& a) { a["clips"][1]["jointMotions"][1]["transforms"].erase(0); }, "clips[1].jointMotions[1]"},
        {"joint motion past the frames",
         [](Json& a) { a["clips"][0]["jointMotions"][0]["transforms"].push_back(a["clips"][0]["jointMotions"][0]["transforms"][0]); },
         "clips[0].jointMotions[0]"},
        {"state past the clips", [](Json& a) { a["states"][1]["clipIndex"] = 2; }, "states[1].clipIndex"},
        {"negative state", [](Json& a) { a["states"][0]["clipIndex"] = -1; }, "states[0].clipIndex"},
        {"fps 0", [](Json& a) { a["clips"][0]["fps"] = 0; }, "clips[0].fps"},
        {"negative fps", [](Json& a) { a["clips"][1]["fps"] = -30; }, "clips[1].fps"},
        {"length 0", [](Json& a) { a["clips"][1]["length"] = 0; }, "clips[1].length"},
        {"length beyond float", [](Json& a) { a["clips"][0]["length"] = 1e39; }, "clips[0].length"},
        {"unknown texture", [](Json& a) { a["textures"][1]["texture"] = "missing"; }, "textures[1].texture"},
        {"missing member", [](Json& a) { a["clips"][0].erase("applyRootMotion"); }, "applyRootMotion"},
        {"short vector", [](Json& a) { a["clips"][0]["frames"][3]["rootPositionVelocity"] = {1, 2}; }, "frames[3]"},
        {"fractional index", [](Json& a) { a["states"][0]["clipIndex"] = 0.5; }, "states[0].clipIndex"},
        {"text for a number", [](Json& a) { a["boneCount"] = "24"; }, "boneCount"},
        {"clips not a list", [](Json& a) { a["clips"] = Json::object(); }, "clips"},
    };
    Testing::TextureShelf shelf;
    // If the unspoiled asset were refused, the cases below would prove nothing, so the test stops
    // here.
    ASSERT_NO_THROW(shelf.Read(ValidAsset()));
    for (const auto& c : cases) {
        Json asset = ValidAsset();
        c.spoil(asset);
        // Only FormatException is caught; another exception type escapes and fails the test.
        try {
            shelf.Read(asset);
            ADD_FAILURE() << c.name << " was accepted";
        } catch (const FormatException& error) {
            EXPECT_NE(std::string(error.what()).find(c.mentions), std::string::npos) << c.name << ": " << error.what();
        }
    }
    // Covers empty and truncated text, wrong top-level types, and an object that lacks most
    // members.
    for (const char* text : {"", "[]", "{", "{\"boneCount\": 1}", "null"}) {
        EXPECT_THROW(SkinningAnimationReader::Read(text, shelf.Lookup()), FormatException) << text;
    }
    // The brackets balance, so this is well-formed JSON nested 100 levels deep, and it must still
    // end in the same exception type.
    std::string deep(100, '[');
    EXPECT_THROW(SkinningAnimationReader::Read(deep + std::string(100, ']'), shelf.Lookup()), FormatException);
}

class SkinningAnimationLoadTest : public EngineTest::EngineFixture {};

TEST_F(SkinningAnimationLoadTest, ARefusedAssetIsAConsoleErrorAndNone) {
    Testing::TextureShelf shelf;
    Json asset = ValidAsset();
    asset["clips"][0]["frames"] = Json::array();
    EXPECT_EQ(SkinningAnimationReader::Load(asset.dump(), shelf.Lookup()), nullptr);
    // Exactly one entry is required before console[0] is read.
    ASSERT_EQ(console.size(), 1u);
    EXPECT_EQ(console[0].type, Engine::LogType::Error);
    EXPECT_NE(console[0].condition.find("clips[0].frames"), std::string::npos);
    // An earlier refusal must not affect a later load through the same lookup.
    EXPECT_NE(SkinningAnimationReader::Load(ValidAsset().dump(), shelf.Lookup()), nullptr);
}

TEST(SkinningAnimationBlobTest, KeepsTheAssetWithHashesAndRadians) {
    // FNV-1a 32 test vectors.
    static_assert(ECS::NameHash("") == 0x811c9dc5u);
    // Evaluated at compile time, so NameHash has to stay constexpr.
    static_assert(ECS::NameHash("a") == 0xe40c292cu);
    static_assert(ECS::NameHash("foobar") == 0xbf9cf968u);

    Testing::TextureShelf shelf;
    Json json = ValidAsset();
    // Adds a third state that differs from the existing run only in case; both lead to clip 1 but
    // keep separate hashes.
    json["states"].push_back({{"stateName", "Run"}, {"clipIndex", 1}});
    const auto asset = shelf.Read(json);
    ASSERT_EQ(asset->textures.size(), 2u);
    EXPECT_EQ(asset->textures[1].texture, shelf.Find("bake1"));
    EXPECT_EQ(asset->textures[1].textureWidth, 64);
    const auto blob = ECS::SkinningAnimationBlob::Build(*asset);
    ASSERT_EQ(blob->Clips.size(), 2u);
    const ECS::SkinningAnimationClipBlob& run = blob->Clips[1];
    EXPECT_EQ(run.NameHash, ECS::NameHash("run"));
    EXPECT_FLOAT_EQ(run.Length, 0.5f);
    EXPECT_FLOAT_EQ(run.FPS, 20);
    EXPECT_EQ(run.WrapMode, 0);
    EXPECT_TRUE(run.ApplyRootMotion);
    EXPECT_EQ(run.PixelSegmentation, 64);
    ASSERT_EQ(run.Frames.size(), 11u);
    EngineTest::ExpectNear(run.Frames[4].RootPositionVelocity, {0, 0, 2});
    // The asset gives degrees and the blob holds radians: 90 becomes pi / 2 and -45 becomes -pi /
    // 4. The position velocity above is copied unchanged.
    EngineTest::ExpectNear(run.Frames[4].RootRotationVelocity, {0, std::numbers::pi_v<float> / 2, -std::numbers::pi_v<float> / 4});
    ASSERT_EQ(run.JointMotions.size(), 2u);
    ASSERT_EQ(run.JointMotions[1].Transforms.size(), 11u);
    // Frame 7 of joint 1 is (7, 1, 0), so a mix-up of frames and joints would show.
    EngineTest::ExpectNear(run.JointMotions[1].Transforms[7].Position, {7, 1, 0});
    EXPECT_EQ(blob->Clips[0].WrapMode, 1);
    ASSERT_EQ(blob->States.size(), 3u);
    EXPECT_EQ(blob->States[2].StateNameHash, ECS::NameHash("Run"));
    EXPECT_EQ(blob->States[2].ClipIndex, 1);
    EXPECT_EQ(blob->States[0].StateNameHash, ECS::NameHash("idle"));
}

}  // namespace
}  // namespace Framework::GPUSkinning::Data
