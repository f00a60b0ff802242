#pragma once

#include <utility>

namespace Framework::DataStruct {

// The key pair under which a value of a two-level map was last set.
template <class TKey1, class TKey2>
class TwoKeyNode {
public:
    TwoKeyNode(TKey1 key1, TKey2 key2) : key1(std::move(key1)), key2(std::move(key2)) {}

    TKey1 key1;
    TKey2 key2;
};

}  // namespace Framework::DataStruct
