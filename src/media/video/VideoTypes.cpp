/*
 * Registers the decoder, then the fallback player that drives it, through one call at startup.
 */
#include "media/video/VideoTypes.h"

#include "media/video/SandpiperVideoDecoder.h"
#include "media/video/VideoFallbackPlayer.h"

namespace EngineFramework {

void RegisterVideoTypes() {
    SandpiperVideoDecoder::Register();
    Framework::Engine::VideoFallback::VideoFallbackPlayer::Register();
}

}  // namespace EngineFramework
