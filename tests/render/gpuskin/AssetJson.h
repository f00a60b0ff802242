/*
 * Builds skinning-animation assets as JSON and reads them through the real reader, so that tests
 * need no asset files. ClipJson makes one clip, AssetJson joins clips with states and texture
 * entries, and TextureShelf resolves the texture names while SkinningAnimationReader parses the
 * text. The names and the 64 by 32 size in the JSON match the textures that the shelf makes.
 */
#pragma once

#include "platform/engine/asset/Texture2D.h"
#include "render/gpuskin/SkinningAnimationReader.h"

#include <nlohmann/json.hpp>

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Framework::GPUSkinning::Testing {

// The JSON form of a clip whose frames all move by the same velocities and
// whose joints step by one unit along x per frame.
inline nlohmann::json ClipJson(std::string name, float length, float fps, int frames, int wrapMode, int joints = 1,
                               bool rootMotion = false, int pixelSegmentation = 0,
                               std::vector<float> position = {0, 0, 0}, std::vector<float> rotation = {0, 0, 0}) {
    nlohmann::json clip = {{"name", std::move(name)}, {"length", length}, {"fps", fps}, {"wrapMode", wrapMode},
                           {"applyRootMotion", rootMotion}, {"pixelSegmentation", pixelSegmentation}};
    // Set to an array up front, so a clip of zero frames has an empty list rather than a JSON
    // null. The lists below do the same.
    clip["frames"] = nlohmann::json::array();
    for (int f = 0; f < frames; ++f) {
        clip["frames"].push_back({{"rootPositionVelocity", position}, {"rootRotationVelocity", rotation}});
    }
    clip["jointMotions"] = nlohmann::json::array();
    for (int j = 0; j < joints; ++j) {
        nlohmann::json transforms = nlohmann::json::array();
        for (int f = 0; f < frames; ++f) {
            // The joint index is stored in y, so a pose shows both its frame and its joint: joint
            // 2 in frame 5 sits at (5, 2, 0).
            transforms.push_back({{"position", {static_cast<float>(f), static_cast<float>(j), 0}},
                                  {"rotation", {0, 0, 0, 1}},
                                  {"scale", {1, 1, 1}}});
        }
        clip["jointMotions"].push_back({{"transforms", transforms}});
    }
    return clip;
}

inline nlohmann::json AssetJson(std::vector<nlohmann::json> clips, int textures = 1) {
    nlohmann::json asset = {{"boneCount", 4}, {"clips", std::move(clips)}};
    asset["states"] = nlohmann::json::array();
    // Each state takes its clip's name and index, so a clip can be played by name as well as by
    // number.
    for (std::size_t i = 0; i < asset["clips"].size(); ++i) {
        asset["states"].push_back({{"stateName", asset["clips"][i]["name"]}, {"clipIndex", i}});
    }
    asset["textures"] = nlohmann::json::array();
    for (int i = 0; i < textures; ++i) {
        asset["textures"].push_back({{"texture", "bake" + std::to_string(i)}, {"textureWidth", 64}, {"textureHeight", 32}});
    }
    return asset;
}

// Textures "bake0", "bake1", ... made on demand and kept for the lookup.
class TextureShelf {
public:
    std::shared_ptr<const Engine::Texture2D> Find(std::string_view name) {
        // Names without this prefix give null, which lets a test stand in for a texture that can't
        // be found.
        if (name.substr(0, 4) != "bake") return nullptr;
        // The same name returns the same pointer for the life of the shelf, so tests can compare
        // textures by identity.
        auto& texture = mTextures[std::string(name)];
        if (!texture) texture = std::make_shared<Engine::Texture2D>(std::string(name), 64, 32, Engine::TextureFormat::RGBA32);
        return texture;
    }
    // The lookup captures this shelf, so it must not be used after the shelf is gone.
    Data::SkinningAnimationReader::TextureLookup Lookup() {
        return [this](std::string_view name) { return Find(name); };
    }
    std::shared_ptr<const Data::SkinningAnimation> Read(const nlohmann::json& asset) {
        return Data::SkinningAnimationReader::Read(asset.dump(), Lookup());
    }

private:
    std::map<std::string, std::shared_ptr<const Engine::Texture2D>> mTextures;
};

}  // namespace Framework::GPUSkinning::Testing
