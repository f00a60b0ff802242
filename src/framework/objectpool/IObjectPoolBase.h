#pragma once

#include "framework/base/Type.h"
#include "framework/objectpool/ObjectInfo.h"

#include <string>
#include <vector>

namespace Framework::ObjectPool {

// What every pool offers, whatever it holds.
class IObjectPoolBase {
public:
    virtual ~IObjectPoolBase() = default;

    virtual const std::string& Name() const = 0;
    // A soft limit: an unspawn destroys free, unlocked objects while the
    // pool holds more than this.
    virtual int Capacity() const = 0;
    // Takes effect at the next unspawn; nothing is destroyed now.
    virtual void SetCapacity(int value) = 0;
    virtual int UsingCount() const = 0;
    virtual int FreeCount() const = 0;
    virtual const Type& ObjectType() const = 0;
    virtual bool CanMultiSpawn() const = 0;
    // Destroys every object, also those in use, and drops the hooks.
    virtual void Destroy() = 0;
    // Destroys every free, unlocked object.
    virtual void ReleaseUnused() = 0;
    virtual std::vector<ObjectInfo> GetAllObjectInfos() const = 0;
};

}  // namespace Framework::ObjectPool
