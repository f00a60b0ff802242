#pragma once

#include "media/video/SandpiperVideoDecoder.h"
#include "platform/engine/object/Behaviour.h"
#include "platform/engine/object/EngineObject.h"
#include "platform/engine/object/SceneObject.h"

#include <functional>

namespace Framework::Engine::VideoFallback {

// Plays its decoder only when the process-wide gate allows it; otherwise
// shows the placeholder and hides the video. The placeholder stays until
// the decoder really plays, so the screen is never empty.
class VideoFallbackPlayer final : public ::Engine::Behaviour {
public:
    // Installed by the launch flow; until then every player shows its
    // placeholder. Asked anew on every enable and every Play.
    static inline std::function<bool()> IsFeatureSupportedImpl;

    void Play();
    void OnVideoPlayerStart();

    bool AutoPlay = true;
    ::Engine::WeakRef<::Engine::SceneObject> PlaceHolder;
    ::Engine::WeakRef<EngineFramework::SandpiperVideoDecoder> VideoPlayer;

    static void Register();

protected:
    void OnEnable() override;

private:
    static bool Supported() { return IsFeatureSupportedImpl && IsFeatureSupportedImpl(); }
    void OnVideoPlayerStartEvent(EngineFramework::SandpiperVideoDecoder* decoder);
};

}  // namespace Framework::Engine::VideoFallback
