#pragma once

#include "framework/base/Exceptions.h"
#include "platform/engine/object/EngineObject.h"
#include "platform/engine/object/SceneObject.h"
#include "platform/engine/object/Transform.h"
#include "ui/engine/windows/UIBase.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace EngineFramework::ListItems {

// The item on an item object: its T component, added when it has none.
template <class T>
T& ItemOf(Engine::SceneObject& object) {
    if (T* item = object.GetComponent<T>()) return *item;
    return object.AddComponent<T>();
}

inline void CheckIndex(int index) {
    if (index < 0) {
        throw Framework::ArgumentOutOfRangeException("Index was out of range: " + std::to_string(index));
    }
}

// The shown item at `index`, or none past the end.
template <class T>
T* At(const std::vector<Engine::WeakRef<T>>& items, int index) {
    CheckIndex(index);
    return static_cast<std::size_t>(index) < items.size() ? items[index].Get() : nullptr;
}

// Closes each shown item and opens it again with its element.
template <class T, class D>
void Reopen(const std::vector<Engine::WeakRef<T>>& items, const std::vector<D>& datas) {
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (T* item = items[i].Get()) {
            item->Close();
            item->Open(datas[i]);
        }
    }
}

// Items recorded by the transform of their object, kept across pooling.
template <class T>
class ItemMap {
public:
    struct Entry {
        Engine::WeakRef<Engine::Transform> rect;
        Engine::WeakRef<T> item;
    };

    T* Find(const Engine::Transform& rect) const {
        auto it = mEntries.find(rect.InstanceId());
        return it == mEntries.end() ? nullptr : it->second.item.Get();
    }
    bool Contains(const Engine::Transform& rect) const { return mEntries.contains(rect.InstanceId()); }
    void Add(Engine::Transform& rect, T& item) { mEntries[rect.InstanceId()] = Entry{rect, item}; }
    const std::map<std::int32_t, Entry>& Entries() const noexcept { return mEntries; }
    void Clear() { mEntries.clear(); }

private:
    std::map<std::int32_t, Entry> mEntries;
};

}  // namespace EngineFramework::ListItems
