/*
 * Turns a file's bytes into a clip description: the bytes are wrapped in an I/O context, FFmpeg
 * opens it, and the best audio stream supplies rate, channels and length.
 */
#include "platform/audio/AudioClip.h"

#include "framework/base/Exceptions.h"
#include "platform/audio/ffmpeg/FfmpegHolders.h"

#include <utility>

namespace Engine {

std::shared_ptr<AudioClip> AudioClip::FromBytes(std::string name, std::span<const std::uint8_t> bytes) {
    // The order of these locals matters: they are destroyed in reverse, so the format closes
    // before its I/O context is freed, and that before the input it points to.
    Ffmpeg::MemoryInput input(bytes);
    const Ffmpeg::IoContextPtr io = input.MakeIoContext();
    if (!io) throw Framework::InvalidOperationException("No memory for the clip reader.");
    const Ffmpeg::FormatContextPtr format = Ffmpeg::OpenInput(*io);
    if (!format) throw Framework::FormatException("Clip '" + name + "' is no audio file that can be read.");
    const int index = av_find_best_stream(format.get(), AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (index < 0) throw Framework::FormatException("Clip '" + name + "' holds no audio stream.");
    const AVStream& stream = *format->streams[index];
    double length = 0;
    // A stream counts its duration in its own time base: 96000 ticks of 1/48000 s are 2 s. Without
    // one the container's duration in microseconds is used; with neither the length stays 0.
    if (stream.duration != AV_NOPTS_VALUE && stream.duration > 0) {
        length = static_cast<double>(stream.duration) * av_q2d(stream.time_base);
    } else if (format->duration != AV_NOPTS_VALUE && format->duration > 0) {
        length = static_cast<double>(format->duration) / AV_TIME_BASE;
    }
    const int frequency = stream.codecpar->sample_rate;
    const int channels = stream.codecpar->ch_layout.nb_channels;
    if (frequency <= 0 || channels <= 0) throw Framework::FormatException("Clip '" + name + "' has no sample format.");
    return std::make_shared<AudioClip>(std::move(name), static_cast<float>(length), frequency, channels);
}

}  // namespace Engine
