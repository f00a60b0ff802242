#pragma once

#include "framework/audio/IAudioAgentHelper.h"
#include "platform/engine/object/Behaviour.h"

namespace EngineFramework {

// The engine component behind one audio agent; agent templates carry one.
class AudioAgentHelperBase : public Engine::Behaviour, public Framework::Audio::IAudioAgentHelper {};

}  // namespace EngineFramework
