/*
 * Sorts the materials under an object into groups with equal shader name, keywords, queue and cull
 * value. Refresh gathers mesh, skinned mesh and particle renderers separately, passes each batch
 * to Collect to fill its map, and then has RefreshSorttedList copy the groups into lists ordered
 * by shader name and queue. The lists hold copies, so they go stale when a map changes until they
 * are refreshed.
 */
#include "render/tools/MaterialStatistic.h"

#include "platform/engine/object/ParticleSystem.h"
#include "platform/engine/object/SceneObject.h"
#include "platform/engine/object/SkinnedMeshRenderer.h"

#include <algorithm>
#include <charconv>

namespace Corvel::SceneRenderer {
namespace {

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

template <class T>
std::vector<Engine::Renderer*> Renderers(const Engine::SceneObject& root) {
    std::vector<Engine::Renderer*> found;
    for (T* renderer : root.GetComponentsInChildren<T>()) found.push_back(renderer);
    return found;
}

}  // namespace

// Returns -1, 0 or 1. When one text is the start of the other, the shorter comes first: "Mat"
// sorts before "material".
int CompareIgnoreCase(std::string_view a, std::string_view b) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        // Compared unsigned, so bytes above 127 sort after ASCII even where char is signed.
        const auto ca = static_cast<unsigned char>(LowerAscii(a[i]));
        const auto cb = static_cast<unsigned char>(LowerAscii(b[i]));
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

MaterialStatistic::MaterialKey MaterialStatistic::MaterialKey::Of(const Engine::Material& material) {
    MaterialKey key;
    key.shaderName = material.ShaderName();
    // The material's keyword order is kept, so the same keywords in another order give a different
    // key.
    key.keywords.assign(material.ShaderKeywords().begin(), material.ShaderKeywords().end());
    key.queue = material.RenderQueue();
    key.cull = material.GetFloat("_Cull").value_or(0);
    return key;
}

// Unlike operator==, the text includes the cull value, so materials that differ only in it land in
// separate groups. Keywords A and B, queue 2000 and cull 2 give the shader name followed by " A B
// 2000 2".
std::string MaterialStatistic::MaterialKey::GetKeyStr() const {
    std::string text = shaderName;
    for (const std::string& keyword : keywords) text += " " + keyword;
    text += " " + std::to_string(queue) + " ";
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, cull);
    // to_chars writes no terminating zero, hence the explicit end.
    text.append(buffer, result.ptr);
    return text;
}

void MaterialStatistic::Collect(MaterialMap& map, const std::vector<Engine::Renderer*>& renderers) {
    for (const Engine::Renderer* renderer : renderers) {
        for (const auto& material : renderer->SharedMaterials()) {
            if (!material) continue;
            MaterialKey key = MaterialKey::Of(*material);
            // The text is taken before the key is moved into the map. Materials are told apart by
            // pointer, so one used by many renderers is listed once.
            const std::string text = key.GetKeyStr();
            if (MaterialList* group = map.Find(text)) {
                if (std::find(group->materials.begin(), group->materials.end(), material) == group->materials.end())
                    group->materials.push_back(material);
            } else {
                map.Add(text, MaterialList{std::move(key), {material}});
            }
        }
    }
}

void MaterialStatistic::Refresh() {
    const Engine::SceneObject& root = GetSceneObject();
    meshMaterialMap.Clear();
    Collect(meshMaterialMap, Renderers<Engine::MeshRenderer>(root));
    skinnedMeshMaterialMap.Clear();
    Collect(skinnedMeshMaterialMap, Renderers<Engine::SkinnedMeshRenderer>(root));
    vfxMeshMaterialMap.Clear();
    std::vector<Engine::Renderer*> particles;
    for (const Engine::ParticleSystem* system : root.GetComponentsInChildren<Engine::ParticleSystem>()) {
        // A particle system without a renderer on it is skipped.
        if (auto* renderer = system->GetComponent<Engine::ParticleSystemRenderer>()) particles.push_back(renderer);
    }
    Collect(vfxMeshMaterialMap, particles);
    RefreshSorttedList();
}

void MaterialStatistic::RefreshSorttedList() {
    const auto fill = [](std::vector<MaterialList>& list, const MaterialMap& map) {
        list.clear();
        for (const auto& entry : map) {
            const MaterialList& group = entry.second;
            // Before the first group that sorts after it or level with it.
            auto at = std::find_if(list.begin(), list.end(), [&](const MaterialList& listed) {
                const int order = CompareIgnoreCase(listed.key.shaderName, group.key.shaderName);
                return order > 0 || (order == 0 && listed.key.queue >= group.key.queue);
            });
            // With queues 2000 and 3000 listed for one shader, 2450 goes between them; without a
            // match the group goes to the end.
            list.insert(at, group);
        }
    };
    fill(meshMaterialList, meshMaterialMap);
    fill(skinnedMeshMaterialList, skinnedMeshMaterialMap);
    fill(vfxMeshMaterialList, vfxMeshMaterialMap);
}

}  // namespace Corvel::SceneRenderer
