#pragma once

#include "framework/asset/AssetHandle.h"
#include "framework/base/SharedObject.h"
#include "framework/base/Type.h"
#include "ui/IUIGroup.h"
#include "ui/IUINode.h"
#include "ui/IUIWindow.h"
#include "ui/UIEnums.h"

#include <any>
#include <functional>
#include <memory>
#include <string_view>
#include <utility>

namespace Framework::UI {

// Everything engine-bound the window manager needs.
class IUIHelper {
public:
    using LoadDataCallback = std::function<void(IUIWindow* window, std::any openInfo, bool success)>;

    virtual ~IUIHelper() = default;

    // Starts an asynchronous load of a window template; the handle carries
    // userData, completes once and is released by the caller.
    virtual Asset::AssetHandle* LoadUIAsset(std::string_view packageName, std::string_view assetName,
                                            SharedObject userData) = 0;
    // From a completed handle: an inactive, initialised window of that type
    // (dynamic script mode) or the one on the template (static); none when
    // no window results.
    virtual IUIWindow* CreateUIWindow(const Type* type, Asset::AssetHandle* handle) = 0;
    virtual void SetGroup(IUIWindow* window, IUIGroup* group) = 0;
    // Runs the window's data step, activates it on success and calls back
    // exactly once, at once or later.
    virtual void LoadData(IUIWindow* window, LoadDataCallback callback, std::any openInfo, std::any userData) = 0;
    virtual void LockUI() = 0;
    virtual void UnLockUI() = 0;
    virtual float GetSafeAreaPercent(BorderType borderType) = 0;
    virtual void SetSafeAreaAdapter(BorderType borderType) = 0;
    virtual void SetBorder(BorderType borderType, float borderPercent) = 0;
    virtual int GetCanvasWidth() = 0;
    virtual int GetCanvasHeight() = 0;
    virtual void Destroy() = 0;
    // One more open window that needs no main-scene rendering.
    virtual void PushNoNeedSceneRendering() = 0;
    virtual void PopPushNoNeedSceneRendering() = 0;
    virtual std::shared_ptr<IUINodeBase> GetUIRoot(const Type& type) = 0;
    virtual std::pair<float, float> GetScalerBaseSize() = 0;

    template <class T>
    std::shared_ptr<IUINode<T>> GetUIRoot() {
        return std::dynamic_pointer_cast<IUINode<T>>(GetUIRoot(TypeOf<T>()));
    }
};

}  // namespace Framework::UI
