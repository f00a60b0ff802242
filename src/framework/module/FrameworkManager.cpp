/*
 * Turns an interface name into the name of its implementing class, builds and initialises the one
 * module of that class, and drives all modules through ticks and shutdown. The functions share the
 * single Registry that TheRegistry returns. CreateManager runs Init first and then Register, which
 * files the module with its owner, in the priority order and in the list of each role it
 * implements. Ticks walk the role lists, while InitDone and Shutdown walk the priority order. The
 * valid flag is only stored and reported here; no tick consults it.
 */
#include "framework/module/FrameworkManager.h"

#include "framework/module/IEndOfFrameUpdateModule.h"
#include "framework/module/ILateUpdateModule.h"
#include "framework/module/IUnloadUnusedModule.h"
#include "framework/module/IUpdateModule.h"
#include "framework/log/Log.h"
#include "framework/reference/ReferencePool.h"
#include "framework/base/Exceptions.h"
#include "framework/base/List.h"
#include "framework/utility/Assembly.h"
#include "framework/utility/Text.h"

#include <algorithm>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Framework {

namespace {

// The map is the only owner of a registered module. The order and the role lists hold bare
// pointers, so Shutdown empties them before it lets the modules go.
struct Registry {
    // Owned modules by implementing class; the lists below point into them.
    std::unordered_map<const Type*, std::unique_ptr<FrameworkModule>> modules;
    // Ascending; modules of equal priority stand in the order they were registered.
    std::vector<FrameworkModule*> ordered;  // by priority
    // Checked lists: a module of a role created while its tick walks them
    // makes that tick fail instead of walking stale storage.
    List<IUpdateModule*> updateModules;
    // Role lists are filled in registration order; only the list above is sorted by priority.
    List<ILateUpdateModule*> lateUpdateModules;
    List<IEndOfFrameUpdateModule*> endOfFrameUpdateModules;
    List<IUnloadUnusedModule*> unloadUnusedModules;
    // Set by InitDone once every module's InitDone has returned, cleared early in Shutdown, and
    // open to SetIsValid at any time.
    bool valid = false;
    // Modules whose Init is running, outermost first.
    std::vector<std::pair<const Type*, FrameworkModule*>> creating;
    // Goes up before the modules are destroyed, so code run by their destructors already sees the
    // new number.
    std::uint64_t generation = 0;

