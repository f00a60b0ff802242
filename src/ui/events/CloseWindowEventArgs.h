/*
 * Carries the names and id of a closed window as its own copies, so a handler can read them
 * without touching the window. Create takes an instance from the reference pool and fills each
 * field, and the event system can tell it apart by the id that EventId derives from the type.
 * Clear empties it before another use.
 */
#pragma once

#include "framework/event/IEventArgs.h"
#include "framework/reference/ReferencePool.h"

#include <string>
#include <string_view>

namespace Framework::UI {

// A window finished its close; the id is the one it had before.
class CloseWindowEventArgs final : public Event::IEventArgs {
public:
    static int EventId() { return Event::EventIdOf<CloseWindowEventArgs>(); }

    static CloseWindowEventArgs* Create(std::string_view packageName, std::string_view assetName,
                                        std::string_view groupName, int windowId) {
        auto* e = ReferencePool::Acquire<CloseWindowEventArgs>();
        e->mAssetName = assetName;
        e->mPackageName = packageName;
        e->mGroupName = groupName;
        e->mWindowId = windowId;
        return e;
    }

    int Id() const override { return EventId(); }
    const std::string& AssetName() const noexcept { return mAssetName; }
    const std::string& PackageName() const noexcept { return mPackageName; }
    const std::string& GroupName() const noexcept { return mGroupName; }
    int WindowId() const noexcept { return mWindowId; }

    // The id goes back to -1, its initial value, so a reused instance shows nothing of an earlier
    // window.
    void Clear() override {
        mAssetName.clear();
        mPackageName.clear();
        mGroupName.clear();
        mWindowId = -1;
    }

private:
    std::string mAssetName;
    std::string mPackageName;
    std::string mGroupName;
    int mWindowId = -1;
};

}  // namespace Framework::UI
