/*
 * Builds Gaussian weights from a blur amount and publishes a three-pass CPU shader that uses them.
 * Each blur pass reads the amount from its material when it runs, turns it into a kernel and hands
 * that to the shared convolution. A full blur needs both pass 0 and pass 1, the second reading the
 * first's output.
 */
#include "platform/ui/graphics/BlurShader.h"

#include "platform/ui/graphics/Graphics.h"

#include <cmath>
#include <memory>

namespace Engine::UI::BlurShader {

double Sigma(float blurAmount) { return blurAmount > 0 ? 2.0 * blurAmount : 0.0; }

std::vector<double> Kernel(float blurAmount) {
    const double sigma = Sigma(blurAmount);
    if (sigma <= 0) return {};
    // An amount of 0.5 gives sigma 1 and radius 3, so seven weights; the centre sits at index 3.
    const int radius = std::max(1, static_cast<int>(std::ceil(3 * sigma)));
    std::vector<double> kernel(std::size_t(2 * radius + 1), 0.0);
    double sum = 0;
    for (int k = -radius; k <= radius; ++k) {
        double weight = 0;
        for (const double at : {-1.0 / 3, 0.0, 1.0 / 3}) {
            const double d = k + at;
            weight += std::exp(-d * d / (2 * sigma * sigma));
        }
        kernel[std::size_t(k + radius)] = weight;
        sum += weight;
    }
    // This also cancels the missing division by three in the sampling above, and keeps flat areas
    // at their brightness.
    for (double& weight : kernel) weight /= sum;
    return kernel;
}

namespace {

// A pass reads the bound "_BlitTexture", else the blit's source.
CpuShader::Pass Reading(void (*pass)(const Engine::Material&, const Engine::Texture&, Engine::RenderTexture&)) {
    return [pass](const Engine::Material& material, const Engine::Texture& source, Engine::RenderTexture& target) {
        // Holding the shared pointer keeps the bound texture alive while the pass runs.
        const std::shared_ptr<const Engine::Texture> bound = material.GetAnyTexture("_BlitTexture");
        pass(material, bound ? *bound : source, target);
    };
}

// A material without the property counts as 0, which yields an empty kernel and so an unblurred
// copy.
float Amount(const Engine::Material& material) { return material.GetFloat("_BlurAmount").value_or(0); }

}  // namespace

void Register() {
    Engine::Shader::Add(std::make_shared<CpuShader>(
        kName, std::vector<std::string>{"_BlitTexture", "_BlurAmount"},
        std::vector<CpuShader::Pass>{
            Reading([](const Engine::Material& material, const Engine::Texture& input, Engine::RenderTexture& target) {
                Texels::Convolve(input, target, Kernel(Amount(material)), true);
            }),
            Reading([](const Engine::Material& material, const Engine::Texture& input, Engine::RenderTexture& target) {
                Texels::Convolve(input, target, Kernel(Amount(material)), false);
            }),
            Reading([](const Engine::Material&, const Engine::Texture& input, Engine::RenderTexture& target) {
                Texels::BoxDownsample(input, target);
            })}));
}

}  // namespace Engine::UI::BlurShader
