#pragma once

#include "framework/http/IHttpHelper.h"
#include "platform/engine/object/Behaviour.h"

namespace EngineFramework {

// Base of the transports that live in the scene as components.
class HttpHelperBase : public Engine::Behaviour, public Framework::Http::IHttpHelper {
protected:
    HttpHelperBase() = default;
};

}  // namespace EngineFramework
