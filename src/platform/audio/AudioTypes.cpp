/*
 * Registers the audio types once per process, after the engine types, which include the base that
 * AudioSource names; concurrent callers wait until the first has finished.
 */
#include "platform/audio/AudioTypes.h"

#include "framework/base/Type.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/engine/EngineTypes.h"

#include <mutex>

namespace Engine {

void RegisterAudioTypes() {
    static std::once_flag once;
    std::call_once(once, [] {
        RegisterEngineTypes();
        Framework::RegisterType<AudioClip>("Engine.AudioClip");
        Framework::RegisterType<AudioSource, Behaviour>("Engine.AudioSource");
    });
}

}  // namespace Engine
