#include "platform/audio/AudioClip.h"

#include <utility>

namespace Engine {

AudioClip::AudioClip(std::string name, float length, std::int32_t frequency, std::int32_t channels)
    : mName(std::move(name)), mLength(length), mFrequency(frequency), mChannels(channels) {}

}  // namespace Engine
