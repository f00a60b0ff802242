/*
 * Runs the launch-time content update as a chain of asynchronous asset operations: a start method
 * stores its operation in a member, and the matching completion method starts the next step or
 * raises a retry flag. After package initialisation the play mode decides between going straight
 * to AssemblyLoadFlow and doing the version, manifest and prefetch steps first. A completion
 * counts only while its operation is still the stored one, so the member must be set before
 * subscribing. SecondTick turns a retry flag back into a start call, and OnExit detaches whatever
 * is still running.
 */
#include "launch/flow/UpdateFlow.h"

#include "engine/server/ServerConfig.h"
#include "framework/asset/IAssetManager.h"
#include "framework/base/Exceptions.h"
#include "framework/event/IEventManager.h"
#include "framework/module/FrameworkManager.h"
#include "framework/reference/ReferencePool.h"
#include "framework/timer/ITimerManager.h"
#include "launch/flow/AssemblyLoadFlow.h"
#include "launch/flow/LaunchFailures.h"
#include "launch/update/UpdateEventArgs.h"
#include "platform/engine/Engine.h"
#include "platform/engine/services/app/Application.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <string_view>

namespace Corvel {

using Framework::FrameworkManager;
using namespace Framework::Asset;

namespace {

// Blank text, which includes an empty string, means that an operation reported no error. The
// characters pass as unsigned char because isspace is undefined for negative values.
bool IsBlank(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c) != 0; });
}

IAssetManager& Assets() {
    auto* assets = FrameworkManager::GetManager<IAssetManager>();
    if (assets == nullptr) throw Framework::FrameworkException("Asset manager is invalid.");
    return *assets;
}

void Publish(Framework::Object* sender, UpdateEventArgs* e) {
    if (auto* events = FrameworkManager::GetManager<Framework::Event::IEventManager>()) {
        events->Publish(sender, e);
    } else {
        // With no event manager there is nobody to hand the pooled arguments to, so they go back
        // to the pool here.
        Framework::ReferencePool::Release(e);
    }
}

// An operation may be the one raising the completion that lets it go: it
// is dropped at the start of the next frame, not inside its own callback.
template <class T>
void Retire(std::shared_ptr<T>& operation) {
    // The move empties the member at once, while the posted task keeps the object alive. That is
    // why the completion methods can still read Error() and the package names through their raw
    // pointer after this call.
    if (auto held = std::move(operation)) Engine::PostToMainThread([held = std::move(held)] {});
}

}  // namespace

void UpdateFlow::Track(const std::string& eventName, const Parameters* parameters) {
    TrackFlowEvent(eventName, "UpdateFlow", parameters);
}

void UpdateFlow::OnEnter() {
    TrackFlowStart("UpdateFlow");
    _retryInitPackage = _retryUpdateVersion = _retryUpdateManifest = _retryPreDownload = false;
    auto* timers = FrameworkManager::GetManager<Framework::ITimerManager>();
    if (timers != nullptr) {
        // A handle left from an earlier entry is removed first, so that a second timer doesn't
        // drive the same retries.
        if (_secondTickHandle != -1) timers->RemoveTimer(_secondTickHandle);
        _secondTickHandle = timers->CreateTimer([this] { SecondTick(); },
                                                Framework::TimeSpan::Create(-1, 1000, 0, Framework::TimerGroup::Update));
    }
    // Started after the timer is in place, since a failure is repeated only from SecondTick.
    InitPackage();
}

// Each attempt reads the server config again, so a retry uses the addresses and version current at
// that moment. The play mode is set before the package is initialised, and ContinueNextStep later
// reads it back.
void UpdateFlow::InitPackage() {
    Publish(this, UpdateEventArgs::Create(UpdateStage::CheckResources));
    const auto config = Flows::ServerConfig::Config();
    const std::string resVersion = config->ResVersion.value_or("");
    PlayMode mode = Engine::Application::IsEditor() ? PlayMode::EditorSimulateMode : PlayMode::OfflinePlayMode;
    // Content URLs win over the editor or offline mode chosen above. With the URLs "a" and "b" and
    // version "7" the main address is "a/7" and the fallback "b/7"; with "a" alone both are "a/7".
    // A missing version leaves just the slash at the end.
    if (!config->CdnUrl.empty()) {
        const std::string main = config->CdnUrl[0] + "/" + resVersion;
        const std::string fallback = config->CdnUrl.size() > 1 ? config->CdnUrl[1] + "/" + resVersion : main;
        Assets().SetHostServerUrl(main, fallback);
        mode = PlayMode::HostPlayMode;
    }
    Assets().ChangePlayMode(mode);
    Track("update_flow_init_package_begin");
    _initPackageOperation = Assets().InitPackage(PackageName);
    if (_initPackageOperation) {
        _initPackageOperation->AddCompleted(Framework::MakeDelegate<&UpdateFlow::InitPackageComplete>(this));
    }
}

