#pragma once

extern "C" {
#include <libavformat/avformat.h>
#include <libavformat/avio.h>
#include <libavutil/mem.h>
}

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace Engine::Ffmpeg {

// Frees an I/O context with the buffer it holds at that moment (FFmpeg may
// replace the one it was given).
struct IoContextDeleter {
    void operator()(AVIOContext* io) const noexcept {
        if (io == nullptr) return;
        av_freep(&io->buffer);
        avio_context_free(&io);
    }
};
using IoContextPtr = std::unique_ptr<AVIOContext, IoContextDeleter>;

// Closes an opened input; its custom I/O context stays with its own holder.
struct FormatContextDeleter {
    void operator()(AVFormatContext* format) const noexcept { avformat_close_input(&format); }
};
using FormatContextPtr = std::unique_ptr<AVFormatContext, FormatContextDeleter>;

// Bytes in memory read through an I/O context; they must outlive it.
class MemoryInput {
public:
    explicit MemoryInput(std::span<const std::uint8_t> bytes) : mBytes(bytes) {}
    MemoryInput(const MemoryInput&) = delete;
    MemoryInput& operator=(const MemoryInput&) = delete;

    // A read-only, seekable I/O context over the bytes; none when out of memory.
    IoContextPtr MakeIoContext();

private:
    static int Read(void* opaque, std::uint8_t* buffer, int size);
    static std::int64_t Seek(void* opaque, std::int64_t offset, int whence);

    std::span<const std::uint8_t> mBytes;
    std::size_t mPosition = 0;
};

// An input opened over `io` (which must outlive it) with its stream
// information read; none when the bytes are no media file FFmpeg knows.
FormatContextPtr OpenInput(AVIOContext& io);

}  // namespace Engine::Ffmpeg
