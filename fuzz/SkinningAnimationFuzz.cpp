// A baked animation asset from outside: read within the caps, then, when
// accepted, turned into its blob and sampled, so an accepted asset is one
// the players can rely on.
#include "framework/base/Exceptions.h"
#include "render/gpuskin/SkinningAnimationBlob.h"
#include "render/gpuskin/SkinningAnimationReader.h"
#include "render/gpuskin/Utility.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace Framework::GPUSkinning;
    // One texture serves all inputs. The lookup below knows it as "t" and answers null for other
    // names, so assets with an unknown texture are exercised too.
    static const auto texture = std::make_shared<const Engine::Texture2D>("t", 1, 1, Engine::TextureFormat::RGBA32);
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::shared_ptr<const Data::SkinningAnimation> asset;
    try {
        asset = Data::SkinningAnimationReader::Read(text, [](std::string_view name) {
            return name == "t" ? texture : nullptr;
        });
    } catch (const Framework::FormatException&) {
        // A refused asset is a valid outcome, and there is nothing to sample.
        return 0;
    }
    const auto blob = ECS::SkinningAnimationBlob::Build(*asset);
    for (const auto& clip : asset->clips) {
        // Covers a time before the start, the start, the middle, the exact end, and 1e30, which is
        // far beyond what a 32-bit frame number can hold.
        for (const float time : {-1.0f, 0.0f, clip.length * 0.5f, clip.length, 1e30f}) {
            std::int32_t last = 0, curr = 0;
            float factor = 0;
            // The indices are checked through at(): a negative one becomes a huge size_t, and the
            // resulting out_of_range is not caught here, so it ends the run.
            Rendering::Utility::GetFrameData(&clip, time, last, curr, factor);
            (void)clip.frames.at(static_cast<std::size_t>(last));
            (void)clip.frames.at(static_cast<std::size_t>(curr));
            for (const auto& motion : clip.jointMotions) (void)motion.transforms.at(static_cast<std::size_t>(curr));
        }
    }
    for (const auto& state : blob->States) (void)blob->Clips.at(static_cast<std::size_t>(state.ClipIndex));
    return 0;
}
