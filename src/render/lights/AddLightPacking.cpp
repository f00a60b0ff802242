/*
 * Packs lights into the arrays the shaders read. SetAddLightInfo fills one slot with position,
 * colour and falloff, and EnterLightInGrid records the light in the cells its range reaches, in a
 * 6 by 6 grid laid over a rectangle on x and z. Grid counts build up from call to call, so Clear
 * has to come before a new set of lights.
 */
#include "render/lights/AddLightPacking.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Corvel::SceneRenderer {
namespace {

constexpr float kDegToRad = std::numbers::pi_v<float> / 180.0f;

float& At(Engine::Vector4& v, int i) {
    float* c[] = {&v.x, &v.y, &v.z, &v.w};
    return *c[i];
}

}  // namespace

AddLightArrays::AddLightArrays() { Clear(); }

// Slots from 4 up keep their old values; with the counts at zero no cell lists them.
void AddLightArrays::Clear() {
    for (auto& m : rectLightInfo) m.m.fill(0);
    rectLightCount.fill(Engine::Vector4{});
    for (int n = 0; n < SPOTLIGHT_COUNT; ++n) SetEmptySlot(n);
}

void AddLightArrays::SetEmptySlot(int n) {
    const auto i = static_cast<std::size_t>(n);
    position[i] = {-1000000, -1000000, -1000000, -1000000};
    color[i] = {0, 0, 0, 0};
    attenuation[i] = {0, 1, 0, 1};
}

// Points outside the rectangle go to the nearest edge cell. With a start of 0 and a size of 60, 25
// gives 2.5 and so cell 2, while 75 gives 7 and is held at 5. The limits are tested before the
// cast, since casting a float too large for int is undefined.
CellIndex CaculateRectIndex(const Engine::Vector3& p, const Engine::Vector4& rect) {
    const auto cell = [](float offset, float size) {
        const float f = std::floor(offset / size * VISIBLE_LIGHT_RECT_SQRT_COUNT);
        if (!(f > 0)) return 0;  // also NaN
        return f >= VISIBLE_LIGHT_RECT_SQRT_COUNT - 1 ? VISIBLE_LIGHT_RECT_SQRT_COUNT - 1 : static_cast<int>(f);
    };
    return {cell(p.x - rect.x, rect.z), cell(p.z - rect.y, rect.w)};
}

int MaxCount(AddLightType type) {
    switch (type) {
        case AddLightType::_PixSpot: return 4;
        case AddLightType::_Point_Outer: return 8;
        // Inner lights use rows 2 and 3, and an eighth would land on (3, 3), where
        // EnterLightInGrid keeps the vertex spot count.
        case AddLightType::_Point_Inner: return 7;
        case AddLightType::_VertexSpot: return 0;
    }
    return 0;
}

// k is the number of entries already there: an inner light with k = 5 goes to row 3, column 1.
std::pair<int, int> GetIndexOffset(AddLightType type, int k) {
    const int row = (k > 3 ? 1 : 0) + (type == AddLightType::_Point_Inner ? 2 : 0);
    return {row, k > 3 ? k - 4 : k};
}

void GetPunctualLightDistanceAttenuation(float range, Engine::Vector4& attenuation) {
    // Range 0 would divide by zero in the fade term as well.
    const float r = std::max(range * range, 0.0001f);
    attenuation.x = 1.0f / r;
    // r cancels out, so y is about 2.78 for every range; x carries the range, 0.01 for a range of
    // 10.
    attenuation.y = -r / (0.64000005f * r - r);
}

// Angles are full cone angles in degrees. For a cosine c, c * z + w is 0 at the outer edge and 1
// at the inner one: outer 120 and inner 0 give z = 2 and w = -1. The 0.001 floor covers equal
// angles, which would divide by zero.
void GetSpotAngleAttenuation(float spotAngle, std::optional<float> innerSpotAngle, Engine::Vector4& attenuation) {
    const float cosOuter = std::cos(spotAngle * 0.5f * kDegToRad);
    const float inner = innerSpotAngle ? *innerSpotAngle
                                       : 2.0f * std::atan(std::tan(spotAngle * 0.5f * kDegToRad) * 46.0f / 64.0f) / kDegToRad;
    const float cosInner = std::cos(inner * 0.5f * kDegToRad);
    const float z = 1.0f / std::max(cosInner - cosOuter, 0.001f);
    attenuation.z = z;
    attenuation.w = -cosOuter * z;
}

