#pragma once

#include "platform/engine/math/Vector3.h"

#include <algorithm>
#include <array>

namespace Engine {

// An axis-aligned box by centre and extents (half the size).
struct Bounds {
    Vector3 center;
    Vector3 extents;

    static Bounds FromMinMax(const Vector3& min, const Vector3& max) {
        return {(min + max) * 0.5f, (max - min) * 0.5f};
    }
    Vector3 Min() const { return center - extents; }
    Vector3 Max() const { return center + extents; }
    Vector3 Size() const { return extents * 2.0f; }

    // Grows to hold the point or the other box.
    void Encapsulate(const Vector3& point) {
        const Vector3 lo = Min(), hi = Max();
        *this = FromMinMax({std::min(lo.x, point.x), std::min(lo.y, point.y), std::min(lo.z, point.z)},
                           {std::max(hi.x, point.x), std::max(hi.y, point.y), std::max(hi.z, point.z)});
    }
    void Encapsulate(const Bounds& other) {
        Encapsulate(other.Min());
        Encapsulate(other.Max());
    }
    // Adds `amount` to the size on every axis.
    void Expand(float amount) { extents += Vector3{amount, amount, amount} * 0.5f; }

    // Minimum, maximum, then the six mixed corners.
    std::array<Vector3, 8> Corners() const {
        const Vector3 lo = Min(), hi = Max();
        return {lo, hi, Vector3{lo.x, lo.y, hi.z}, Vector3{lo.x, hi.y, lo.z}, Vector3{hi.x, lo.y, lo.z},
                Vector3{lo.x, hi.y, hi.z}, Vector3{hi.x, lo.y, hi.z}, Vector3{hi.x, hi.y, lo.z}};
    }

    friend bool operator==(const Bounds&, const Bounds&) = default;
};

}  // namespace Engine
