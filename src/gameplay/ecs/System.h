#pragma once

namespace Corvel::ECS {

class World;

// A system of game code, updated once per UpdateSystems in registration
// order.
class System {
public:
    virtual ~System() = default;

    ::Corvel::ECS::World* World() const noexcept { return mWorld; }
    void SetWorld(::Corvel::ECS::World* world) noexcept { mWorld = world; }

    virtual void OnCreate() {}
    virtual void OnRemove() {}
    virtual void Update() = 0;

private:
    ::Corvel::ECS::World* mWorld = nullptr;
};

}  // namespace Corvel::ECS
