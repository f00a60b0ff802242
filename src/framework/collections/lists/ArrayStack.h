#pragma once

#include "framework/base/Exceptions.h"
#include "framework/collections/NullValue.h"

#include <utility>
#include <vector>

namespace Framework::DataStruct {

// A lenient stack over a growable array: an empty stack answers with the
// default value. Null elements are refused.
template <class T>
class ArrayStack {
public:
    int Length() const noexcept { return static_cast<int>(_array.size()); }
    // The element Pop returns next; the default value when empty.
    T Top() const { return _array.empty() ? T{} : _array.back(); }
    // The oldest element; the default value when empty.
    T Bottom() const { return _array.empty() ? T{} : _array.front(); }

    bool Push(T element) {
        if (IsNullValue(element)) throw FrameworkException("can not push null");
        _array.push_back(std::move(element));
        return true;
    }
    T Pop() {
        if (_array.empty()) return T{};
        T top = std::move(_array.back());
        _array.pop_back();
        return top;
    }
    bool IsEmpty() const noexcept { return _array.empty(); }
    void Clear() noexcept { _array.clear(); }

private:
    std::vector<T> _array;  // bottom at position 0
};

}  // namespace Framework::DataStruct