void UpdateFlow::InitPackageComplete(IInitPackageOperation* operation) {
    if (operation == nullptr || operation != _initPackageOperation.get()) return;
    operation->RemoveCompleted(Framework::MakeDelegate<&UpdateFlow::InitPackageComplete>(this));
    Retire(_initPackageOperation);
    const std::string error = operation->Error();
    // Even whitespace counts as an error here, whereas the later steps take blank text as success.
    if (error.empty()) {
        Track("update_flow_init_package_end");
        Publish(this, UpdateEventArgs::Create(UpdateStage::CheckResourcesDone));
        ContinueNextStep();
    } else {
        _retryInitPackage = true;
        const Parameters parameters{{"error", error}};
        Track("update_flow_init_package_error", &parameters);
        LaunchFailures::Report("package initialisation", error);
    }
}

// Editor and offline play use the content at hand and skip version, manifest and prefetch.
// SecondTick also comes here after a failed version request, which leads back to
// UpdatePackageVersion while the mode is host or web.
void UpdateFlow::ContinueNextStep() {
    switch (Assets().PlayMode()) {
        case PlayMode::EditorSimulateMode:
        case PlayMode::OfflinePlayMode:
            SwitchFlow<AssemblyLoadFlow>();
            return;
        case PlayMode::HostPlayMode:
        case PlayMode::WebPlayMode:
            UpdatePackageVersion();
            return;
    }
    throw Framework::FrameworkException("Unsupport asset load mode.");
}

void UpdateFlow::UpdatePackageVersion() {
    // An earlier request is detached before it is let go, so its late completion cannot be taken
    // for the answer to the new one.
    if (_updatePackageVersionOperation) {
        _updatePackageVersionOperation->RemoveCompleted(
            Framework::MakeDelegate<&UpdateFlow::UpdatePackageVersionComplete>(this));
        Retire(_updatePackageVersionOperation);
    }
    Track("update_flow_update_package_version_begin");
    _updatePackageVersionOperation = Assets().UpdatePackageVersion(PackageName);
    if (_updatePackageVersionOperation) {
        _updatePackageVersionOperation->AddCompleted(
            Framework::MakeDelegate<&UpdateFlow::UpdatePackageVersionComplete>(this));
    }
}

void UpdateFlow::UpdatePackageVersionComplete(IUpdatePackageVersionOperation* operation) {
    if (operation == nullptr || operation != _updatePackageVersionOperation.get()) return;
    operation->RemoveCompleted(Framework::MakeDelegate<&UpdateFlow::UpdatePackageVersionComplete>(this));
    Retire(_updatePackageVersionOperation);
    const std::string error = operation->Error();
    if (IsBlank(error)) {
        // Copied into members because the operation is gone by the time a failed manifest step is
        // repeated, and UpdatePackageManifest needs both values again.
        _updatePackageManifestPackageName = operation->PackageName();
        _updatePackageManifestPackageVersion = operation->PackageVersion();
        Track("update_flow_update_package_version_end");
        UpdatePackageManifest();
    } else {
        _retryUpdateVersion = true;
        const Parameters parameters{{"error", error}};
        Track("update_flow_update_package_version_error", &parameters);
        LaunchFailures::Report("version request", error);
    }
}

