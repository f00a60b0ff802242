/*
 * Copies, scales and filters RGBA8 textures on the CPU and logs every blit. A blit checks its
 * arguments, records itself, runs either the bilinear copy or a shader pass, and then makes the
 * target active. The texel operations below do the actual work and neither log nor touch the
 * active texture, so they can also be called directly. They allow the source and target to be the
 * same object by reading from a copy.
 */
#include "platform/ui/graphics/Graphics.h"

#include "framework/base/Exceptions.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>

namespace Engine::UI {

namespace {

// Built on first use, so it is ready even if a blit runs during static initialisation. It grows
// until it is cleared.
std::vector<BlitRecord>& Log() {
    static std::vector<BlitRecord> log;
    return log;
}

// The two texture addresses are not owned and may outlive their textures, so use them for identity
// only. Sizes and floats are copied and stay valid.
void Record(const Engine::Texture& source, const Engine::RenderTexture& target, std::string shader, int pass,
            const Engine::Material* material) {
    BlitRecord record;
    record.source = &source;
    record.target = &target;
    record.sourceWidth = source.TexelWidth();
    record.sourceHeight = source.TexelHeight();
    record.targetWidth = target.Width();
    record.targetHeight = target.Height();
    record.shader = std::move(shader);
    record.pass = pass;
    if (material != nullptr) record.floats = material->Floats();
    Log().push_back(std::move(record));
}

// Rounds halves up, so 127.5 becomes 128. Clamping comes before the cast because converting a
// double outside the byte range is undefined.
std::uint8_t ToByte(double value) {
    return static_cast<std::uint8_t>(std::clamp(std::floor(value + 0.5), 0.0, 255.0));
}

// The source resampled to the target's size, as RGBA8 texels.
std::vector<std::uint8_t> AtTargetSize(const Engine::Texture& source, int width, int height) {
    // The texels are copied out on return because the scratch texture dies with this function.
    Engine::RenderTexture scratch(width, height, 0, Engine::RenderTextureFormat::ARGB32);
    Texels::Bilinear(source, scratch);
    const auto texels = scratch.Pixels();
    return {texels.begin(), texels.end()};
}

// A copy of the texels when the source is the target itself; else none.
std::vector<std::uint8_t> SourceTexels(const Engine::Texture& source, const Engine::RenderTexture& target) {
    if (static_cast<const Engine::Texture*>(&target) != &source) return {};
    const auto texels = source.RGBA8();
    return {texels.begin(), texels.end()};
}

}  // namespace

namespace Texels {

void Bilinear(const Engine::Texture& source, Engine::RenderTexture& target) {
    const int sw = source.TexelWidth();
    const int sh = source.TexelHeight();
    const int tw = target.Width();
    const int th = target.Height();
    const std::span<std::uint8_t> out = target.Pixels();
    if (sw <= 0 || sh <= 0 || tw <= 0 || th <= 0) return;
    // Without the copy, an in-place scale would read texels it had already overwritten. The copy
    // must outlive the span that views it.
    const std::vector<std::uint8_t> copied = SourceTexels(source, target);
    const std::span<const std::uint8_t> in = copied.empty() ? source.RGBA8() : std::span<const std::uint8_t>(copied);
    const auto at = [&](int x, int y, int c) {
        x = std::clamp(x, 0, sw - 1);
        y = std::clamp(y, 0, sh - 1);
        return static_cast<double>(in[(std::size_t(y) * sw + x) * 4 + c]);
    };
    for (int y = 0; y < th; ++y) {
        // Maps texel centres to centres. Scaling 2 rows to 4, target row 1 lands at 0.25: three
        // quarters of row 0 and one quarter of row 1. Equal sizes give whole numbers, hence an
        // exact copy.
        const double v = (y + 0.5) * sh / th - 0.5;
        // Target row 0 of that example lands at -0.25, which must floor to -1, not truncate to 0,
        // for the fraction to be 0.75. Both neighbours then clamp to row 0.
        const int y0 = static_cast<int>(std::floor(v));
        const double fy = v - y0;
        for (int x = 0; x < tw; ++x) {
            const double u = (x + 0.5) * sw / tw - 0.5;
            const int x0 = static_cast<int>(std::floor(u));
            const double fx = u - x0;
            for (int c = 0; c < 4; ++c) {
                const double top = at(x0, y0, c) * (1 - fx) + at(x0 + 1, y0, c) * fx;
                const double bottom = at(x0, y0 + 1, c) * (1 - fx) + at(x0 + 1, y0 + 1, c) * fx;
                out[(std::size_t(y) * tw + x) * 4 + c] = ToByte(top * (1 - fy) + bottom * fy);
            }
        }
    }
}

void BoxDownsample(const Engine::Texture& source, Engine::RenderTexture& target) {
    const int sw = source.TexelWidth();
    const int sh = source.TexelHeight();
    const int tw = target.Width();
    const int th = target.Height();
    const std::span<std::uint8_t> out = target.Pixels();
    if (sw <= 0 || sh <= 0 || tw <= 0 || th <= 0) return;
    const std::vector<std::uint8_t> copied = SourceTexels(source, target);
    const std::span<const std::uint8_t> in = copied.empty() ? source.RGBA8() : std::span<const std::uint8_t>(copied);
    // The source texels a target texel's footprint [a, b) covers, with the
    // covered part of each.
    const auto spans = [](int targetIndex, int sourceSize, int targetSize) {
        // Shrinking 5 texels to 2, target 0 covers [0, 2.5): texels 0 and 1 in full and half of
        // texel 2. Target 1 takes the other half and texels 3 and 4.
        const double a = double(targetIndex) * sourceSize / targetSize;
        const double b = double(targetIndex + 1) * sourceSize / targetSize;
        std::vector<std::pair<int, double>> covered;
        // The size check keeps the index inside the source should rounding push the end past the
        // last texel.
        for (int i = static_cast<int>(std::floor(a)); i < b && i < sourceSize; ++i) {
            const double part = std::min<double>(b, i + 1) - std::max<double>(a, i);
            if (part > 0) covered.emplace_back(i, part);
        }
        return covered;
    };
    for (int y = 0; y < th; ++y) {
        const auto rows = spans(y, sh, th);
        for (int x = 0; x < tw; ++x) {
            const auto columns = spans(x, sw, tw);
            for (int c = 0; c < 4; ++c) {
                double sum = 0;
                double area = 0;
                for (const auto& [sy, wy] : rows) {
                    for (const auto& [sx, wx] : columns) {
                        sum += in[(std::size_t(sy) * sw + sx) * 4 + c] * wx * wy;
                        area += wx * wy;
                    }
                }
                // Dividing by the summed area turns the weighted sum into a mean, whatever the
                // scale.
                out[(std::size_t(y) * tw + x) * 4 + c] = ToByte(area > 0 ? sum / area : 0);
            }
        }
    }
}

void Convolve(const Engine::Texture& source, Engine::RenderTexture& target, const std::vector<double>& kernel,
              bool horizontal) {
    const int w = target.Width();
    const int h = target.Height();
    if (w <= 0 || h <= 0) return;
    std::vector<std::uint8_t> in;
    // Both branches leave an independent copy, so blurring a texture into itself reads only
    // unblurred texels.
    if (source.TexelWidth() == w && source.TexelHeight() == h) {
        const auto texels = source.RGBA8();
        in.assign(texels.begin(), texels.end());
    } else {
        in = AtTargetSize(source, w, h);
    }
    const std::span<std::uint8_t> out = target.Pixels();
    if (kernel.empty()) {
        std::copy(in.begin(), in.end(), out.begin());
        return;
    }
    // The kernel needs an odd length with its centre in the middle: 7 weights give radius 3. The
    // sum is not divided, so weights that do not total 1 would change the brightness.
    const int radius = static_cast<int>(kernel.size() / 2);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            for (int c = 0; c < 4; ++c) {
                double sum = 0;
                for (int k = -radius; k <= radius; ++k) {
                    // At x = 0 with radius 3, the offsets -3 to 0 all read texel 0, so the edge
                    // texel takes four of the seven weights.
                    const int sx = horizontal ? std::clamp(x + k, 0, w - 1) : x;
                    const int sy = horizontal ? y : std::clamp(y + k, 0, h - 1);
                    sum += kernel[std::size_t(k + radius)] * in[(std::size_t(sy) * w + sx) * 4 + c];
                }
                out[(std::size_t(y) * w + x) * 4 + c] = ToByte(sum);
            }
        }
    }
}

}  // namespace Texels

