/*
 * Gates a video behind a support check and swaps it with a placeholder. Enabling either starts
 * playback or shows the placeholder. Play subscribes to the decoder's start event, and only a
 * start that left it playing hides the placeholder.
 */
#include "media/video/VideoFallbackPlayer.h"

#include "platform/engine/scene/Field.h"
#include "platform/engine/services/app/Application.h"

namespace Framework::Engine::VideoFallback {

void VideoFallbackPlayer::OnEnable() {
    if (Supported()) {
        if (AutoPlay) Play();
        return;
    }
    if (auto* placeHolder = PlaceHolder.Get()) placeHolder->SetActive(true);
    if (auto* video = VideoPlayer.Get()) video->GetSceneObject().SetActive(false);
}

void VideoFallbackPlayer::Play() {
    if (!::Engine::Application::IsPlaying() || !Supported()) return;
    auto* video = VideoPlayer.Get();
    if (video == nullptr) return;
    const auto listener = MakeDelegate<&VideoFallbackPlayer::OnVideoPlayerStartEvent>(this);
    // Removing the listener before adding it keeps repeated Play calls from stacking it, which
    // would run the handler several times per start.
    video->RemoveOnPlayStart(listener);
    video->AddOnPlayStart(listener);
    // The object may still be inactive from an earlier unsupported OnEnable, so it is switched on
    // before playback.
    video->GetSceneObject().SetActive(true);
    video->Play();
}

void VideoFallbackPlayer::OnVideoPlayerStart() {
    if (auto* placeHolder = PlaceHolder.Get()) placeHolder->SetActive(false);
}

void VideoFallbackPlayer::OnVideoPlayerStartEvent(EngineFramework::SandpiperVideoDecoder* decoder) {
    // A failed start keeps the placeholder: the video would show nothing.
    if (decoder != nullptr && decoder->IsPlaying()) OnVideoPlayerStart();
}

void VideoFallbackPlayer::Register() {
    RegisterType<VideoFallbackPlayer, ::Engine::Behaviour>("Framework.Engine.VideoFallback.VideoFallbackPlayer")
        .AddField(::Engine::Field<&VideoFallbackPlayer::AutoPlay>("AutoPlay"));
}

}  // namespace Framework::Engine::VideoFallback