// Relies on the name and version kept by UpdatePackageVersionComplete, so it must not run before a
// version request has succeeded. A retry asks for the same version without a new version request.
void UpdateFlow::UpdatePackageManifest() {
    if (_updatePackageManifestOperation) {
        _updatePackageManifestOperation->RemoveCompleted(
            Framework::MakeDelegate<&UpdateFlow::UpdatePackageManifestComplete>(this));
        Retire(_updatePackageManifestOperation);
    }
    Track("update_flow_update_package_manifest_begin");
    _updatePackageManifestOperation =
        Assets().UpdatePackageManifest(_updatePackageManifestPackageName, _updatePackageManifestPackageVersion, false);
    if (_updatePackageManifestOperation) {
        _updatePackageManifestOperation->AddCompleted(
            Framework::MakeDelegate<&UpdateFlow::UpdatePackageManifestComplete>(this));
    }
}

void UpdateFlow::UpdatePackageManifestComplete(IUpdatePackageManifestOperation* operation) {
    if (operation == nullptr || operation != _updatePackageManifestOperation.get()) return;
    operation->RemoveCompleted(Framework::MakeDelegate<&UpdateFlow::UpdatePackageManifestComplete>(this));
    Retire(_updatePackageManifestOperation);
    // Published before the error is looked at, so a failed manifest attempt announces it too, once
    // per attempt.
    Publish(this, UpdateEventArgs::Create(UpdateStage::CheckResourcesDone));
    const std::string error = operation->Error();
    if (IsBlank(error)) {
        Track("update_flow_update_package_manifest_end");
        _prefetchPackageName = operation->PackageName();
        PreFetch();
    } else {
        _retryUpdateManifest = true;
        const Parameters parameters{{"error", error}};
        Track("update_flow_update_package_manifest_error", &parameters);
        LaunchFailures::Report("package manifest update", error);
    }
}

void UpdateFlow::PublishUpdating(std::int64_t currentBytes, std::int64_t totalBytes, std::int32_t currentCount,
                                 std::int32_t totalCount) {
    Publish(this, UpdateEventArgs::Create(UpdateStage::Updating, "", UpdateEventArgs::Saturate(currentBytes),
                                          UpdateEventArgs::Saturate(totalBytes), currentCount, totalCount));
}

void UpdateFlow::CancelDownloader() {
    if (!_currentPackageDownloader) return;
    // Both callbacks come off before the cancel: a completion raised by CancelDownload would
    // otherwise reach OnPrefetchComplete and set the retry flag or switch the flow.
    _currentPackageDownloader->RemoveCompleted(Framework::MakeDelegate<&UpdateFlow::OnPrefetchComplete>(this));
    _currentPackageDownloader->RemoveOnDownloadProgressCallback(
        Framework::MakeDelegate<&UpdateFlow::OnPrefectProgressChanged>(this));
    _currentPackageDownloader->CancelDownload();
    Retire(_currentPackageDownloader);
}

void UpdateFlow::PreFetch() {
    Track("update_flow_prefetch_begin");
    CancelDownloader();
    _currentPackageDownloader = Assets().DownloadPackage(IAssetManager::Tags{{"Predownload"}}, _prefetchPackageName);
    if (!_currentPackageDownloader) return;
    // Held here: the completion may come inside BeginDownload.
    const auto downloader = _currentPackageDownloader;
    downloader->AddCompleted(Framework::MakeDelegate<&UpdateFlow::OnPrefetchComplete>(this));
    downloader->BeginDownload();
    // If the completion came inside BeginDownload, OnPrefetchComplete has already emptied the
    // member and the comparison fails; a starting event would then follow the closing one. With a
    // total of 0 bytes no progress is published.
    if (downloader == _currentPackageDownloader && downloader->TotalDownloadBytes() > 0) {
        PublishUpdating(0, downloader->TotalDownloadBytes(), 0, downloader->TotalDownloadCount());
        downloader->AddOnDownloadProgressCallback(Framework::MakeDelegate<&UpdateFlow::OnPrefectProgressChanged>(this));
    }
}

void UpdateFlow::OnPrefectProgressChanged(std::int32_t totalDownloadCount, std::int32_t currentDownloadCount,
                                          std::int64_t totalDownloadBytes, std::int64_t currentDownloadBytes) {
    // The callback passes counts before bytes and totals before current values, PublishUpdating
    // takes them the other way round: (10, 3, 1000, 250) becomes PublishUpdating(250, 1000, 3,
    // 10).
    PublishUpdating(currentDownloadBytes, totalDownloadBytes, currentDownloadCount, totalDownloadCount);
}

