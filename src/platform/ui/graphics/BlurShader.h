#pragma once

#include <vector>

namespace Engine::UI {

// The stand-in of the authored blur shader "Hidden/Q5/Blur", with the
// properties "_BlitTexture" and "_BlurAmount": passes 0 and 1 blur along x
// and along y with a Gaussian, texels beyond the edges clamped to the
// edge; pass 2 is a box downsample. Registered with the UI layer's types.
namespace BlurShader {

inline constexpr const char* kName = "Hidden/Q5/Blur";

// Sigma in texels: twice the blur amount; no blur at 0 or below.
double Sigma(float blurAmount);
// The kernel: radius ceil(3 sigma); each weight is the Gaussian averaged
// over three points across its texel (at -1/3, 0 and +1/3 of a texel),
// then all are normalised to sum to 1. Empty when there is no blur.
std::vector<double> Kernel(float blurAmount);

void Register();

}  // namespace BlurShader

}  // namespace Engine::UI
