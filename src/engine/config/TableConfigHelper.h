#pragma once

#include "framework/asset/IAssetManager.h"
#include "framework/base/Object.h"
#include "framework/config/IConfigHelper.h"
#include "platform/engine/services/storage/BuiltinResources.h"

#include <memory>
#include <string_view>
#include <vector>

namespace EngineFramework {

// The shared work of the table helpers: a text asset is loaded through the
// asset manager and handed to Build, which makes the table of a type from
// it. Tables must read everything during construction: the asset is
// released right after.
class TableConfigHelper : public Framework::Object, public Framework::Config::IConfigHelper {
public:
    // Raises FrameworkException with the load's error when the asset failed.
    Framework::SharedObject LoadConfig(const Framework::Type& type, std::string_view packageName,
                                       std::string_view assetName) override;
    // A throwing table constructor reaches `failure` with its text.
    void LoadConfigAsync(const Framework::Type& type, std::string_view packageName, std::string_view assetName,
                         SuccessCallback success, FailureCallback failure) override;
    void Destroy() override;

protected:
    virtual Framework::SharedObject Build(const Framework::Type& type, const Engine::TextAsset& asset) const = 0;

public:
    TableConfigHelper() = default;
    TableConfigHelper(const TableConfigHelper&) = delete;
    TableConfigHelper& operator=(const TableConfigHelper&) = delete;
    ~TableConfigHelper() override;

private:
    struct PendingLoad {
        TableConfigHelper* owner;
        const Framework::Type* type;
        Framework::Asset::AssetHandle* handle;
        SuccessCallback success;
        FailureCallback failure;
        void OnCompleted(Framework::Asset::AssetHandle* handle);
    };

    Framework::Asset::IAssetManager& AssetManager();
    Framework::SharedObject BuildFrom(const Framework::Type& type, Framework::Asset::AssetHandle& handle) const;
    void Finish(PendingLoad& load);
    void DropPending();

    Framework::Asset::IAssetManager* mAssetManager = nullptr;
    // Loads still waiting; Destroy drops them with their callbacks.
    std::vector<std::unique_ptr<PendingLoad>> mPending;
};

// Tables made from the asset's raw bytes.
class BinaryTableConfigHelper final : public TableConfigHelper {
protected:
    Framework::SharedObject Build(const Framework::Type& type, const Engine::TextAsset& asset) const override;
};

// Tables made from the asset's text parsed as JSON.
class JsonTableConfigHelper final : public TableConfigHelper {
protected:
    Framework::SharedObject Build(const Framework::Type& type, const Engine::TextAsset& asset) const override;
};

}  // namespace EngineFramework
