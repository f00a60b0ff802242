/*
 * Turns configured type names into runtime types, throwing instead of returning null. The
 * creatable check builds on the plain lookup, and CreateByTypeName in the header goes through
 * both.
 */
#include "engine/components/TypeByName.h"

#include "framework/base/Exceptions.h"
#include "framework/utility/Assembly.h"
#include "framework/utility/Text.h"

namespace EngineFramework {

const Framework::Type& ResolveTypeName(std::string_view typeName) {
    const Framework::Type* type = Framework::Utility::Assembly::GetType(typeName);
    if (type == nullptr) {
        throw Framework::ArgumentException(Framework::Utility::Text::Format("Can not find type '{0}'.", typeName));
    }
    return *type;
}

const Framework::Type& ResolveCreatableTypeName(std::string_view typeName) {
    const Framework::Type& type = ResolveTypeName(typeName);
    // Checked before creation, so a null from CreateByTypeName is left to mean a type of the wrong
    // kind.
    if (!type.CanCreate()) {
        throw Framework::ArgumentException(
            Framework::Utility::Text::Format("Can not create an instance of type '{0}'.", type.FullName()));
    }
    return type;
}

}  // namespace EngineFramework