void UpdateFlow::OnPrefetchComplete(IPackageDownloaderOperation* operation) {
    if (operation == nullptr || operation != _currentPackageDownloader.get()) return;
    const std::int64_t currentBytes = operation->CurrentDownloadBytes();
    const std::int32_t currentCount = operation->CurrentDownloadCount();
    const std::int32_t totalCount = operation->TotalDownloadCount();
    const std::int64_t totalBytes = operation->TotalDownloadBytes();
    const std::int64_t duration = operation->TotalDownloadDuration();
    // A megabyte is 1024 * 1024 bytes here: 5242880 bytes give 5 and are tracked as "5.00".
    const float megabytes = static_cast<float>(totalBytes) / 1024 / 1024;
    operation->RemoveCompleted(Framework::MakeDelegate<&UpdateFlow::OnPrefetchComplete>(this));
    operation->RemoveOnDownloadProgressCallback(Framework::MakeDelegate<&UpdateFlow::OnPrefectProgressChanged>(this));
    Retire(_currentPackageDownloader);
    // The closing event carries the bytes really reached, so after a failure they may lie below
    // the total.
    if (totalBytes > 0) PublishUpdating(currentBytes, totalBytes, currentCount, totalCount);
    Parameters parameters;
    const std::string error = operation->Error();
    const bool succeeded = IsBlank(error);
    if (!succeeded) parameters.Set("error", error);
    parameters.Set("total_download_count", std::to_string(totalCount));
    parameters.Set("total_download_kbytes", std::to_string(totalBytes));
    parameters.Set("total_download_mb", fmt::format("{:.2f}", megabytes));
    parameters.Set("total_download_duration", std::to_string(duration));
    if (succeeded) {
        Track("update_flow_prefetch_end", &parameters);
        SwitchFlow<AssemblyLoadFlow>();
    } else {
        _retryPreDownload = true;
        Track("update_flow_prefetch_error", &parameters);
        LaunchFailures::Report("content download", error);
    }
}

// Repeats at most one step per tick, the earliest in the chain first.
void UpdateFlow::SecondTick() {
    if (_retryInitPackage) {
        // The flag is cleared before the step starts, because an operation that fails at once sets
        // it again; clearing it afterwards would lose that retry.
        _retryInitPackage = false;
        InitPackage();
    } else if (_retryUpdateVersion) {
        _retryUpdateVersion = false;
        ContinueNextStep();
    } else if (_retryUpdateManifest) {
        _retryUpdateManifest = false;
        UpdatePackageManifest();
    } else if (_retryPreDownload) {
        _retryPreDownload = false;
        PreFetch();
    }
}

void UpdateFlow::OnExit(bool isShutdown) {
    _retryInitPackage = _retryUpdateVersion = _retryUpdateManifest = _retryPreDownload = false;
    if (_secondTickHandle != -1) {
        if (auto* timers = FrameworkManager::GetManager<Framework::ITimerManager>()) timers->RemoveTimer(_secondTickHandle);
        _secondTickHandle = -1;
    }
    // Each operation loses its callbacks before it is released, so no completion calls into a flow
    // that has been left. Only the downloader is also cancelled.
    CancelDownloader();
    if (_updatePackageManifestOperation) {
        _updatePackageManifestOperation->RemoveCompleted(
            Framework::MakeDelegate<&UpdateFlow::UpdatePackageManifestComplete>(this));
        Retire(_updatePackageManifestOperation);
    }
    if (_updatePackageVersionOperation) {
        _updatePackageVersionOperation->RemoveCompleted(
            Framework::MakeDelegate<&UpdateFlow::UpdatePackageVersionComplete>(this));
        Retire(_updatePackageVersionOperation);
    }
    if (_initPackageOperation) {
        _initPackageOperation->RemoveCompleted(Framework::MakeDelegate<&UpdateFlow::InitPackageComplete>(this));
        Retire(_initPackageOperation);
    }
    FlowBase::OnExit(isShutdown);
    if (!isShutdown) RemoveFlow<UpdateFlow>();
    TrackFlowEnd("UpdateFlow");
}

}  // namespace Corvel
