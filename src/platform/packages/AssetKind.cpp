/*
 * Translates between asset kinds, their text names and their stored numbers by scanning one table,
 * so the three lookups agree on which kinds exist. A value without a row comes back as an empty
 * view or nullopt rather than an error.
 */
#include "platform/packages/AssetKind.h"

#include <array>
#include <utility>

namespace Packages {
namespace {

constexpr std::array<std::pair<AssetKind, std::string_view>, 11> kNames{{
    {AssetKind::Text, "text"},
    {AssetKind::Bytes, "bytes"},
    {AssetKind::Data, "data"},
    {AssetKind::RawFile, "raw"},
    {AssetKind::Texture, "texture"},
    {AssetKind::Sprite, "sprite"},
    {AssetKind::SpriteAtlas, "atlas"},
    {AssetKind::SpriteSheet, "sheet"},
    {AssetKind::Material, "material"},
    {AssetKind::Template, "template"},
    {AssetKind::Scene, "scene"},
}};

}  // namespace

std::string_view AssetKindName(AssetKind kind) noexcept {
    for (const auto& [k, name] : kNames) {
        if (k == kind) return name;
    }
    return {};
}

std::optional<AssetKind> AssetKindFromName(std::string_view name) noexcept {
    for (const auto& [k, n] : kNames) {
        if (n == name) return k;
    }
    return std::nullopt;
}

// Returns the kind from the table instead of casting the byte, so 0 or 12 gives nullopt.
std::optional<AssetKind> AssetKindFromNumber(std::uint8_t number) noexcept {
    for (const auto& [k, n] : kNames) {
        if (static_cast<std::uint8_t>(k) == number) return k;
    }
    return std::nullopt;
}

}  // namespace Packages
