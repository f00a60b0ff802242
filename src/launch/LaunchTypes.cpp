/*
 * Registers the launch types with the framework under string names, once per process, after
 * calling the registration of the media and UI types.
 */
#include "launch/LaunchTypes.h"

#include "launch/flow/AssemblyLoadFlow.h"
#include "launch/flow/InitFlow.h"
#include "launch/flow/RequestManifestFlow.h"
#include "launch/flow/SDKFlow.h"
#include "launch/flow/UpdateFlow.h"
#include "launch/text/LanguageConfigs.h"
#include "launch/update/UpdateEventArgs.h"
#include "launch/update/UpdateUI.h"
#include "launch/update/UpdateUITipPanel.h"
#include "media/MediaTypes.h"
#include "ui/engine/UIEngineTypes.h"

#include <mutex>

namespace Corvel {

void RegisterLaunchTypes() {
    static std::once_flag once;
    // Concurrent callers wait until the list has finished. If a registration throws, the flag
    // stays unset and the next call starts again from the top.
    std::call_once(once, [] {
        Framework::RegisterMediaTypes();
        EngineFramework::RegisterUIEngineTypes();
        LanguageConfigs::RegisterTypes();
        Framework::RegisterType<UpdateEventArgs, Framework::Event::IEventArgs>("Corvel.UpdateEventArgs");
        UpdateUITipPanel::Register();
        UpdateUI::Register();
        RegisterManifestTypes();
        // The names are plain literals, so renaming a flow class leaves its registered name as it
        // was.
        Framework::RegisterType<InitFlow, Framework::Flow::FlowBase>("Corvel.InitFlow");
        Framework::RegisterType<RequestManifestFlow, Framework::Flow::FlowBase>("Corvel.RequestManifestFlow");
        Framework::RegisterType<SDKFlow, Framework::Flow::FlowBase>("Corvel.SDKFlow");
        Framework::RegisterType<UpdateFlow, Framework::Flow::FlowBase>("Corvel.UpdateFlow");
        Framework::RegisterType<AssemblyLoadFlow, Framework::Flow::FlowBase>("Corvel.AssemblyLoadFlow");
    });
}

}  // namespace Corvel
