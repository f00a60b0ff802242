/*
 * Abstract interface of one window layer, through which the manager queries, focuses and closes
 * the windows in it. Lookups go by id, by window type or by package and asset name, and hand out
 * raw pointers that keep no window alive. The engine side of the layer sits behind Helper().
 */
#pragma once

#include "framework/base/Type.h"
#include "ui/IUIGroupHelper.h"
#include "ui/IUIWindow.h"

#include <any>
#include <string>
#include <string_view>
#include <vector>

namespace Framework::UI {

// One named window layer, front window first.
class IUIGroup {
public:
    virtual ~IUIGroup() = default;

    virtual const std::string& Name() const = 0;
    virtual int Depth() const = 0;
    virtual void SetDepth(int value) = 0;
    // Also the depthInUIGroup of the front window: with three windows the front one has 3 and the
    // back one 1.
    virtual int WindowCount() const = 0;
    virtual IUIWindow* CurrentWindow() const = 0;
    virtual IUIGroupHelper* Helper() const = 0;
    // A window whose class is that type or derives from it.
    virtual bool HasWindow(const Type& windowType) const = 0;
    virtual bool HasWindow(int id) const = 0;
    virtual bool HasWindow(std::string_view packageName, std::string_view assetName) const = 0;
    virtual IUIWindow* GetWindow(int id) const = 0;
    virtual IUIWindow* GetWindow(std::string_view packageName, std::string_view assetName) const = 0;
    virtual std::vector<IUIWindow*> GetWindows(std::string_view packageName, std::string_view assetName) const = 0;
    virtual void GetWindows(std::vector<IUIWindow*>& list, std::string_view packageName,
                            std::string_view assetName) const = 0;
    virtual std::vector<IUIWindow*> GetAllWindows() const = 0;
    virtual void GetAllWindows(std::vector<IUIWindow*>& list) const = 0;
    virtual void FocusWindow(IUIWindow* window, std::any userData) = 0;
    virtual void CloseGroup() = 0;
    virtual void CloseAllOtherWindows(IUIWindow* window) = 0;
    virtual void CloseAllOtherWindows(std::string_view packageName, std::string_view assetName) = 0;
    virtual bool Back() = 0;
    virtual void RefreshStatus() = 0;
    virtual float Alpha() const = 0;
    virtual void SetAlpha(float value) = 0;

    // An implementing class that overrides HasWindow hides this form in its own scope unless it
    // adds a using-declaration; calls through IUIGroup still find it.
    template <class T>
    bool HasWindow() const {
        return HasWindow(TypeOf<T>());
    }
};

}  // namespace Framework::UI
