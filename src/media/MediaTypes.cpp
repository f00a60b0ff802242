#include "media/MediaTypes.h"

#include "framework/FrameworkTypes.h"
#include "framework/audio/AudioInfo.h"
#include "framework/audio/IAudioManager.h"
#include "framework/audio/PlayAudioParam.h"
#include "framework/base/Type.h"
#include "framework/module/FrameworkModule.h"
#include "media/audio/AudioManager.h"
#include "media/audio/PlayAudioInfo.h"

#include <mutex>

namespace Framework {

void RegisterMediaTypes() {
    static std::once_flag once;
    std::call_once(once, [] {
        RegisterFrameworkTypes();
        using namespace Audio;
        RegisterType<IAudioManager>("Framework.Audio.IAudioManager");
        RegisterType<AudioManager, FrameworkModule, IAudioManager>("Framework.Audio.AudioManager");
        RegisterType<PlayAudioParam, IReference>("Framework.Audio.PlayAudioParam");
        RegisterType<PlayAudioInfo, IReference>("Framework.Audio.PlayAudioInfo");
        RegisterType<AudioInfo, IReference>("Framework.Audio.AudioInfo");
    });
}

}  // namespace Framework
