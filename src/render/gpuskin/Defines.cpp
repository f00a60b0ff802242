/*
 * Resolves the skinning shaders' property names to integer ids during static initialisation, so
 * per-frame code can pass ids instead of strings. Initialisation order between source files is not
 * fixed, so a static initialiser elsewhere must not read these ids.
 */
#include "render/gpuskin/Defines.h"

#include "platform/engine/asset/Material.h"

namespace Framework::GPUSkinning::Rendering {

const int Defines::ShaderPropIDTransformTexture = Engine::Shader::PropertyToID("_GPUSkinningTransformTexture");
const int Defines::ShaderPropIDTransformBaseColor = Engine::Shader::PropertyToID("_BaseColor");
const int Defines::ShaderPropIDTransformTextureParams =
    Engine::Shader::PropertyToID("_GPUSkinningTransformTextureParams");
const int Defines::ShaderPropIDCurrClipFrameData = Engine::Shader::PropertyToID("_GPUSkinningCurrClipFrameData");
const int Defines::ShaderPropIDLastClipFrameData = Engine::Shader::PropertyToID("_GPUSkinningLastClipFrameData");
const int Defines::ShaderPropIDCrossFadeData = Engine::Shader::PropertyToID("_GPUSkinningCrossFadeData");
const int Defines::ShaderPropIDDissove = Engine::Shader::PropertyToID("_DissolveProgress");

}  // namespace Framework::GPUSkinning::Rendering
