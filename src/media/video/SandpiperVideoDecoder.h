#pragma once

#include "framework/base/Delegate.h"
#include "platform/engine/asset/Material.h"
#include "platform/engine/asset/Texture2D.h"
#include "platform/engine/math/Vector2.h"
#include "platform/engine/object/Behaviour.h"
#include "platform/engine/services/storage/BuiltinResources.h"

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <thread>

struct AVFrame;

namespace Engine::UI {
class RawImage;
}

namespace EngineFramework {

enum class PlayAlphaType { None = 0, RightSide = 1, BottomSide = 2 };

// Plays a silent, endlessly looping video held in memory on the texture
// image of its object: one thread decodes, the main thread uploads the Y, U
// and V planes into three single-channel textures that the video shaders
// turn into colour. Exactly one frame is handed over at a time.
class SandpiperVideoDecoder final : public Engine::Behaviour {
public:
    using PlayStartHandler = Framework::Delegate<void(SandpiperVideoDecoder*)>;
    static constexpr int TextureCount = 3;
    // Streams larger on a side are refused at start.
    static constexpr int kMaxSide = 8192;

    SandpiperVideoDecoder();
    ~SandpiperVideoDecoder() override;

    // Plays bytesFile and then raises onPlayStart, whatever the result.
    void Play();
    int PlayWithData();
    // 0 playing (or already playing), 1 no video stream or decoder, else a
    // negative FFmpeg code. The bytes must stay valid until Stop.
    int PlayWithData(std::span<const std::uint8_t> fileData);
    // Waits for the decode thread before anything is freed.
    void Stop();
    void Pause();
    void Resume();
    void Seek(double ms);
    void SeekToFrame(std::int64_t frame);
    std::int64_t PlayFrameIndex() const noexcept { return _playFrameIndex; }
    void SetPlayFrameIndex(std::int64_t frame);
    void SetPlaySpeed(float speed) noexcept { _playSpeed = speed; }
    PlayAlphaType AlphaType() const noexcept { return alphaType; }
    void SetAlphaType(PlayAlphaType value);
    void AddOnPlayStart(PlayStartHandler listener);
    void RemoveOnPlayStart(PlayStartHandler listener);
    bool DisableAutoSize() const noexcept { return disableAutoSize; }
    void SetDisableAutoSize(bool value) noexcept { disableAutoSize = value; }

    bool IsPlaying() const noexcept { return _isPlaying.load(); }
    bool IsPaused() const noexcept { return _isPause; }
    double FrameInterval() const noexcept { return _frameInterval; }
    std::int64_t FrameCount() const noexcept { return _frameCount; }
    // Y, U, V; none before the first frame is shown.
    const std::shared_ptr<Engine::Texture2D>& Texture(int plane) const { return _textureYUV.at(plane); }
    // True once a decoded frame waits to be shown.
    bool HasFrameReady() const noexcept { return _hasFrameReady.load() == 1; }

    std::shared_ptr<Engine::TextAsset> bytesFile;
    bool autoPlayOnStart = false;
    bool disableAutoSize = false;
    PlayAlphaType alphaType = PlayAlphaType::None;
    std::shared_ptr<Engine::Texture2D> transitionTex;
    Engine::Vector2 transitionTexOffset{0, 0};
    Engine::Vector2 transitionTexScale{1, 1};
    float transitionRate = 0.5f;
    bool transitionReverse = false;
    Engine::Vector4 transitionTexUIMask{0, 1, 0, 1};

    static void Register();

protected:
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    struct Playback;

    // An auto-reset event: one Set releases one wait.
    class FrameEvent {
    public:
        void Set();
        void Wait();
        // False when the time ran out.
        bool WaitFor(double seconds);
        void Reset();

    private:
        std::mutex mMutex;
        std::condition_variable mCondition;
        bool mSet = false;
    };

    int InternalPlay();
    bool DecodeNextFrame();
    void DecodeLoop();
    void SeekStream(std::int64_t timestamp);
    void ApplyPendingSeek();
    void RequestSeek(std::int64_t timestamp);
    void DisplayFrame();
    void InitTextures();
    void RememberFrameSize(const AVFrame& frame);
    void UpdateImageSize();
    void UpdateImageMaterial();
    void SetupTransitionEffect(Engine::Material& material) const;
    void FreePlayback();
    Engine::UI::RawImage* Image() const;

    std::unique_ptr<Playback> mPlayback;
    std::array<std::shared_ptr<Engine::Texture2D>, TextureCount> _textureYUV;
    std::array<std::int32_t, TextureCount> _textureYUVSize{};
    double _timeAccumulated = 0;
    double _frameInterval = 0.04;
    std::thread _decodeThread;
    std::atomic<std::int64_t> _hasFrameReady{0};
    FrameEvent _frameDisplayedEvent;
    std::atomic<bool> _isPlaying{false};
    bool _isPause = false;
    std::int32_t _videoWidth = 0;
    std::int32_t _videoValidWidth = 0;
    // Size of the frame on show, kept on the main thread: the decode thread
    // rewrites the frame while the next one is being decoded.
    std::int32_t _videoHeight = 0;
    std::int64_t _playFrameIndex = 0;
    std::atomic<std::int64_t> _decodedFrameIndex{0};
    std::int64_t _frameCount = 0;
    float _playSpeed = 1;
    std::unique_ptr<Framework::MulticastDelegate<void(SandpiperVideoDecoder*)>> onPlayStart;
    // Seeks asked for on the main thread, carried out by the decode thread.
    std::mutex mSeekMutex;
    std::optional<std::int64_t> mPendingSeek;
};

}  // namespace EngineFramework
