#include "sdk/SdkTypes.h"

#include "framework/base/Type.h"
#include "platform/engine/object/Behaviour.h"
#include "platform/engine/EngineTypes.h"
#include "sdk/SDKBehaviour.h"

#include <mutex>

namespace EngineSdkConverter::SDK {

void RegisterSdkTypes() {
    static std::once_flag once;
    std::call_once(once, [] {
        Engine::RegisterEngineTypes();
        Framework::RegisterType<SDKBehaviour, Engine::Behaviour>("EngineSdkConverter.SDK.SDKBehaviour");
    });
}

}  // namespace EngineSdkConverter::SDK