    // Shutdown raises this event and the next, emptying each afterwards. The other four are
    // emptied without being raised before any module is stopped, so subscribers must subscribe
    // again for a later run.
    MulticastDelegate<void()> preShutdown;
    MulticastDelegate<void()> postShutdown;
    MulticastDelegate<void()> releaseUnused;
    MulticastDelegate<void(float, float)> update;
    MulticastDelegate<void(float, float)> lateUpdate;
    MulticastDelegate<void(float, float)> fixedUpdate;
};

// Built on the first call, so static initialisers can reach it in whatever order they run. C++
// guarantees a single construction even if threads race here, which matters because events may be
// subscribed to from any thread.
Registry& TheRegistry() {
    static Registry registry;
    return registry;
}

// The modules in priority order with `module` placed among them. A copy, so
// that a Priority() that throws midway leaves the registry's order intact.
std::vector<FrameworkModule*> Inserted(const std::vector<FrameworkModule*>& modules, FrameworkModule* module) {
    std::vector<FrameworkModule*> ordered = modules;
    const int priority = module->Priority();
    // The front() and back() calls below need at least one element.
    if (ordered.empty()) {
        ordered.push_back(module);
        return ordered;
    }
    // Strictly lower than the first, so no sort is needed. An equal module falls through, because
    // it belongs after its equals.
    if (priority < ordered.front()->Priority()) {
        ordered.insert(ordered.begin(), module);
        return ordered;
    }
    const int lastPriority = ordered.back()->Priority();
    ordered.push_back(module);
    // With priorities 0, 10, 20 and a new 10, the list is now 0, 10, 20, 10; since 10 < 20 it is
    // sorted, and stability keeps the new 10 behind the old one. A new 20 or 30 is already in
    // place.
    if (priority < lastPriority) {
        std::stable_sort(ordered.begin(), ordered.end(),
                         [](const FrameworkModule* a, const FrameworkModule* b) { return a->Priority() < b->Priority(); });
    }
    return ordered;
}

// A subscriber that throws is logged and the rest still run: a crash in the
// shutdown sequence would lose what later steps persist.
void RaiseAndClear(MulticastDelegate<void()>& event) {
    event.InvokeEach([](const std::exception& e) { Log::Exception(e); });
    // Also drops handlers that were subscribed during the raise, so none is carried into the next
    // shutdown.
    event.Clear();
}

// Casts sideways from the module to an interface it may also implement; the result is null when it
// does not. One module can land in several role lists.
template <class Role>
void AddRole(List<Role*>& list, FrameworkModule* module) {
    if (auto* role = dynamic_cast<Role*>(module)) list.Add(role);
}

// The rollback in Register calls this for every role, including those whose AddRole never ran.
template <class Role>
void RemoveRole(List<Role*>& list, FrameworkModule* module) {
    if (auto* role = dynamic_cast<Role*>(module)) list.Remove(role);
}

// Lets one shutdown step fail without stopping the next. Only std::exception is caught; anything
// else thrown passes through.
template <class Step>
void LogFailure(Step&& step) {
    try {
        step();
    } catch (const std::exception& e) {
        Log::Exception(e);
    }
}

// All or nothing: every step that can throw runs before the module is
// committed to the order and to its owner.
void Register(Registry& registry, const Type& moduleType, std::unique_ptr<FrameworkModule>& module) {
    FrameworkModule* raw = module.get();
    // Calls Priority(), which may throw, while nothing in the registry has changed yet.
    std::vector<FrameworkModule*> ordered = Inserted(registry.ordered, raw);
    // Reserves the map entry with an empty owner, so the allocation happens here and the final
    // move into it cannot fail.
    const auto owner = registry.modules.try_emplace(&moduleType).first;
    try {
        AddRole(registry.updateModules, raw);
        AddRole(registry.lateUpdateModules, raw);
        AddRole(registry.endOfFrameUpdateModules, raw);
        AddRole(registry.unloadUnusedModules, raw);
    } catch (...) {
        RemoveRole(registry.updateModules, raw);
        RemoveRole(registry.lateUpdateModules, raw);
        RemoveRole(registry.endOfFrameUpdateModules, raw);
        RemoveRole(registry.unloadUnusedModules, raw);
        registry.modules.erase(owner);
        throw;
    }
    // Nothing from here on throws. The caller's pointer keeps ownership until the last line, which
    // lets CreateManager still shut the module down after a failure.
    registry.ordered.swap(ordered);
    owner->second = std::move(module);
}

}  // namespace

// Splits at the last dot and drops the first character of the name, whatever it is. Without a dot
// the namespace is empty, so "IFoo" becomes ".Foo".
std::string FrameworkManager::ModuleTypeName(std::string_view interfaceFullName) {
    const auto dot = interfaceFullName.rfind('.');
    const std::string_view ns = dot == std::string_view::npos ? std::string_view() : interfaceFullName.substr(0, dot);
    std::string_view name = dot == std::string_view::npos ? interfaceFullName : interfaceFullName.substr(dot + 1);
    if (!name.empty()) name.remove_prefix(1);
    return Utility::Text::Format("{0}.{1}", ns, name);
}

// Unlike GetManagerFor, this asks for no "Framework." prefix, so modules of other namespaces can
// be created too.
FrameworkModule* FrameworkManager::CreateManagerFor(std::string_view interfaceFullName, bool isInterface) {
    if (!isInterface) {
        throw FrameworkException(
            Utility::Text::Format("You must get module by interface, but '{0}' is not.", interfaceFullName));
    }
    const std::string moduleName = ModuleTypeName(interfaceFullName);
    const Type* moduleType = Utility::Assembly::GetType(moduleName);
    if (moduleType == nullptr) {
        throw FrameworkException(Utility::Text::Format("Can not find Framework module type '{0}'.", moduleName));
    }
    // The type was found by name alone, so it could be any registered class.
    if (!TypeOf<FrameworkModule>().IsAssignableFrom(*moduleType)) {
        throw FrameworkException(Utility::Text::Format("type '{0}' must be {1}", moduleName, "FrameworkModule"));
    }
    return CreateManager(*moduleType);
}

