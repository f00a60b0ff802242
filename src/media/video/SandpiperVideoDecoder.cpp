/*
 * Plays a video held in memory by decoding it with FFmpeg on a separate thread and showing its Y,
 * U and V planes as three textures on an image. One frame at a time changes hands: the decode
 * thread sets _hasFrameReady, Update claims and uploads the frame, then signals
 * _frameDisplayedEvent so that decoding may go on. Between those two signals the decode thread
 * leaves the frame alone, which is why its pixels need no lock. Seeks are left as a request that
 * the decode thread applies between frames. Stop must end that thread before the Playback it uses
 * is freed.
 */
#include "media/video/SandpiperVideoDecoder.h"

#include "platform/audio/ffmpeg/FfmpegHolders.h"
#include "platform/engine/object/SceneObject.h"
#include "platform/engine/scene/Field.h"
#include "platform/engine/services/app/Application.h"
#include "platform/engine/services/Console.h"
#include "platform/engine/Time.h"
#include "platform/ui/graphics/Graphic.h"
#include "platform/ui/layout/RectTransform.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/imgutils.h>
#if CORVEL_HAS_SWSCALE
#include <libswscale/swscale.h>
#endif
}

#include <chrono>
#include <cmath>
#include <cstring>
#include <string>

namespace EngineFramework {

namespace {

// UpdateImageMaterial indexes this table with the integer value of alphaType, so the order must
// match that enum.
constexpr const char* kShaderNames[] = {"SandpiperVideo/YUV420P", "SandpiperVideo/YUV420P_Alpha_Right",
                                        "SandpiperVideo/YUV420P_Alpha_Bottom"};

struct CodecContextDeleter {
    void operator()(AVCodecContext* context) const noexcept { avcodec_free_context(&context); }
};
struct FrameDeleter {
    void operator()(AVFrame* frame) const noexcept { av_frame_free(&frame); }
};
struct PacketDeleter {
    void operator()(AVPacket* packet) const noexcept { av_packet_free(&packet); }
};
#if CORVEL_HAS_SWSCALE
struct ScaleDeleter {
    void operator()(SwsContext* context) const noexcept { sws_freeContext(context); }
};
#endif

// Full-range frames (yuvj420p of MJPEG and many phone recordings, or a full
// range flag) go through the converter: the shaders read limited range.
bool IsFullRange(const AVFrame& frame) {
    return frame.color_range == AVCOL_RANGE_JPEG || frame.format == AV_PIX_FMT_YUVJ420P ||
           frame.format == AV_PIX_FMT_YUVJ422P || frame.format == AV_PIX_FMT_YUVJ444P;
}

// A frame that passes is shown straight from the decoder's buffers. Others are converted first, or
// are dropped in a build without libswscale.
bool IsShaderReady(const AVFrame& frame) { return frame.format == AV_PIX_FMT_YUV420P && !IsFullRange(frame); }

#if CORVEL_HAS_SWSCALE
// The libswscale coefficient table of the frame's matrix; BT.601 when unset.
int ColorspaceOf(const AVFrame& frame) {
    switch (frame.colorspace) {
        case AVCOL_SPC_BT709: return SWS_CS_ITU709;
        case AVCOL_SPC_FCC: return SWS_CS_FCC;
        case AVCOL_SPC_SMPTE240M: return SWS_CS_SMPTE240M;
        case AVCOL_SPC_BT2020_NCL:
        case AVCOL_SPC_BT2020_CL: return SWS_CS_BT2020;
        default: return SWS_CS_ITU601;
    }
}
#endif

// Read errors in a row after which the stream counts as ended.
constexpr int kMaxReadFailures = 64;

}  // namespace

// What one playback holds, freed only after the decode thread ended.
struct SandpiperVideoDecoder::Playback {
    // Declared first and so destroyed last: members go in reverse order, which keeps the bytes
    // alive until the FFmpeg objects that read them are gone.
    std::shared_ptr<const Engine::TextAsset> owner;
    std::unique_ptr<Engine::Ffmpeg::MemoryInput> _bufferData;
    Engine::Ffmpeg::IoContextPtr _pAvioCtx;
    Engine::Ffmpeg::FormatContextPtr _pFormatContext;
    std::unique_ptr<AVCodecContext, CodecContextDeleter> _pVideoContext;
    std::unique_ptr<AVFrame, FrameDeleter> decoded;
    std::unique_ptr<AVFrame, FrameDeleter> converted;
    std::unique_ptr<AVPacket, PacketDeleter> _packet;
#if CORVEL_HAS_SWSCALE
    std::unique_ptr<SwsContext, ScaleDeleter> scale;
#endif
    // The frame handed over: `decoded`, or `converted` for other formats.
    AVFrame* _videoFrame = nullptr;
    // Borrowed from the format context and valid as long as that is.
    AVStream* stream = nullptr;
    int _videoStreamIndex = -1;
    // Set once the decoder was told that no more packets come. It accepts none after that until
    // SeekStream flushes it.
    bool draining = false;
    int readFailures = 0;  // in a row
    std::atomic<bool> abort{false};

