#pragma once

#include "framework/base/HashSet.h"
#include "framework/collections/maps/Multimap.h"
#include "framework/collections/maps/SetOperator.h"

#include <memory>

namespace Framework::DataStruct {

// Each key's values in a hash set: a value at most once under one key.
template <class K, class V>
class SetMultimap : public Multimap<K, V, HashSet<V>> {
    using Base = Multimap<K, V, HashSet<V>>;

public:
    SetMultimap() : Base(std::make_unique<SetOperator<V>>()) {}
    // Puts each (key, value) pair of `iterable`, in its order.
    template <class R>
        requires(!std::derived_from<std::remove_cvref_t<R>, Base>)
    explicit SetMultimap(const R& iterable) : Base(std::make_unique<SetOperator<V>>(), iterable) {}

    std::string_view ToStringTag() const override { return "SetMultimap"; }
};

}  // namespace Framework::DataStruct
