#pragma once

#include "platform/engine/asset/Material.h"
#include "platform/engine/asset/RenderTexture.h"
#include "platform/engine/asset/Texture.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Engine::UI {

// A shader whose passes run on the CPU over RGBA8 texels. Registered in the
// engine's shader registry (Engine::Shader::Add) like any other.
class CpuShader final : public Engine::Shader {
public:
    // Draws `source` into `target` with the material's properties.
    using Pass = std::function<void(const Engine::Material& material, const Engine::Texture& source,
                                    Engine::RenderTexture& target)>;

    CpuShader(std::string name, std::vector<std::string> properties, std::vector<Pass> passes)
        : Shader(std::move(name), std::move(properties)), mPasses(std::move(passes)) {}

    int PassCount() const noexcept { return static_cast<int>(mPasses.size()); }
    const Pass& GetPass(int index) const { return mPasses.at(static_cast<std::size_t>(index)); }

private:
    std::vector<Pass> mPasses;
};

// One blit, as the log keeps it.
struct BlitRecord {
    const Engine::Texture* source = nullptr;
    const Engine::RenderTexture* target = nullptr;
    int sourceWidth = 0, sourceHeight = 0;
    int targetWidth = 0, targetHeight = 0;
    std::string shader;  // empty for a plain copy
    int pass = -1;       // -1 for a plain copy
    std::map<std::string, float, std::less<>> floats;  // the material's, at the time
};

// Copies between textures on the CPU; each blit makes its target the
// active render texture, as a draw into it does.
class Graphics {
public:
    // A bilinear scaled copy: each target texel samples the source at its
    // centre, texels beyond the edges clamped to the edge.
    static void Blit(const Engine::Texture& source, const std::shared_ptr<Engine::RenderTexture>& target);
    // Runs pass `pass` of the material's shader (a CpuShader) from source
    // into target. Raises ArgumentException for a shader that is not one,
    // or a pass it does not have.
    static void Blit(const Engine::Texture& source, const std::shared_ptr<Engine::RenderTexture>& target,
                     const Engine::Material& material, int pass);

    // Every blit since the last ClearBlitLog, in order.
    static const std::vector<BlitRecord>& BlitLog();
    static void ClearBlitLog();
};

// Texel operations the CPU shaders and blits share. RGBA8, rows top to
// bottom; every channel is treated alike.
namespace Texels {

void Bilinear(const Engine::Texture& source, Engine::RenderTexture& target);
// Each target texel is the mean of the source texels it covers, weighted
// by how much of each it covers.
void BoxDownsample(const Engine::Texture& source, Engine::RenderTexture& target);
// A normalised 1D kernel applied along x (horizontal) or y, texels beyond
// the edges clamped to the edge; the source is first resampled to the
// target's size when the two differ. An empty kernel copies.
void Convolve(const Engine::Texture& source, Engine::RenderTexture& target, const std::vector<double>& kernel,
              bool horizontal);

}  // namespace Texels

}  // namespace Engine::UI
