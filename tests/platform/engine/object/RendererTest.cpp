/*
 * Checks what a renderer passes on and what it keeps: visibility changes go to receivers on the
 * same object, and property blocks are held as copies. Properties are addressed by ids that
 * Shader::PropertyToID hands out for names, and the ids work for blocks and materials alike. The
 * material test needs no scene or clock and so does without the fixture.
 */
#include "platform/engine/EngineFixture.h"

#include "platform/engine/asset/Material.h"
#include "platform/engine/asset/MaterialPropertyBlock.h"
#include "platform/engine/object/Renderer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace EngineTest {
namespace {

// Being a Behaviour too, it can be disabled, and a disabled receiver gets no notice.
class Watcher : public Engine::Behaviour, public Engine::IVisibilityReceiver {
public:
    std::vector<std::string> seen;
    void OnBecameVisible() override { seen.push_back("visible"); }
    void OnBecameInvisible() override { seen.push_back("invisible"); }
};

class RendererTest : public EngineFixture {};

TEST_F(RendererTest, VisibilityChangesReachEnabledReceiversOnTheObject) {
    auto& object = Engine::SceneObject::Create("body");
    auto& renderer = object.AddComponent<Engine::MeshRenderer>();
    auto& first = object.AddComponent<Watcher>();
    auto& off = object.AddComponent<Watcher>();
    off.SetEnabled(false);
    auto& elsewhere = Engine::SceneObject::Create("other").AddComponent<Watcher>();

    EXPECT_TRUE(renderer.IsVisible());
    renderer.SetVisible(true);  // no change, no notification
    renderer.SetVisible(false);
    renderer.SetVisible(false);
    renderer.SetVisible(true);
    // Four calls give two entries, because the renderer starts visible and repeating the current
    // state is not a change.
    EXPECT_EQ(first.seen, (std::vector<std::string>{"invisible", "visible"}));
    EXPECT_TRUE(off.seen.empty());
    EXPECT_TRUE(elsewhere.seen.empty());
}

TEST_F(RendererTest, PropertyBlocksAreCopiedInAndOut) {
    const int color = Engine::Shader::PropertyToID("_TestTint");
    const int texture = Engine::Shader::PropertyToID("_TestMap");
    // The same name gives the same id again, while an unknown id such as -1 gives an empty name
    // instead of an error.
    EXPECT_EQ(Engine::Shader::PropertyToID("_TestTint"), color);
    EXPECT_NE(color, texture);
    EXPECT_EQ(Engine::Shader::PropertyName(texture), "_TestMap");
    EXPECT_EQ(Engine::Shader::PropertyName(-1), "");

    auto& renderer = Engine::SceneObject::Create("body").AddComponent<Engine::MeshRenderer>();
    EXPECT_FALSE(renderer.HasPropertyBlock());
    Engine::MaterialPropertyBlock block;
    block.SetVector(color, {1, 2, 3, 4});
    block.SetVector(color, {5, 6, 7, 8});
    renderer.SetPropertyBlock(block);
    // Emptying the local block must not reach the renderer, which still returns {5, 6, 7, 8}
    // further down.
    block.Clear();
    EXPECT_TRUE(renderer.HasPropertyBlock());

    // Reading replaces what the block held.
    Engine::MaterialPropertyBlock read;
    // Put in beforehand so that the check below can show it gone after the read.
    read.SetTexture(texture, std::make_shared<Engine::Texture2D>("t", 1, 1, Engine::TextureFormat::Alpha8));
    renderer.GetPropertyBlock(read);
    EXPECT_EQ(read.GetVector(color), (Engine::Vector4{5, 6, 7, 8}));
    EXPECT_EQ(read.GetTexture(texture), nullptr);
    EXPECT_FALSE(read.HasVector(texture));
    // A vector that was never set reads as a default one, so HasVector is needed to tell it from a
    // stored default.
    EXPECT_EQ(read.GetVector(texture), Engine::Vector4{});
}

TEST(MaterialKeywordTest, KeywordsSwitchOnceAndPropertiesByIdLandUnderTheirNames) {
    Engine::Material material("m", "Lit");
    material.EnableKeyword("A");
    material.EnableKeyword("A");
    material.EnableKeyword("B");
    material.DisableKeyword("B");
    material.DisableKeyword("C");
    EXPECT_TRUE(material.IsKeywordEnabled("A"));
    EXPECT_FALSE(material.IsKeywordEnabled("B"));
    // Enabling "A" twice counts once, "B" is gone again, and disabling "C", which was never on,
    // changes nothing.
    EXPECT_EQ(material.ShaderKeywords().size(), 1u);

    // Written by id and read back by name, so both ways must lead to the same entry.
    material.SetVector(Engine::Shader::PropertyToID("_TestParams"), {1, 0, 0, 0});
    EXPECT_EQ(material.GetVector("_TestParams"), (Engine::Vector4{1, 0, 0, 0}));
}

}  // namespace
}  // namespace EngineTest
