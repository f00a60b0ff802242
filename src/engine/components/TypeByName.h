#pragma once

#include "framework/base/Type.h"

#include <memory>
#include <string_view>

namespace EngineFramework {

// The type a configured full type name names, found by
// Framework::Utility::Assembly::GetType. Raises ArgumentException naming it
// when no loaded code module defines it.
const Framework::Type& ResolveTypeName(std::string_view typeName);

// A new instance of the named type as T; none when the type is no T. Raises
// as ResolveTypeName does, and ArgumentException when the type has no
// parameterless constructor.
template <class T>
std::unique_ptr<T> CreateByTypeName(std::string_view typeName);

// The named type, checked to be creatable.
const Framework::Type& ResolveCreatableTypeName(std::string_view typeName);

template <class T>
std::unique_ptr<T> CreateByTypeName(std::string_view typeName) {
    return Framework::CreateInstanceAs<T>(ResolveCreatableTypeName(typeName));
}

}  // namespace EngineFramework
