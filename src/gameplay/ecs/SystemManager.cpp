/*
 * Runs the systems in list order, and on clearing calls OnRemove on them before any is destroyed,
 * so a system can still reach the others there.
 */
#include "gameplay/ecs/SystemManager.h"

namespace Corvel::ECS {

namespace {
constexpr int kInitialSystems = 32;
}  // namespace

SystemManager::SystemManager(::Corvel::ECS::World* world) : mWorld(world), mSystems(kInitialSystems) {
    mSystemList.Reserve(kInitialSystems);
}

void SystemManager::UpdateSystem() {
    for (System* system : mSystemList) system->Update();
}

void SystemManager::Clear() {
    for (System* system : mSystemList) system->OnRemove();
    mSystemList.Clear();
    mSystems.Clear();
}

}  // namespace Corvel::ECS