FrameworkModule* FrameworkManager::CreateManager(const Type& moduleType) {
    Registry& registry = TheRegistry();
    if (auto it = registry.modules.find(&moduleType); it != registry.modules.end()) return it->second.get();
    const auto& creating = registry.creating;
    const auto pending = std::find_if(creating.begin(), creating.end(),
                                      [&](const auto& entry) { return entry.first == &moduleType; });
    if (pending != creating.end()) {
        // A module asking for itself in its own Init gets itself; one asked
        // for by a module its own Init is creating would be handed out
        // before it is sound, so that is refused.
        if (pending + 1 == creating.end()) return pending->second;
        // If Foo's Init creates Bar and Bar's Init asks for Foo, the list is Foo, Bar and the text
        // reads "Foo -> Bar -> Foo". Modules further out that are not part of the cycle are left
        // out.
        std::string cycle;
        for (auto it = pending; it != creating.end(); ++it) cycle += it->first->FullName() + " -> ";
        cycle += moduleType.FullName();
        throw FrameworkException(Utility::Text::Format("Modules create each other in their Init: {0}.", cycle));
    }

    std::unique_ptr<FrameworkModule> module = CreateInstanceAs<FrameworkModule>(moduleType);
    if (!module) {
        throw FrameworkException(Utility::Text::Format("Can not create module '{0}'.", moduleType.FullName()));
    }
    // Initialised before it is registered: during its own Init a module is
    // not found by GetManager, and one whose Init throws is not registered at all.
    registry.creating.emplace_back(&moduleType, module.get());
    try {
        // Modules created inside this call are registered before this one, so they come first
        // among equal priorities.
        module->Init();
    } catch (...) {
        // The entry points to a module about to be destroyed. Left behind, it would be handed out
        // at the next request for this type.
        registry.creating.pop_back();
        throw;
    }
    registry.creating.pop_back();

    FrameworkModule* raw = module.get();
    try {
        Register(registry, moduleType, module);
    } catch (...) {
        // Undoes what its Init set up, as a shutdown would.
        LogFailure([raw] { raw->PreShutdown(); });
        // The local pointer still owns the module here, so raw is usable; the module is destroyed
        // as the exception leaves.
        LogFailure([raw] { raw->Shutdown(); });
        throw;
    }
    return raw;
}

// Throws when the class is unknown, but returns null when the class exists and has not been
// created.
FrameworkModule* FrameworkManager::GetManagerFor(std::string_view interfaceFullName, bool isInterface) {
    if (!isInterface) {
        throw FrameworkException(
            Utility::Text::Format("You must get module by interface, but '{0}' is not.", interfaceFullName));
    }
    if (!interfaceFullName.starts_with("Framework.")) {
        throw FrameworkException(
            Utility::Text::Format("You must get a Framework module, but '{0}' is not.", interfaceFullName));
    }
    const std::string moduleName = ModuleTypeName(interfaceFullName);
    const Type* moduleType = TypeRegistry::Instance().CoreAssembly().GetType(moduleName);
    if (moduleType == nullptr) {
        throw FrameworkException(Utility::Text::Format("Can not find Framework module type '{0}'.", moduleName));
    }
    return GetManager(*moduleType);
}

// Never creates. The result is null before creation, during the module's own Init and once
// Shutdown has emptied the map.
FrameworkModule* FrameworkManager::GetManager(const Type& moduleType) {
    Registry& registry = TheRegistry();
    auto it = registry.modules.find(&moduleType);
    return it == registry.modules.end() ? nullptr : it->second.get();
}

void FrameworkManager::InitDone() {
    Registry& registry = TheRegistry();
    // Walked by index because an InitDone that creates a module makes Register replace the
    // vector's storage.
    for (std::size_t i = 0; i < registry.ordered.size(); ++i) registry.ordered[i]->InitDone();
    registry.valid = true;
}

// Modules run before subscribers, and only modules receive the frame count. An exception from a
// module ends the tick and skips the event.
void FrameworkManager::Update(float elapseSeconds, float realElapseSeconds, int frameCount) {
    Registry& registry = TheRegistry();
    for (IUpdateModule* module : registry.updateModules) module->Update(elapseSeconds, realElapseSeconds, frameCount);
    if (!registry.update.Empty()) registry.update.Invoke(elapseSeconds, realElapseSeconds);
}

