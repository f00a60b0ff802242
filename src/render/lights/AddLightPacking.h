#pragma once

#include "platform/engine/asset/Material.h"
#include "platform/engine/math/Color.h"
#include "platform/engine/math/Matrix4x4.h"
#include "platform/engine/math/Vector3.h"
#include "platform/engine/object/Light.h"

#include <array>
#include <cstdint>
#include <optional>

namespace Corvel::SceneRenderer {

enum class AddLightType : std::int32_t { _PixSpot = 0, _Point_Outer = 1, _Point_Inner = 2, _VertexSpot = 3 };

constexpr int SPOTLIGHT_COUNT = 4;
constexpr int CUSTOM_MAX_VISIBLE_LIGHTS = 48;
constexpr int VISIBLE_LIGHT_RECT_COUNT = 36;
constexpr int VISIBLE_LIGHT_RECT_SQRT_COUNT = 6;

// What the packing reads of one light.
struct AddLightSample {
    Engine::LightType type = Engine::LightType::Point;
    Engine::Vector3 position;
    Engine::Vector3 forward{0, 0, 1};
    Engine::Color color{1, 1, 1, 1};  // gamma space
    float intensity = 1;
    float range = 10;
    float spotAngle = 30;
    float innerSpotAngle = 0;
};

// The arrays the shaders read, made once and refilled.
struct AddLightArrays {
    std::array<Engine::Vector4, CUSTOM_MAX_VISIBLE_LIGHTS> position{};
    std::array<Engine::Vector4, CUSTOM_MAX_VISIBLE_LIGHTS> color{};
    std::array<Engine::Vector4, CUSTOM_MAX_VISIBLE_LIGHTS> attenuation{};
    std::array<Engine::Matrix4x4, VISIBLE_LIGHT_RECT_COUNT> rectLightInfo;
    std::array<Engine::Vector4, VISIBLE_LIGHT_RECT_COUNT> rectLightCount{};

    AddLightArrays();
    // Cells to zero; spot slots 0..3 to the empty values.
    void Clear();
    void SetEmptySlot(int n);
};

struct CellIndex {
    int x = 0;
    int z = 0;
};

// Rectangle as (min x, min z, size x, size z).
CellIndex CaculateRectIndex(const Engine::Vector3& worldPos, const Engine::Vector4& rect);
constexpr int CaculateArrayIndex(int x, int y) { return y + VISIBLE_LIGHT_RECT_SQRT_COUNT * x; }
int MaxCount(AddLightType type);
// (row, column) of the next entry of a family in a cell.
std::pair<int, int> GetIndexOffset(AddLightType type, int currentCount);
void GetPunctualLightDistanceAttenuation(float range, Engine::Vector4& attenuation);
void GetSpotAngleAttenuation(float spotAngle, std::optional<float> innerSpotAngle, Engine::Vector4& attenuation);
void GetSpotDirection(const Engine::Vector3& forward, Engine::Vector3& direction);
bool AABBIntersectsSphere(const Engine::Vector3& min, const Engine::Vector3& max, const Engine::Vector3& centre,
                          float radius);

// Writes slot n (0..47) for one light.
void SetAddLightInfo(const AddLightSample& light, int n, AddLightArrays& arrays);
// Enters slot n into the cells its range box touches.
void EnterLightInGrid(const AddLightSample& light, AddLightType role, int n, const Engine::Vector4& rect,
                      AddLightArrays& arrays);

}  // namespace Corvel::SceneRenderer
