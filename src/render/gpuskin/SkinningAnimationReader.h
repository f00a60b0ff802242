#pragma once

#include "render/gpuskin/SkinningAnimation.h"

#include <functional>
#include <memory>
#include <string_view>

namespace Framework::GPUSkinning::Data {

// Reads the JSON form of a baked animation asset:
//   {"boneCount": 24,
//    "clips": [{"name": "run", "length": 1.0, "fps": 30, "wrapMode": 1,
//               "frames": [{"rootPositionVelocity": [0, 0, 2],
//                           "rootRotationVelocity": [0, 90, 0]}, ...],
//               "jointMotions": [{"transforms": [{"position": [x, y, z],
//                                 "rotation": [x, y, z, w],
//                                 "scale": [x, y, z]}, ...]}, ...],
//               "applyRootMotion": true, "pixelSegmentation": 0}, ...],
//    "states": [{"stateName": "Run", "clipIndex": 0}, ...],
//    "textures": [{"texture": "hero_body", "textureWidth": 256,
//                  "textureHeight": 64}, ...]}
// Every member is required; textures are named and found through the lookup.
class SkinningAnimationReader {
public:
    using TextureLookup = std::function<std::shared_ptr<const Engine::Texture2D>(std::string_view name)>;

    static constexpr std::size_t MaxTextBytes = 64u << 20;
    static constexpr int MaxDepth = 16;

    // Raises Framework::FormatException for text that is no such asset or
    // breaks one of its invariants, naming what is wrong.
    static std::shared_ptr<const SkinningAnimation> Read(std::string_view json, const TextureLookup& textures);
    // As Read, but a refused asset is logged as a console error and gives none.
    static std::shared_ptr<const SkinningAnimation> Load(std::string_view json, const TextureLookup& textures);
};

}  // namespace Framework::GPUSkinning::Data
