/*
 * Connects the network manager to its WebSocket implementation by handing it WsConnection's Make
 * function; without a manager, initialisation does nothing. Register enters the component under
 * its type name.
 */
#include "net/engine/NetComponent.h"

#include "framework/base/Type.h"
#include "framework/module/FrameworkManager.h"
#include "net/manager/INetManager.h"
#include "net/ws/WsConnection.h"

namespace EngineFramework {

void NetComponent::OnInit() {
    auto* netManager = Framework::FrameworkManager::CreateManager<Framework::Net::INetManager>();
    if (netManager == nullptr) return;
    netManager->SetWebSocketChannelType(&Framework::Net::WsConnection::Make);
}

void NetComponent::Register() {
    Framework::RegisterType<NetComponent, EngineFrameworkComponent>("EngineFramework.NetComponent");
}

}  // namespace EngineFramework
