#include "framework/base/Exceptions.h"
#include "platform/audio/AudioClip.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <span>

// Arbitrary bytes as a clip file: a clip with a sane description, or a
// refusal; never a crash or a leak.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        const auto clip = Engine::AudioClip::FromBytes("fuzz", std::span<const std::uint8_t>(data, size));
        if (clip->Frequency() <= 0 || clip->Channels() <= 0 || !(clip->Length() >= 0)) std::abort();
    } catch (const Framework::Exception&) {
    }
    return 0;
}
