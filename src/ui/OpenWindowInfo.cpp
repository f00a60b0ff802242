/*
 * Fills and empties the pooled request record; Create writes every field, so what Clear leaves
 * behind does not reach the next request.
 */
#include "ui/OpenWindowInfo.h"

#include "framework/reference/ReferencePool.h"

namespace Framework::UI {

OpenWindowInfo* OpenWindowInfo::Create(int id, const Framework::Type* type, std::string_view packageName,
                                       std::string_view assetName, UIGroup* group, bool closeOther,
                                       std::any userData) {
    auto* info = ReferencePool::Acquire<OpenWindowInfo>();
    info->mId = id;
    info->mType = type;
    info->mPackageName = packageName;
    info->mAssetName = assetName;
    info->mGroup = group;
    info->mCloseOthers = closeOther;
    info->mUserData = std::move(userData);
    info->mHoldsInputLock = false;
    info->mInQueue = false;
    return info;
}

void OpenWindowInfo::Clear() {
    mId = -1;
    // Dropped at once, so a record waiting in the pool does not keep the caller's data alive.
    mUserData.reset();
    mGroup = nullptr;
    mHoldsInputLock = false;
    mInQueue = false;
}

}  // namespace Framework::UI
