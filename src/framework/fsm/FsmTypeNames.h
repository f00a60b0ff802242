#pragma once

#include "framework/base/Type.h"

#include <string>
#include <string_view>
#include <typeindex>

namespace Framework::Fsm {

// The registered name of a C++ type (its demangled name when unregistered),
// for the machines' keys and messages.
inline const Type& TypeRecordOf(std::type_index cppType) {
    return TypeRegistry::Instance().Ensure(cppType, TypeKind::Class);
}

inline std::string ShortTypeName(std::type_index cppType) { return std::string(TypeRecordOf(cppType).Name()); }

}  // namespace Framework::Fsm
