#pragma once

#include "framework/base/Type.h"
#include "ui/IUIWindow.h"

#include <any>
#include <string>

namespace Framework::UI {

// The registered type of a window object, or none.
const Type* WindowTypeOf(const IUIWindow& window);
// Whether the window's class is `type` or derives from it.
bool IsWindowOfType(const IUIWindow& window, const Type& type);

// Crash breadcrumbs leave the device: a window is named by its scene
// object and its type, open data only by its type, never by its value.
std::string WindowText(const IUIWindow* window);
std::string UserDataText(const std::any& userData);

}  // namespace Framework::UI
