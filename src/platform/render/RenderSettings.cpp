/*
 * Stores the scene-wide render settings in one static Settings record, behind plain getters and
 * setters. Each RenderSettings setter goes through Write, which assigns the field and adds its
 * name to the write log, so both change together. The GL switch for inverted culling lives in the
 * same record but stays outside the log and has its own reset. Values are stored as given, without
 * range checks.
 */
#include "platform/render/RenderSettings.h"

namespace Engine::Rendering {
namespace {

// The initial values here are also the defaults that RenderSettings::Reset goes back to, so
// changing one changes both the start-up state and the reset state.
struct Settings {
    bool fog = false;
    // Held as a WeakRef, unlike the skybox and the custom reflection, which the settings share
    // ownership of.
    WeakRef<Light> sun;
    float ambientIntensity = 1;
    Rendering::AmbientMode ambientMode = Rendering::AmbientMode::Skybox;
    Color ambientSkyColor{0.212f, 0.227f, 0.259f, 1};
    Color ambientEquatorColor{0.114f, 0.125f, 0.133f, 1};
    Color ambientGroundColor{0.047f, 0.043f, 0.035f, 1};
    // Starts equal to the sky colour but is a separate field: setting one leaves the other as it
    // was.
    Color ambientLight{0.212f, 0.227f, 0.259f, 1};
    std::shared_ptr<Material> skybox;
    SphericalHarmonicsL2 ambientProbe;
    float fogStartDistance = 0;
    float fogEndDistance = 300;
    Rendering::FogMode fogMode = Rendering::FogMode::ExponentialSquared;
    Color fogColor{0.5f, 0.5f, 0.5f, 1};
    float fogDensity = 0.01f;
    Color subtractiveShadowColor{0.42f, 0.478f, 0.627f, 1};
    std::shared_ptr<const Texture> customReflection;
    float reflectionIntensity = 1;
    int reflectionBounces = 1;
    Rendering::DefaultReflectionMode defaultReflectionMode = Rendering::DefaultReflectionMode::Skybox;
    int defaultReflectionResolution = 128;
    float haloStrength = 0.5f;
    float flareStrength = 1;
    float flareFadeSpeed = 3;
    // Written by GL alone, and carried over by RenderSettings::Reset.
    bool invertCulling = false;
    // Part of the record itself, so replacing the whole record also empties the log. It grows with
    // each write until it is cleared.
    std::vector<std::string> writes;
};

Settings& State() {
    static Settings settings;
    return settings;
}

// Sets the field chosen by a member pointer and logs the write. Field and value types are deduced
// apart, so a shared pointer can be moved in while a const reference is copied. The write is
// logged even when the value does not change: SetFog(true) called twice leaves two "fog" entries.
template <class T, class V>
void Write(T Settings::*field, V&& value, const char* name) {
    Settings& state = State();
    state.*field = std::forward<V>(value);
    state.writes.emplace_back(name);
}

}  // namespace

bool RenderSettings::Fog() { return State().fog; }
void RenderSettings::SetFog(bool enabled) { Write(&Settings::fog, enabled, "fog"); }
// Resolves the reference on each call, so callers should ask again rather than keep the pointer.
Light* RenderSettings::Sun() { return State().sun.Get(); }
void RenderSettings::SetSun(Light* light) { Write(&Settings::sun, WeakRef<Light>(light), "sun"); }

float RenderSettings::AmbientIntensity() { return State().ambientIntensity; }
void RenderSettings::SetAmbientIntensity(float v) { Write(&Settings::ambientIntensity, v, "ambientIntensity"); }
AmbientMode RenderSettings::AmbientMode() { return State().ambientMode; }
// The enum has to be qualified here: past the function's name, lookup starts in the class, where
// AmbientMode is the getter and hides the type. The return type of the getter above stands before
// that point and needs no prefix. The fog and reflection modes follow the same rule.
void RenderSettings::SetAmbientMode(Rendering::AmbientMode v) { Write(&Settings::ambientMode, v, "ambientMode"); }
// Returned by value, so editing the result changes nothing; a new colour has to go through the
// setter, which also logs it.
Color RenderSettings::AmbientSkyColor() { return State().ambientSkyColor; }
void RenderSettings::SetAmbientSkyColor(Color v) { Write(&Settings::ambientSkyColor, v, "ambientSkyColor"); }
Color RenderSettings::AmbientEquatorColor() { return State().ambientEquatorColor; }
void RenderSettings::SetAmbientEquatorColor(Color v) { Write(&Settings::ambientEquatorColor, v, "ambientEquatorColor"); }
Color RenderSettings::AmbientGroundColor() { return State().ambientGroundColor; }
void RenderSettings::SetAmbientGroundColor(Color v) { Write(&Settings::ambientGroundColor, v, "ambientGroundColor"); }
Color RenderSettings::AmbientLight() { return State().ambientLight; }
void RenderSettings::SetAmbientLight(Color v) { Write(&Settings::ambientLight, v, "ambientLight"); }
std::shared_ptr<Material> RenderSettings::Skybox() { return State().skybox; }
// Taken by value and moved into the record, so a caller that moves its pointer in hands over its
// share without another count change. Null is stored like any other value and leaves no skybox.
void RenderSettings::SetSkybox(std::shared_ptr<Material> v) { Write(&Settings::skybox, std::move(v), "skybox"); }
SphericalHarmonicsL2 RenderSettings::AmbientProbe() { return State().ambientProbe; }
// The argument is a const reference, so Write copies all the coefficients and the caller's probe
// stays untouched.
void RenderSettings::SetAmbientProbe(const SphericalHarmonicsL2& v) { Write(&Settings::ambientProbe, v, "ambientProbe"); }
float RenderSettings::FogStartDistance() { return State().fogStartDistance; }
void RenderSettings::SetFogStartDistance(float v) { Write(&Settings::fogStartDistance, v, "fogStartDistance"); }
float RenderSettings::FogEndDistance() { return State().fogEndDistance; }
void RenderSettings::SetFogEndDistance(float v) { Write(&Settings::fogEndDistance, v, "fogEndDistance"); }
FogMode RenderSettings::FogMode() { return State().fogMode; }
void RenderSettings::SetFogMode(Rendering::FogMode v) { Write(&Settings::fogMode, v, "fogMode"); }
Color RenderSettings::FogColor() { return State().fogColor; }
void RenderSettings::SetFogColor(Color v) { Write(&Settings::fogColor, v, "fogColor"); }
float RenderSettings::FogDensity() { return State().fogDensity; }
void RenderSettings::SetFogDensity(float v) { Write(&Settings::fogDensity, v, "fogDensity"); }
Color RenderSettings::SubtractiveShadowColor() { return State().subtractiveShadowColor; }
void RenderSettings::SetSubtractiveShadowColor(Color v) {
    // The string must match the setting's name by hand; nothing ties it to the field, and readers
    // of the log compare against it.
    Write(&Settings::subtractiveShadowColor, v, "subtractiveShadowColor");
}
std::shared_ptr<const Texture> RenderSettings::CustomReflection() { return State().customReflection; }
void RenderSettings::SetCustomReflection(std::shared_ptr<const Texture> v) {
    Write(&Settings::customReflection, std::move(v), "customReflection");
}
float RenderSettings::ReflectionIntensity() { return State().reflectionIntensity; }
void RenderSettings::SetReflectionIntensity(float v) { Write(&Settings::reflectionIntensity, v, "reflectionIntensity"); }
int RenderSettings::ReflectionBounces() { return State().reflectionBounces; }
void RenderSettings::SetReflectionBounces(int v) { Write(&Settings::reflectionBounces, v, "reflectionBounces"); }
DefaultReflectionMode RenderSettings::DefaultReflectionMode() { return State().defaultReflectionMode; }
void RenderSettings::SetDefaultReflectionMode(Rendering::DefaultReflectionMode v) {
    Write(&Settings::defaultReflectionMode, v, "defaultReflectionMode");
}
int RenderSettings::DefaultReflectionResolution() { return State().defaultReflectionResolution; }
void RenderSettings::SetDefaultReflectionResolution(int v) {
    Write(&Settings::defaultReflectionResolution, v, "defaultReflectionResolution");
}
float RenderSettings::HaloStrength() { return State().haloStrength; }
void RenderSettings::SetHaloStrength(float v) { Write(&Settings::haloStrength, v, "haloStrength"); }
float RenderSettings::FlareStrength() { return State().flareStrength; }
void RenderSettings::SetFlareStrength(float v) { Write(&Settings::flareStrength, v, "flareStrength"); }
float RenderSettings::FlareFadeSpeed() { return State().flareFadeSpeed; }
void RenderSettings::SetFlareFadeSpeed(float v) { Write(&Settings::flareFadeSpeed, v, "flareFadeSpeed"); }

// This is the live log: later writes show up in it, and a caller that needs a fixed picture must
// copy it.
const std::vector<std::string>& RenderSettings::WriteLog() { return State().writes; }
// Forgets the names only; the settings keep their values. Clearing after set-up leaves just the
// writes that follow.
void RenderSettings::ClearWriteLog() { State().writes.clear(); }

void RenderSettings::Reset() {
    // The device state shares the record but keeps its own reset.
    const bool invertCulling = State().invertCulling;
    // Replaces values and log in one step without going through Write, so a reset leaves no
    // entries of its own. The culling flag was read before this line because the assignment sets
    // it to false.
    State() = Settings{};
    State().invertCulling = invertCulling;
}

bool GL::InvertCulling() { return State().invertCulling; }
// Bypasses Write, so this change does not appear in the settings' write log.
void GL::SetInvertCulling(bool value) { State().invertCulling = value; }
void GL::Reset() { State().invertCulling = false; }

}  // namespace Engine::Rendering
