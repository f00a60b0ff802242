/*
 * Makes rotations from an axis, Euler angles or a viewing direction, and reads angles back from
 * them. Euler composes three AngleAxis turns, and EulerAngles undoes that same order, so the two
 * must change together. Zero-length input falls back to the identity instead of dividing by zero.
 */
#include "platform/engine/math/Quaternion.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Engine {

namespace {
constexpr float kDegToRad = std::numbers::pi_v<float> / 180.0f;
}

Quaternion Quaternion::AngleAxis(float degrees, const Vector3& axis) {
    const float length = axis.Magnitude();
    if (length == 0) return Identity();
    // A quaternion holds half the angle: 90 degrees around y gives about (0, 0.707, 0, 0.707).
    const float half = degrees * kDegToRad * 0.5f;
    const Vector3 n = axis / length * std::sin(half);
    return {n.x, n.y, n.z, std::cos(half)};
}

Quaternion Quaternion::Euler(float xDegrees, float yDegrees, float zDegrees) {
    return AngleAxis(yDegrees, {0, 1, 0}) * AngleAxis(xDegrees, {1, 0, 0}) * AngleAxis(zDegrees, {0, 0, 1});
}

Vector3 Quaternion::EulerAngles() const {
    const Quaternion q = Normalized();
    // Rounding can push the value just past 1, where asin would return NaN.
    const float sinX = std::clamp(2.0f * (q.w * q.x - q.y * q.z), -1.0f, 1.0f);
    float ax = std::asin(sinX);
    float ay = 0;
    float az = 0;
    // Near x = ±90 degrees only a combination of y and z can be recovered, so z stays 0: Euler(90,
    // 30, 10) reads back as about (90, 20, 0).
    if (std::abs(sinX) < 0.99999f) {
        ay = std::atan2(2.0f * (q.x * q.z + q.w * q.y), 1.0f - 2.0f * (q.x * q.x + q.y * q.y));
        az = std::atan2(2.0f * (q.x * q.y + q.w * q.z), 1.0f - 2.0f * (q.x * q.x + q.z * q.z));
    } else {
        // Gimbal lock: the turn about z folds into y.
        ay = std::atan2(-2.0f * (q.x * q.z - q.w * q.y), 1.0f - 2.0f * (q.y * q.y + q.z * q.z));
    }
    const auto wrap = [](float radians) {
        float degrees = std::fmod(radians / kDegToRad, 360.0f);
        if (degrees < 0) degrees += 360.0f;
        // A tiny negative angle plus 360 can round to 360 itself, which becomes 0.
        return degrees >= 360.0f ? 0.0f : degrees;
    };
    return {wrap(ax), wrap(ay), wrap(az)};
}

float Quaternion::Angle(const Quaternion& a, const Quaternion& b) {
    // q and -q are the same rotation, so the sign is dropped and the result lies in 0..180.
    const float d = std::min(std::abs(Dot(a.Normalized(), b.Normalized())), 1.0f);
    return 2.0f * std::acos(d) / kDegToRad;
}

Quaternion Quaternion::Normalized() const {
    const float length = std::sqrt(Dot(*this, *this));
    if (length == 0) return Identity();
    return {x / length, y / length, z / length, w / length};
}

Quaternion Quaternion::LookRotation(const Vector3& forward, const Vector3& up) {
    const float length = forward.Magnitude();
    if (length == 0) return Identity();
    const Vector3 z = forward / length;
    Vector3 x = Vector3::Cross(up, z);
    // When up is zero or parallel to forward, crosses with a world axis that is not parallel to z.
    if (x.Magnitude() < 1e-6f) x = Vector3::Cross(std::fabs(z.x) < 0.9f ? Vector3{1, 0, 0} : Vector3{0, 0, 1}, z);
    x = x / x.Magnitude();
    const Vector3 y = Vector3::Cross(z, x);
    // Columns x, y, z of the rotation matrix to a quaternion.
    const float trace = x.x + y.y + z.z;
    Quaternion q;
    // Each branch takes the root for a component that is well away from zero, since s, four times
    // that component, divides the others. The identity has trace 3, so s = 4 and w = 1.
    if (trace > 0) {
        const float s = std::sqrt(trace + 1) * 2;
        q = {(y.z - z.y) / s, (z.x - x.z) / s, (x.y - y.x) / s, 0.25f * s};
    } else if (x.x > y.y && x.x > z.z) {
        const float s = std::sqrt(1 + x.x - y.y - z.z) * 2;
        q = {0.25f * s, (y.x + x.y) / s, (z.x + x.z) / s, (y.z - z.y) / s};
    } else if (y.y > z.z) {
        const float s = std::sqrt(1 + y.y - x.x - z.z) * 2;
        q = {(y.x + x.y) / s, 0.25f * s, (z.y + y.z) / s, (z.x - x.z) / s};
    } else {
        const float s = std::sqrt(1 + z.z - x.x - y.y) * 2;
        q = {(z.x + x.z) / s, (z.y + y.z) / s, 0.25f * s, (x.y - y.x) / s};
    }
    return q.Normalized();
}

}  // namespace Engine
