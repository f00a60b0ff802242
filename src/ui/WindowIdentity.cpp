/*
 * Finds a window's registered type through its Object base, and builds short texts that name a
 * window or its open data by type.
 */
#include "ui/WindowIdentity.h"

#include <boost/core/demangle.hpp>

namespace Framework::UI {

namespace {
// The registry's full name comes first; a type it does not know gets its demangled C++ name, so
// the text still names it.
std::string TypeName(const std::type_info& info) {
    if (const Type* type = TypeRegistry::Instance().Find(info)) return type->FullName();
    return boost::core::demangle(info.name());
}
}  // namespace

const Type* WindowTypeOf(const IUIWindow& window) {
    const auto* object = dynamic_cast<const Object*>(&window);
    return object ? object->GetType() : nullptr;
}

bool IsWindowOfType(const IUIWindow& window, const Type& type) {
    const Type* own = WindowTypeOf(window);
    return own != nullptr && type.IsAssignableFrom(*own);
}

std::string WindowText(const IUIWindow* window) {
    if (window == nullptr) return {};
    return window->SceneObjectName() + " (" + TypeName(typeid(*window)) + ")";
}

std::string UserDataText(const std::any& userData) {
    if (!userData.has_value()) return {};
    return TypeName(userData.type());
}

}  // namespace Framework::UI
