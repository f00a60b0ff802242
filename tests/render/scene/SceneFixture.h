/*
 * Builds scenes around a CRScene controller for tests and puts the controller's static state back
 * afterwards. Set-up registers the types and activates a pipeline before making the main camera. A
 * test then asks for a controller, which arrives on an inactive object, changes its fields and
 * switches it on. Since the levels and flags are static, a value left by one test would otherwise
 * reach the next one.
 */
#pragma once

#include "framework/FrameworkTypes.h"
#include "platform/engine/object/SceneObject.h"
#include "platform/engine/object/Transform.h"
#include "platform/render/RenderFixture.h"
#include "platform/render/SceneCameras.h"
#include "render/RegisterRenderTypes.h"
#include "render/lod/LODComponents.h"
#include "render/pipeline/ShadowUtils.h"
#include "render/scene/CRScene.h"

#include <memory>
#include <string>

namespace Corvel::SceneRenderer::Testing {

// An engine with an active pipeline, a main camera and the controller's
// class-wide state back at its start values after each test.
class SceneFixture : public Engine::Rendering::Testing::RenderFixture {
protected:
    void SetUp() override {
        RenderFixture::SetUp();
        Framework::RegisterFrameworkTypes();
        RegisterRenderTypes();
        Activate();
        mainCamera = &NewCamera("main", 0, "MainCamera");
    }

    void TearDown() override {
        // The statics are written after Destroy, so whatever it leaves in them is overwritten.
        CRScene::Destroy();
        CRScene::skinnedMeshInfos.clear();
        CRScene::dirty = true;
        CRScene::s_UnLoadMode = SimpleMeshLODUnLoadMode::_No_UnLoad;
        CRScene::terrainLevel = CRScene::postLevel = CRScene::objVisibleLevel = 0;
        CRScene::particleSystemVisibleLevel = CRScene::objLodOffset = CRScene::shaderLevel = 0;
        CRScene::lodDirty = false;
        // Assignment runs right to left, so these three share the start value 2, while the levels
        // above go back to 0.
        CRScene::targetDispelLevel = CRScene::currentFogDispelLevel = CRScene::lastFogDispelLevel = 2;
        CRScene::SetSceneCamera(nullptr);
        using RenderPipelineExtensions::ShadowUtils;
        ShadowUtils::s_offsetShadowX = ShadowUtils::s_offsetShadowY = 0;
        ShadowUtils::s_sizeXScale = ShadowUtils::s_sizeYScale = 1;
        RenderFixture::TearDown();
    }

    // A controller on a new root, enabled once its fields are set.
    CRScene& NewScene(const std::string& name, std::shared_ptr<CRSceneParams> params = std::make_shared<CRSceneParams>(),
                      bool withCameraHeight = false) {
        Engine::SceneObject& object = Engine::SceneObject::Create(name);
        // Components added to an inactive object are not enabled yet, which leaves the caller time
        // to set fields before Enable.
        object.SetActive(false);
        if (withCameraHeight) {
            auto& lod = object.AddComponent<CRLODCtrWithCameraHeight>();
            lod.lodSetting = {{20, 0, 0, 50, 0.5f, 300}, {60, 1, 1, 90, 1, 600}, {150, 3, 2, 140, 2, 1200}};
        }
        CRScene& scene = object.AddComponent<CRScene>();
        // The default argument is evaluated on each call, so two scenes share parameters only when
        // the caller passes the same pointer.
        scene.sceneParams = std::move(params);
        return scene;
    }
    static void Enable(CRScene& scene) { scene.GetSceneObject().SetActive(true); }
    static Engine::SceneObject& Child(Engine::Component& parent, const std::string& name) {
        Engine::SceneObject& child = Engine::SceneObject::Create(name);
        child.GetTransform().SetParent(&parent.GetTransform());
        return child;
    }
    float ShadowDistance() const { return asset->shadowDistance; }

    Engine::Camera* mainCamera = nullptr;
};

}  // namespace Corvel::SceneRenderer::Testing
