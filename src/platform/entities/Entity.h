#pragma once

#include <cstdint>
#include <functional>

namespace Engine::Entities {

// An entity is a slot index and the generation of that slot: destroying an
// entity bumps the generation, so an old handle to a reused slot no longer
// exists.
struct Entity {
    std::uint32_t Index = 0;
    std::uint32_t Generation = 0;  // 0 is never handed out

    static constexpr Entity Null() { return {}; }
    constexpr bool IsNull() const { return Generation == 0; }

    friend constexpr bool operator==(const Entity&, const Entity&) = default;
};

}  // namespace Engine::Entities

template <>
struct std::hash<Engine::Entities::Entity> {
    std::size_t operator()(const Engine::Entities::Entity& e) const noexcept {
        return (static_cast<std::size_t>(e.Generation) << 32) ^ e.Index;
    }
};
