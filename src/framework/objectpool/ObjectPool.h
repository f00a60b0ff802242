#pragma once

#include "framework/base/Exceptions.h"
#include "framework/base/List.h"
#include "framework/base/Type.h"
#include "framework/objectpool/IObjectPool.h"
#include "framework/objectpool/Object.h"
#include "framework/base/StringMap.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Framework::ObjectPool {

// Reusable objects of one type, filed by name, with a soft capacity and four
// hooks (create, spawn, unspawn, destroy). Objects never expire by age: the
// pool shrinks only when an unspawn leaves it above its capacity, on
// ReleaseUnused, or when it is destroyed. Hooks may be none; their
// exceptions pass to the caller in the middle of the operation, and the
// pool stays consistent (an object whose destroy hook failed has already
// left the pool). A hook must not destroy the pool that calls it. Main
// thread only.
template <PoolTarget T>
class ObjectPool final : public IObjectPool<T> {
public:
    using CreateFunc = std::function<T(IObjectPool<T>& pool, const std::string& name)>;
    using ObjectAction = std::function<void(IObjectPool<T>& pool, const std::string& name, const T& obj)>;
    using SimpleCreateFunc = std::function<T()>;
    using SimpleObjectAction = std::function<void(const std::string& name, const T& obj)>;

    ObjectPool(std::string name, bool canMultiSpawn, int capacity, SimpleCreateFunc createFunc,
               SimpleObjectAction actionDestroy, SimpleObjectAction actionSpawn, SimpleObjectAction actionUnspawn)
        : ObjectPool(std::move(name), canMultiSpawn, capacity, Wrap(std::move(createFunc)),
                     Wrap(std::move(actionDestroy)), Wrap(std::move(actionSpawn)), Wrap(std::move(actionUnspawn))) {}

    ObjectPool(std::string name, bool canMultiSpawn, int capacity, CreateFunc createFunc = nullptr,
               ObjectAction actionDestroy = nullptr, ObjectAction actionSpawn = nullptr,
               ObjectAction actionUnspawn = nullptr)
        : mName(std::move(name)),
          mCanMultiSpawn(canMultiSpawn),
          mCapacity(capacity),
          mHooks(std::make_shared<const Hooks>(
              Hooks{std::move(createFunc), std::move(actionDestroy), std::move(actionSpawn), std::move(actionUnspawn)})) {}

    ObjectPool(const ObjectPool&) = delete;
    ObjectPool& operator=(const ObjectPool&) = delete;

    // Records still held go back to the reference pool; their objects are
    // left alone (Destroy is what runs the destroy hook).
    ~ObjectPool() override {
        for (auto& [target, record] : mObjectMap) record->Destroy();
    }

    const std::string& Name() const override { return mName; }
    int Capacity() const override { return mCapacity; }
    void SetCapacity(int value) override { mCapacity = value; }
    int UsingCount() const override {
        return static_cast<int>(std::count_if(mObjectMap.begin(), mObjectMap.end(),
                                              [](const auto& entry) { return entry.second->IsInUse(); }));
    }
    int FreeCount() const override { return static_cast<int>(mObjectMap.size()) - UsingCount(); }
    const Type& ObjectType() const override { return TypeOf<T>(); }
    bool CanMultiSpawn() const override { return mCanMultiSpawn; }

    bool CanSpawn() const override { return CanSpawn(std::string_view()); }
    bool CanSpawn(std::string_view name) const override {
        auto it = mObjects.find(name);
        return it != mObjects.end() && FindSpawnable(it->second) != nullptr;
    }

    void Register(T obj, bool spawned) override { Register(std::string_view(), std::move(obj), spawned); }
    void Register(std::string_view name, T obj, bool spawned) override {
        if (IsNone(obj)) throw FrameworkException("Object is invalid.");
        if (mObjectMap.contains(obj)) throw FrameworkException("ObjectPool has contain obj");
        auto& [key, list] = NameEntry(name);
        Add(list, Record::Create(key, std::move(obj), spawned));
    }

    T Spawn() override { return Spawn(std::string_view()); }
    T Spawn(std::string_view name) override {
        auto hooks = mHooks;
        auto& [key, list] = NameEntry(name);
        T obj{};
        if (Record* record = FindSpawnable(list)) {
            obj = record->Spawn();
        } else {
            if (!hooks->create) return T{};
            obj = hooks->create(*this, key);
            if (IsNone(obj)) return T{};
            // A creation function that hands back an object the pool holds
            // would file it twice.
            if (mObjectMap.contains(obj)) throw FrameworkException("ObjectPool has contain obj");
            Add(list, Record::Create(key, obj, true));
        }
        if (hooks->spawn) hooks->spawn(*this, key, obj);
        return obj;
    }

    bool Unspawn(const T& obj) override {
        if (IsNone(obj)) return false;
        auto it = mObjectMap.find(obj);
        if (it == mObjectMap.end()) return false;
        auto hooks = mHooks;
        Record* record = it->second;
        record->Unspawn();
        const bool free = !record->IsInUse();
        const T target = obj;
        const std::string& name = mObjects.find(record->Name())->first;
        if (hooks->unspawn) hooks->unspawn(*this, name, target);
        if (free) Collect();
        return true;
    }

