/*
 * Builds whole characters for the player tests and reads back what the player wrote to their
 * renderers. Spawn creates the objects, materials and joints, connects them to a
 * SkinningAnimationPlayer and activates the root last. The returned Character then gives access to
 * the frame and cross-fade vectors of each renderer through its property block.
 */
#pragma once

#include "platform/engine/EngineFixture.h"
#include "platform/engine/object/Renderer.h"
#include "render/RegisterRenderTypes.h"
#include "render/gpuskin/AssetJson.h"
#include "render/gpuskin/Defines.h"
#include "render/gpuskin/SkinningAnimationPlayer.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Framework::GPUSkinning::Testing {

// One character: the player and renderer 0 on its object, the other
// renderers and the joints on children, one material per renderer.
struct Character {
    // The raw pointers belong to the scene objects and are valid only while those exist. Only the
    // materials are shared with this struct.
    Rendering::SkinningAnimationPlayer* player = nullptr;
    std::vector<Engine::MeshRenderer*> renderers;
    std::vector<std::shared_ptr<Engine::Material>> materials;
    std::vector<Engine::Transform*> joints;

    Engine::Vector4 Vector(std::size_t renderer, int id) const {
        // Reads a fresh copy of the block from the renderer, so the result is what the renderer
        // holds at the time of the call.
        Engine::MaterialPropertyBlock block;
        renderers[renderer]->GetPropertyBlock(block);
        return block.GetVector(id);
    }
    Engine::Vector4 CurrFrame(std::size_t renderer = 0) const {
        return Vector(renderer, Rendering::Defines::ShaderPropIDCurrClipFrameData);
    }
    Engine::Vector4 LastFrame(std::size_t renderer = 0) const {
        return Vector(renderer, Rendering::Defines::ShaderPropIDLastClipFrameData);
    }
    Engine::Vector4 CrossFade(std::size_t renderer = 0) const {
        return Vector(renderer, Rendering::Defines::ShaderPropIDCrossFadeData);
    }
};

class PlayerFixture : public EngineTest::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        // Registered after the base setup and before any test body, so Spawn can add the render
        // components.
        RegisterRenderTypes();
    }

    // Wakes the player after `configure` ran, so it sees the whole setup.
    Character Spawn(const nlohmann::json& asset, int renderers = 1, int joints = 1,
                    const std::function<void(Character&)>& configure = {}) {
        Character c;
        // The counter gives each root its own name within a test: hero1, hero2 and so on. Part and
        // joint names repeat between characters.
        auto& object = Engine::SceneObject::Create("hero" + std::to_string(++mSpawned));
        // Kept inactive so that adding the player doesn't wake it before its animation, renderers
        // and joints are assigned.
        object.SetActive(false);
        for (int i = 0; i < renderers; ++i) {
            Engine::SceneObject* holder = &object;
            if (i > 0) {
                holder = &Engine::SceneObject::Create("part" + std::to_string(i));
                holder->GetTransform().SetParent(&object.GetTransform());
            }
            auto material = std::make_shared<Engine::Material>("m" + std::to_string(i), "GPUSkinning");
            auto& renderer = holder->AddComponent<Engine::MeshRenderer>();
            renderer.SetSharedMaterials({material});
            c.renderers.push_back(&renderer);
            c.materials.push_back(material);
        }
        for (int j = 0; j < joints; ++j) {
            auto& joint = Engine::SceneObject::Create("joint" + std::to_string(j));
            joint.GetTransform().SetParent(&object.GetTransform());
            c.joints.push_back(&joint.GetTransform());
        }
        c.player = &object.AddComponent<Rendering::SkinningAnimationPlayer>();
        // A null asset leaves the player without an animation, for tests of that case.
        c.player->skinningAnimation = asset.is_null() ? nullptr : shelf.Read(asset);
        // Added in creation order, so index i in Character and index i in the player mean the same
        // renderer. The joints follow the same rule.
        for (auto* renderer : c.renderers) c.player->meshRenderers.emplace_back(renderer);
        for (auto* joint : c.joints) c.player->joints.emplace_back(joint);
        // The last chance to change the player before it wakes, for example to set its culling
        // mode.
        if (configure) configure(c);
        object.SetActive(true);
        return c;
    }

    TextureShelf shelf;

private:
    int mSpawned = 0;
};

// Compares component by component within four units in the last place, so a failure names the
// component that differs.
inline void ExpectVector(const Engine::Vector4& actual, const Engine::Vector4& expected) {
    EXPECT_FLOAT_EQ(actual.x, expected.x);
    EXPECT_FLOAT_EQ(actual.y, expected.y);
    EXPECT_FLOAT_EQ(actual.z, expected.z);
    EXPECT_FLOAT_EQ(actual.w, expected.w);
}

}  // namespace Framework::GPUSkinning::Testing
