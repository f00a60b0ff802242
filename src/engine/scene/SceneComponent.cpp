/*
 * Obtains the scene manager at initialisation and hands it a helper built from a type name. That
 * name is a registered field, so a different ISceneHelper can be selected without changing this
 * code.
 */
#include "engine/scene/SceneComponent.h"

#include "engine/components/TypeByName.h"
#include "framework/base/Exceptions.h"
#include "framework/module/FrameworkManager.h"
#include "framework/scene/ISceneManager.h"
#include "platform/engine/scene/Field.h"

#include <memory>

namespace EngineFramework {

void SceneComponent::OnInit() {
    auto* sceneManager = Framework::FrameworkManager::CreateManager<Framework::Scene::ISceneManager>();
    // Without a manager the method ends before the type name is used, so a wrong name raises
    // nothing.
    if (sceneManager == nullptr) return;
    std::shared_ptr<Framework::Scene::ISceneHelper> helper =
        CreateByTypeName<Framework::Scene::ISceneHelper>(mSceneHelperTypeName);
    if (!helper) throw Framework::FrameworkException("Create ScenetHelper failed.");
    sceneManager->SetSceneHelper(std::move(helper));
}

void SceneComponent::Register() {
    Framework::RegisterType<SceneComponent, EngineFrameworkComponent>("EngineFramework.SceneComponent")
        .AddField(Engine::Field<&SceneComponent::mSceneHelperTypeName>("mSceneHelperTypeName"));
}

}  // namespace EngineFramework
