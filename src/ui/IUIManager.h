/*
 * Declares the window manager's interface and, on top of its virtual slots, typed templates that
 * spare callers the Type records and casts. The OpenWindow forms fill in what the caller left out,
 * closeOthers as false and userData as an empty std::any, and meet in OpenWindowInternal, the one
 * slot an implementation supplies for opening. The id they return names the request before a
 * window exists, so the queue-aware queries accept it while plain lookups may not find a window
 * yet. The other templates pass TypeOf<T>() to an untyped slot and cast the result back, giving
 * null when the type does not fit.
 */
#pragma once

#include "framework/base/List.h"
#include "framework/base/Type.h"
#include "framework/collections/views/StackOnlyReadOnlyList.h"
#include "ui/IUIGroup.h"
#include "ui/IUIGroupHelper.h"
#include "ui/IUIHelper.h"
#include "ui/IUINode.h"
#include "ui/IUIWindow.h"
#include "ui/ModuleBase.h"
#include "ui/PreloadWindowInfo.h"
#include "ui/UIEnums.h"

#include <any>
#include <concepts>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Framework::UI {

// The window manager as the script modules see it. Requests are served one
// at a time in request order; every OpenWindow answers its id at once (from
// 1, -1 when refused) and the window opens later, possibly before the call
// returns. Main thread only.
class IUIManager {
public:
    static constexpr std::string_view FullName = "Framework.UI.IUIManager";

    virtual ~IUIManager() = default;

