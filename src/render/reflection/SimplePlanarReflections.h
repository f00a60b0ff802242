#pragma once

#include "platform/engine/asset/Material.h"
#include "platform/engine/asset/RenderTexture.h"
#include "platform/engine/math/Vector2Int.h"
#include "platform/engine/object/Behaviour.h"
#include "platform/engine/object/Camera.h"
#include "platform/engine/object/SceneObject.h"
#include "platform/render/ScriptableRenderContext.h"

#include <memory>

namespace CV::Rendering {

// Renders the scene mirrored in a horizontal plane for the main camera,
// just before it draws, and publishes the (optionally blurred) result.
class SimplePlanarReflections : public Engine::Behaviour {
public:
    enum class ResolutionQuality { Ultra = 0, High = 1, Medium = 2, Low = 3 };

    struct PlanarReflectionSettings {
        ResolutionQuality resolutionQuality = ResolutionQuality::Medium;
        float clipPlaneOffset = 0.07f;
        int reflectLayers = -1;
        bool shadows = false;
        float reflectionAlpha = 0.5f;
        bool enableBlur = true;
        float blurSize = 0;
        int blurIterations = 4;
        // At least 1.
        float blurDownsample = 1;
    };

    static constexpr const char* kBlurShader = "Hidden/KawaseBlur";
    static constexpr const char* kReflectionCameraName = "~ReflectionCamera";

    SimplePlanarReflections();

    PlanarReflectionSettings settings;
    // The mirror plane's object; none: the world's y = 0 plane facing up.
    Engine::WeakRef<Engine::SceneObject> target;
    float planarOffset = 0;

    // Shared by every instance.
    static inline Engine::WeakRef<Engine::Camera> m_ReflectionCamera;
    std::shared_ptr<Engine::RenderTexture> m_ReflectionTexture;
    std::shared_ptr<Engine::RenderTexture> m_BlurReflectionTexture;
    ResolutionQuality m_ResolutionQuality = ResolutionQuality::Medium;
    std::shared_ptr<Engine::Material> m_BlurMaterial;

    // The resolution multiplier of the current quality.
    float GetScaleValue() const;
    // The camera's pixel size × scale × multiplier, truncated (at least 1).
    Engine::Vector2Int ReflectionResolution(const Engine::Camera& camera, float scale) const;

    // Runs for every camera that begins rendering.
    void ExecutePlanarReflections(Engine::Rendering::ScriptableRenderContext& context, Engine::Camera& camera);

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void Cleanup();
    void UpdateReflectionCamera(Engine::Camera& camera);
    void CreateReflectionCamera(const Engine::Camera& camera);
    void Blur(Engine::Rendering::ScriptableRenderContext& context, const Engine::Vector2Int& size);

    int m_PlanarReflectionTextureId;
    int m_PlanarReflectionAlphaId;
    bool m_Subscribed = false;
};

struct StringExtensions {
    // True for no string or the empty string.
    static bool IsNullOrEmpty(const std::string* s) { return s == nullptr || s->empty(); }
};

struct CommonUtil {
    // A new material from `shader`, or from the shader named
    // `defaultShaderName` when there is none; none when neither exists.
    static std::shared_ptr<Engine::Material> GetShaderMaterial(std::shared_ptr<const Engine::Shader> shader,
                                                               std::string_view defaultShaderName,
                                                               std::shared_ptr<const Engine::Shader>& usedShader);
};

}  // namespace CV::Rendering
