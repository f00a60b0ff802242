/*
 * Makes the animation asset and its player known to the type registry under fixed names, with the
 * player's fields exposed for reading and writing as JSON.
 */
#include "render/gpuskin/GPUSkinningTypes.h"

#include "framework/base/Type.h"
#include "platform/engine/EngineTypes.h"
#include "platform/engine/scene/Field.h"
#include "render/gpuskin/SkinningAnimation.h"
#include "render/gpuskin/SkinningAnimationPlayer.h"

#include <mutex>
#include <utility>

namespace Framework::GPUSkinning {

void RegisterGPUSkinningTypes() {
    static std::once_flag once;
    // If a registration throws, call_once leaves the flag unset and the next call runs the whole
    // block again. Engine types come first because the player is registered with Engine::Behaviour
    // as its base.
    std::call_once(once, [] {
        Engine::RegisterEngineTypes();
        RegisterType<Data::SkinningAnimation, Object>("Framework.GPUSkinning.Data.SkinningAnimation");
        using Rendering::SkinningAnimationPlayer;
        // The quality goes through its setter, which keeps the keywords in step.
        FieldInfo quality;
        // The member behind this field is private, so Engine::Field cannot take its address here
        // as it does for the others. The value travels as the enum's number, so Medium is read out
        // as 1.
        quality.Name = "quality";
        quality.Get = [](const Object& o) {
            return nlohmann::json(static_cast<int>(static_cast<const SkinningAnimationPlayer&>(o).Quality()));
        };
        quality.Set = [](Object& o, const nlohmann::json& json, const ReferenceResolver&) {
            static_cast<SkinningAnimationPlayer&>(o).SetQuality(Engine::detail::ReadValue<Data::Quality>(json));
        };
        RegisterType<SkinningAnimationPlayer, Engine::Behaviour>(
            "Framework.GPUSkinning.Rendering.SkinningAnimationPlayer")
            .AddField(Engine::Field<&SkinningAnimationPlayer::skinningAnimation>("skinningAnimation"))
            .AddField(std::move(quality))
            .AddField(Engine::Field<&SkinningAnimationPlayer::meshRenderers>("meshRenderers"))
            .AddField(Engine::Field<&SkinningAnimationPlayer::defaultPlayingClipIndex>("defaultPlayingClipIndex"))
            .AddField(Engine::Field<&SkinningAnimationPlayer::speed>("speed"))
            .AddField(Engine::Field<&SkinningAnimationPlayer::joints>("joints"))
            .AddField(Engine::Field<&SkinningAnimationPlayer::cullingMode>("cullingMode"));
    });
}

}  // namespace Framework::GPUSkinning
