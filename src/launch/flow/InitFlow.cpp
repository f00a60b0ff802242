/*
 * Prepares the launch and passes straight on to the manifest request, all within OnEnter. The
 * localization manager and the update screen are both optional: without either one the launch
 * still goes on.
 */
#include "launch/flow/InitFlow.h"

#include "framework/module/FrameworkManager.h"
#include "launch/flow/RequestManifestFlow.h"
#include "launch/update/UpdateUI.h"
#include "media/localization/ILocalizationManager.h"
#include "platform/engine/Time.h"
#include "platform/engine/object/SceneObject.h"
#include "platform/engine/services/Console.h"

#include <string>

namespace Corvel {

void InitFlow::OnEnter() {
    const double start = Engine::Time::RealtimeSinceStartupAsDouble();
    TrackFlowStart("InitFlow");
    if (auto* localization = Framework::FrameworkManager::GetManager<Framework::Localization::ILocalizationManager>()) {
        localization->SetCurrentLanguage(Framework::Localization::Language::English);
    }
    Engine::SceneObject* object = Engine::SceneObject::Find("UpdateUI");
    // Either the object or its component may be missing; both cases end in the same warning.
    UpdateUI* screen = object ? object->GetComponent<UpdateUI>() : nullptr;
    if (screen != nullptr) {
        screen->Init();
    } else {
        Engine::Console::LogWarning("[InitFlow]No UpdateUI in the scene; the launch goes on without the update screen.");
    }
    // Logged before the switch, so the time covers this flow's own work and nothing of the next
    // flow.
    Engine::Console::Log("[LARK]InitFlow OnEnter cost time: " +
                         std::to_string(Engine::Time::RealtimeSinceStartupAsDouble() - start));
    SwitchFlow<RequestManifestFlow>();
}

void InitFlow::OnExit(bool isShutdown) {
    FlowBase::OnExit(isShutdown);
    // The flow is used once per launch and takes itself out on a normal exit; on shutdown it
    // leaves the removal alone.
    if (!isShutdown) RemoveFlow<InitFlow>();
    TrackFlowEnd("InitFlow");
}

}  // namespace Corvel
