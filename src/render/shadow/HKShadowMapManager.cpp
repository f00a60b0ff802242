/*
 * Keeps one blurred shadow level in a render texture and switches the building shaders to it
 * through a global texture and keyword. OnEnable creates the decode material and the texture, the
 * level setters change Level, and they all end in Fill, which does the drawing. OnDisable hands
 * the texture back and turns the keyword off.
 */
#include "render/shadow/HKShadowMapManager.h"

#include "platform/engine/services/Console.h"
#include "platform/render/Graphics.h"
#include "platform/render/ShaderGlobals.h"

#include <fmt/format.h>

#include <algorithm>

using namespace Engine;
using Engine::Rendering::Graphics;
using Engine::Rendering::ShaderGlobals;
using Engine::Rendering::ShaderProperty;

namespace {

const int kBuildingShadowMap = ShaderProperty::ToId("_BuildingShadowMap");

const char* TrueFalse(bool value) { return value ? "True" : "False"; }

}  // namespace

void HKShadowMapManager::OnEnable() {
    // One material for every fill, freed on disable.
    if (ShadowDecodShader && !m_DecodeMaterial) m_DecodeMaterial = std::make_shared<Material>(ShadowDecodShader);
    // Without a source map there is no size to copy, so no texture is made and Fill is not run.
    if (!ShadowMap) return;
    RenderTextureDescriptor descriptor;
    descriptor.width = static_cast<int>(ShadowMap->Width());
    descriptor.height = static_cast<int>(ShadowMap->Height());
    descriptor.colorFormat = RenderTextureFormat::R8;
    descriptor.sRGB = false;
    descriptor.useMipMap = true;
    descriptor.autoGenerateMips = true;
    descriptor.depthBufferBits = 0;
    descriptor.msaaSamples = 1;
    ShadowMapRT = RenderTexture::GetTemporary(descriptor, FilterMode::Bilinear);
    ShadowMapRT->SetName("ShadowMapRT");
    Fill(Level);
}

void HKShadowMapManager::OnDisable() {
    if (ShadowMapRT) RenderTexture::ReleaseTemporary(ShadowMapRT);
    ShadowMapRT.reset();
    ShaderGlobals::DisableKeyword(KEY_WORLD);
    m_DecodeMaterial.reset();
}

void HKShadowMapManager::SetCurrentBuildingShadow() { Fill(Level); }

// At 15 the level stays put and is drawn again; a level of 20 set by index drops to 15 here.
void HKShadowMapManager::SetNextLevelShadow() {
    Level = std::min(Level + 1, 15);
    Fill(Level);
}

void HKShadowMapManager::SetPreviousLevelShadow() {
    Level = std::max(Level - 1, 0);
    Fill(Level);
}

void HKShadowMapManager::SetBuildingShadowByIndex(int index) {
    Level = index;
    Fill(Level);
}

// Draws the given level without storing it in Level. While the component is disabled the texture
// is gone, so a setter still changes Level but ends in the warning, and the next OnEnable draws
// the new level.
void HKShadowMapManager::Fill(int level) {
    if (!ShadowMapRT || !ShadowMap || !m_DecodeMaterial) {
        // True in the message means the item is present.
        Console::LogWarning(fmt::format("ShadowMap is {} ShadowMapRT is {} ShadowDecodShader is {}",
                                        TrueFalse(ShadowMap != nullptr), TrueFalse(ShadowMapRT != nullptr),
                                        TrueFalse(m_DecodeMaterial != nullptr)));
        ShaderGlobals::DisableKeyword(KEY_WORLD);
        return;
    }
    Material& material = *m_DecodeMaterial;
    material.SetTexture("_ShadowMapData", ShadowMap);
    material.SetFloat("_BlurRadius", DecodeBlurRadius);
    material.SetFloat("_Offset", static_cast<float>(level));
    Graphics::Blit(ShadowMap, ShadowMapRT, &material, 0);

    // The blur needs a second texture because a pass cannot sample the texture it is writing: pass
    // 1 goes into the temporary and pass 2 comes back.
    std::shared_ptr<RenderTexture> temporary = RenderTexture::GetTemporary(ShadowMapRT->Descriptor());
    material.SetFloat("_BlurRadius", ShadowBlurRadius);
    material.SetRenderTexture("_ShadowMap", ShadowMapRT);
    Graphics::Blit(ShadowMapRT, temporary, &material, 1);
    material.SetRenderTexture("_ShadowMap", temporary);
    Graphics::Blit(temporary, ShadowMapRT, &material, 2);
    RenderTexture::ReleaseTemporary(temporary);

    // Published only after the last pass, so the global names the finished texture before the
    // keyword turns sampling on.
    ShaderGlobals::SetTexture(kBuildingShadowMap, Rendering::RenderTargetIdentifier(ShadowMapRT));
    ShaderGlobals::EnableKeyword(KEY_WORLD);
}