void GetSpotDirection(const Engine::Vector3& forward, Engine::Vector3& direction) { direction = -forward; }

bool AABBIntersectsSphere(const Engine::Vector3& min, const Engine::Vector3& max, const Engine::Vector3& c,
                          float radius) {
    const Engine::Vector3 q{std::clamp(c.x, min.x, max.x), std::clamp(c.y, min.y, max.y), std::clamp(c.z, min.z, max.z)};
    const Engine::Vector3 d = c - q;
    return d.x * d.x + d.y * d.y + d.z * d.z <= radius * radius;
}

void SetAddLightInfo(const AddLightSample& light, int n, AddLightArrays& arrays) {
    const auto i = static_cast<std::size_t>(n);
    Engine::Vector4& position = arrays.position[i];
    // w is left alone here, as it may hold part of a spot direction written for another slot.
    position.x = light.position.x;
    position.y = light.position.y;
    position.z = light.position.z;
    const Engine::Color linear = light.color.Linear();
    const float r = linear.r * light.intensity;
    const float g = linear.g * light.intensity;
    const float b = linear.b * light.intensity;
    arrays.color[i] = {r, g, b, r + g + b};
    // With z = 0 and w = 1 the cone term is a constant 1, so a point light needs no case of its
    // own.
    Engine::Vector4 attenuation{0, 0, 0, 1};
    GetPunctualLightDistanceAttenuation(light.range, attenuation);
    if (light.type == Engine::LightType::Spot) {
        GetSpotAngleAttenuation(light.spotAngle, light.innerSpotAngle, attenuation);
        // The direction is spread over the w of four position slots: the spot in slot 2 uses slots
        // 8 to 11, and four spots fill 0 to 15.
        if (n < SPOTLIGHT_COUNT) {
            Engine::Vector3 direction;
            GetSpotDirection(light.forward, direction);
            arrays.position[static_cast<std::size_t>(4 * n)].w = direction.x;
            arrays.position[static_cast<std::size_t>(4 * n + 1)].w = direction.y;
            arrays.position[static_cast<std::size_t>(4 * n + 2)].w = direction.z;
            arrays.position[static_cast<std::size_t>(4 * n + 3)].w = 0;
        }
    }
    arrays.attenuation[i] = attenuation;
}

void EnterLightInGrid(const AddLightSample& light, AddLightType role, int n, const Engine::Vector4& rect,
                      AddLightArrays& arrays) {
    if (role == AddLightType::_PixSpot) return;
    const Engine::Vector3 extent{light.range, light.range, light.range};
    const CellIndex lo = CaculateRectIndex(light.position - extent, rect);
    const CellIndex hi = CaculateRectIndex(light.position + extent, rect);
    const bool inner = role == AddLightType::_Point_Inner;
    for (int cx = lo.x; cx <= hi.x; ++cx) {
        for (int cz = lo.z; cz <= hi.z; ++cz) {
            const auto c = static_cast<std::size_t>(CaculateArrayIndex(cx, cz));
            Engine::Matrix4x4& cell = arrays.rectLightInfo[c];
            if (role == AddLightType::_VertexSpot) {
                cell(3, 3) += 1;
                continue;
            }
            Engine::Vector4& count = arrays.rectLightCount[c];
            const int first = inner ? 2 : 0;
            // A family's count is split over two floats, one per row, the first filled up to 4.
            // Five entries read as 4 and 1, so the next goes to column 1 of the second row and
            // leaves 4 and 2.
            const int k = static_cast<int>(At(count, first)) + static_cast<int>(At(count, first + 1));
            if (k >= MaxCount(role)) break;  // no further cell of this column
            const auto [row, column] = GetIndexOffset(role, k);
            cell(row, column) = static_cast<float>(n);
            At(count, first) = static_cast<float>(std::min(k + 1, 4));
            At(count, first + 1) = static_cast<float>(std::max(k + 1 - 4, 0));
        }
    }
}

}  // namespace Corvel::SceneRenderer