void FrameworkManager::LateUpdate(float elapseSeconds, float realElapseSeconds) {
    Registry& registry = TheRegistry();
    for (ILateUpdateModule* module : registry.lateUpdateModules) module->LateUpdate(elapseSeconds, realElapseSeconds);
    if (!registry.lateUpdate.Empty()) registry.lateUpdate.Invoke(elapseSeconds, realElapseSeconds);
}

// No module role exists for this tick; only event subscribers receive it.
void FrameworkManager::FixedUpdate(float elapseSeconds, float realElapseSeconds) {
    Registry& registry = TheRegistry();
    if (!registry.fixedUpdate.Empty()) registry.fixedUpdate.Invoke(elapseSeconds, realElapseSeconds);
}

void FrameworkManager::EndOfFrameUpdate(float elapseSeconds, float realElapseSeconds) {
    for (IEndOfFrameUpdateModule* module : TheRegistry().endOfFrameUpdateModules) {
        module->EndOfFrameUpdate(elapseSeconds, realElapseSeconds);
    }
}

void FrameworkManager::ReleaseUnused() {
    Registry& registry = TheRegistry();
    // Handlers go first, so what they give up can be released by the modules in the same pass.
    if (!registry.releaseUnused.Empty()) registry.releaseUnused.Invoke();
    for (IUnloadUnusedModule* module : registry.unloadUnusedModules) module->ReleaseUnused();
}

void FrameworkManager::Shutdown() {
    Registry& registry = TheRegistry();
    registry.update.Clear();
    registry.valid = false;
    registry.lateUpdate.Clear();
    registry.fixedUpdate.Clear();
    registry.releaseUnused.Clear();

    RaiseAndClear(registry.preShutdown);

    // A copy, since a module created during these calls would replace the registry's own vector
    // under the walk.
    const std::vector<FrameworkModule*> shuttingDown = registry.ordered;
    for (auto it = shuttingDown.rbegin(); it != shuttingDown.rend(); ++it) LogFailure([it] { (*it)->PreShutdown(); });
    // A second full pass: with priorities 0, 10, 20, PreShutdown runs for 20, 10, 0 before the
    // first Shutdown runs for 20.
    for (auto it = shuttingDown.rbegin(); it != shuttingDown.rend(); ++it) LogFailure([it] { (*it)->Shutdown(); });

    registry.updateModules.Clear();
    registry.lateUpdateModules.Clear();
    registry.endOfFrameUpdateModules.Clear();
    registry.unloadUnusedModules.Clear();
    // Destroyed after every Shutdown ran (a module may still call another
    // during its own), in the same reverse priority order.
    ++registry.generation;
    // The registry is emptied first, so a destructor that calls GetManager gets null instead of a
    // module being torn down.
    const std::vector<FrameworkModule*> ordered = std::exchange(registry.ordered, {});
    auto modules = std::exchange(registry.modules, {});
    for (auto it = ordered.rbegin(); it != ordered.rend(); ++it) {
        // Erasing one entry at a time fixes the destruction order, which an unordered map would
        // not.
        std::erase_if(modules, [module = *it](const auto& owned) { return owned.second.get() == module; });
    }

    // Comes after the modules, because a destroyed object pool hands its records back to the
    // reference pool.
    LogFailure([] { ReferencePool::ClearAll(); });

    // Handlers find an empty registry and the new generation.
    RaiseAndClear(registry.postShutdown);
}

bool FrameworkManager::IsValid() { return TheRegistry().valid; }

std::uint64_t FrameworkManager::Generation() { return TheRegistry().generation; }

void FrameworkManager::SetIsValid(bool value) { TheRegistry().valid = value; }

// These references outlive a shutdown, since the registry is static and its events are emptied in
// place.
MulticastDelegate<void()>& FrameworkManager::PreShutdownEvent() { return TheRegistry().preShutdown; }
MulticastDelegate<void()>& FrameworkManager::PostShutdownEvent() { return TheRegistry().postShutdown; }
MulticastDelegate<void()>& FrameworkManager::ReleaseUnusedEvent() { return TheRegistry().releaseUnused; }
MulticastDelegate<void(float, float)>& FrameworkManager::UpdateEvent() { return TheRegistry().update; }
MulticastDelegate<void(float, float)>& FrameworkManager::LateUpdateEvent() { return TheRegistry().lateUpdate; }
MulticastDelegate<void(float, float)>& FrameworkManager::FixedUpdateEvent() { return TheRegistry().fixedUpdate; }

}  // namespace Framework
