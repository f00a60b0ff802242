/*
 * Makes a scene the engine's active one, finding it by the handle's name; StartScene does so only
 * when SuppendedLoad is true, and both methods ignore a null handle.
 */
#include "engine/scene/DefaultSceneHelper.h"

#include "framework/scene/ISceneHandle.h"
#include "platform/engine/scene/Scenes.h"

namespace EngineFramework {

void DefaultSceneHelper::StartScene(Framework::Scene::ISceneHandle* sceneHandle) {
    if (sceneHandle != nullptr && sceneHandle->SuppendedLoad()) SetActiveScene(sceneHandle);
}

void DefaultSceneHelper::SetActiveScene(Framework::Scene::ISceneHandle* sceneHandle) {
    if (sceneHandle == nullptr) return;
    Engine::Scenes::SetActiveScene(Engine::Scenes::GetSceneByName(sceneHandle->Name()));
}

}  // namespace EngineFramework
