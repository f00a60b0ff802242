/*
 * Transfers the blended anti-aliasing settings to a material, with one keyword as the switch.
 * PrepareMaterial finds the component and Apply writes it.
 */
#include "render/pipeline/post/HKFXAA.h"

#include <algorithm>

namespace RenderPipelineExtensions {

HKFXAA::HKFXAA() { Parameters(_EdgeThreshold, _PointScale, _Sharpness); }

// The default sharpness of 1.3 is not enough by itself: the override state must be set too.
bool HKFXAA::IsActive() const { return _Sharpness.overrideState && _Sharpness.value > 0; }

void HKFXAA::Apply(Engine::Material& material, const HKFXAA* effect) {
    if (!effect || !effect->IsActive()) {
        material.DisableKeyword("HKFXAA");
        return;
    }
    material.SetFloat("_EdgeThreshold", std::max(0.0f, effect->_EdgeThreshold.value));
    material.SetFloat("_PointScale", std::max(0.0f, effect->_PointScale.value));
    material.SetFloat("_Sharpness", effect->_Sharpness.value);
    material.EnableKeyword("HKFXAA");
}

void HKFXAA::PrepareMaterial(Engine::Material& material, const Engine::Rendering::RenderingData& data) {
    // A missing stack is passed on as null, so Apply still clears a keyword left from earlier.
    Apply(material, data.volumeStack ? data.volumeStack->GetComponent<HKFXAA>() : nullptr);
}

}  // namespace RenderPipelineExtensions
