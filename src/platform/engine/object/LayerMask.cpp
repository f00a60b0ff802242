/*
 * Translates between layer names and numbers by scanning one table in both directions, so a new
 * entry serves both lookups.
 */
#include "platform/engine/object/LayerMask.h"

#include <array>
#include <utility>

namespace Engine {

namespace {

constexpr std::array<std::pair<std::string_view, int>, 2> kLayers{{{"Default", 0}, {"UI", 5}}};

}  // namespace

int LayerMask::NameToLayer(std::string_view name) {
    for (const auto& [layerName, layer] : kLayers) {
        // The match is exact: "ui" gives -1, "UI" gives 5.
        if (layerName == name) return layer;
    }
    return -1;
}

std::string LayerMask::LayerToName(int layer) {
    for (const auto& [layerName, number] : kLayers) {
        if (number == layer) return std::string(layerName);
    }
    return {};
}

}  // namespace Engine