    virtual UIScriptMode ScriptMode() const = 0;
    virtual void SetScriptMode(UIScriptMode value) = 0;
    virtual int CanvasWidth() const = 0;
    virtual int CanvasHeight() const = 0;
    virtual int Capacity() const = 0;
    virtual void SetCapacity(int value) = 0;
    virtual int GroupCount() const = 0;
    // The return type is written in full because the method's own name hides the enum inside this
    // class; the setter's parameter needs the same.
    virtual Framework::UI::UILoadMode UILoadMode() const = 0;
    virtual void SetUILoadMode(Framework::UI::UILoadMode value) = 0;
    virtual void SetUIHelper(IUIHelper* uiHelper) = 0;
    virtual float GetSafeAreaPercent(BorderType borderType) = 0;
    virtual bool HasGroup(std::string_view groupName) const = 0;
    virtual IUIGroup* GetGroup(std::string_view groupName) const = 0;
    // Ascending depth.
    virtual Extensions::Collections::StackOnlyReadOnlyList<IUIGroup*> GetAllGroups() const = 0;
    virtual void AddGroup(std::string_view groupName, int groupDepth, IUIGroupHelper* groupHelper) = 0;
    virtual void CloseGroup(std::string_view groupName) = 0;
    virtual void CloseGroup(IUIGroup* group) = 0;
    virtual void Lock() = 0;
    virtual void UnLock() = 0;
    virtual bool IsLocked() const = 0;
    virtual void LockWindow(IUIWindow* window) = 0;
    virtual void UnLockWindow(IUIWindow* window) = 0;
    // Takes the id OpenWindow answered, which is known while the request still waits and no window
    // exists.
    virtual void ClearInQueueOpenWindowInfo(int winId) = 0;
    virtual void ClearInQueueOpenWindowInfo(const Type& windowType) = 0;
    // A close requested while the window's InOnOpenBlock() is true is deferred, so the window can
    // still be open when this returns.
    virtual void CloseWindow(int id) = 0;
    virtual void CloseWindow(IUIWindow* window) = 0;
    virtual void CloseWindow(std::string_view packageName, std::string_view assetName, std::string_view groupName) = 0;
    // Two texts mean package and asset here, but asset and group in GetWindow, GetWindows and the
    // OpenWindow forms. The compiler cannot tell them apart, so check the order when changing a
    // call.
    virtual void CloseWindow(std::string_view packageName, std::string_view assetName) = 0;
    virtual void CloseWindows(std::string_view packageName, std::string_view assetName, std::string_view groupName) = 0;
    virtual void CloseWindows(std::string_view packageName, std::string_view assetName) = 0;
    virtual void CloseAllWindows() = 0;
    virtual bool Back() = 0;
    // Covers waiting requests as well as windows, so it is the query to use before opening
    // something that must not be opened twice; GetWindow alone would miss a request still in the
    // queue.
    virtual bool HasWindowOrInQueue(const Type& windowType) const = 0;
    virtual bool HasWindowOrInQueue(int id) const = 0;
    virtual bool HasWindowOrInQueue(std::string_view packageName, std::string_view assetName) const = 0;
    virtual bool HasWindowOrInQueue(std::string_view packageName, std::string_view assetName,
                                    std::string_view groupName) const = 0;
    virtual IUIWindow* GetWindow(int id) const = 0;
    virtual IUIWindow* GetWindow(std::string_view packageName, std::string_view assetName,
                                 std::string_view groupName) const = 0;
    // The bool separates "no such request" from a request without data: the short OpenWindow forms
    // queue an empty std::any, so an empty userData is a valid answer.
    virtual bool GetWindowOpenUserDataInQueue(std::string_view packageName, std::string_view assetName,
                                              std::any& userData) const = 0;
    virtual std::vector<IUIWindow*> GetWindows(std::string_view packageName, std::string_view assetName,
                                               std::string_view groupName) const = 0;
    virtual void GetWindows(std::vector<IUIWindow*>& list, std::string_view packageName, std::string_view assetName,
                            std::string_view groupName) const = 0;
    virtual IUIWindow* GetWindow(std::string_view assetName, std::string_view groupName) const = 0;
    virtual std::vector<IUIWindow*> GetWindows(std::string_view assetName, std::string_view groupName) const = 0;
    virtual void GetWindows(std::vector<IUIWindow*>& list, std::string_view assetName,
                            std::string_view groupName) const = 0;
    // Has a name of its own because GetWindow with two texts already means asset and group; an
    // overload for package and asset would have the same signature.
    virtual IUIWindow* GetWindowWithoutGroup(std::string_view packageName, std::string_view assetName) const = 0;
    virtual std::vector<IUIWindow*> GetWindowsWithoutGroup(std::string_view packageName,
                                                           std::string_view assetName) const = 0;
    virtual IUIWindow* GetWindowWithoutGroup(std::string_view assetName) const = 0;
    virtual std::vector<IUIWindow*> GetWindowsWithoutGroup(std::string_view assetName) const = 0;
    virtual std::vector<IUIWindow*> GetAllWindows() const = 0;
    virtual void GetAllWindows(std::vector<IUIWindow*>& list) const = 0;
    virtual void FocusWindow(IUIWindow* window, std::any userData) = 0;
    virtual void FocusWindow(IUIWindow* window) = 0;
    virtual void FocusWindow(int id, std::any userData) = 0;
    virtual void FocusWindow(int id) = 0;
    virtual ModuleBase* GetModule(const Type& moduleType) = 0;
    virtual void SetBorder(BorderType borderType, float borderPercent) = 0;
    virtual void PreloadWindows(const std::vector<PreloadWindowInfo>* preloadWindowInfos,
                                std::function<void()> complete) = 0;
    virtual std::shared_ptr<IUINodeBase> FindUICtrl(const Type& type, std::string_view packageName,
                                                    std::string_view uiName, std::string_view ctrlName,
                                                    int ctrlIndex) = 0;
    virtual std::shared_ptr<IUINodeBase> FindDynamicGuideUIElement(const Type& type, std::string_view packageName,
                                                                   std::string_view uiName, std::string_view ctrlName,
                                                                   int ctrlIndex, std::any userData) = 0;
    virtual IUIHelper* GetUIHelper() const = 0;
    virtual bool GetGroupRoot(const Type& type, std::string_view groupName, Object*& root) = 0;
    // Every OpenWindow form ends here. Without a package name (none) the
    // package that holds the asset is used; -1 when there is none.
    virtual int OpenWindowInternal(const Type& type, const std::string* packageName, std::string_view assetName,
                                   std::string_view groupName, bool closeOthers, std::any userData) = 0;

