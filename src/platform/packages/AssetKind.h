#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace Packages {

// What an asset is. The numbers are stored in bundles: never renumber.
enum class AssetKind : std::uint8_t {
    Text = 1,        // UTF-8 text
    Bytes = 2,       // opaque bytes
    Data = 3,        // a JSON record
    RawFile = 4,     // a bundle file of its own, outside any container
    Texture = 5,     // a PNG image
    Sprite = 6,      // a rect of a texture (JSON: texture location, rect)
    SpriteAtlas = 7, // one texture and named rects (JSON)
    SpriteSheet = 8, // a texture whose named rects are its sub-assets (JSON)
    Material = 9,    // shader name, properties, textures by location (JSON)
    Template = 10,   // a scene-object template description
    Scene = 11,      // a scene description
};

// The kind's name in descriptions and manifests ("text", "sprite", ...).
std::string_view AssetKindName(AssetKind kind) noexcept;
std::optional<AssetKind> AssetKindFromName(std::string_view name) noexcept;
std::optional<AssetKind> AssetKindFromNumber(std::uint8_t number) noexcept;

}  // namespace Packages
