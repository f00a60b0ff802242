#pragma once

#include "framework/base/Type.h"

#include <string_view>
#include <vector>

namespace Framework::Utility {

// Turns full type names into type records by searching the loaded code
// modules, with a cache of hits. Main thread only.
class Assembly {
public:
    // The snapshot of loaded code modules, taken on first use and on each
    // RefreshAssemblies.
    static const std::vector<const Framework::Assembly*>& GetAssemblies();
    // Retakes the snapshot, so that later lookups see the types of script
    // modules loaded since.
    static void RefreshAssemblies();

    // Every type of every module of the snapshot, in one list that the next
    // call overwrites.
    static const std::vector<const Type*>& GetTypes();
    // Clears `results` and fills it the same way; none raises.
    static void GetTypes(std::vector<const Type*>* results);

    // The type of that full name ("Ns.Name", or "Ns.Name, ModuleName"), or
    // none. Hits are cached for good; misses are not, so a type of a module
    // loaded later is found after RefreshAssemblies.
    static const Type* GetType(std::string_view typeName);
};

}  // namespace Framework::Utility
