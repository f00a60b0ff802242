#pragma once

#include "framework/base/Delegate.h"
#include "platform/engine/asset/Material.h"
#include "platform/engine/asset/Texture.h"
#include "platform/engine/math/Color.h"
#include "platform/engine/object/Behaviour.h"
#include "platform/engine/object/Light.h"
#include "platform/render/RenderSettings.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Corvel::SceneRenderer {
class CRScene;
}

namespace Extension::SceneBake {

// The global render settings of one scene or template.
struct SettingsSnapShot {
    float ambientIntensity = 1;
    Engine::Rendering::AmbientMode ambientMode = Engine::Rendering::AmbientMode::Skybox;
    Engine::Color ambientSkyColor;
    Engine::Color ambientEquatorColor;
    Engine::Color ambientGroundColor;
    Engine::Color ambientLight;
    std::shared_ptr<Engine::Material> skybox;
    // Channel (red, green, blue) x 9 + coefficient.
    std::vector<float> ambientProbe;
    bool fog = false;
    float fogStartDistance = 0;
    float fogEndDistance = 0;
    Engine::Rendering::FogMode fogMode = Engine::Rendering::FogMode::ExponentialSquared;
    Engine::Color fogColor;
    float fogDensity = 0;
    Engine::Color subtractiveShadowColor;
    Engine::WeakRef<Engine::Light> sun;
    std::shared_ptr<const Engine::Texture> customReflection;
    float reflectionIntensity = 1;
    int reflectionBounces = 1;
    Engine::Rendering::DefaultReflectionMode defaultReflectionMode = Engine::Rendering::DefaultReflectionMode::Skybox;
    int defaultReflectionResolution = 128;
    float haloStrength = 0;
    float flareStrength = 0;
    float flareFadeSpeed = 0;

    static SettingsSnapShot CreateWithActiveScene();
    static void ApplyToActiveScene(const SettingsSnapShot& snapShot);
    // Drops the skybox, sun and custom reflection references.
    static void ClearAssetRef();
    static std::vector<float> SphericalHarmonicsToFloatArray(const Engine::Rendering::SphericalHarmonicsL2& sh);
    // Coefficients beyond a short array stay 0.
    static Engine::Rendering::SphericalHarmonicsL2 FloatArrayToSphericalHarmonics(const std::vector<float>& array);
};

class RenderSettingBehaviour;

// Decides whose render settings are in force: behaviours push themselves
// when they become active and pop themselves when they go; the top owns the
// settings, and an empty stack brings the active scene's first capture back.
class RenderSettingsStack : public Engine::Behaviour {
public:
    // Made on first use, kept across scene loads; none after quit.
    static RenderSettingsStack* Instance();

    RenderSettingBehaviour* topOnStack();
    void Apply(RenderSettingBehaviour* script);
    void Clear(RenderSettingBehaviour* script);
    void UpdateSceneSnapshot();
    bool TryGetSceneSnapshot(const std::string& name, SettingsSnapShot& snapShot) const;
    void ApplyWithActiveScene();

    static inline bool s_appQuit = false;

    std::map<std::string, SettingsSnapShot> m_Scene_Snapshot;
    std::vector<Engine::WeakRef<RenderSettingBehaviour>> m_Template_Stk;

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    static inline Engine::WeakRef<RenderSettingsStack> s_instance;
    Framework::Subscription mActiveChanged;
    Framework::Subscription mUnloaded;
};

class RenderSettingBehaviour : public Engine::Behaviour {
public:
    bool isTopOnStack();
    virtual void applyTopOnStack();
    virtual void clearTopOnStack();
    virtual void onTopChangedOnStack(RenderSettingBehaviour* oldTop, RenderSettingBehaviour* newTop) = 0;
};

// A placed scene template with its own settings; on top it also switches
// its scene controller on.
class SceneTemplateBehaviour : public RenderSettingBehaviour {
public:
    void Apply() { applyTopOnStack(); }
    void Clear() { clearTopOnStack(); }
    // Bakes renderers in the editor; nothing at run time.
    void Generate(bool lateBindRenders) { (void)lateBindRenders; }
    void onTopChangedOnStack(RenderSettingBehaviour* oldTop, RenderSettingBehaviour* newTop) override;

    SettingsSnapShot renderSnapShot;
    bool m_AutoApplyClear = true;
    Engine::WeakRef<Corvel::SceneRenderer::CRScene> SCENEComponent;

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace Extension::SceneBake
