/*
 * Fills the type registry and connects the flow framework's analytics events to the SDK adapter,
 * once per process.
 */
#include "sdk/SdkTypes.h"

#include "framework/base/Type.h"
#include "framework/flow/FlowBase.h"
#include "platform/engine/object/Behaviour.h"
#include "platform/engine/EngineTypes.h"
#include "sdk/SDKBehaviour.h"
#include "sdk/adapter/SDKAdapter.h"
#include "sdk/reply/NativeCallBack.h"

#include <mutex>

namespace EngineSdkConverter::SDK {

void RegisterSdkTypes() {
    static std::once_flag once;
    // Concurrent callers wait here until the first has finished. If a registration throws, the
    // flag stays unset and the next call runs the whole list again from the start.
    std::call_once(once, [] {
        Engine::RegisterEngineTypes();
        Framework::RegisterType<SDKBehaviour, Engine::Behaviour>("EngineSdkConverter.SDK.SDKBehaviour");
        NativeCallBack::RegisterType();
        Framework::Extensions::SDKAdapter::RegisterTypes();
        // The flow code reaches the adapter through this function, set after the adapter's types
        // are registered.
        Framework::Flow::FlowBase::SetDefaultGAEventSink(
            [](const std::string& eventName, Framework::Flow::FlowBase::ParametersView parameters) {
                Framework::Extensions::SDKAdapter::GAEventTrack(eventName, parameters);
            });
    });
}

}  // namespace EngineSdkConverter::SDK
