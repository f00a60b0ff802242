/*
 * Groups four floats, zero by default, with exact component-wise equality.
 */
#pragma once

namespace Engine {

struct Vector4 {
    float x = 0;
    float y = 0;
    float z = 0;
    float w = 0;

    friend bool operator==(const Vector4&, const Vector4&) = default;
};

}  // namespace Engine
