/*
 * Adapts a hash set to the operator interface through which Multimap creates, fills, copies and
 * queries each key's collection.
 */
#pragma once

#include "framework/base/HashSet.h"
#include "framework/collections/maps/CollectionOperator.h"

namespace Framework::DataStruct {

// Each value at most once.
template <class V>
class SetOperator final : public CollectionOperator<V, HashSet<V>> {
public:
    HashSet<V> Create() const override { return {}; }
    HashSet<V> Clone(const HashSet<V>& collection) const override { return collection; }
    // The result must tell whether the set grew: Multimap::Put counts the value only on true.
    bool Add(const V& value, HashSet<V>& collection) const override { return collection.Add(value); }
    int Size(const HashSet<V>& collection) const override { return collection.Count(); }
    // Multimap::DeleteEntry lowers its total only on true.
    bool Delete(const V& value, HashSet<V>& collection) const override { return collection.Remove(value); }
    bool Has(const V& value, const HashSet<V>& collection) const override { return collection.Contains(value); }
};

}  // namespace Framework::DataStruct
