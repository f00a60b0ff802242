/*
 * Declares the global render settings, the enums and the harmonics type they use, and a small GL
 * device switch. Everything is static, so callers share one state and need no object. Each setting
 * is a getter and setter pair, and a change has to go through the setter to be stored and logged.
 */
#pragma once

#include "platform/engine/asset/Material.h"
#include "platform/engine/asset/Texture.h"
#include "platform/engine/math/Color.h"
#include "platform/engine/object/EngineObject.h"
#include "platform/engine/object/Light.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace Engine::Rendering {

// The numbers are explicit and leave a gap at 2, so do not index a table by mode or count through
// them.
enum class AmbientMode { Skybox = 0, Trilight = 1, Flat = 3, Custom = 4 };
// Starts at 1, so a zeroed value is none of the modes.
enum class FogMode { Linear = 1, Exponential = 2, ExponentialSquared = 3 };
enum class DefaultReflectionMode { Skybox = 0, Custom = 1 };

// Second-order spherical harmonics: 9 coefficients for each of red, green
// and blue.
struct SphericalHarmonicsL2 {
    // The braces zero all 27 values, so a default probe is all zeros and equals any other default
    // one.
    std::array<std::array<float, 9>, 3> coefficients{};
    // Channel runs from 0 to 2 and coefficient from 0 to 8, with no bounds check; (1, 4) is the
    // fifth coefficient of green. This overload allows writing in place.
    float& operator()(int channel, int coefficient) { return coefficients[channel][coefficient]; }
    float operator()(int channel, int coefficient) const { return coefficients[channel][coefficient]; }
    // Compares the floats exactly, so probes that differ only by rounding are unequal.
    friend bool operator==(const SphericalHarmonicsL2&, const SphericalHarmonicsL2&) = default;
};

// The scene's global render settings, with a log of the writes (by setting
// name, in order) for tests. Main thread only.
class RenderSettings {
public:
    static bool Fog();
    static void SetFog(bool enabled);
    // The scene's sun, or none.
    static Light* Sun();
    static void SetSun(Light* light);

    static float AmbientIntensity();
    static void SetAmbientIntensity(float value);
    // The getter shares its name with the enum and hides it inside the class, which is why the
    // type is written with its namespace.
    static Rendering::AmbientMode AmbientMode();
    static void SetAmbientMode(Rendering::AmbientMode value);
    static Color AmbientSkyColor();
    static void SetAmbientSkyColor(Color value);
    static Color AmbientEquatorColor();
    static void SetAmbientEquatorColor(Color value);
    static Color AmbientGroundColor();
    static void SetAmbientGroundColor(Color value);
    static Color AmbientLight();
    static void SetAmbientLight(Color value);
    static std::shared_ptr<Material> Skybox();
    static void SetSkybox(std::shared_ptr<Material> value);
    // Returns a copy; to change one coefficient, edit the copy and pass it to SetAmbientProbe.
    static SphericalHarmonicsL2 AmbientProbe();
    static void SetAmbientProbe(const SphericalHarmonicsL2& value);
    static float FogStartDistance();
    static void SetFogStartDistance(float value);
    static float FogEndDistance();
    static void SetFogEndDistance(float value);
    static Rendering::FogMode FogMode();
    static void SetFogMode(Rendering::FogMode value);
    static Color FogColor();
    static void SetFogColor(Color value);
    static float FogDensity();
    static void SetFogDensity(float value);
    static Color SubtractiveShadowColor();
    static void SetSubtractiveShadowColor(Color value);
    static std::shared_ptr<const Texture> CustomReflection();
    static void SetCustomReflection(std::shared_ptr<const Texture> value);
    static float ReflectionIntensity();
    static void SetReflectionIntensity(float value);
    static int ReflectionBounces();
    static void SetReflectionBounces(int value);
    static Rendering::DefaultReflectionMode DefaultReflectionMode();
    static void SetDefaultReflectionMode(Rendering::DefaultReflectionMode value);
    static int DefaultReflectionResolution();
    static void SetDefaultReflectionResolution(int value);
    static float HaloStrength();
    static void SetHaloStrength(float value);
    static float FlareStrength();
    static void SetFlareStrength(float value);
    static float FlareFadeSpeed();
    static void SetFlareFadeSpeed(float value);

    static const std::vector<std::string>& WriteLog();
    static void ClearWriteLog();
    // Restores the defaults and empties the write log, but leaves GL's culling state alone.
    static void Reset();
};

// Immediate-mode device state.
class GL {
public:
    // Front and back faces swap (drawing mirrored views).
    static bool InvertCulling();
    static void SetInvertCulling(bool value);
    // Turns inverted culling off and touches none of the render settings.
    static void Reset();
};

}  // namespace Engine::Rendering
