#include "platform/entities/TransformAccess.h"

#include "platform/engine/Engine.h"

#include <unordered_map>

namespace Engine::Entities {

TransformAccessArray::TransformAccessArray(int capacity)
    : mEntries(std::make_shared<std::vector<TransformAccess::Entry>>()) {
    mEntries->reserve(static_cast<std::size_t>(capacity > 0 ? capacity : 0));
}

void TransformAccessArray::Add(std::int32_t instanceId) {
    // A job still reading the entries keeps the old ones.
    if (mEntries.use_count() > 1) mEntries = std::make_shared<std::vector<TransformAccess::Entry>>(*mEntries);
    EngineObject* object = FindObjectFromInstanceId(instanceId);
    mEntries->push_back({instanceId, WeakRef<EngineObject>(object), dynamic_cast<Transform*>(object)});
}

std::vector<std::vector<std::size_t>> TransformAccessArray::GroupsByRoot() const {
    std::vector<std::vector<std::size_t>> groups;
    std::unordered_map<const Transform*, std::size_t> groupOfRoot;
    for (std::size_t i = 0; i < mEntries->size(); ++i) {
        const TransformAccess::Entry& entry = (*mEntries)[i];
        const Transform* root = entry.object ? entry.transform : nullptr;
        while (root && root->Parent()) root = root->Parent();
        // Invalid entries are only looked at, never written: any group does.
        auto [it, added] = groupOfRoot.try_emplace(root, groups.size());
        if (added) groups.emplace_back();
        groups[it->second].push_back(i);
    }
    return groups;
}

}  // namespace Engine::Entities
