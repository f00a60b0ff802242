#pragma once

#include "framework/base/Dictionary.h"
#include "platform/engine/asset/Material.h"
#include "platform/engine/object/Behaviour.h"
#include "platform/engine/object/Renderer.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Corvel::SceneRenderer {

// Orders ASCII letters without regard to case, byte by byte otherwise.
int CompareIgnoreCase(std::string_view a, std::string_view b);

// Groups the materials used under its object by shader state, so that
// artists see which materials could batch together.
class MaterialStatistic : public Engine::Behaviour {
public:
    struct MaterialKey {
        std::string shaderName;
        std::vector<std::string> keywords;
        int queue = 0;
        float cull = 0;

        static MaterialKey Of(const Engine::Material& material);
        std::string GetKeyStr() const;
        // The cull value takes no part.
        friend bool operator==(const MaterialKey& a, const MaterialKey& b) {
            return a.shaderName == b.shaderName && a.queue == b.queue && a.keywords == b.keywords;
        }
    };

    struct MaterialList {
        MaterialKey key;
        std::vector<std::shared_ptr<Engine::Material>> materials;
    };

    using MaterialMap = Framework::Dictionary<std::string, MaterialList>;

    // Rebuilds the three maps and their sorted lists.
    void Refresh();
    void RefreshSorttedList();

    MaterialMap meshMaterialMap;
    MaterialMap skinnedMeshMaterialMap;
    MaterialMap vfxMeshMaterialMap;
    std::vector<MaterialList> meshMaterialList;
    std::vector<MaterialList> skinnedMeshMaterialList;
    std::vector<MaterialList> vfxMeshMaterialList;

private:
    static void Collect(MaterialMap& map, const std::vector<Engine::Renderer*>& renderers);
};

}  // namespace Corvel::SceneRenderer
