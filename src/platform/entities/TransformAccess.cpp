/*
 * Keeps a list of transforms resolved from instance ids and splits it into groups that workers can
 * pose side by side. Entries are shared with scheduled jobs, so adding to a list in use copies it
 * first. Grouping climbs from each live transform to its root and gives every root one group.
 */
#include "platform/entities/TransformAccess.h"

#include "platform/engine/Engine.h"

#include <functional>
#include <utility>

namespace Engine::Entities {

TransformAccessArray::TransformAccessArray(int capacity)
    : mEntries(std::make_shared<std::vector<TransformAccess::Entry>>()) {
    mEntries->reserve(static_cast<std::size_t>(capacity > 0 ? capacity : 0));
}

void TransformAccessArray::Add(std::int32_t instanceId) {
    // A job still reading the entries keeps the old ones.
    if (mEntries.use_count() > 1) mEntries = std::make_shared<std::vector<TransformAccess::Entry>>(*mEntries);
    EngineObject* object = FindObjectFromInstanceId(instanceId);
    // Added even when nothing was found or the object is no Transform, so indices match the order
    // of the Add calls.
    mEntries->push_back({instanceId, WeakRef<EngineObject>(object), dynamic_cast<Transform*>(object)});
}

// A counting sort by root: entries with roots A, B, A get sizes {2, 1}, starts {0, 2, 3} and order
// {0, 2, 1}.
TransformAccessArray::Groups TransformAccessArray::GroupsByRoot() const {
    const std::size_t count = mEntries->size();
    // Roots to group numbers in an open-addressed table: no allocation per
    // entry, so that building the groups stays cheap beside the job.
    std::size_t capacity = 16;
    while (capacity < count * 2) capacity *= 2;
    // Capacity is a power of two, so a mask can wrap the slot, and at least twice the entry count,
    // so probing always meets a free slot: 10 entries get 32.
    std::vector<std::pair<const Transform*, std::size_t>> table(capacity, {nullptr, 0});
    std::vector<std::size_t> groupOf(count);
    std::vector<std::size_t> sizes;
    std::size_t invalidGroup = count;  // none yet
    for (std::size_t i = 0; i < count; ++i) {
        const TransformAccess::Entry& entry = (*mEntries)[i];
        // The raw pointer is followed only while the weak reference still finds its object.
        const Transform* root = entry.object ? entry.transform : nullptr;
        if (!root) {
            // Invalid entries are only looked at, never written: one group.
            if (invalidGroup == count) {
                invalidGroup = sizes.size();
                sizes.push_back(0);
            }
            groupOf[i] = invalidGroup;
            ++sizes[invalidGroup];
            continue;
        }
        while (root->Parent()) root = root->Parent();
        std::size_t slot = (std::hash<const Transform*>{}(root) * 0x9E3779B97F4A7C15ull) & (capacity - 1);
        while (table[slot].first && table[slot].first != root) slot = (slot + 1) & (capacity - 1);
        if (!table[slot].first) {
            table[slot] = {root, sizes.size()};
            sizes.push_back(0);
        }
        groupOf[i] = table[slot].second;
        ++sizes[table[slot].second];
    }
    Groups groups;
    // One more start than groups: an empty list gives {0}, and Count() returns 0.
    groups.starts.resize(sizes.size() + 1, 0);
    for (std::size_t g = 0; g < sizes.size(); ++g) groups.starts[g + 1] = groups.starts[g] + sizes[g];
    groups.order.resize(count);
    // Next free position of each group; filling by ascending i keeps list order inside a group.
    std::vector<std::size_t> next(groups.starts.begin(), groups.starts.end() - 1);
    for (std::size_t i = 0; i < count; ++i) groups.order[next[groupOf[i]]++] = i;
    return groups;
}

}  // namespace Engine::Entities
