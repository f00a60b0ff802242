/*
 * Blends and copies sets of fog parameters and packs one set into the vectors a renderer takes as
 * globals. Layer i goes into component i of each per-layer vector, which is why the layer count
 * matches the four components. PackHeightFog pads the layers first, then derives an enabled
 * layer's falloff from its slider and writes both back into the parameters. Shared terms follow,
 * with the noise height adjusted to the camera's height.
 */
#include "render/fog/ExpHeightFog.h"

#include <algorithm>
#include <cmath>

namespace Corvel::SceneRenderer {
namespace {

float Mix(float a, float b, float t) { return a + (b - a) * t; }
Engine::Color Mix(const Engine::Color& a, const Engine::Color& b, float t) {
    return {Mix(a.r, b.r, t), Mix(a.g, b.g, t), Mix(a.b, b.b, t), Mix(a.a, b.a, t)};
}
// Maps 0 to 3 onto x, y, z and w. The index is not checked; the loop bound FOG_COUNT keeps it in
// range.
float& At(Engine::Vector4& v, int i) {
    float* c[] = {&v.x, &v.y, &v.z, &v.w};
    return *c[i];
}

}  // namespace

void ExpHeightFogParams::PadLayers() {
    // Only grows the list: layers beyond the fourth are kept, though blending and packing do not
    // read them.
    if (expHeightFogSettings.size() < FOG_COUNT) expHeightFogSettings.resize(FOG_COUNT);
}

void ExpHeightFogParams::Lerp(const ExpHeightFogParams& from, const ExpHeightFogParams& to, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    fogColor = Mix(from.fogColor, to.fogColor, t);
    directionalInscatteringColor = Mix(from.directionalInscatteringColor, to.directionalInscatteringColor, t);
    directionalInscatteringExponent = Mix(from.directionalInscatteringExponent, to.directionalInscatteringExponent, t);
    directionalInscatteringStartDistance =
        Mix(from.directionalInscatteringStartDistance, to.directionalInscatteringStartDistance, t);
    directionalInscatteringDistanceEffectScale =
        Mix(from.directionalInscatteringDistanceEffectScale, to.directionalInscatteringDistanceEffectScale, t);
    cameraMinHeightForNoiseFog = Mix(from.cameraMinHeightForNoiseFog, to.cameraMinHeightForNoiseFog, t);
    noiseFogHeightScaleInCameraMinHeight =
        Mix(from.noiseFogHeightScaleInCameraMinHeight, to.noiseFogHeightScaleInCameraMinHeight, t);
    cameraMaxHeightForNoiseFog = Mix(from.cameraMaxHeightForNoiseFog, to.cameraMaxHeightForNoiseFog, t);
    noiseFogColor = Mix(from.noiseFogColor, to.noiseFogColor, t);
    noiseFogHeight = Mix(from.noiseFogHeight, to.noiseFogHeight, t);
    noiseFogIntensity = Mix(from.noiseFogIntensity, to.noiseFogIntensity, t);
    noiseFogShadow = Mix(from.noiseFogShadow, to.noiseFogShadow, t);
    // Tiling and speed are not blended: they stay those of the first set even when t is 1.
    noiseFogTiling = from.noiseFogTiling;
    noiseFogSpeed = from.noiseFogSpeed;
    PadLayers();
    for (std::size_t i = 0; i < FOG_COUNT; ++i) {
        // A side with too few layers blends against a default layer, so its missing density counts
        // as 8 and its missing switch as off.
        const ExpHeightFogSetting a = i < from.expHeightFogSettings.size() ? from.expHeightFogSettings[i] : ExpHeightFogSetting{};
        const ExpHeightFogSetting b = i < to.expHeightFogSettings.size() ? to.expHeightFogSettings[i] : ExpHeightFogSetting{};
        ExpHeightFogSetting& s = expHeightFogSettings[i];
        // A switch cannot be half on, so it flips around the middle. When the two sides differ,
        // the layer is off at exactly 0.5, whichever side has it on.
        s.enable = Mix(a.enable ? 1.0f : 0.0f, b.enable ? 1.0f : 0.0f, t) > 0.5f;
        s.fogHeight = Mix(a.fogHeight, b.fogHeight, t);
        s.fogMaxObserverHeightDifference = Mix(a.fogMaxObserverHeightDifference, b.fogMaxObserverHeightDifference, t);
        s.fogDensity = Mix(a.fogDensity, b.fogDensity, t);
        s.fogHeightFalloffSlider = Mix(a.fogHeightFalloffSlider, b.fogHeightFalloffSlider, t);
        s.fogHeightFalloff = Mix(a.fogHeightFalloff, b.fogHeightFalloff, t);
        s.fogDepthStart = Mix(a.fogDepthStart, b.fogDepthStart, t);
        s.fogDepthRange = Mix(a.fogDepthRange, b.fogDepthRange, t);
    }
}

void ExpHeightFogParams::CopyFrom(const ExpHeightFogParams& from) {
    // This object keeps its own number of layers. Copying from a set of two into one of four
    // replaces the first two and leaves the others as they were.
    std::vector<ExpHeightFogSetting> layers = std::move(expHeightFogSettings);
    for (std::size_t i = 0; i < layers.size() && i < from.expHeightFogSettings.size(); ++i)
        layers[i] = from.expHeightFogSettings[i];
    fogColor = from.fogColor;
    directionalInscatteringColor = from.directionalInscatteringColor;
    directionalInscatteringExponent = from.directionalInscatteringExponent;
    directionalInscatteringStartDistance = from.directionalInscatteringStartDistance;
    directionalInscatteringDistanceEffectScale = from.directionalInscatteringDistanceEffectScale;
    cameraMinHeightForNoiseFog = from.cameraMinHeightForNoiseFog;
    noiseFogHeightScaleInCameraMinHeight = from.noiseFogHeightScaleInCameraMinHeight;
    cameraMaxHeightForNoiseFog = from.cameraMaxHeightForNoiseFog;
    noiseFogColor = from.noiseFogColor;
    noiseFogHeight = from.noiseFogHeight;
    noiseFogTiling = from.noiseFogTiling;
    noiseFogSpeed = from.noiseFogSpeed;
    noiseFogIntensity = from.noiseFogIntensity;
    noiseFogShadow = from.noiseFogShadow;
    expHeightFogSettings = std::move(layers);
}

float ComputeCollapsedFogParameterPower(float H, float& falloff, float& slider) {
    slider = std::clamp(slider, 0.0f, 1.0f);
    // Both ends are divided by H, so the returned power depends on the slider alone: about -16.3
    // at 0 and -125 at 1. For H 3000 the falloff runs from about 0.0054 to 0.0417. H must not be
    // 0; PackHeightFog calls this only with a span above 0.
    const float low = std::log2(0.0004f) / (-0.6931472f * H);
    const float high = 125.0f / H;
    falloff = low + (high - low) * slider;
    return -falloff * H;
}

HeightFogGlobals PackHeightFog(ExpHeightFogParams& p, const HeightFogInputs& in) {
    p.PadLayers();
    HeightFogGlobals g;
    const float fogY = in.position.y;
    for (int i = 0; i < ExpHeightFogParams::FOG_COUNT; ++i) {
        ExpHeightFogSetting& s = p.expHeightFogSettings[static_cast<std::size_t>(i)];
        At(g.maxObserverHeight, i) = fogY + s.fogHeight + s.fogMaxObserverHeightDifference;
        // A layer that is off, or has no height span, skips the slider step: its stored falloff is
        // packed unchanged and its ray origin term stays at the default.
        if (s.fogMaxObserverHeightDifference > 0 && s.enable) {
            const float power =
                ComputeCollapsedFogParameterPower(s.fogMaxObserverHeightDifference, s.fogHeightFalloff, s.fogHeightFalloffSlider);
            At(g.rayOriginTerms, i) = s.fogDensity * std::exp2(power);
        }
        At(g.heightFalloffs, i) = s.fogHeightFalloff;
        if (s.fogDepthRange > 0) {
            // The two terms are the slope and offset of a linear ramp. Start 10 and range 5 give
            // 0.2 and -2, so depth 10 maps to 0 and depth 15 to 1.
            At(g.depthParam1, i) = 1.0f / s.fogDepthRange;
            At(g.depthParam2, i) = -s.fogDepthStart / s.fogDepthRange;
        } else {
            g.badDepthRanges |= 1u << i;
        }
    }
    float h = p.noiseFogHeight;
    // Below the maximum height the noise layer shrinks towards its scaled height. With the default
    // settings a camera at 20 is halfway between 10 and 30, so the height is halfway between 1 and
    // 2, or 1.5. Without a camera, or at 30 and above, the full 2 is used.
    if (in.cameraY && *in.cameraY < p.cameraMaxHeightForNoiseFog) {
        const float span = p.cameraMaxHeightForNoiseFog - p.cameraMinHeightForNoiseFog;
        // Equal limits would divide by 0, so t is set to 1 and the height stays unscaled.
        const float t = span == 0 ? 1.0f : std::clamp((*in.cameraY - p.cameraMinHeightForNoiseFog) / span, 0.0f, 1.0f);
        const float scaled = h * p.noiseFogHeightScaleInCameraMinHeight;
        h = scaled + (h - scaled) * t;
    }
    // The mask counts as on only with both a texture and an intensity above the threshold; the
    // flag is a float because it travels in a vector.
    const float maskOn = in.fogMaskIntensity > 0.0001f && in.hasMaskTexture ? 1.0f : 0.0f;
    const float exponent = std::clamp(p.directionalInscatteringExponent, 0.000001f, 1000.0f);
    const Engine::Vector2 min = in.fogMaskMinPosXZ;
    const Engine::Vector2 max = in.fogMaskMaxPosXZ;
    // The mask limits are offsets from the fog object in the XZ plane, so the y of each Vector2 is
    // added to the position's z.
    g.maskMinPos = {in.position.x + min.x, in.position.z + min.y};
    g.maskMaxPos = {in.position.x + max.x, in.position.z + max.y};
    g.fogStartHeight = fogY;
    // The direction is the reverse of the object's forward, and the spare fourth component carries
    // the fog's base height.
    g.inscatteringLightDirection = {-in.forward.x, -in.forward.y, -in.forward.z, fogY};
    g.directionalInscatteringColor = {p.directionalInscatteringColor.r, p.directionalInscatteringColor.g,
                                      p.directionalInscatteringColor.b, exponent};
    g.parameters5 = {maskOn, in.fogMaskIntensity, p.directionalInscatteringStartDistance,
                     p.directionalInscatteringDistanceEffectScale};
    // The fourth component carries the noise shadow, so the fog colour's alpha is not passed on.
    g.colorParameter = {p.fogColor.r, p.fogColor.g, p.fogColor.b, p.noiseFogShadow};
    g.noiseParameter = {h, p.noiseFogTiling, p.noiseFogSpeed, p.noiseFogIntensity};
    g.noiseColorParameter = {p.noiseFogColor.r, p.noiseFogColor.g, p.noiseFogColor.b, p.noiseFogColor.a};
    // The last two components are the mask's width and depth, which do not change when the fog
    // object moves.
    g.maskMinPosAndSize = {in.position.x + min.x, in.position.z + min.y, max.x - min.x, max.y - min.y};
    return g;
}

}  // namespace Corvel::SceneRenderer
