/*
 * Plays the input through a decoder attached to a fresh scene object, runs four engine frames and
 * stops it, aborting when the reported state disagrees with the calls made.
 */
#include "media/MediaTypes.h"
#include "media/video/SandpiperVideoDecoder.h"
#include "platform/engine/Engine.h"
#include "platform/engine/object/SceneObject.h"
#include "platform/engine/services/Console.h"
#include "platform/ui/graphics/Graphic.h"
#include "platform/ui/layout/RectTransform.h"

extern "C" {
#include <libavutil/log.h>
}

#include <cstdint>
#include <cstdlib>
#include <span>

// Arbitrary bytes as a video: played for a few frames and stopped, or
// refused; never a crash, a hang or a leak.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The static's initialiser does the process-wide setup once, on the first input.
    static const bool ready = [] {
        Framework::RegisterMediaTypes();
        Engine::Console::SetEcho(false);
        av_log_set_level(AV_LOG_QUIET);
        return true;
    }();
    (void)ready;
    auto& object = Engine::SceneObject::Create("video");
    object.AddComponent<Engine::UI::RectTransform>();
    object.AddComponent<Engine::UI::RawImage>();
    auto& decoder = object.AddComponent<EngineFramework::SandpiperVideoDecoder>();
    const int result = decoder.PlayWithData(std::span<const std::uint8_t>(data, size));
    // A result of 0 means playback began, so the decoder must say it is playing. 1 and negative
    // values are accepted as refusals.
    if (result > 1) std::abort();
    if (result == 0 && !decoder.IsPlaying()) std::abort();
    for (int i = 0; i < 4; ++i) Engine::RunFrame();
    decoder.Stop();
    // Must hold after a refused start too, since Stop is called in both cases.
    if (decoder.IsPlaying()) std::abort();
    // Ends the run's engine state; the object and decoder references are not used after it.
    Engine::Reset();
    return 0;
}
