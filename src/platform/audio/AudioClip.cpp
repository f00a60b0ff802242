/*
 * Stores a clip's description unchecked, and where CORVEL_HAS_FFMPEG is unset or 0 supplies a
 * FromBytes that raises whatever the bytes are, so callers still link.
 */
#include "platform/audio/AudioClip.h"

#include "framework/base/Exceptions.h"

#include <utility>

namespace Engine {

AudioClip::AudioClip(std::string name, float length, std::int32_t frequency, std::int32_t channels)
    : mName(std::move(name)), mLength(length), mFrequency(frequency), mChannels(channels) {}

#if !CORVEL_HAS_FFMPEG
std::shared_ptr<AudioClip> AudioClip::FromBytes(std::string, std::span<const std::uint8_t>) {
    throw Framework::InvalidOperationException("Clips are read from files only where FFmpeg is installed.");
}
#endif

}  // namespace Engine
