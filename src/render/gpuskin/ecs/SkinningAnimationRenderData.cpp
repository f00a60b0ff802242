/*
 * Defines when two sets of render data count as the same, and a hash to match, so they can serve
 * as a grouping key. Materials, mesh and texture are compared by object identity, not content,
 * while colours are compared by value. The list helpers do the element-wise work behind Equals,
 * and GetHashCode folds in the same fields.
 */
#include "render/gpuskin/ecs/SkinningAnimationRenderData.h"

#include <functional>

namespace Framework::GPUSkinning::ECS {

namespace {

// Red takes the lowest byte and alpha the highest: (1, 2, 3, 4) packs to 0x04030201.
std::uint32_t Packed(Engine::Color32 c) {
    return static_cast<std::uint32_t>(c.r) | static_cast<std::uint32_t>(c.g) << 8 |
           static_cast<std::uint32_t>(c.b) << 16 | static_cast<std::uint32_t>(c.a) << 24;
}

template <typename List, typename Same>
bool ListEquals(const List* x, const List* y, Same same) {
    // Tested before identity, so two null lists are unequal, and render data lacking either list
    // does not even equal itself.
    if (x == nullptr || y == nullptr) return false;
    if (x == y) return true;
    if (x->size() != y->size()) return false;
    for (std::size_t i = 0; i < x->size(); ++i) {
        if (!same((*x)[i], (*y)[i])) return false;
    }
    return true;
}

// The running seed is mixed into each step, so the same values in another order generally hash
// differently.
void Combine(std::size_t& seed, std::size_t value) { seed ^= value + 0x9e3779b97f4a7c15ull + (seed << 6) + (seed >> 2); }

}  // namespace

bool RenderingUtility::MaterialArrayEquals(const MaterialList* x, const MaterialList* y) {
    return ListEquals(x, y, [](const auto& a, const auto& b) { return a.get() == b.get(); });
}

bool RenderingUtility::MaterialColorArrayEquals(const ColorList* x, const ColorList* y) {
    return ListEquals(x, y, [](Engine::Color32 a, Engine::Color32 b) { return Packed(a) == Packed(b); });
}

std::int32_t RenderingUtility::GetColor32HashCode(Engine::Color32 color) {
    // Alpha of 128 or more sets the sign bit; opaque white gives -1.
    return static_cast<std::int32_t>(Packed(color));
}

bool SkinningAnimationRenderData::Equals(const SkinningAnimationRenderData& o) const {
    // Pointer and stored-hash checks come first and spare most mismatches the walk through the
    // lists.
    return Mesh == o.Mesh && Texture == o.Texture && _materialHash == o._materialHash &&
           RenderingUtility::MaterialArrayEquals(Materials(), o.Materials()) &&
           RenderingUtility::MaterialColorArrayEquals(MaterialBaseColors(), o.MaterialBaseColors()) &&
           CastShadows == o.CastShadows && ReceiveShadows == o.ReceiveShadows && Layer == o.Layer;
}

std::size_t SkinningAnimationRenderData::GetHashCode() const {
    std::size_t seed = 0;
    Combine(seed, std::hash<const void*>{}(Mesh.get()));
    Combine(seed, std::hash<const void*>{}(Texture.get()));
    Combine(seed, static_cast<std::size_t>(static_cast<std::uint32_t>(_materialHash)));
    // Absent lists never compare equal, so hashing them as empty is safe.
    if (const MaterialList* materials = Materials()) {
        for (const auto& m : *materials) Combine(seed, std::hash<const void*>{}(m.get()));
    }
    if (const ColorList* colors = MaterialBaseColors()) {
        for (const auto c : *colors) Combine(seed, Packed(c));
    }
    Combine(seed, static_cast<std::size_t>(static_cast<std::uint32_t>(CastShadows)));
    Combine(seed, ReceiveShadows ? 1u : 0u);
    Combine(seed, static_cast<std::size_t>(static_cast<std::uint32_t>(Layer)));
    return seed;
}

}  // namespace Framework::GPUSkinning::ECS
