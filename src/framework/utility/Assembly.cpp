/*
 * Resolves type names against a snapshot of the loaded modules, held in one shared state together
 * with the cache of hits and the list that GetTypes returns. GetType tries the cache, then the
 * registry's current modules, then the snapshot in order, and the first match wins.
 */
#include "framework/utility/Assembly.h"

#include "framework/base/Exceptions.h"
#include "framework/base/StringMap.h"
#include "framework/base/Utf.h"

#include <string>
#include <unordered_map>

namespace Framework::Utility {

namespace {

struct State {
    std::vector<const Framework::Assembly*> assemblies = TypeRegistry::Instance().LoadedAssemblies();
    Framework::StringMap<const Type*> cachedTypes;
    std::vector<const Type*> allTypes;
};

// Built on first call, so the registry is asked for its modules only then.
State& TheState() {
    static State state;
    return state;
}

// The platform's own lookup: an assembly-qualified name in any loaded module,
// or a full name in the core's module.
const Type* PlatformLookup(std::string_view typeName) {
    auto& registry = TypeRegistry::Instance();
    const auto comma = typeName.find(',');
    if (comma == std::string_view::npos) return registry.CoreAssembly().GetType(typeName);
    const std::string_view name = Trim(typeName.substr(0, comma));
    std::string_view module = Trim(typeName.substr(comma + 1));
    // Anything after a second comma is dropped: "Ns.Name, Mod, Extra" looks for Ns.Name in Mod.
    module = module.substr(0, module.find(','));
    module = Trim(module);
    for (const Framework::Assembly* assembly : registry.LoadedAssemblies()) {
        // The first module of that name decides, even when it lacks the type; GetType then goes on
        // to the snapshot.
        if (assembly->Name() == module) return assembly->GetType(name);
    }
    return nullptr;
}

void Fill(std::vector<const Type*>& results) {
    results.clear();
    for (const Framework::Assembly* assembly : TheState().assemblies) {
        for (const Type* type : assembly->GetTypes()) results.push_back(type);
    }
}

}  // namespace

const std::vector<const Framework::Assembly*>& Assembly::GetAssemblies() { return TheState().assemblies; }

// The cache is left as it is, so names already found keep their type record.
void Assembly::RefreshAssemblies() { TheState().assemblies = TypeRegistry::Instance().LoadedAssemblies(); }

const std::vector<const Type*>& Assembly::GetTypes() {
    State& state = TheState();
    Fill(state.allTypes);
    return state.allTypes;
}

void Assembly::GetTypes(std::vector<const Type*>* results) {
    if (results == nullptr) throw FrameworkException("Results is invalid.");
    Fill(*results);
}

const Type* Assembly::GetType(std::string_view typeName) {
    if (typeName.empty()) throw FrameworkException("Type name is invalid.");
    State& state = TheState();
    if (auto it = state.cachedTypes.find(typeName); it != state.cachedTypes.end()) return it->second;
    const Type* found = PlatformLookup(typeName);
    for (std::size_t i = 0; found == nullptr && i < state.assemblies.size(); ++i) {
        found = state.assemblies[i]->GetType(typeName);
    }
    // Keyed by the text as asked, so "Ns.Name" and "Ns.Name, Mod" take separate entries. The key
    // is copied because the view may not outlive the call.
    if (found != nullptr) state.cachedTypes.emplace(std::string(typeName), found);
    return found;
}

}  // namespace Framework::Utility
