#include "sdk/SdkTypes.h"

#include "framework/base/Type.h"
#include "platform/engine/object/Behaviour.h"
#include "platform/engine/EngineTypes.h"
#include "sdk/SDKBehaviour.h"
#include "sdk/reply/NativeCallBack.h"

#include <mutex>

namespace EngineSdkConverter::SDK {

void RegisterSdkTypes() {
    static std::once_flag once;
    std::call_once(once, [] {
        Engine::RegisterEngineTypes();
        Framework::RegisterType<SDKBehaviour, Engine::Behaviour>("EngineSdkConverter.SDK.SDKBehaviour");
        NativeCallBack::RegisterType();
    });
}

}  // namespace EngineSdkConverter::SDK
