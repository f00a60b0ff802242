#pragma once

#include "framework/objectpool/IObjectPoolBase.h"
#include "framework/objectpool/Object.h"

#include <string>
#include <string_view>

namespace Framework::ObjectPool {

// A pool of objects of one type, filed by name. Operations without a name
// use the empty name. Main thread only.
template <PoolTarget T>
class IObjectPool : public IObjectPoolBase {
public:
    // Whether Spawn would hand out an object the pool already holds.
    virtual bool CanSpawn() const = 0;
    virtual bool CanSpawn(std::string_view name) const = 0;
    virtual void Register(T obj, bool spawned) = 0;
    virtual void Register(std::string_view name, T obj, bool spawned) = 0;
    // A free object of that name (any object of that name when several
    // spawns are allowed), else one made by the creation function; none when
    // neither is there.
    virtual T Spawn() = 0;
    virtual T Spawn(std::string_view name) = 0;
    // False when the object is none or not in the pool.
    virtual bool Unspawn(const T& obj) = 0;
    virtual void Unspawn(std::string_view name) = 0;
    virtual void Lock(const T& obj) = 0;
    virtual void UnLock(const T& obj) = 0;
    virtual void UnLockAll() = 0;
};

}  // namespace Framework::ObjectPool
