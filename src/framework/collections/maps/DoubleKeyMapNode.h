#pragma once

#include <utility>

namespace Framework::DataStruct {

// One entry of a double-key map: its keys are fixed, its value changes in
// place.
template <class TKey1, class TKey2, class TValue>
class DoubleKeyMapNode {
public:
    DoubleKeyMapNode(TKey1 key1, TKey2 key2, TValue value)
        : key1(std::move(key1)), key2(std::move(key2)), value(std::move(value)) {}

    TKey1 key1;
    TKey2 key2;
    mutable TValue value;
};

}  // namespace Framework::DataStruct
