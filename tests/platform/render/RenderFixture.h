/*
 * Gives rendering tests a clean engine and the means to read back what a frame did. A test calls
 * Activate, creates cameras and renderers in the scene, runs a frame, then picks a camera's record
 * with CameraNamed and filters its commands with Of or Blits. Pipeline, shader globals, graphics
 * device and screen are process-wide state, which is why TearDown resets each of them before the
 * base fixture goes.
 */
#pragma once

#include "platform/engine/EngineFixture.h"
#include "platform/engine/asset/RenderTexture.h"
#include "platform/engine/object/Camera.h"
#include "platform/engine/object/Renderer.h"
#include "platform/engine/services/display/Screen.h"
#include "platform/render/CameraData.h"
#include "platform/render/PipelineHooks.h"
#include "platform/render/RenderPipeline.h"
#include "platform/render/RenderingTypes.h"
#include "platform/render/ShaderGlobals.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace Engine::Rendering::Testing {

// A fresh engine with an active pipeline of one renderer, a 1080 x 1920
// screen and helpers to read what a frame recorded.
class RenderFixture : public EngineTest::EngineFixture {
protected:
    // The engine must be up before the rest. The asset is only created here; nothing is active
    // until a test calls Activate.
    void SetUp() override {
        EngineFixture::SetUp();
        RegisterRenderingTypes();
        Screen::SetResolution(1080, 1920, true);
        asset = std::make_shared<RenderPipelineAsset>();
        // Baseline for leak checks: tests compare against this count and don't assume zero.
        startingTemporaries = RenderTexture::TemporariesInUse();
    }

    void TearDown() override {
        RenderPipeline::Reset();
        ShaderGlobals::Reset();
        GraphicsDevice::Reset();
        Screen::Reset();
        EngineFixture::TearDown();
    }

    // The features go into the asset first, because activation is what creates them. They replace
    // the earlier list, so a call without arguments leaves none. The asset must have at least one
    // renderer data entry for front().
    void Activate(std::vector<std::shared_ptr<ScriptableRendererFeature>> features = {}) {
        asset->rendererDataList.front()->rendererFeatures = std::move(features);
        RenderPipeline::SetActiveAsset(asset);
    }

    // The scene object owns the camera; callers only borrow the reference. The pipeline data is
    // added here because Settings depends on it.
    static Camera& NewCamera(const std::string& name, float depth = 0, const std::string& tag = "Untagged") {
        SceneObject& object = SceneObject::Create(name);
        Camera& camera = object.AddComponent<Camera>();
        camera.SetDepth(depth);
        object.AddComponent<CameraPipelineData>().SetTag(tag);
        return camera;
    }
    // Dereferences without a check, so use it only on cameras from NewCamera, not on one added to
    // an object by hand.
    static CameraPipelineData& Settings(Camera& camera) { return *camera.GetComponent<CameraPipelineData>(); }

    // The material may be shared between several renderers, so a change to it shows in all of
    // them.
    static Engine::Renderer& NewRenderer(const std::string& name, int layer, std::shared_ptr<Material> material) {
        Engine::Renderer& renderer = SceneObject::Create(name).AddComponent<Engine::Renderer>();
        renderer.SetLayer(layer);
        renderer.SetSharedMaterials({std::move(material)});
        return renderer;
    }

    // Returns a reference into the last frame's record, not a copy. A missing name throws, which
    // ends the test with the name in the message; with duplicates the first record wins.
    static const CameraRecord& CameraNamed(const std::string& name) {
        const auto& cameras = RenderPipeline::LastFrame().cameras;
        auto it = std::find_if(cameras.begin(), cameras.end(), [&](const CameraRecord& r) { return r.camera == name; });
        if (it == cameras.end()) throw std::runtime_error("no camera record " + name);
        return *it;
    }
    // The pointers refer into record.commands, in recorded order, so the record must outlive the
    // result. With no match the vector is empty; check that before using front() or an index.
    static std::vector<const Command*> Of(const CameraRecord& record, CommandType type) {
        std::vector<const Command*> found;
        for (const Command& command : record.commands) {
            if (command.type == type) found.push_back(&command);
        }
        return found;
    }
    // "source>target#pass" for each blit.
    static std::vector<std::string> Blits(const CameraRecord& record) {
        // A blit into the temporary _Scratch with shader pass 2, for example, ends in
        // ">_Scratch#2".
        std::vector<std::string> blits;
        for (const Command* blit : Of(record, CommandType::Blit))
            blits.push_back(blit->source.Name() + ">" + blit->target.Name() + "#" + std::to_string(blit->pass));
        return blits;
    }

    std::shared_ptr<RenderPipelineAsset> asset;
    int startingTemporaries = 0;
};

}  // namespace Engine::Rendering::Testing
