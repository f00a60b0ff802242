/*
 * Fills a world with the component classes found in the type registry and orders the managers'
 * work when an entity or the whole content goes away. Construction walks the modules and their
 * types, picks pooled or plain storage from the marker base, calls the class's array factory and
 * passes the array to the component manager.
 */
#include "gameplay/ecs/World.h"

#include "framework/base/Type.h"
#include "gameplay/ecs/IComponentBase.h"

#include <any>
#include <mutex>
#include <string_view>

namespace Corvel::ECS {

void RegisterEcsTypes() {
    // RegisterComponentClass calls this for every class, so the flag keeps the markers from being
    // defined more than once.
    static std::once_flag once;
    std::call_once(once, [] {
        auto& registry = Framework::TypeRegistry::Instance();
        // Empty markers, so components stay plain data; recorded as the
        // interfaces they stand for.
        registry.Define(typeid(IComponentBase), Framework::TypeKind::Interface, "Corvel.ECS.IComponentBase",
                        registry.CoreAssembly());
        registry.Define(typeid(ITagComponentBase), Framework::TypeKind::Interface, "Corvel.ECS.ITagComponentBase",
                        registry.CoreAssembly());
    });
}

namespace {

enum class Marker { None, Component, Tag };

// The first marker among the class's bases, depth first in declared order.
Marker FindMarker(const Framework::Type& type) {
    // A base is tested by name before its own bases are searched. With bases A, itself derived
    // from ITagComponentBase, and then IComponentBase, the result is Tag, because A is searched to
    // the end first.
    for (const Framework::Type* base : type.Bases()) {
        if (base->Name() == "IComponentBase") return Marker::Component;
        if (base->Name() == "ITagComponentBase") return Marker::Tag;
        if (const Marker inner = FindMarker(*base); inner != Marker::None) return inner;
    }
    return Marker::None;
}

}  // namespace

World::World(std::optional<std::set<std::string>> assemblyNames) : mSystemManager(this) {
    RegisterComponents(assemblyNames);
}

void World::RegisterComponents(const std::optional<std::set<std::string>>& assemblyNames) {
    for (const Framework::Assembly* assembly : Framework::TypeRegistry::Instance().LoadedAssemblies()) {
        if (assemblyNames && !assemblyNames->contains(assembly->Name())) continue;
        for (const Framework::Type* type : assembly->GetTypes()) {
            // Abstract component bases have no storage of their own.
            if (!type->IsClass() || type->IsAbstract()) continue;
            const Marker marker = FindMarker(*type);
            if (marker == Marker::None) continue;
            const Framework::StaticMethod* create = type->FindStaticMethod(kCreateComponentArray);
            if (create == nullptr) {
                throw Framework::FrameworkException("Component class '" + type->FullName() +
                                                    "' was registered without its component array.");
            }
            // Must hold a bool, as the factory reads it with any_cast<bool>; true gives the array
            // a pool.
            const std::any usePool = marker == Marker::Tag;
            std::unique_ptr<IComponentArray> array(std::any_cast<IComponentArray*>((*create)({&usePool, 1})));
            mComponentManager.RegisterComponent(*type, std::move(array));
        }
    }
}

void World::DestroyEntity(std::int64_t entity) {
    // The entity goes first, so an unknown id raises before any component is touched. The list is
    // only borrowed from the pool and is read before another entity can take it.
    const ComponentTypeList& types = mEntityManager.DestroyEntity(entity);
    mComponentManager.EntityDestroyed(entity, types);
}

void World::ClearAll() {
    // Systems go first, so their OnRemove still finds components and entities.
    mSystemManager.Clear();
    mComponentManager.Clear();
    mEntityManager.Clear();
}

}  // namespace Corvel::ECS
