#pragma once

#include "framework/base/Object.h"
#include "framework/base/Reference.h"
#include "framework/base/Type.h"
#include "platform/engine/object/SceneObject.h"

#include <string>
#include <string_view>

namespace EngineFramework {

// How a window's widget group was made. Pooled: a reused record keeps its
// old values until Create writes them.
class WidgetGroupInfo final : public Framework::IReference {
public:
    static WidgetGroupInfo* Create(int id, const Framework::Type& type, std::string_view packageName,
                                   std::string_view assetName, Engine::Transform* parent);

    int Id() const noexcept { return mId; }
    const Framework::Type* Type() const noexcept { return mType; }
    const std::string& PackageName() const noexcept { return mPackageName; }
    const std::string& AssetName() const noexcept { return mAssetName; }
    // None once the parent was destroyed.
    Framework::Object* Parent() const noexcept { return mParentObject.Get() ? mParent : nullptr; }

    void Clear() override {}

private:
    int mId = 0;
    const Framework::Type* mType = nullptr;
    std::string mPackageName;
    std::string mAssetName;
    Framework::Object* mParent = nullptr;
    Engine::WeakRef<Engine::SceneObject> mParentObject;
};

}  // namespace EngineFramework
