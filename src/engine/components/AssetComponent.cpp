/*
 * Sets up the asset manager from the component's registered fields and drives SceneObjectRef
 * through the component's life cycle. OnInit turns the type names into helper objects, initializes
 * the manager with them and then sets the decryption type. After that Update runs the tracker's
 * tick, and OnDestroy releases the handles still tracked.
 */
#include "engine/components/AssetComponent.h"

#include "engine/asset/SceneObjectRef.h"
#include "engine/components/TypeByName.h"
#include "framework/asset/IAssetManager.h"
#include "framework/base/Exceptions.h"
#include "framework/log/Log.h"
#include "framework/module/FrameworkManager.h"
#include "framework/utility/Assembly.h"
#include "platform/engine/scene/Field.h"
#include "platform/packages/runtime/Services.h"

namespace EngineFramework {
namespace {

// The decryption service a name stands for, or none. A name that resolves to
// nothing usable is an error in the log: every encrypted bundle would fail later.
const Framework::Type* DecryptionType(const std::string& name) {
    if (name.empty()) return nullptr;
    const Framework::Type* type = Framework::Utility::Assembly::GetType(name);
    if (type == nullptr) {
        Framework::Log::Error("AssetComponent: the decryption service type {0} names no type; no decryption service is used.", name);
        return nullptr;
    }
    // The instance only proves that the type can be created and has the right interface; it is
    // dropped on return, and the caller gets the type. A type that cannot be created leaves null,
    // which fails the cast below.
    auto instance = type->CanCreate() ? type->CreateInstance() : nullptr;
    if (dynamic_cast<Packages::IDecryptionServices*>(instance.get()) == nullptr) {
        Framework::Log::Error("AssetComponent: {0} is no decryption service; no decryption service is used.", name);
        return nullptr;
    }
    return type;
}

}  // namespace

void AssetComponent::OnInit() {
    auto* assetManager = Framework::FrameworkManager::CreateManager<Framework::Asset::IAssetManager>();
    if (assetManager == nullptr) return;
    std::shared_ptr<Framework::Asset::IAssetHelper> assetHelper =
        CreateByTypeName<Framework::Asset::IAssetHelper>(mAssetHelperTypeName);
    // The asset helper is required, so its failure stops the setup before the manager's Init.
    if (!assetHelper) throw Framework::FrameworkException("Create AssetHelper failed.");
    std::shared_ptr<Framework::Asset::IPackageHelper> packageHelper;
    // An empty name means no package helper, and the manager's Init receives a null pointer.
    if (!mPackageHelperTypeName.empty()) {
        packageHelper = CreateByTypeName<Framework::Asset::IPackageHelper>(mPackageHelperTypeName);
    }
    assetManager->Init(std::move(assetHelper), std::move(packageHelper), mPlayMode, mHostServerUrl);
    // May pass null, for an empty or unusable name; unlike a missing asset helper, that does not
    // stop the start.
    assetManager->SetDecryptionHelper(DecryptionType(mDecryptionHelperTypeName));
}

void AssetComponent::Update() { SceneObjectRef::Tick(); }

void AssetComponent::OnDestroy() { SceneObjectRef::CleanUp(); }

void AssetComponent::Register() {
    // The strings are separate from the member names, so renaming a member leaves its registered
    // name as it was.
    Framework::RegisterType<AssetComponent, EngineFrameworkComponent>("EngineFramework.AssetComponent")
        .AddField(Engine::Field<&AssetComponent::mPlayMode>("mPlayMode"))
        .AddField(Engine::Field<&AssetComponent::mHostServerUrl>("mHostServerUrl"))
        .AddField(Engine::Field<&AssetComponent::mAssetHelperTypeName>("mAssetHelperTypeName"))
        .AddField(Engine::Field<&AssetComponent::mPackageHelperTypeName>("mPackageHelperTypeName"))
        .AddField(Engine::Field<&AssetComponent::mDecryptionHelperTypeName>("mDecryptionHelperTypeName"))
        .AddField(Engine::Field<&AssetComponent::mRevision>("mRevision"));
}

}  // namespace EngineFramework
