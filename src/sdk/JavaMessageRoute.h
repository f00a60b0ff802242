#pragma once

#include "platform/java/IJavaBridge.h"

namespace EngineSdkConverter::SDK {

// Carries the Java side's messages to named engine objects (the SDK's
// replies to "NativeCallBack") into the engine, which delivers them on its
// main thread.
class JavaMessageRoute {
public:
    static void Connect(Java::IJavaBridge& bridge);
};

}  // namespace EngineSdkConverter::SDK
