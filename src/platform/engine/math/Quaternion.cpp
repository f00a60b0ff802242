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
    const float half = degrees * kDegToRad * 0.5f;
    const Vector3 n = axis / length * std::sin(half);
    return {n.x, n.y, n.z, std::cos(half)};
}

Quaternion Quaternion::Euler(float xDegrees, float yDegrees, float zDegrees) {
    return AngleAxis(yDegrees, {0, 1, 0}) * AngleAxis(xDegrees, {1, 0, 0}) * AngleAxis(zDegrees, {0, 0, 1});
}

Vector3 Quaternion::EulerAngles() const {
    const Quaternion q = Normalized();
    const float sinX = std::clamp(2.0f * (q.w * q.x - q.y * q.z), -1.0f, 1.0f);
    float ax = std::asin(sinX);
    float ay = 0;
    float az = 0;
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
        return degrees >= 360.0f ? 0.0f : degrees;
    };
    return {wrap(ax), wrap(ay), wrap(az)};
}

float Quaternion::Angle(const Quaternion& a, const Quaternion& b) {
    const float d = std::min(std::abs(Dot(a.Normalized(), b.Normalized())), 1.0f);
    return 2.0f * std::acos(d) / kDegToRad;
}

Quaternion Quaternion::Normalized() const {
    const float length = std::sqrt(Dot(*this, *this));
    if (length == 0) return Identity();
    return {x / length, y / length, z / length, w / length};
}

}  // namespace Engine
