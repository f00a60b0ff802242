#pragma once

#include "framework/base/List.h"
#include "framework/collections/maps/CollectionOperator.h"

namespace Framework::DataStruct {

// Values in insertion order; equal values may repeat.
template <class V>
class ArrayOperator final : public CollectionOperator<V, List<V>> {
public:
    List<V> Create() const override { return {}; }
    List<V> Clone(const List<V>& collection) const override { return collection; }
    bool Add(const V& value, List<V>& collection) const override {
        collection.Add(value);
        return true;
    }
    int Size(const List<V>& collection) const override { return collection.Count(); }
    // Removes the first equal value; the later ones move down.
    bool Delete(const V& value, List<V>& collection) const override { return collection.Remove(value); }
    bool Has(const V& value, const List<V>& collection) const override { return collection.Contains(value); }
};

}  // namespace Framework::DataStruct
