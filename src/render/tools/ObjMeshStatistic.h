#pragma once

#include "framework/base/Dictionary.h"
#include "platform/engine/asset/Material.h"
#include "platform/engine/asset/Mesh.h"
#include "platform/engine/object/Behaviour.h"
#include "platform/engine/object/EngineObject.h"
#include "platform/engine/object/Renderer.h"
#include "platform/engine/object/SceneObject.h"

#include <memory>
#include <string>
#include <vector>

namespace Corvel::SceneRenderer {

// Groups renderers by mesh and material slot, counts the objects of each
// group and estimates the draw calls they cost.
class ObjMeshStatisticUtility {
public:
    struct ObjKey {
        std::shared_ptr<Engine::Mesh> mesh;
        std::shared_ptr<Engine::Material> material;
        int materialIndex = 0;

        std::string GetKeyStr() const;
    };

    struct ObjList {
        ObjKey key;
        std::vector<Engine::WeakRef<Engine::SceneObject>> objs;
    };

    enum class SortType { DrawCount = 0, MeshName = 1, MaterialName = 2, RenderQueue = 3 };

    using ObjMap = Framework::Dictionary<std::string, ObjList>;

    void Refresh(SortType sortType, const std::vector<Engine::SceneObject*>& objects);
    void RefreshSorttedList(SortType sortType);
    // Counts the group's draw calls and inserts it at its place in `list`.
    void AddToSortted(std::vector<ObjList>& list, const ObjList& group, SortType sortType);

    ObjMap meshObjMap;
    ObjMap skinnedMeshObjMap;
    std::vector<ObjList> meshObjList;
    std::vector<ObjList> skinnedMeshObjList;
    int drawCallInstancing = 0;
    int otherDrawCall = 0;

private:
    static void Collect(ObjMap& map, const std::vector<Engine::Renderer*>& renderers);
};

// Runs the statistics over its own object.
class ObjMeshStatistic : public Engine::Behaviour {
public:
    void Refresh(ObjMeshStatisticUtility::SortType sortType);
    ObjMeshStatisticUtility& Utility() noexcept { return mUtility; }

private:
    ObjMeshStatisticUtility mUtility;
};

// Marks objects whose meshes have several submeshes.
class MultiSubmesh : public Engine::Behaviour {};

}  // namespace Corvel::SceneRenderer