    void Unspawn(std::string_view name) override {
        auto found = mObjects.find(name);
        if (found == mObjects.end()) return;
        auto hooks = mHooks;
        const std::string& key = found->first;
        // A hook that changes this name's list ends the walk with an error.
        for (Record* record : found->second) {
            record->Unspawn();
            if (hooks->unspawn) hooks->unspawn(*this, key, T(record->Target()));
        }
        Collect();
    }

    void Lock(const T& obj) override { SetLock(obj, true); }
    void UnLock(const T& obj) override { SetLock(obj, false); }
    void UnLockAll() override {
        for (auto& [target, record] : mObjectMap) record->SetIsLock(false);
    }

    void ReleaseUnused() override { DestroyFree(false); }

    void Destroy() override {
        auto hooks = mHooks;
        for (std::size_t n = 0; n < mNameOrder.size(); ++n) {
            const std::string& name = *mNameOrder[n];
            List<Record*>& list = mObjects.find(name)->second;
            while (!list.empty()) {
                Record* record = list[0];
                list.RemoveAt(0);
                Drop(record, name, hooks);
            }
        }
        // Objects a destroy hook filed meanwhile.
        for (auto& [target, record] : mObjectMap) record->Destroy();
        mObjectMap.clear();
        mNameOrder.clear();
        mObjects.clear();
        mHooks = std::make_shared<const Hooks>();
    }

    std::vector<ObjectInfo> GetAllObjectInfos() const override {
        std::vector<ObjectInfo> infos;
        infos.reserve(mObjectMap.size());
        for (const std::string* name : mNameOrder) {
            for (const Record* record : mObjects.find(*name)->second) {
                infos.emplace_back(record->Name(), record->SpawnCount(), record->LastUseTime());
            }
        }
        return infos;
    }

private:
    using Record = Object<T>;

    struct Hooks {
        CreateFunc create;
        ObjectAction destroy;
        ObjectAction spawn;
        ObjectAction unspawn;
    };

    static CreateFunc Wrap(SimpleCreateFunc f) {
        if (!f) return nullptr;
        return [f = std::move(f)](IObjectPool<T>&, const std::string&) { return f(); };
    }
    static ObjectAction Wrap(SimpleObjectAction f) {
        if (!f) return nullptr;
        return [f = std::move(f)](IObjectPool<T>&, const std::string& name, const T& obj) { f(name, obj); };
    }

    // The name and its list, made empty on first use. Entries never move
    // until the pool is destroyed, so references survive hooks that file new
    // names.
    std::pair<const std::string, List<Record*>>& NameEntry(std::string_view name) {
        if (auto it = mObjects.find(name); it != mObjects.end()) return *it;
        auto [it, added] = mObjects.emplace(std::string(name), List<Record*>());
        mNameOrder.push_back(&it->first);
        return *it;
    }

    Record* FindSpawnable(const List<Record*>& list) const {
        for (Record* record : list) {
            if (mCanMultiSpawn || !record->IsInUse()) return record;
        }
        return nullptr;
    }

    void Add(List<Record*>& list, Record* record) {
        list.Add(record);
        mObjectMap.emplace(record->Target(), record);
    }

    void SetLock(const T& obj, bool value) {
        if (IsNone(obj)) return;
        if (auto it = mObjectMap.find(obj); it != mObjectMap.end()) it->second->SetIsLock(value);
    }

    // The capacity rule, run after an unspawn.
    void Collect() {
        if (static_cast<int>(mObjectMap.size()) <= mCapacity) return;
        DestroyFree(true);
    }

    // Destroys free, unlocked objects, names in the order they were first
    // used and each list from its end; with `toCapacity` only until the pool
    // is back within its capacity.
    void DestroyFree(bool toCapacity) {
        auto hooks = mHooks;
        for (std::size_t n = 0; n < mNameOrder.size(); ++n) {
            const std::string& name = *mNameOrder[n];
            List<Record*>& list = mObjects.find(name)->second;
            for (int i = list.Count() - 1; i >= 0; --i) {
                // A destroy hook may have shortened the list.
                if (i >= list.Count()) {
                    i = list.Count();
                    continue;
                }
                Record* record = list[i];
                if (record->IsInUse() || record->IsLock()) continue;
                list.RemoveAt(i);
                Drop(record, name, hooks);
                if (toCapacity && static_cast<int>(mObjectMap.size()) <= mCapacity) return;
            }
        }
    }

    // Takes a record out of the map and back to the reference pool, then
    // runs the destroy hook on its object.
    void Drop(Record* record, const std::string& name, const std::shared_ptr<const Hooks>& hooks) {
        const T target = record->Target();
        mObjectMap.erase(target);
        record->Destroy();
        if (hooks->destroy) hooks->destroy(*this, name, target);
    }

    std::string mName;
    bool mCanMultiSpawn;
    int mCapacity;
    // Shared so that a hook that destroys the pool does not destroy itself
    // while it runs.
    std::shared_ptr<const Hooks> mHooks;
    StringMap<List<Record*>> mObjects;
    // Names in the order they were first used.
    std::vector<const std::string*> mNameOrder;
    std::unordered_map<T, Record*> mObjectMap;
};

}  // namespace Framework::ObjectPool
