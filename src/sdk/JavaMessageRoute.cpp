/*
 * Installs a receiver on the Java bridge that copies the three views into strings and forwards
 * them to the engine's message dispatch.
 */
#include "sdk/JavaMessageRoute.h"

#include "platform/engine/Engine.h"

#include <string>

namespace EngineSdkConverter::SDK {

void JavaMessageRoute::Connect(Java::IJavaBridge& bridge) {
    bridge.SetMessageReceiver([](std::string_view objectName, std::string_view methodName, std::string_view message) {
        Engine::SendMessage(std::string(objectName), std::string(methodName), std::string(message));
    });
}

}  // namespace EngineSdkConverter::SDK
