#pragma once

#include "platform/engine/asset/Material.h"
#include "platform/render/CameraData.h"
#include "platform/render/Volume.h"

namespace RenderPipelineExtensions {

// Edge smoothing in the final post-processing material. Values below 0 are
// taken as 0.
class HKFXAA : public Engine::Rendering::VolumeComponent {
public:
    Engine::Rendering::VolumeParameter<float> _EdgeThreshold{0.0312f};
    Engine::Rendering::VolumeParameter<float> _PointScale{1.0f};
    Engine::Rendering::VolumeParameter<float> _Sharpness{1.3f};

    HKFXAA();

    // Only a profile that sets a sharpness above 0 turns it on.
    bool IsActive() const;
    // Writes the three floats and enables "HKFXAA" when active, else
    // disables the keyword.
    static void Apply(Engine::Material& material, const HKFXAA* effect);
    // The pipeline's hook: the camera's blended component.
    static void PrepareMaterial(Engine::Material& material, const Engine::Rendering::RenderingData& data);
};

}  // namespace RenderPipelineExtensions
