/*
 * Counts which objects share a mesh and material, and estimates the draw calls they cost. Refresh
 * collects renderers under the given objects into two maps, one for plain and one for skinned
 * meshes, keyed by mesh name, material slot and material name. RefreshSorttedList then copies the
 * groups into sorted lists and adds up the draw calls in the same pass, so it can run alone to
 * change the order. The behaviour at the end applies this to its own object.
 */
#include "render/tools/ObjMeshStatistic.h"

#include "platform/engine/object/MeshFilter.h"
#include "platform/engine/object/SkinnedMeshRenderer.h"
#include "render/tools/MaterialStatistic.h"

#include <algorithm>

namespace Corvel::SceneRenderer {
namespace {

using ObjList = ObjMeshStatisticUtility::ObjList;
using SortType = ObjMeshStatisticUtility::SortType;

// A mesh filter wins over the skinned mesh; a renderer with neither yields null and its group
// counts as incomplete.
std::shared_ptr<Engine::Mesh> MeshOf(const Engine::Renderer& renderer) {
    if (const auto* filter = renderer.GetComponent<Engine::MeshFilter>()) return filter->SharedMesh();
    if (const auto* skinned = dynamic_cast<const Engine::SkinnedMeshRenderer*>(&renderer)) return skinned->SharedMesh();
    return nullptr;
}

// The comparisons below read both names through these pointers, so AddToSortted checks this before
// it calls PlacedAfter.
bool Complete(const ObjList& group) { return group.key.mesh && group.key.material; }

int Count(const ObjList& group) { return static_cast<int>(group.objs.size()); }

int CompareMesh(const ObjList& a, const ObjList& b) { return CompareIgnoreCase(a.key.mesh->Name(), b.key.mesh->Name()); }
int CompareMaterial(const ObjList& a, const ObjList& b) {
    return CompareIgnoreCase(a.key.material->Name(), b.key.material->Name());
}

// Whether `listed` goes after `added`, so that `added` is inserted before it.
bool PlacedAfter(const ObjList& listed, const ObjList& added, SortType sortType) {
    // Level on both names counts as after, so the newcomer goes in front of its equals.
    const auto byNames = [&](int first, int second) { return first != 0 ? first > 0 : second >= 0; };
    const auto byNamesThenCount = [&](int first, int second) {
        if (first != 0) return first > 0;
        if (second != 0) return second > 0;
        return Count(listed) <= Count(added);
    };
    switch (sortType) {
        case SortType::DrawCount:
            // Larger groups come first.
            if (Count(listed) != Count(added)) return Count(listed) < Count(added);
            return byNames(CompareMesh(listed, added), CompareMaterial(listed, added));
        case SortType::MeshName:
            return byNamesThenCount(CompareMesh(listed, added), CompareMaterial(listed, added));
        case SortType::MaterialName:
            return byNamesThenCount(CompareMaterial(listed, added), CompareMesh(listed, added));
        case SortType::RenderQueue: {
            const int listedQueue = listed.key.material->RenderQueue();
            const int addedQueue = added.key.material->RenderQueue();
            // Higher queues come first, the reverse of the order in MaterialStatistic.
            if (listedQueue != addedQueue) return listedQueue < addedQueue;
            return byNames(CompareMesh(listed, added), CompareMaterial(listed, added));
        }
    }
    return true;
}

template <class T>
std::vector<Engine::Renderer*> RenderersUnder(const std::vector<Engine::SceneObject*>& objects) {
    std::vector<Engine::Renderer*> found;
    for (const Engine::SceneObject* object : objects) {
        // Null entries are skipped. If one listed object lies under another, its renderers can be
        // found twice; Collect still lists the object once per group.
        if (!object) continue;
        for (T* renderer : object->GetComponentsInChildren<T>()) found.push_back(renderer);
    }
    return found;
}

}  // namespace

// Built from names, not identity: different meshes with the same name share a group when slot and
// material name match too. Mesh Rock with material Stone in slot 0 gives "[mesh == Rock] material
// [0] == Stone]".
std::string ObjMeshStatisticUtility::ObjKey::GetKeyStr() const {
    std::string text = mesh ? "[mesh == " + mesh->Name() : "[mesh == null ";
    text += "] material [" + std::to_string(materialIndex) + "] == ";
    text += material ? material->Name() : std::string();
    return text + "]";
}

void ObjMeshStatisticUtility::Collect(ObjMap& map, const std::vector<Engine::Renderer*>& renderers) {
    for (Engine::Renderer* renderer : renderers) {
        const auto& materials = renderer->SharedMaterials();
        Engine::SceneObject* object = &renderer->GetSceneObject();
        for (std::size_t i = 0; i < materials.size(); ++i) {
            if (!materials[i]) continue;
            // The slot is part of the key, so an object with two materials appears in two groups,
            // and one that uses the same material twice does as well.
            ObjKey key{MeshOf(*renderer), materials[i], static_cast<int>(i)};
            const std::string text = key.GetKeyStr();
            ObjList* group = map.Find(text);
            if (!group) {
                map.Add(text, ObjList{std::move(key), {}});
                // Looked up again to get the stored group, as the local one was moved into the
                // map.
                group = map.Find(text);
            }
            const bool listed = std::any_of(group->objs.begin(), group->objs.end(),
                                            [&](const auto& ref) { return ref.Get() == object; });
            if (!listed) group->objs.emplace_back(object);
        }
    }
}

void ObjMeshStatisticUtility::Refresh(SortType sortType, const std::vector<Engine::SceneObject*>& objects) {
    meshObjMap.Clear();
    Collect(meshObjMap, RenderersUnder<Engine::MeshRenderer>(objects));
    skinnedMeshObjMap.Clear();
    Collect(skinnedMeshObjMap, RenderersUnder<Engine::SkinnedMeshRenderer>(objects));
    RefreshSorttedList(sortType);
}

void ObjMeshStatisticUtility::RefreshSorttedList(SortType sortType) {
    // Both counters are reset here because AddToSortted adds to them for each group of both maps.
    drawCallInstancing = 0;
    otherDrawCall = 0;
    meshObjList.clear();
    skinnedMeshObjList.clear();
    for (const auto& [text, group] : meshObjMap) AddToSortted(meshObjList, group, sortType);
    for (const auto& [text, group] : skinnedMeshObjMap) AddToSortted(skinnedMeshObjList, group, sortType);
}

void ObjMeshStatisticUtility::AddToSortted(std::vector<ObjList>& list, const ObjList& group, SortType sortType) {
    const auto& material = group.key.material;
    // An instanced group counts as one draw call whatever its size, the others as one per object:
    // five objects add 1 or 5. The name test is case-sensitive, and the material must have
    // instancing enabled too.
    if (material && material->EnableInstancing() && material->ShaderName().find("Instancing") != std::string::npos) {
        ++drawCallInstancing;
    } else {
        otherDrawCall += Count(group);
    }
    // Incomplete groups are still counted above, but they go to the end, since there are no two
    // names to sort them by.
    if (!Complete(group)) {
        list.push_back(group);
        return;
    }
    const bool known = sortType == SortType::DrawCount || sortType == SortType::MeshName ||
                       sortType == SortType::MaterialName || sortType == SortType::RenderQueue;
    if (!known) {
        list.insert(list.begin(), group);
        return;
    }
    // Stopping at the first incomplete group keeps those at the end. By draw count, with groups of
    // 8 and 3 listed, one of 5 goes in before the 3.
    auto at = std::find_if(list.begin(), list.end(), [&](const ObjList& listed) {
        return !Complete(listed) || PlacedAfter(listed, group, sortType);
    });
    list.insert(at, group);
}

void ObjMeshStatistic::Refresh(ObjMeshStatisticUtility::SortType sortType) {
    // The behaviour's own object is the only root searched.
    mUtility.Refresh(sortType, {&GetSceneObject()});
}

}  // namespace Corvel::SceneRenderer
