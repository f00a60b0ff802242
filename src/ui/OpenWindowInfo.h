#pragma once

#include "framework/base/Reference.h"
#include "framework/base/Type.h"

#include <any>
#include <string>
#include <string_view>

namespace Framework::UI {

class UIGroup;
class UIManager;

// One open request, from acceptance until its chain ends. Pooled.
class OpenWindowInfo final : public IReference {
public:
    static OpenWindowInfo* Create(int id, const Type* type, std::string_view packageName, std::string_view assetName,
                                  UIGroup* group, bool closeOther, std::any userData);

    int Id() const noexcept { return mId; }
    const Framework::Type* Type() const noexcept { return mType; }
    const std::string& PackageName() const noexcept { return mPackageName; }
    const std::string& AssetName() const noexcept { return mAssetName; }
    UIGroup* Group() const noexcept { return mGroup; }
    bool IsCloseOthers() const noexcept { return mCloseOthers; }
    const std::any& UserData() const noexcept { return mUserData; }

    // Leaves package, asset, type and the close-others flag.
    void Clear() override;

private:
    friend class UIManager;

    int mId = -1;
    std::string mPackageName;
    std::string mAssetName;
    UIGroup* mGroup = nullptr;
    bool mCloseOthers = false;
    std::any mUserData;
    const Framework::Type* mType = nullptr;
    // Whether this request took one count of the input lock; it gives back
    // exactly that, whatever the load mode is by then.
    bool mHoldsInputLock = false;
    // Whether the manager's queue holds it.
    bool mInQueue = false;
};

}  // namespace Framework::UI
