#include "render/gpuskin/GPUSkinningTypes.h"

#include "framework/base/Type.h"
#include "platform/engine/EngineTypes.h"
#include "platform/engine/scene/Field.h"
#include "render/gpuskin/SkinningAnimation.h"
#include "render/gpuskin/SkinningAnimationPlayer.h"

#include <mutex>

namespace Framework::GPUSkinning {

void RegisterGPUSkinningTypes() {
    static std::once_flag once;
    std::call_once(once, [] {
        Engine::RegisterEngineTypes();
        RegisterType<Data::SkinningAnimation, Object>("Framework.GPUSkinning.Data.SkinningAnimation");
        using Rendering::SkinningAnimationPlayer;
        // The asset is set in code: scene records name no assets.
        RegisterType<SkinningAnimationPlayer, Engine::Behaviour>(
            "Framework.GPUSkinning.Rendering.SkinningAnimationPlayer")
            .AddField(Engine::Field<&SkinningAnimationPlayer::meshRenderers>("meshRenderers"))
            .AddField(Engine::Field<&SkinningAnimationPlayer::defaultPlayingClipIndex>("defaultPlayingClipIndex"))
            .AddField(Engine::Field<&SkinningAnimationPlayer::speed>("speed"))
            .AddField(Engine::Field<&SkinningAnimationPlayer::joints>("joints"))
            .AddField(Engine::Field<&SkinningAnimationPlayer::cullingMode>("cullingMode"));
    });
}

}  // namespace Framework::GPUSkinning
