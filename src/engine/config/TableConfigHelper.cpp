/*
 * Loads text assets through the asset manager and turns them into tables, with the subclasses
 * supplying only the Build step. The synchronous path loads, checks, builds and releases within
 * one call. The asynchronous path keeps a PendingLoad in mPending, and its completion leads to
 * Finish, which takes the record out, builds the table, releases the handle and then reports.
 * Loads still waiting at Destroy or destruction are detached and released by DropPending.
 */
#include "engine/config/TableConfigHelper.h"

#include "framework/base/Exceptions.h"
#include "framework/module/FrameworkManager.h"
#include "platform/tables/ByteBuf.h"
#include "platform/tables/TableTypes.h"

#include <algorithm>
#include <exception>
#include <string>

namespace EngineFramework {

using Framework::Asset::AssetHandle;

namespace {

// Releases the handle however the scope is left.
struct ReleaseOnExit {
    // May be null, because LoadConfig sets up the guard before it checks the handle.
    AssetHandle* handle;
    ~ReleaseOnExit() {
        if (handle != nullptr) handle->Release();
    }
};

}  // namespace

// Waiting handles hold a delegate to records owned here, so they must be detached before the
// records go away.
TableConfigHelper::~TableConfigHelper() { DropPending(); }

Framework::Asset::IAssetManager& TableConfigHelper::AssetManager() {
    // Looked up on first use, so the helper can be created and installed before the asset manager
    // exists.
    if (mAssetManager == nullptr) {
        mAssetManager = Framework::FrameworkManager::GetManager<Framework::Asset::IAssetManager>();
        if (mAssetManager == nullptr) throw Framework::FrameworkException("AssetManager is undefined.");
    }
    return *mAssetManager;
}

Framework::SharedObject TableConfigHelper::BuildFrom(const Framework::Type& type, AssetHandle& handle) const {
    auto asset = handle.GetObject().As<Engine::TextAsset>();
    if (!asset) {
        throw Framework::FrameworkException("Asset '" + handle.AssetName() + "' of package '" +
                                            handle.PackageName() + "' is no text asset.");
    }
    return Build(type, *asset);
}

Framework::SharedObject TableConfigHelper::LoadConfig(const Framework::Type& type, std::string_view packageName,
                                                      std::string_view assetName) {
    AssetHandle* handle = AssetManager().LoadAssetSync(Framework::TypeOf<Engine::TextAsset>(), packageName, assetName);
    // Covers each way out below, including a throw from Build.
    ReleaseOnExit release{handle};
    if (handle == nullptr) throw Framework::FrameworkException("The asset manager made no handle.");
    if (!handle->Error().empty()) throw Framework::FrameworkException(handle->Error());
    return BuildFrom(type, *handle);
}

void TableConfigHelper::LoadConfigAsync(const Framework::Type& type, std::string_view packageName,
                                        std::string_view assetName, SuccessCallback success,
                                        FailureCallback failure) {
    AssetHandle* handle =
        AssetManager().LoadAssetAsync(Framework::TypeOf<Engine::TextAsset>(), packageName, assetName, {});
    if (handle == nullptr) throw Framework::FrameworkException("The asset manager made no handle.");
    // Recorded before the callback is attached, because Finish searches mPending for it. The
    // unique_ptr keeps the record's address stable when the vector grows, which the delegate
    // relies on. The type is kept by address too, so it must outlive the load.
    mPending.push_back(std::make_unique<PendingLoad>(PendingLoad{this, &type, handle, success, failure}));
    // If the callback runs at once, Finish destroys this record, so the reference must not be used
    // after AddCompleted.
    PendingLoad& load = *mPending.back();
    // Runs at once when the load is already done.
    handle->AddCompleted(Framework::MakeDelegate<&PendingLoad::OnCompleted>(&load));
}

void TableConfigHelper::PendingLoad::OnCompleted(AssetHandle*) { owner->Finish(*this); }

void TableConfigHelper::Finish(PendingLoad& load) {
    // Matched by address alone; a record no longer listed has already been finished or dropped,
    // and nothing happens.
    auto found = std::find_if(mPending.begin(), mPending.end(), [&](const auto& p) { return p.get() == &load; });
    if (found == mPending.end()) return;
    // Owning the record locally keeps its callbacks alive to the end of the method while mPending
    // no longer lists it. A callback can therefore start another load or call Destroy without
    // disturbing this one.
    std::unique_ptr<PendingLoad> owned = std::move(*found);
    mPending.erase(found);
    AssetHandle* handle = owned->handle;
    handle->RemoveCompleted(Framework::MakeDelegate<&PendingLoad::OnCompleted>(owned.get()));
    // Copied because the handle is released before the callbacks receive the names.
    const std::string packageName = handle->PackageName();
    const std::string assetName = handle->AssetName();
    std::string error = handle->Error();
    Framework::SharedObject table;
    if (error.empty()) {
        try {
            table = BuildFrom(*owned->type, *handle);
        } catch (const std::exception& e) {
            error = e.what();
            // An empty error means success below, so an exception without text needs a message of
            // its own.
            if (error.empty()) error = "The table could not be built.";
        }
    }
    // Comes after the build, which reads the asset, and before the callbacks, so one that throws
    // does not leave the handle held.
    handle->Release();
    if (error.empty()) {
        if (owned->success) owned->success(packageName, assetName, table);
    } else if (owned->failure) {
        owned->failure(packageName, assetName, error);
    }
}

void TableConfigHelper::DropPending() {
    // The list is emptied before any handle is touched, so a Finish reached meanwhile finds no
    // record. Dropped loads call neither success nor failure.
    auto pending = std::move(mPending);
    mPending.clear();
    for (auto& load : pending) {
        load->handle->RemoveCompleted(Framework::MakeDelegate<&PendingLoad::OnCompleted>(load.get()));
        load->handle->Release();
    }
}

void TableConfigHelper::Destroy() {
    DropPending();
    // The next load looks the manager up again.
    mAssetManager = nullptr;
}

Framework::SharedObject BinaryTableConfigHelper::Build(const Framework::Type& type,
                                                       const Engine::TextAsset& asset) const {
    Tables::ByteBuf buf(asset.Bytes());
    // Disposes the buffer even when the table's constructor throws.
    struct DisposeOnExit {
        Tables::ByteBuf& buf;
        ~DisposeOnExit() { buf.Dispose(); }
    } dispose{buf};
    return Tables::TableTypes::Construct(type, buf);
}

Framework::SharedObject JsonTableConfigHelper::Build(const Framework::Type& type,
                                                     const Engine::TextAsset& asset) const {
    return Tables::TableTypes::Construct(type, Tables::TableTypes::ParseJson(asset.Text()));
}

}  // namespace EngineFramework
