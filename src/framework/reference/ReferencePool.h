#pragma once

#include "framework/reference/ReferenceCollection.h"
#include "framework/base/Reference.h"
#include "framework/base/Type.h"

#include <type_traits>
#include <vector>

namespace Framework {

// The process-wide, thread-safe pool of short-lived records: one free queue
// per concrete type (with a small cache per thread in front of it, see
// ReferenceCollection), oldest record first, each reset by its Clear when it
// comes back. A record belongs to whoever acquired it until it is released.
// Records made by type record (Acquire(Type), Add(Type)) come from the
// type's factory: register them with RegisterType<T, IReference>().
class ReferencePool {
public:
    // Off at start: turns on the type checks and makes a second release an
    // error. With it off a second release is ignored.
    static bool EnableStrictCheck() noexcept;
    static void SetEnableStrictCheck(bool value) noexcept;

    // Number of per-type collections.
    static int Count();
    // The collections, for inspection.
    static std::vector<const ReferenceCollection*> Pools();

    template <class T>
    static T* Acquire() {
        static_assert(std::is_base_of_v<IReference, T> && !std::is_abstract_v<T> && std::is_default_constructible_v<T>,
                      "a pooled record is a concrete IReference with a parameterless constructor");
        return CollectionOf<T>().template Take<T>();
    }
    static IReference* Acquire(const Type* referenceType);

    // Takes back a record the pool made (Acquire, Add). Any other record,
    // strict checking on or off, raises InvalidOperationException "The
    // reference is not from the pool." and changes nothing.
    static void Release(IReference* reference);

    template <class T>
    static void Add(int count) {
        CollectionOf<T>().template Add<T>(count);
    }
    static void Add(const Type* referenceType, int count);

    template <class T>
    static void Remove(int count) {
        CollectionOf<T>().Remove(count);
    }
    static void Remove(const Type* referenceType, int count);

    template <class T>
    static void RemoveAll() {
        CollectionOf<T>().RemoveAll();
    }
    static void RemoveAll(const Type* referenceType);

    // Drops the free records of every type; collections and counters stay.
    static void ReleaseUnused();
    // Drops the free records and then the collections: counters start again
    // from 0. Records in use stay valid and join a fresh collection when
    // released.
    static void ClearAll();

private:
    template <class T>
    static ReferenceCollection& CollectionOf() {
        static ReferenceCollection& collection = GetReferenceCollection(&TypeOf<T>());
        if (!collection.mListed.load(std::memory_order_acquire)) List(collection);
        return collection;
    }
    static void InternalCheckReferenceType(const Type* referenceType);
    static ReferenceCollection& GetReferenceCollection(const Type* referenceType);
    static void List(ReferenceCollection& collection);
    [[gnu::noinline]] static void ReleaseSlow(IReference* reference);
};

}  // namespace Framework
