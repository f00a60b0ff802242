#pragma once

#include <string>
#include <string_view>

namespace Engine {

// The engine's named layers: "Default" 0 and "UI" 5.
class LayerMask {
public:
    // -1 for a name no layer has.
    static int NameToLayer(std::string_view name);
    // Empty for a layer without a name.
    static std::string LayerToName(int layer);
};

}  // namespace Engine
