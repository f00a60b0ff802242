#pragma once

namespace Framework::UI {

// Registers the UI library's types by their full names, after the
// networking library's: the window manager with its interface, the group,
// the pooled request and data records, the module base and the five UI
// events. Once per process; later calls do nothing.
void RegisterUITypes();

}  // namespace Framework::UI
