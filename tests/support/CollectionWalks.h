#pragma once

#include "framework/collections/lists/LinkedListSpan.h"

#include <tuple>
#include <vector>

namespace Framework::Testing {

// The values of a span in its order; fails as the span's own walk fails.
template <class T>
std::vector<T> Walk(const LinkedListSpan<T>& span) {
    std::vector<T> values;
    for (const T& v : span) values.push_back(v);
    return values;
}

// What an int-keyed container's Foreach(index, key, value) visits, in order.
using Triples = std::vector<std::tuple<int, int, int>>;

template <class A>
    requires requires(const A& a) { a.Foreach([](int, int, int) { return true; }); }
Triples Walk(const A& array) {
    Triples seen;
    array.Foreach([&](int index, int key, int value) {
        seen.emplace_back(index, key, value);
        return true;
    });
    return seen;
}

}  // namespace Framework::Testing