    // FFmpeg polls this during blocking input work; a result of 1 makes it give up with
    // AVERROR_EXIT. That lets Stop join the decode thread without waiting for a long read.
    static int Interrupt(void* opaque) { return static_cast<Playback*>(opaque)->abort.load() ? 1 : 0; }
};

void SandpiperVideoDecoder::FrameEvent::Set() {
    {
        std::lock_guard lock(mMutex);
        // The flag remembers a signal that comes before the wait, so it is not lost. Several
        // signals before one wait count as one.
        mSet = true;
    }
    mCondition.notify_one();
}

void SandpiperVideoDecoder::FrameEvent::Wait() {
    std::unique_lock lock(mMutex);
    mCondition.wait(lock, [this] { return mSet; });
    // Waiting consumes the signal, so each pass of the decode loop needs a new one.
    mSet = false;
}

bool SandpiperVideoDecoder::FrameEvent::WaitFor(double seconds) {
    std::unique_lock lock(mMutex);
    // The predicate filters out spurious wake-ups. On a timeout the flag is left unset and the
    // result is false.
    if (!mCondition.wait_for(lock, std::chrono::duration<double>(seconds), [this] { return mSet; })) return false;
    mSet = false;
    return true;
}

void SandpiperVideoDecoder::FrameEvent::Reset() {
    std::lock_guard lock(mMutex);
    mSet = false;
}

SandpiperVideoDecoder::SandpiperVideoDecoder() = default;

SandpiperVideoDecoder::~SandpiperVideoDecoder() {
    // Destroying a std::thread that is still joinable terminates the program, so the decode thread
    // is joined here.
    Stop();
}

void SandpiperVideoDecoder::Start() {
    if (autoPlayOnStart && bytesFile) Play();
}

void SandpiperVideoDecoder::OnDestroy() {
    Stop();
    // Stop leaves the textures alone, so the last picture stays on the image until the component
    // is destroyed.
    _textureYUV = {};
}

void SandpiperVideoDecoder::Play() {
    if (!Engine::Application::IsPlaying()) return;
    PlayWithData();
    if (onPlayStart) onPlayStart->Invoke(this);
}

int SandpiperVideoDecoder::PlayWithData() {
    if (IsPlaying()) return 0;
    if (!bytesFile) return PlayWithData(std::span<const std::uint8_t>());
    // The decoder keeps the asset's bytes alive while it plays them.
    std::shared_ptr<const Engine::TextAsset> owner = bytesFile;
    const int result = PlayWithData(owner->Bytes());
    // The local reference covers the bytes until the playback takes it over. After a failed start
    // mPlayback is empty and the local reference simply ends.
    if (mPlayback) mPlayback->owner = std::move(owner);
    return result;
}

// Returns 0 on success or when something is already playing, otherwise a negative FFmpeg error or
// 1. This overload sets no owner for the bytes; the one without arguments adds it for an asset.
int SandpiperVideoDecoder::PlayWithData(std::span<const std::uint8_t> fileData) {
    if (IsPlaying()) return 0;
    if (!_textureYUV[0]) {
        // With no texture yet the image would show as a plain rectangle, so it is made
        // transparent. DisplayFrame restores the alpha when it creates the textures.
        if (auto* image = Image()) image->SetColor({1, 1, 1, 0});
    }
    mPlayback = std::make_unique<Playback>();
    Playback& p = *mPlayback;
    p._bufferData = std::make_unique<Engine::Ffmpeg::MemoryInput>(fileData);
    p._pAvioCtx = p._bufferData->MakeIoContext();
    if (!p._pAvioCtx) {
        Engine::Console::LogError("无法分配AVIO上下文");
        FreePlayback();
        return AVERROR(ENOMEM);
    }
    AVFormatContext* format = avformat_alloc_context();
    if (format == nullptr) {
        Engine::Console::LogError("无法分配AVIO上下文");
        FreePlayback();
        return AVERROR(ENOMEM);
    }
    format->pb = p._pAvioCtx.get();
    // Tells FFmpeg that the I/O context is supplied from outside, so closing the input does not
    // close it; _pAvioCtx keeps ownership.
    format->flags |= AVFMT_FLAG_CUSTOM_IO;
    format->interrupt_callback = {&Playback::Interrupt, &p};
    // On failure avformat_open_input frees the format context itself.
    const int opened = avformat_open_input(&format, nullptr, nullptr, nullptr);
    if (opened < 0) {
        Engine::Console::LogError("avformat_open_input failed: " + std::to_string(opened));
        FreePlayback();
        return opened;
    }
    p._pFormatContext.reset(format);
    const int result = InternalPlay();
    // InternalPlay starts the thread as its last step, so on failure nothing else is using the
    // playback.
    if (result != 0) FreePlayback();
    return result;
}

int SandpiperVideoDecoder::InternalPlay() {
    Playback& p = *mPlayback;
    AVFormatContext* format = p._pFormatContext.get();
    // The result is not needed: if probing found too little, the stream search or the decoder
    // setup below fails instead.
    avformat_find_stream_info(format, nullptr);
    const AVCodec* codec = nullptr;
    p._videoStreamIndex = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    if (p._videoStreamIndex < 0 || codec == nullptr) {
        Engine::Console::LogError("videoCodec is null");
        return 1;
    }
    p.stream = format->streams[p._videoStreamIndex];
    const AVCodecParameters* parameters = p.stream->codecpar;
    if (parameters->width > kMaxSide || parameters->height > kMaxSide) {
        Engine::Console::LogError("video of " + std::to_string(parameters->width) + "x" +
                                  std::to_string(parameters->height) + " is too large");
        return 1;
    }
    // Falls back from the average rate to the base rate and then to 25 frames per second, because
    // a rate of zero would break the division. At 25 the interval is 0.04 seconds; at 30000/1001
    // it is about 0.0334.
    AVRational rate = p.stream->avg_frame_rate;
    if (rate.num <= 0 || rate.den <= 0) rate = p.stream->r_frame_rate;
    if (rate.num <= 0 || rate.den <= 0) rate = {25, 1};
    _frameInterval = 1.0 / av_q2d(rate);

    p._pVideoContext.reset(avcodec_alloc_context3(codec));
    if (!p._pVideoContext) return AVERROR(ENOMEM);
    AVCodecContext* context = p._pVideoContext.get();
    int status = avcodec_parameters_to_context(context, parameters);
    if (status < 0) return status;
#if defined(__SANITIZE_THREAD__)
    // FFmpeg's own threads are not instrumented: under the thread sanitizer
    // only the hand-over between our decode thread and the main one runs.
    context->thread_count = 1;
#else
    // Zero lets FFmpeg choose the number of threads.
    context->thread_count = 0;
#endif
    context->thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
    status = avcodec_open2(context, codec, nullptr);
    if (status < 0) return status;

    // The container's own count is preferred. Without it the count is estimated: a duration of 10
    // seconds at 25 frames per second gives 250. Zero means the length is unknown.
    if (p.stream->nb_frames > 0) {
        _frameCount = p.stream->nb_frames;
    } else if (format->duration > 0) {
        _frameCount = static_cast<std::int64_t>(static_cast<double>(format->duration) / AV_TIME_BASE * av_q2d(rate));
    } else {
        _frameCount = 0;
    }
    p.decoded.reset(av_frame_alloc());
    p._packet.reset(av_packet_alloc());
    if (!p.decoded || !p._packet) return AVERROR(ENOMEM);
    p._videoFrame = p.decoded.get();

    _decodedFrameIndex = 0;
    _playFrameIndex = 0;
    _timeAccumulated = 0;
    // A first frame the decoder rejected is never shown: the decode thread
    // goes on at once to find one.
    const bool first = DecodeNextFrame();
    // The first frame was decoded on the calling thread, so its size is known before playback
    // begins. The event then starts unset and the decode thread waits until Update has shown that
    // frame; without a first frame it starts set.
    if (first) {
        RememberFrameSize(*p._videoFrame);
        if (Image() != nullptr) UpdateImageSize();
        _frameDisplayedEvent.Reset();
    } else {
        _frameDisplayedEvent.Set();
    }
    _hasFrameReady.store(first ? 1 : 0);
    // Set before the thread starts, because DecodeLoop checks it first and would otherwise leave
    // at once.
    _isPlaying.store(true);
    _isPause = false;
    _decodeThread = std::thread([this] { DecodeLoop(); });
    return 0;
}

// Asks the decoder for a finished frame and feeds it packets until one comes out. On success
// _videoFrame points to a limited-range YUV420P frame and _decodedFrameIndex holds its number.
// False covers the end of the stream, errors, an interrupt and frames that cannot be shown.
bool SandpiperVideoDecoder::DecodeNextFrame() {
    Playback& p = *mPlayback;
    AVCodecContext* context = p._pVideoContext.get();
    AVFrame* frame = p.decoded.get();
    while (true) {
        const int received = avcodec_receive_frame(context, frame);
        if (received == 0) break;
        // EAGAIN means the decoder wants more input. While draining there is none to give, so it
        // counts as the end.
        if (received != AVERROR(EAGAIN) || p.draining) return false;
        const int read = av_read_frame(p._pFormatContext.get(), p._packet.get());
        // Some demuxers keep failing at the end of damaged input and never
        // say EOF: a long run of errors ends the stream too.
        if (read >= 0) p.readFailures = 0;
        const bool ended = read == AVERROR_EOF ||
                           (read < 0 && read != AVERROR_EXIT && ++p.readFailures >= kMaxReadFailures);
        if (ended) {
            // A null packet starts draining: frames the decoder still holds for reordering or in
            // its worker threads come out before it reports the end.
            const int sent = avcodec_send_packet(context, nullptr);
            p.draining = true;
            if (sent < 0 && sent != AVERROR(EAGAIN)) return false;
            continue;
        }
        // Interrupted: the loop ends at once.
        if (read == AVERROR_EXIT || p.abort.load()) return false;
        if (read < 0) continue;
        // Packets of other streams, such as audio, are dropped. Each packet read must be
        // unreferenced before the next read, or its buffer leaks.
        if (p._packet->stream_index != p._videoStreamIndex) {
            av_packet_unref(p._packet.get());
            continue;
        }
        const int sent = avcodec_send_packet(context, p._packet.get());
        av_packet_unref(p._packet.get());
        if (sent < 0 && sent != AVERROR(EAGAIN)) return false;
    }
    // Checked per frame as well as in InternalPlay, because the size can change in the middle of a
    // stream.
    if (frame->width <= 0 || frame->height <= 0 || frame->width > kMaxSide || frame->height > kMaxSide) return false;
    if (IsShaderReady(*frame)) {
        p._videoFrame = frame;
    } else {
#if CORVEL_HAS_SWSCALE
        if (!p.converted) p.converted.reset(av_frame_alloc());
        AVFrame* out = p.converted.get();
        // The output buffers are reused while the size stays the same. Overwriting them is fine
        // because the previous picture has already been uploaded.
        if (out->width != frame->width || out->height != frame->height) {
            av_frame_unref(out);
            out->format = AV_PIX_FMT_YUV420P;
            out->width = frame->width;
            out->height = frame->height;
            if (av_frame_get_buffer(out, 0) < 0) return false;
        }
        // sws_getCachedContext either returns the context it was given or frees it and makes a new
        // one. Ownership is therefore released to it and taken back from the result; keeping the
        // old pointer could free it twice.
        p.scale.reset(sws_getCachedContext(p.scale.release(), frame->width, frame->height,
                                           static_cast<AVPixelFormat>(frame->format), frame->width, frame->height,
                                           AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr, nullptr, nullptr));
        if (!p.scale) return false;
        // Same matrix out as in; full range in becomes limited range out.
        const int* coefficients = sws_getCoefficients(ColorspaceOf(*frame));
        // Brightness stays at 0, and 1 << 16 is 1.0 in 16.16 fixed point, so contrast and
        // saturation are unchanged.
        sws_setColorspaceDetails(p.scale.get(), coefficients, IsFullRange(*frame) ? 1 : 0, coefficients, 0, 0, 1 << 16,
                                 1 << 16);
        sws_scale(p.scale.get(), frame->data, frame->linesize, 0, frame->height, out->data, out->linesize);
        out->best_effort_timestamp = frame->best_effort_timestamp;
        out->pkt_duration = frame->pkt_duration;
        p._videoFrame = out;
#else
        // No converter here: the frame is not shown.
        return false;
#endif
    }
    const std::int64_t start = p.stream->start_time == AV_NOPTS_VALUE ? 0 : p.stream->start_time;
    const std::int64_t duration = frame->pkt_duration;
    const std::int64_t timestamp = frame->best_effort_timestamp;
    std::int64_t index = 1;
    // Frames count from 1: a timestamp of 3072 with start 0 and duration 1024 gives 3 + 1 = 4.
    // Without a usable duration or timestamp the index stays 1.
    if (duration > 0 && timestamp != AV_NOPTS_VALUE) index = (timestamp - start) / duration + 1;
    _decodedFrameIndex.store(index);
    return true;
}

// Each pass waits until the last frame was shown, applies a pending seek, decodes one frame and
// publishes it. At the end of the stream it rewinds and tries again, so playback loops until Stop
// clears _isPlaying.
void SandpiperVideoDecoder::DecodeLoop() {
    bool retry = false;
    while (_isPlaying.load()) {
        // After a pass with no frame the thread waits one frame interval at
        // most, so a broken stream does not spin.
        if (retry) {
            _frameDisplayedEvent.WaitFor(_frameInterval);
        } else {
            _frameDisplayedEvent.Wait();
        }
        // Stop clears the flag and then signals the event, so a wake-up may mean leaving and not
        // decoding.
        if (!_isPlaying.load()) break;
        ApplyPendingSeek();
        if (DecodeNextFrame()) {
            retry = false;
            // Stored last: once Update sees 1 it reads the frame and its index, so both must be
            // complete.
            _hasFrameReady.store(1);
            continue;
        }
        // An interrupted decode also returns false and must not be taken for the end of the
        // stream.
        if (!_isPlaying.load()) break;
        // The end of the stream: loop from the first frame at once.
        SeekStream(0);
        if (DecodeNextFrame()) {
            retry = false;
            _hasFrameReady.store(1);
        } else {
            SeekStream(0);
            retry = true;
        }
    }
}

// The timestamp is in the stream's time base. Since it is also the upper bound, the seek lands on
// a position at or before it, and frames are shown from there without skipping ahead to the exact
// target. Once the decode thread runs, calls must come from that thread, as it uses both contexts
// without a lock.
void SandpiperVideoDecoder::SeekStream(std::int64_t timestamp) {
    Playback& p = *mPlayback;
    avformat_seek_file(p._pFormatContext.get(), p._videoStreamIndex, INT64_MIN, timestamp, timestamp,
                       AVSEEK_FLAG_BACKWARD);
    // Discards frames decoded from the old position and ends draining, so the two fields below
    // have to be reset with it.
    avcodec_flush_buffers(p._pVideoContext.get());
    p.draining = false;
    p.readFailures = 0;
}

void SandpiperVideoDecoder::ApplyPendingSeek() {
    std::optional<std::int64_t> target;
    {
        std::lock_guard lock(mSeekMutex);
        // Taking the value out under the lock applies each request once. The seek itself runs
        // after unlocking, so a caller of Seek does not wait for it.
        target = std::exchange(mPendingSeek, std::nullopt);
    }
    if (target) SeekStream(*target);
}

void SandpiperVideoDecoder::RequestSeek(std::int64_t timestamp) {
    std::lock_guard lock(mSeekMutex);
    // A newer request replaces one not yet applied. A frame already waiting is still shown first,
    // and while paused that holds the seek back as well.
    mPendingSeek = timestamp;
}

void SandpiperVideoDecoder::Seek(double ms) {
    if (!IsPlaying() || !mPlayback) return;
    const AVStream* stream = mPlayback->stream;
    const std::int64_t start = stream->start_time == AV_NOPTS_VALUE ? 0 : stream->start_time;
    // Converts milliseconds to stream ticks: with a time base of 1/90000, 1500 ms become 135000
    // ticks. Streams need not start at 0, so the start time is added.
    RequestSeek(start + av_rescale_q(static_cast<std::int64_t>(ms), AVRational{1, 1000}, stream->time_base));
}

void SandpiperVideoDecoder::SeekToFrame(std::int64_t frame) {
    if (!IsPlaying() || !mPlayback) return;
    const AVStream* stream = mPlayback->stream;
    const std::int64_t start = stream->start_time == AV_NOPTS_VALUE ? 0 : stream->start_time;
    // Frame n (from 1) starts (n - 1) frame intervals in.
    const double seconds = static_cast<double>(std::max<std::int64_t>(frame - 1, 0)) * _frameInterval;
    // Rounded, because the product can fall just short of a whole tick and truncation would then
    // pick the tick before.
    RequestSeek(start + static_cast<std::int64_t>(std::llround(seconds / av_q2d(stream->time_base))));
}

void SandpiperVideoDecoder::SetPlayFrameIndex(std::int64_t frame) {
    if (frame == _playFrameIndex) return;
    _playFrameIndex = frame;
    SeekToFrame(frame);
}

void SandpiperVideoDecoder::Pause() {
    if (!Engine::Application::IsPlaying()) return;
    _isPause = true;
}

void SandpiperVideoDecoder::Resume() {
    if (!Engine::Application::IsPlaying()) return;
    _isPause = false;
}

void SandpiperVideoDecoder::Stop() {
    if (!IsPlaying()) return;
    // The order matters. The abort flag ends a blocking read, clearing _isPlaying tells the loop
    // to leave, and the signal then wakes it if it is waiting; signalled before the flag was
    // cleared, the thread could go back to waiting and the join would hang.
    mPlayback->abort.store(true);
    _isPlaying.store(false);
    _frameDisplayedEvent.Set();
    if (_decodeThread.joinable()) _decodeThread.join();
    // Safe to free only after the join, since the decode thread uses the playback without a lock.
    FreePlayback();
    _hasFrameReady.store(0);
    _frameDisplayedEvent.Reset();
    std::lock_guard lock(mSeekMutex);
    // A seek left over from this video must not be applied to the next one.
    mPendingSeek.reset();
}

void SandpiperVideoDecoder::FreePlayback() {
    if (!mPlayback) return;
    // The input first: it reads through the I/O context.
    mPlayback->_pFormatContext.reset();
    mPlayback.reset();
}

void SandpiperVideoDecoder::Update() {
    if (!IsPlaying() || _isPause) return;
    // Scaled by the play speed, so at speed 2 the time for the next frame comes twice as fast.
    _timeAccumulated += Engine::Time::DeltaTime() * _playSpeed;
    if (_timeAccumulated < _frameInterval) return;
    std::int64_t ready = 1;
    // The exchange claims the frame once and fails if none is ready. With an interval of 0.04 and
    // 0.1 seconds gathered, one frame leaves 0.06 and a second leaves 0.02. If the second is not
    // decoded yet, the time is kept and later updates catch up.
    while (_hasFrameReady.compare_exchange_strong(ready, 0)) {
        DisplayFrame();
        _timeAccumulated -= _frameInterval;
        _frameDisplayedEvent.Set();
        if (_timeAccumulated < _frameInterval) break;
        ready = 1;
    }
}

void SandpiperVideoDecoder::DisplayFrame() {
    const AVFrame* frame = mPlayback->_videoFrame;
    // A bottom-up frame has a negative line size and cannot be uploaded as one block, so it is
    // skipped.
    if (frame == nullptr || frame->linesize[0] <= 0 || frame->data[0] == nullptr) return;
    // The texture is as wide as the line size, padding included, so a plane can be copied whole
    // instead of row by row. A new line size or height needs new textures.
    if (!_textureYUV[0] || _textureYUV[0]->Width() != static_cast<std::uint32_t>(frame->linesize[0]) ||
        _textureYUV[0]->Height() != static_cast<std::uint32_t>(frame->height)) {
        InitTextures();
        if (auto* image = Image()) image->SetColor({1, 1, 1, 1});
    }
    for (int i = 0; i < TextureCount; ++i) {
        Engine::Texture2D& texture = *_textureYUV[i];
        texture.LoadRawTextureData({frame->data[i], texture.GetRawTextureData().size()});
        texture.Apply(false, false);
    }
    // Still the index of the frame just uploaded, because the decode thread waits until Update
    // signals the event.
    _playFrameIndex = _decodedFrameIndex.load();
}

void SandpiperVideoDecoder::InitTextures() {
    const AVFrame* frame = mPlayback->_videoFrame;
    // Rounded up, as 4:2:0 chroma covers an odd last row too: a height of 405 gives 203 chroma
    // rows.
    const auto chromaHeight = static_cast<std::uint32_t>((frame->height + 1) / 2);
    _textureYUV[0] = std::make_shared<Engine::Texture2D>("VideoY", frame->linesize[0], frame->height,
                                                         Engine::TextureFormat::Alpha8);
    _textureYUV[1] = std::make_shared<Engine::Texture2D>("VideoU", frame->linesize[1], chromaHeight,
                                                         Engine::TextureFormat::Alpha8);
    _textureYUV[2] = std::make_shared<Engine::Texture2D>("VideoV", frame->linesize[2], chromaHeight,
                                                         Engine::TextureFormat::Alpha8);
    // Must come before the material and size updates below, which read these members.
    RememberFrameSize(*frame);
    for (int i = 0; i < TextureCount; ++i)
        _textureYUVSize[i] = static_cast<std::int32_t>(_textureYUV[i]->GetRawTextureData().size());
    if (auto* image = Image()) {
        image->SetTexture(_textureYUV[0]);
        UpdateImageMaterial();
        UpdateImageSize();
    }
}

void SandpiperVideoDecoder::RememberFrameSize(const AVFrame& frame) {
    // The valid width is the visible picture, while _videoWidth includes the padding of each line.
    // For a picture 1080 wide in lines of 1152 bytes the ratio is 0.9375.
    _videoValidWidth = frame.width;
    _videoHeight = frame.height;
    _videoWidth = frame.linesize[0];
}

void SandpiperVideoDecoder::UpdateImageSize() {
    auto* image = Image();
    if (image == nullptr) return;
    if (!disableAutoSize && mPlayback && _videoValidWidth > 0) {
        image->SetNativeSize();
        auto width = static_cast<float>(_videoValidWidth);
        auto height = static_cast<float>(_videoHeight);
        // With the alpha mask beside the picture, half the width is visible: 1600x400 is shown as
        // 800x400. A mask below halves the height in the same way.
        if (alphaType == PlayAlphaType::RightSide) width = static_cast<float>(_videoValidWidth / 2);
        if (alphaType == PlayAlphaType::BottomSide) height = static_cast<float>(_videoHeight / 2);
        if (auto* rect = image->GetRectTransform()) rect->SetSizeDelta({width, height});
    }
    // Cuts the line padding off the right edge, which would otherwise show as a stripe.
    if (_videoWidth > 0) image->SetUVRect({0, 0, static_cast<float>(_videoValidWidth) / static_cast<float>(_videoWidth), 1});
}

void SandpiperVideoDecoder::UpdateImageMaterial() {
    auto* image = Image();
    if (image == nullptr) return;
    const std::string shaderName = kShaderNames[static_cast<int>(alphaType)];
    std::shared_ptr<Engine::Material> material = image->Material();
    // The current material is kept if it already uses the right shader, so its other settings
    // survive.
    if (!material || material->ShaderName() != shaderName) {
        if (auto shader = Engine::Shader::Find(shaderName)) {
            material = std::make_shared<Engine::Material>(std::move(shader));
        } else {
            material = std::make_shared<Engine::Material>(shaderName, shaderName);
        }
    }
    if (alphaType == PlayAlphaType::RightSide && _videoWidth > 0) {
        material->SetFloat("_ValidWidthRatio", static_cast<float>(_videoValidWidth) / static_cast<float>(_videoWidth));
    }
    material->SetFloat("_UseUIAlphaClip", 1);
    // The Y plane is the image's own texture; the two chroma planes reach the shader through the
    // material.
    material->SetTexture("_UTex", _textureYUV[1]);
    material->SetTexture("_VTex", _textureYUV[2]);
    SetupTransitionEffect(*material);
    image->SetMaterial(std::move(material));
}

void SandpiperVideoDecoder::SetupTransitionEffect(Engine::Material& material) const {
    // The properties are tested first, since the material in use may lack the transition effect.
    if (material.HasProperty("_TransitionTex")) {
        material.SetTexture("_TransitionTex", transitionTex);
        material.SetTextureOffset("_TransitionTex", transitionTexOffset);
        material.SetTextureScale("_TransitionTex", transitionTexScale);
    }
    if (material.HasProperty("_TransitionRate")) material.SetFloat("_TransitionRate", transitionRate);
    // Inverted on purpose of the value passed: true gives 0 and false gives 1.
    if (material.HasProperty("_TransitionReverse")) material.SetFloat("_TransitionReverse", transitionReverse ? 0.0f : 1.0f);
    if (material.HasProperty("_UVMask")) material.SetVector("_UVMask", transitionTexUIMask);
}

void SandpiperVideoDecoder::SetAlphaType(PlayAlphaType value) {
    alphaType = value;
    // Before the first textures exist the value is just stored; InitTextures applies it later.
    if (_textureYUV[0] && Image() != nullptr) {
        UpdateImageMaterial();
        UpdateImageSize();
    }
}

void SandpiperVideoDecoder::AddOnPlayStart(PlayStartHandler listener) {
    // Created with the first listener, so a null pointer means that nobody ever subscribed.
    if (!onPlayStart) onPlayStart = std::make_unique<Framework::MulticastDelegate<void(SandpiperVideoDecoder*)>>();
    onPlayStart->Add(listener);
}

void SandpiperVideoDecoder::RemoveOnPlayStart(PlayStartHandler listener) {
    if (onPlayStart) onPlayStart->Remove(listener);
}

Engine::UI::RawImage* SandpiperVideoDecoder::Image() const { return GetComponent<Engine::UI::RawImage>(); }

void SandpiperVideoDecoder::Register() {
    static const char* properties[] = {"_MainTex",      "_ValidWidthRatio",  "_UseUIAlphaClip", "_UTex",  "_VTex",
                                       "_TransitionTex", "_TransitionRate", "_TransitionReverse", "_UVMask"};
    for (const char* name : kShaderNames) {
        // Each shader gets the same property list. The names must match those set in
        // UpdateImageMaterial and SetupTransitionEffect, and the shaders must be added before
        // Shader::Find can return them.
        Engine::Shader::Add(std::make_shared<Engine::Shader>(
            name, std::vector<std::string>(std::begin(properties), std::end(properties))));
    }
    Framework::RegisterType<SandpiperVideoDecoder, Engine::Behaviour>("EngineFramework.SandpiperVideoDecoder")
        .AddField(Engine::Field<&SandpiperVideoDecoder::autoPlayOnStart>("autoPlayOnStart"))
        .AddField(Engine::Field<&SandpiperVideoDecoder::disableAutoSize>("disableAutoSize"))
        .AddField(Engine::Field<&SandpiperVideoDecoder::transitionRate>("transitionRate"))
        .AddField(Engine::Field<&SandpiperVideoDecoder::transitionReverse>("transitionReverse"));
}

}  // namespace EngineFramework
