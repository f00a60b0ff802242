/*
 * Decides whose render settings are in force. Behaviours go on a stack, and the one pushed last
 * wins; the stack tells the outgoing and the incoming one through onTopChangedOnStack, where a
 * template applies its stored snapshot and switches its CRScene on or off. When none is left, the
 * settings captured from the active scene come back. The stack's object is created on first use
 * and kept across scene loads.
 */
#include "render/settings/RenderSettingsStack.h"

#include "platform/engine/object/SceneObject.h"
#include "platform/engine/scene/SceneEvents.h"
#include "platform/engine/scene/Scenes.h"
#include "platform/engine/services/app/ApplicationEvents.h"
#include "render/scene/CRScene.h"

#include <algorithm>

namespace Extension::SceneBake {

using Engine::Rendering::RenderSettings;
using Engine::Rendering::SphericalHarmonicsL2;

// --- SettingsSnapShot ----------------------------------------------------

std::vector<float> SettingsSnapShot::SphericalHarmonicsToFloatArray(const SphericalHarmonicsL2& sh) {
    std::vector<float> array(27);
    // Nine coefficients per colour channel, one channel after another: channel 1, coefficient 4
    // lands at 1 * 9 + 4 = 13.
    for (int channel = 0; channel < 3; ++channel) {
        for (int k = 0; k < 9; ++k) array[channel * 9 + k] = sh(channel, k);
    }
    return array;
}

SphericalHarmonicsL2 SettingsSnapShot::FloatArrayToSphericalHarmonics(const std::vector<float>& array) {
    SphericalHarmonicsL2 sh;
    // Extra values are ignored, and a short or empty array leaves the remaining coefficients as sh
    // was constructed.
    const int n = static_cast<int>(std::min<std::size_t>(array.size(), 27));
    // Index 13 goes back to channel 13 / 9 = 1 and coefficient 13 % 9 = 4.
    for (int i = 0; i < n; ++i) sh(i / 9, i % 9) = array[i];
    return sh;
}

// Reads the same settings that ApplyToActiveScene writes. One added only there would be applied
// from a member never captured.
SettingsSnapShot SettingsSnapShot::CreateWithActiveScene() {
    SettingsSnapShot s;
    s.ambientIntensity = RenderSettings::AmbientIntensity();
    s.ambientMode = RenderSettings::AmbientMode();
    s.ambientSkyColor = RenderSettings::AmbientSkyColor();
    s.ambientEquatorColor = RenderSettings::AmbientEquatorColor();
    s.ambientGroundColor = RenderSettings::AmbientGroundColor();
    s.ambientLight = RenderSettings::AmbientLight();
    s.skybox = RenderSettings::Skybox();
    s.ambientProbe = SphericalHarmonicsToFloatArray(RenderSettings::AmbientProbe());
    s.fog = RenderSettings::Fog();
    s.fogStartDistance = RenderSettings::FogStartDistance();
    s.fogEndDistance = RenderSettings::FogEndDistance();
    s.fogMode = RenderSettings::FogMode();
    s.fogColor = RenderSettings::FogColor();
    s.fogDensity = RenderSettings::FogDensity();
    s.subtractiveShadowColor = RenderSettings::SubtractiveShadowColor();
    s.sun = RenderSettings::Sun();
    s.customReflection = RenderSettings::CustomReflection();
    s.reflectionIntensity = RenderSettings::ReflectionIntensity();
    s.reflectionBounces = RenderSettings::ReflectionBounces();
    s.defaultReflectionMode = RenderSettings::DefaultReflectionMode();
    s.defaultReflectionResolution = RenderSettings::DefaultReflectionResolution();
    s.haloStrength = RenderSettings::HaloStrength();
    s.flareStrength = RenderSettings::FlareStrength();
    s.flareFadeSpeed = RenderSettings::FlareFadeSpeed();
    return s;
}

void SettingsSnapShot::ApplyToActiveScene(const SettingsSnapShot& s) {
    RenderSettings::SetSkybox(s.skybox);
    RenderSettings::SetAmbientIntensity(s.ambientIntensity);
    RenderSettings::SetAmbientSkyColor(s.ambientSkyColor);
    RenderSettings::SetAmbientEquatorColor(s.ambientEquatorColor);
    RenderSettings::SetAmbientGroundColor(s.ambientGroundColor);
    RenderSettings::SetAmbientLight(s.ambientLight);
    RenderSettings::SetAmbientProbe(FloatArrayToSphericalHarmonics(s.ambientProbe));
    RenderSettings::SetAmbientMode(s.ambientMode);
    RenderSettings::SetFog(s.fog);
    RenderSettings::SetFogStartDistance(s.fogStartDistance);
    RenderSettings::SetFogEndDistance(s.fogEndDistance);
    RenderSettings::SetFogMode(s.fogMode);
    RenderSettings::SetFogColor(s.fogColor);
    RenderSettings::SetFogDensity(s.fogDensity);
    RenderSettings::SetSubtractiveShadowColor(s.subtractiveShadowColor);
    // The sun is held by reference: once that light is destroyed, Get gives null and the scene is
    // left without a sun.
    RenderSettings::SetSun(s.sun.Get());
    RenderSettings::SetReflectionBounces(s.reflectionBounces);
    RenderSettings::SetCustomReflection(s.customReflection);
    RenderSettings::SetReflectionIntensity(s.reflectionIntensity);
    RenderSettings::SetHaloStrength(s.haloStrength);
    RenderSettings::SetFlareStrength(s.flareStrength);
    RenderSettings::SetFlareFadeSpeed(s.flareFadeSpeed);
    RenderSettings::SetDefaultReflectionMode(s.defaultReflectionMode);
    RenderSettings::SetDefaultReflectionResolution(s.defaultReflectionResolution);
}

void SettingsSnapShot::ClearAssetRef() {
    RenderSettings::SetSkybox(nullptr);
    RenderSettings::SetSun(nullptr);
    RenderSettings::SetCustomReflection(nullptr);
}

// --- RenderSettingsStack -------------------------------------------------

RenderSettingsStack* RenderSettingsStack::Instance() {
    // A living instance is returned even during quitting. Null comes back only when there is none
    // and quitting has begun, so callers must test for it.
    if (RenderSettingsStack* existing = s_instance.Get()) return existing;
    if (s_appQuit) return nullptr;
    Engine::SceneObject& object = Engine::SceneObject::Create("RenderSettingsStack");
    object.KeepAcrossSceneLoads();
    return &object.AddComponent<RenderSettingsStack>();
}

void RenderSettingsStack::Awake() {
    s_instance = this;
    // Function-local static, so the process subscribes once; the handler touches only a static
    // flag and does not depend on this object.
    static const Framework::Subscription quit = Engine::ApplicationEvents::Quitting().Subscribe([] { s_appQuit = true; });
    (void)quit;
    // The scene already active was missed by the handler that OnEnable installs, so it is captured
    // directly.
    UpdateSceneSnapshot();
}

void RenderSettingsStack::OnEnable() {
    // Capturing again could store a template's settings as the scene's own, since a template may
    // be in force when the scene becomes active once more.
    mActiveChanged = Engine::SceneEvents::ActiveSceneChanged().Subscribe([this](Engine::Scene, Engine::Scene) {
        const std::string name = Engine::Scenes::GetActiveScene().Name();
        // A scene captured before keeps its first capture.
        if (!name.empty() && !m_Scene_Snapshot.contains(name))
            m_Scene_Snapshot.emplace(name, SettingsSnapShot::CreateWithActiveScene());
    });
    mUnloaded = Engine::SceneEvents::SceneUnloaded().Subscribe([this](Engine::Scene scene) {
        const std::string name = scene.Name();
        // Lets a scene loaded again under this name be captured afresh.
        if (!name.empty()) m_Scene_Snapshot.erase(name);
    });
}

void RenderSettingsStack::OnDisable() {
    // Both handlers capture this, so they are given up here.
    mActiveChanged = {};
    mUnloaded = {};
}

RenderSettingBehaviour* RenderSettingsStack::topOnStack() {
    // Destroyed entries are dropped only as they surface at the top, so even a query may shorten
    // the stack.
    while (!m_Template_Stk.empty()) {
        if (RenderSettingBehaviour* top = m_Template_Stk.back().Get()) return top;
        m_Template_Stk.pop_back();
    }
    return nullptr;
}

void RenderSettingsStack::Apply(RenderSettingBehaviour* script) {
    if (script == nullptr) return;
    RenderSettingBehaviour* oldTop = topOnStack();
    // Pushed before the callbacks, so isTopOnStack already answers true for script inside them.
    m_Template_Stk.emplace_back(script);
    // The old top is told first, so its CRScene is disabled before the new one is enabled.
    if (oldTop) oldTop->onTopChangedOnStack(oldTop, script);
    script->onTopChangedOnStack(oldTop, script);
}

void RenderSettingsStack::Clear(RenderSettingBehaviour* script) {
    // Only the top can be taken off. A script lower down stays, and the loop below drops it if it
    // is disabled when it surfaces.
    if (s_appQuit || script == nullptr || topOnStack() != script) return;
    m_Template_Stk.pop_back();
    RenderSettingBehaviour* newTop = topOnStack();
    // With A, B and C pushed and B disabled since, clearing C drops B too and ends at A.
    while (newTop && !newTop->IsActiveAndEnabled()) {
        m_Template_Stk.pop_back();
        newTop = topOnStack();
    }
    // script goes back on for the length of its callback, so isTopOnStack still answers true while
    // it is told to leave. The callback must leave the stack as it found it, because the pop_back
    // after it removes whatever is last.
    m_Template_Stk.emplace_back(script);
    script->onTopChangedOnStack(script, newTop);
    m_Template_Stk.pop_back();
    if (newTop) {
        if (newTop != script) SettingsSnapShot::ClearAssetRef();
        newTop->onTopChangedOnStack(script, newTop);
    } else {
        // If nothing was captured under the active scene's name, the next call changes nothing and
        // the three references stay null.
        SettingsSnapShot::ClearAssetRef();
        ApplyWithActiveScene();
    }
}

void RenderSettingsStack::UpdateSceneSnapshot() {
    // Replaces an earlier capture, unlike the handler in OnEnable.
    m_Scene_Snapshot[Engine::Scenes::GetActiveScene().Name()] = SettingsSnapShot::CreateWithActiveScene();
}

bool RenderSettingsStack::TryGetSceneSnapshot(const std::string& name, SettingsSnapShot& snapShot) const {
    auto it = m_Scene_Snapshot.find(name);
    if (it == m_Scene_Snapshot.end()) return false;
    snapShot = it->second;
    return true;
}

void RenderSettingsStack::ApplyWithActiveScene() {
    SettingsSnapShot snapShot;
    if (TryGetSceneSnapshot(Engine::Scenes::GetActiveScene().Name(), snapShot))
        SettingsSnapShot::ApplyToActiveScene(snapShot);
}

// --- behaviours ------------------------------------------------------------

bool RenderSettingBehaviour::isTopOnStack() {
    RenderSettingsStack* stack = RenderSettingsStack::Instance();
    return stack && stack->topOnStack() == this;
}

void RenderSettingBehaviour::applyTopOnStack() {
    if (RenderSettingsStack* stack = RenderSettingsStack::Instance()) stack->Apply(this);
}

void RenderSettingBehaviour::clearTopOnStack() {
    if (RenderSettingsStack* stack = RenderSettingsStack::Instance()) stack->Clear(this);
}

void SceneTemplateBehaviour::Awake() {
    // A controller assigned beforehand wins over the search. With none at all, the template still
    // applies its snapshot.
    if (SCENEComponent) return;
    const auto found = GetSceneObject().GetComponentsInChildren<Corvel::SceneRenderer::CRScene>();
    if (!found.empty()) SCENEComponent = found.front();
}

void SceneTemplateBehaviour::OnEnable() {
    if (m_AutoApplyClear) applyTopOnStack();
}

void SceneTemplateBehaviour::OnDisable() {
    if (m_AutoApplyClear) clearTopOnStack();
}

void SceneTemplateBehaviour::onTopChangedOnStack(RenderSettingBehaviour* oldTop, RenderSettingBehaviour* newTop) {
    if (oldTop == newTop) return;
    if (newTop == this) {
        // The snapshot goes first, so it cannot overwrite settings the controller makes once
        // enabled.
        SettingsSnapShot::ApplyToActiveScene(renderSnapShot);
        if (auto* scene = SCENEComponent.Get()) scene->SetEnabled(true);
    } else if (oldTop == this) {
        if (auto* scene = SCENEComponent.Get()) scene->SetEnabled(false);
    }
}

}  // namespace Extension::SceneBake