    // The OpenWindow forms. closeOthers is a real bool and userData a real
    // std::any, so that a text never turns into either.
    template <class T>
    int OpenWindow(std::string_view packageName, std::string_view assetName, std::string_view groupName,
                   std::same_as<bool> auto closeOthers, std::same_as<std::any> auto userData) {
        // The Type as first argument leads to the Type forms below. This template cannot pick
        // itself again, since T cannot be deduced from the arguments.
        return OpenWindow(TypeOf<T>(), packageName, assetName, groupName, closeOthers, std::move(userData));
    }
    template <class T>
    int OpenWindow(std::string_view packageName, std::string_view assetName, std::string_view groupName,
                   std::same_as<bool> auto closeOthers) {
        return OpenWindow(TypeOf<T>(), packageName, assetName, groupName, closeOthers, std::any());
    }
    template <class T>
    int OpenWindow(std::string_view packageName, std::string_view assetName, std::string_view groupName,
                   std::same_as<std::any> auto userData) {
        return OpenWindow(TypeOf<T>(), packageName, assetName, groupName, false, std::move(userData));
    }
    // For example, OpenWindow<T>("shop", "Main", "Popup") goes to the Type form with false and an
    // empty std::any, and from there to OpenWindowInternal with package "shop", asset "Main" and
    // group "Popup".
    template <class T>
    int OpenWindow(std::string_view packageName, std::string_view assetName, std::string_view groupName) {
        return OpenWindow(TypeOf<T>(), packageName, assetName, groupName, false, std::any());
    }
    // winId is written only after the inner call returns. The window may open before that, so code
    // run by its opening still sees the old value; on refusal winId becomes -1.
    template <class T>
    void OpenWindow(int& winId, std::string_view packageName, std::string_view assetName,
                    std::string_view groupName) {
        winId = OpenWindow(TypeOf<T>(), packageName, assetName, groupName, false, std::any());
    }
    template <class T>
    int OpenWindow(std::string_view assetName, std::string_view groupName, std::same_as<bool> auto closeOthers,
                   std::same_as<std::any> auto userData) {
        return OpenWindow(TypeOf<T>(), assetName, groupName, closeOthers, std::move(userData));
    }
    // The third argument's type decides how the texts are read: ("Main", "Popup", true) is asset,
    // group and closeOthers, while three texts are package, asset and group. An int such as 1
    // matches neither and does not compile.
    template <class T>
    int OpenWindow(std::string_view assetName, std::string_view groupName, std::same_as<bool> auto closeOthers) {
        return OpenWindow(TypeOf<T>(), assetName, groupName, closeOthers, std::any());
    }
    template <class T>
    int OpenWindow(std::string_view assetName, std::string_view groupName, std::same_as<std::any> auto userData) {
        return OpenWindow(TypeOf<T>(), assetName, groupName, false, std::move(userData));
    }
    template <class T>
    int OpenWindow(std::string_view assetName, std::string_view groupName) {
        return OpenWindow(TypeOf<T>(), assetName, groupName, false, std::any());
    }
    int OpenWindow(const Type& type, std::string_view packageName, std::string_view assetName,
                   std::string_view groupName, std::same_as<bool> auto closeOthers, std::same_as<std::any> auto userData) {
        // OpenWindowInternal takes a pointer so that null can mean "no package given", hence a
        // real string is built from the view. It lives only until this call returns, so an
        // implementation that queues the request must copy the text. An empty packageName still
        // gives a non-null pointer and is not the same as leaving the package out.
        const std::string package(packageName);
        return OpenWindowInternal(type, &package, assetName, groupName, closeOthers, std::move(userData));
    }
    int OpenWindow(const Type& type, std::string_view packageName, std::string_view assetName,
                   std::string_view groupName, std::same_as<bool> auto closeOthers) {
        return OpenWindow(type, packageName, assetName, groupName, closeOthers, std::any());
    }
    // The window may open after this returns, so whatever userData points to must live until then.
    // std::any("x") holds a const char*, not a std::string, and the reader has to cast to exactly
    // the stored type.
    int OpenWindow(const Type& type, std::string_view packageName, std::string_view assetName,
                   std::string_view groupName, std::same_as<std::any> auto userData) {
        return OpenWindow(type, packageName, assetName, groupName, false, std::move(userData));
    }
    int OpenWindow(const Type& type, std::string_view packageName, std::string_view assetName,
                   std::string_view groupName) {
        return OpenWindow(type, packageName, assetName, groupName, false, std::any());
    }
    // The null package makes OpenWindowInternal look for the package that holds the asset; the
    // forms below without a package name all pass through here.
    int OpenWindow(const Type& type, std::string_view assetName, std::string_view groupName,
                   std::same_as<bool> auto closeOthers, std::same_as<std::any> auto userData) {
        return OpenWindowInternal(type, nullptr, assetName, groupName, closeOthers, std::move(userData));
    }
    // With a plain bool parameter, OpenWindow(type, "shop", "Main", "Popup") would land here: a
    // literal turns into bool by a built-in conversion, which beats the one to std::string_view.
    // "Popup" would then be read as closeOthers == true, and "shop" as the asset.
    int OpenWindow(const Type& type, std::string_view assetName, std::string_view groupName,
                   std::same_as<bool> auto closeOthers) {
        return OpenWindow(type, assetName, groupName, closeOthers, std::any());
    }
    int OpenWindow(const Type& type, std::string_view assetName, std::string_view groupName, std::same_as<std::any> auto userData) {
        return OpenWindow(type, assetName, groupName, false, std::move(userData));
    }
    int OpenWindow(const Type& type, std::string_view assetName, std::string_view groupName) {
        return OpenWindow(type, assetName, groupName, false, std::any());
    }