void Graphics::Blit(const Engine::Texture& source, const std::shared_ptr<Engine::RenderTexture>& target) {
    if (!target) throw Framework::ArgumentNullException("target");
    Record(source, *target, {}, -1, nullptr);
    Texels::Bilinear(source, *target);
    Engine::RenderTexture::SetActive(target);
}

void Graphics::Blit(const Engine::Texture& source, const std::shared_ptr<Engine::RenderTexture>& target,
                    const Engine::Material& material, int pass) {
    if (!target) throw Framework::ArgumentNullException("target");
    std::shared_ptr<const Engine::Shader> shader = material.Shader();
    // A material may carry only a shader name, which is then looked up in the registry.
    if (!shader) shader = Engine::Shader::Find(material.ShaderName());
    const auto* cpu = dynamic_cast<const CpuShader*>(shader.get());
    // The cast also gives null for a null shader, so a failed lookup ends here as well.
    if (cpu == nullptr) throw Framework::ArgumentException("The material's shader has no passes to run here.");
    if (pass < 0 || pass >= cpu->PassCount()) throw Framework::ArgumentException("The shader has no such pass.");
    // Logged before the pass runs, so a pass that throws still leaves its record. The source
    // logged is the argument, even when the pass reads a texture bound to the material.
    Record(source, *target, cpu->Name(), pass, &material);
    cpu->GetPass(pass)(material, source, *target);
    // Reached only after a successful pass; a throw leaves the active texture as it was.
    Engine::RenderTexture::SetActive(target);
}

const std::vector<BlitRecord>& Graphics::BlitLog() { return Log(); }

void Graphics::ClearBlitLog() { Log().clear(); }

}  // namespace Engine::UI
