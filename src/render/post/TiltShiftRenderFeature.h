/*
 * Declares a blur pass and the feature that owns and feeds it. The feature's settings are the
 * authored values; they are passed to the pass constructor and live on there as public fields,
 * which Execute turns into material vectors and a keyword. The targets take another route: they
 * arrive through Setup, once the renderer knows its colour target.
 */
#pragma once

#include "platform/engine/asset/Material.h"
#include "platform/render/RenderPass.h"
#include "platform/render/RenderTarget.h"

#include <memory>
#include <string>

// Blurs the picture away from a horizontal band (tilt-shift), with an
// optional lens distortion, by one pass of its material.
class TiltShiftRenderPass final : public Engine::Rendering::ScriptableRenderPass {
public:
    TiltShiftRenderPass(int passEvent, std::shared_ptr<Engine::Material> material, float offset, float area,
                        float spread, int samples, float radius, bool useDistortion, float cubicDistortion,
                        float distortionScale, std::string profilerTag);

    std::string PassName() const override { return m_ProfilerTag; }

    // Call this before Execute, which both reads from and writes back to `source`.
    void Setup(const Engine::Rendering::RenderTargetIdentifier& source,
               const Engine::Rendering::RenderTargetIdentifier& destination);
    void Execute(Engine::Rendering::ScriptableRenderContext& context,
                 const Engine::Rendering::RenderingData& renderingData) override;
    void OnCameraCleanup(Engine::Rendering::CommandBuffer& cmd) override;

    // Shared with the settings, so the keyword and vectors Execute sets show on each user of this
    // material.
    std::shared_ptr<Engine::Material> mMat;
    std::string m_ProfilerTag;
    Engine::Rendering::RenderTargetIdentifier source;
    Engine::Rendering::RenderTargetIdentifier destination;
    bool Preview = false;
    float Offset = 0;
    float Area = 1;
    float Spread = 1;
    int Samples = 32;
    float Radius = 1;
    bool UseDistortion = true;
    float CubicDistortion = 5;
    float DistortionScale = 1;
    // Cosine and sine of the golden angle as a 2 x 2 rotation.
    Engine::Vector4 m_GoldenRot{-0.7373688f, 0.6754904f, -0.6754904f, -0.7373688f};
    Engine::FilterMode filterMode = Engine::FilterMode::Bilinear;
    // Built in the constructor from the same shader id that Execute allocates, so it names a real
    // texture only between that allocation and the cleanup.
    Engine::Rendering::RenderTargetIdentifier m_temporaryColorTexture;
};

class TiltShiftRenderFeature final : public Engine::Rendering::ScriptableRendererFeature {
public:
    // These defaults match the pass's own, but the constructor overwrites the pass's with whatever
    // stands here.
    struct ZKSettings {
        int renderPassEvent = Engine::Rendering::AfterRenderingSkybox;
        std::shared_ptr<Engine::Material> mMat;
        std::string textureId = "_ScreenTexture";
        bool Preview = false;
        float Offset = 0;
        float Area = 1;
        float Spread = 1;
        int Samples = 32;
        float Radius = 1;
        bool UseDistortion = true;
        float CubicDistortion = 5;
        float DistortionScale = 1;
    };

    void Create() override;
    void AddRenderPasses(Engine::Rendering::ScriptableRenderer& renderer,
                         Engine::Rendering::RenderingData& renderingData) override;
    void SetupRenderPasses(Engine::Rendering::ScriptableRenderer& renderer,
                           const Engine::Rendering::RenderingData& renderingData) override;

    ZKSettings settings;
    Engine::Rendering::RenderTargetIdentifier m_renderTargetHandle;
    // Empty until Create; a further Create replaces the pass and destroys the old one.
    std::unique_ptr<TiltShiftRenderPass> m_ScriptablePass;
};
