#pragma once

#include "framework/base/Type.h"
#include "framework/reference/ReferencePool.h"

namespace Framework::Testing {

// Records of type T handed out by the reference pool and not yet back.
template <class T>
int PooledInUse() {
    for (const ReferenceCollection* pool : ReferencePool::Pools()) {
        if (&pool->ReferenceType() == &TypeOf<T>()) return pool->UsingReferenceCount();
    }
    return 0;
}

}  // namespace Framework::Testing
