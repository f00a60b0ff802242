#pragma once

#include "framework/base/List.h"
#include "framework/collections/maps/ArrayOperator.h"
#include "framework/collections/maps/Multimap.h"

#include <memory>

namespace Framework::DataStruct {

// Each key's values in insertion order; a value may repeat under one key.
template <class K, class V>
class ArrayMultimap : public Multimap<K, V, List<V>> {
    using Base = Multimap<K, V, List<V>>;

public:
    ArrayMultimap() : Base(std::make_unique<ArrayOperator<V>>()) {}
    // Puts each (key, value) pair of `iterable`, in its order.
    template <class R>
        requires(!std::derived_from<std::remove_cvref_t<R>, Base>)
    explicit ArrayMultimap(const R& iterable) : Base(std::make_unique<ArrayOperator<V>>(), iterable) {}

    std::string_view ToStringTag() const override { return "ArrayMultimap"; }
};

}  // namespace Framework::DataStruct
