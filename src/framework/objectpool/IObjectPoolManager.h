/*
 * Gives typed access to pools that are stored untyped, first by object type and then by pool name.
 * The templates turn T into its Type, call the virtual functions an implementation supplies, and
 * cast the result back to the typed interface. Creation looks for an existing pool first, so
 * asking twice for one type and name yields the same pool. Callers only borrow the pointers they
 * get; a pointer must not be used after its pool is destroyed.
 */
#pragma once

#include "framework/module/IUnloadUnusedModule.h"
#include "framework/base/Dictionary.h"
#include "framework/base/Exceptions.h"
#include "framework/base/Type.h"
#include "framework/objectpool/IObjectPool.h"
#include "framework/objectpool/IObjectPoolBase.h"
#include "framework/objectpool/ObjectPool.h"

#include <memory>
#include <string>
#include <string_view>

namespace Framework::ObjectPool {

// Keeps the object pools by object type and pool name. Releasing unused
// resources releases the free objects of every pool.
class IObjectPoolManager : public IUnloadUnusedModule {
public:
    // FrameworkManager derives the implementing class from this text, so that class must be
    // registered as "Framework.ObjectPool.ObjectPoolManager".
    static constexpr std::string_view FullName = "Framework.ObjectPool.IObjectPoolManager";

    using PoolsByName = Dictionary<std::string, std::unique_ptr<IObjectPoolBase>>;
    using PoolRegistry = Dictionary<const Type*, PoolsByName>;

    // Pools over all types.
    virtual int Count() const = 0;
    virtual const PoolRegistry& Pools() const = 0;

    template <PoolTarget T>
    bool HasObjectPool(std::string_view name) const {
        return GetObjectPool<T>(name) != nullptr;
    }
    template <PoolTarget T>
    IObjectPool<T>* GetObjectPool(std::string_view name) const {
        // A null from the lookup passes through the cast, so a missing pool gives null.
        return dynamic_cast<IObjectPool<T>*>(FindObjectPool(TypeOf<T>(), name));
    }
    template <PoolTarget T>
    bool TryGetObjectPool(std::string_view name, IObjectPool<T>*& pool) const {
        // Overwritten even on failure: the caller's pointer is then null.
        pool = GetObjectPool<T>(name);
        return pool != nullptr;
    }

    // The pool of that name when there is one (the arguments are then not
    // applied), else a new pool.
    template <PoolTarget T>
    IObjectPool<T>* CreateObjectPool(std::string_view name, bool canMultiSpawn, int capacity,
                                     typename ObjectPool<T>::SimpleCreateFunc createFunc,
                                     typename ObjectPool<T>::SimpleObjectAction actionDestroy,
                                     typename ObjectPool<T>::SimpleObjectAction actionSpawn,
                                     typename ObjectPool<T>::SimpleObjectAction actionUnspawn) {
        // The lookup includes the type, so the same name under another T is a separate pool.
        if (auto* pool = GetObjectPool<T>(name)) return pool;
        return Add<T>(std::make_unique<ObjectPool<T>>(std::string(name), canMultiSpawn, capacity, std::move(createFunc),
                                                      std::move(actionDestroy), std::move(actionSpawn),
                                                      std::move(actionUnspawn)));
    }
    // The form whose hooks also receive the pool. Only this one has defaults, so a call without
    // hooks lands here.
    template <PoolTarget T>
    IObjectPool<T>* CreateObjectPool(std::string_view name, bool canMultiSpawn, int capacity,
                                     typename ObjectPool<T>::CreateFunc createFunc = nullptr,
                                     typename ObjectPool<T>::ObjectAction actionDestroy = nullptr,
                                     typename ObjectPool<T>::ObjectAction actionSpawn = nullptr,
                                     typename ObjectPool<T>::ObjectAction actionUnspawn = nullptr) {
        if (auto* pool = GetObjectPool<T>(name)) return pool;
        return Add<T>(std::make_unique<ObjectPool<T>>(std::string(name), canMultiSpawn, capacity, std::move(createFunc),
                                                      std::move(actionDestroy), std::move(actionSpawn),
                                                      std::move(actionUnspawn)));
    }

    // Destroys the pool and forgets it; nothing when it is not registered.
    template <PoolTarget T>
    void DestroyObjectPool(IObjectPool<T>* objectPool) {
        if (objectPool == nullptr) throw FrameworkException("Object pool is invalid.");
        // The name is copied because Name() refers to a string inside the pool that this call
        // destroys.
        DestroyObjectPool(TypeOf<T>(), std::string(objectPool->Name()));
    }
    template <PoolTarget T>
    void DestroyObjectPool(std::string_view poolName) {
        DestroyObjectPool(TypeOf<T>(), poolName);
    }

    // The untyped forms the templates use.
    virtual IObjectPoolBase* FindObjectPool(const Type& objectType, std::string_view name) const = 0;
    // Takes ownership and returns the stored pool. CreateObjectPool calls it only after finding no
    // pool of that type and name.
    virtual IObjectPoolBase& AddObjectPool(std::unique_ptr<IObjectPoolBase> pool) = 0;
    virtual void DestroyObjectPool(const Type& objectType, std::string_view poolName) = 0;

private:
    // Ownership has moved away, so the typed pointer is recovered from the returned reference. The
    // unchecked cast requires AddObjectPool to return the very pool it was given.
    template <PoolTarget T>
    IObjectPool<T>* Add(std::unique_ptr<ObjectPool<T>> pool) {
        return static_cast<ObjectPool<T>*>(&AddObjectPool(std::move(pool)));
    }
};

}  // namespace Framework::ObjectPool
