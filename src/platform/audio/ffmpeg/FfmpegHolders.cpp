/*
 * Lets FFmpeg read a file that lies in memory. MakeIoContext gives FFmpeg the address of the
 * MemoryInput, Read and Seek get it back as `opaque` and move the position they share, and
 * OpenInput builds a format context on top. The MemoryInput must therefore outlive the I/O
 * context.
 */
#include "platform/audio/ffmpeg/FfmpegHolders.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace Engine::Ffmpeg {

namespace {

constexpr int kBufferSize = 4096;

}  // namespace

IoContextPtr MemoryInput::MakeIoContext() {
    auto* buffer = static_cast<unsigned char*>(av_malloc(kBufferSize));
    if (buffer == nullptr) return nullptr;
    AVIOContext* io = avio_alloc_context(buffer, kBufferSize, 0, this, &MemoryInput::Read, nullptr, &MemoryInput::Seek);
    // Without a context the buffer still belongs to this method; otherwise the context's deleter
    // frees it.
    if (io == nullptr) av_free(buffer);
    return IoContextPtr(io);
}

int MemoryInput::Read(void* opaque, std::uint8_t* buffer, int size) {
    auto& input = *static_cast<MemoryInput*>(opaque);
    // The position never exceeds the size, since Seek refuses such targets, so this subtraction
    // cannot wrap.
    const std::size_t left = input.mBytes.size() - input.mPosition;
    if (left == 0 || size <= 0) return AVERROR_EOF;
    const std::size_t count = std::min(left, static_cast<std::size_t>(size));
    std::memcpy(buffer, input.mBytes.data() + input.mPosition, count);
    input.mPosition += count;
    return static_cast<int>(count);
}

std::int64_t MemoryInput::Seek(void* opaque, std::int64_t offset, int whence) {
    auto& input = *static_cast<MemoryInput*>(opaque);
    const auto size = static_cast<std::int64_t>(input.mBytes.size());
    // AVSEEK_SIZE asks only for the length and moves nothing. AVSEEK_FORCE is masked off below, as
    // it does not change the target.
    if ((whence & AVSEEK_SIZE) != 0) return size;
    std::int64_t target = 0;
    switch (whence & ~AVSEEK_FORCE) {
        case SEEK_SET: target = offset; break;
        case SEEK_CUR: target = static_cast<std::int64_t>(input.mPosition) + offset; break;
        case SEEK_END: target = size + offset; break;
        default: return AVERROR(EINVAL);
    }
    // The end itself is a valid target, after which Read reports the end of file. With 10 bytes,
    // SEEK_END and -4 lead to 6, while +1 is refused.
    if (target < 0 || target > size) return AVERROR(EINVAL);
    input.mPosition = static_cast<std::size_t>(target);
    return target;
}

FormatContextPtr OpenInput(AVIOContext& io) {
    AVFormatContext* raw = avformat_alloc_context();
    if (raw == nullptr) return nullptr;
    raw->pb = &io;
    // Marks the I/O context as the caller's, so closing the input leaves it alone.
    raw->flags |= AVFMT_FLAG_CUSTOM_IO;
    // On failure avformat_open_input frees the context itself.
    if (avformat_open_input(&raw, nullptr, nullptr, nullptr) < 0) return nullptr;
    FormatContextPtr format(raw);
    if (avformat_find_stream_info(format.get(), nullptr) < 0) return nullptr;
    return format;
}

}  // namespace Engine::Ffmpeg
