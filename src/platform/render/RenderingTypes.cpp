/*
 * Registers component types, volume component types and the built-in shader; the types go in once
 * per process, while the shader is added again on each call.
 */
#include "platform/render/RenderingTypes.h"

#include "platform/engine/EngineTypes.h"
#include "platform/engine/asset/Material.h"
#include "platform/render/Bloom.h"
#include "platform/render/CameraData.h"
#include "platform/render/Vignette.h"
#include "platform/render/Volume.h"

#include "framework/base/Type.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Engine::Rendering {

void RegisterRenderingTypes() {
    static std::once_flag once;
    // If a registration throws, call_once leaves the flag unset, so the next call tries the whole
    // block again.
    std::call_once(once, [] {
        RegisterEngineTypes();
        Framework::RegisterType<CameraPipelineData, Behaviour>("Engine.Rendering.CameraPipelineData");
        Framework::RegisterType<Volume, Behaviour>("Engine.Rendering.Volume");
        VolumeManager::RegisterComponentType<Bloom>();
        VolumeManager::RegisterComponentType<Vignette>();
    });
    // Kept outside the once guard, so that every call adds the shader anew.
    RegisterBuiltinShaders();
}

void RegisterBuiltinShaders() {
    Shader::Add(std::make_shared<Shader>("Hidden/Internal-DepthNormalsTexture", std::vector<std::string>{},
                                         std::vector<std::string>{"DepthOnly"}));
}

}  // namespace Engine::Rendering
