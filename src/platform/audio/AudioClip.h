#pragma once

#include "framework/base/Object.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace Engine {

// A sound clip as the engine describes it: name, length, sample rate and
// channel count. No samples are kept; nothing here is mixed or heard.
class AudioClip final : public Framework::Object {
public:
    AudioClip(std::string name, float length, std::int32_t frequency, std::int32_t channels);
    // A clip described by a file's bytes (WAV, Ogg: what FFmpeg demuxes),
    // read in memory; nothing is decoded. FormatException for bytes that are
    // no audio file. Built where FFmpeg is installed; elsewhere it raises
    // InvalidOperationException.
    static std::shared_ptr<AudioClip> FromBytes(std::string name, std::span<const std::uint8_t> bytes);

    const std::string& Name() const noexcept { return mName; }
    // Seconds.
    float Length() const noexcept { return mLength; }
    // Samples per second.
    std::int32_t Frequency() const noexcept { return mFrequency; }
    std::int32_t Channels() const noexcept { return mChannels; }

private:
    std::string mName;
    float mLength;
    std::int32_t mFrequency;
    std::int32_t mChannels;
};

}  // namespace Engine
