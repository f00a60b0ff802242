#pragma once

#include "framework/base/Dictionary.h"
#include "framework/base/List.h"
#include "framework/base/Type.h"
#include "gameplay/ecs/System.h"

#include <memory>

namespace Corvel::ECS {

class SystemManager {
public:
    explicit SystemManager(::Corvel::ECS::World* world);

    // The system of class T, made, created and listed on first request.
    template <class T>
    T* RegisterSystem() {
        const Framework::Type* type = &Framework::TypeOf<T>();
        if (auto* existing = mSystems.Find(type)) return static_cast<T*>(existing->get());
        auto made = std::make_unique<T>();
        T* system = made.get();
        mSystems.Add(type, std::move(made));
        system->SetWorld(mWorld);
        mSystemList.Add(system);
        system->OnCreate();
        return system;
    }
    template <class T>
    T* GetSystem() {
        auto* found = mSystems.Find(&Framework::TypeOf<T>());
        return found == nullptr ? nullptr : static_cast<T*>(found->get());
    }
    // A system registered meanwhile raises the collection-modified error.
    void UpdateSystem();
    // OnRemove on each in order, then forgets them.
    void Clear();

private:
    ::Corvel::ECS::World* mWorld;
    Framework::Dictionary<const Framework::Type*, std::unique_ptr<System>> mSystems;
    Framework::List<System*> mSystemList;
};

}  // namespace Corvel::ECS
