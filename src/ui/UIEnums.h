#pragma once

namespace Framework::UI {

enum class BorderType : int { None = 0, Top = 1, Bottom = 2, Left = 3, Right = 4 };

enum class SafeAreaType : int { Hide = 0, Show = 1 };

enum class BgMaskType : int { None = 0, FullScreen = 1 };

// Lock: the manager holds the global input lock while a window is being
// created, and windows hold it during their open and close animations.
enum class UILoadMode : int { Lock = 0, UnLock = 1 };

// Static: the window object is the window component on the instantiated
// template. Dynamic: it is created from the requested window type.
enum class UIScriptMode : int { Static = 0, Dynamic = 1 };

enum class LoadDataStatus : int { Success = 0, Failure = 1 };

}  // namespace Framework::UI