    template <class T>
    bool HasWindowOrInQueue() const {
        return HasWindowOrInQueue(TypeOf<T>());
    }
    template <class T>
    void ClearInQueueOpenWindowInfo() {
        ClearInQueueOpenWindowInfo(TypeOf<T>());
    }
    template <class T>
    T* GetModule() {
        // Rejects a wrong T at compile time; without it the cast below could compile for an
        // unrelated class and merely yield null.
        static_assert(std::is_base_of_v<ModuleBase, T>, "a module derives from ModuleBase");
        return dynamic_cast<T*>(GetModule(TypeOf<T>()));
    }
    template <class T>
    std::shared_ptr<IUINode<T>> FindUICtrl(std::string_view packageName, std::string_view uiName,
                                           std::string_view ctrlName, int ctrlIndex) {
        // IUINodeBase is a virtual base of IUINode<T>, so a static cast down is not possible. The
        // result shares ownership with the untyped node and is null when that node is null or
        // holds another control type.
        return std::dynamic_pointer_cast<IUINode<T>>(FindUICtrl(TypeOf<T>(), packageName, uiName, ctrlName, ctrlIndex));
    }
    // userData has to be a std::any already; a bare value is not wrapped and does not compile. It
    // is moved on to the untyped slot.
    template <class T>
    std::shared_ptr<IUINode<T>> FindDynamicGuideUIElement(std::string_view packageName, std::string_view uiName,
                                                          std::string_view ctrlName, int ctrlIndex,
                                                          std::same_as<std::any> auto userData) {
        return std::dynamic_pointer_cast<IUINode<T>>(
            FindDynamicGuideUIElement(TypeOf<T>(), packageName, uiName, ctrlName, ctrlIndex, std::move(userData)));
    }
    template <class T>
    bool GetGroupRoot(std::string_view groupName, T*& root) {
        Object* found = nullptr;
        // `found` starts as null, so a slot that leaves it untouched yields a null root.
        const bool ok = GetGroupRoot(TypeOf<T>(), groupName, found);
        // root is overwritten in every case, also on failure, so a caller's earlier pointer is
        // lost. True needs both the slot's success and an object that is a T: a found object of
        // another class gives null and false.
        root = dynamic_cast<T*>(found);
        return ok && root != nullptr;
    }
};

}  // namespace Framework::UI
