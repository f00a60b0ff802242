/*
 * Declares a flow whose state is one stored operation and one retry flag for each of four
 * asynchronous steps, plus the timer that drives the retries and the names passed from step to
 * step.
 */
#pragma once

#include "framework/asset/IInitPackageOperation.h"
#include "framework/asset/IPackageDownloaderOperation.h"
#include "framework/asset/IUpdatePackageManifestOperation.h"
#include "framework/asset/IUpdatePackageVersionOperation.h"
#include "framework/flow/FlowBase.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Corvel {

// Brings the product's content package up to date: play mode from the
// content URLs, package initialisation, then (served from content servers)
// version, manifest and the predownload of the tag "Predownload". A failed
// step is repeated from the flow's 1000 ms tick, without limit.
class UpdateFlow : public Framework::Flow::FlowBase {
public:
    // Names the package for initialisation and for the version request; later steps take the name
    // from the finished operation.
    static constexpr const char* PackageName = "HarborKeeper";

protected:
    void OnEnter() override;
    void OnExit(bool isShutdown) override;

private:
    void InitPackage();
    void InitPackageComplete(Framework::Asset::IInitPackageOperation* operation);
    void ContinueNextStep();
    void UpdatePackageVersion();
    void UpdatePackageVersionComplete(Framework::Asset::IUpdatePackageVersionOperation* operation);
    void UpdatePackageManifest();
    void UpdatePackageManifestComplete(Framework::Asset::IUpdatePackageManifestOperation* operation);
    void PreFetch();
    void OnPrefectProgressChanged(std::int32_t totalDownloadCount, std::int32_t currentDownloadCount,
                                  std::int64_t totalDownloadBytes, std::int64_t currentDownloadBytes);
    void OnPrefetchComplete(Framework::Asset::IPackageDownloaderOperation* operation);
    void SecondTick();
    // Does nothing without a current downloader, so PreFetch and OnExit call it without a check.
    void CancelDownloader();
    void Track(const std::string& eventName, const Parameters* parameters = nullptr);
    void PublishUpdating(std::int64_t currentBytes, std::int64_t totalBytes, std::int32_t currentCount,
                         std::int32_t totalCount);

    // -1 stands for no timer; OnExit puts it back after the removal.
    int _secondTickHandle = -1;
    // Set by the completion method of a failed step and cleared by SecondTick just before the step
    // is repeated. OnEnter and OnExit clear all four.
    bool _retryInitPackage = false;
    bool _retryUpdateVersion = false;
    bool _retryUpdateManifest = false;
    bool _retryPreDownload = false;
    // Shared ownership lets an operation outlive its member until the task posted on release has
    // run.
    std::shared_ptr<Framework::Asset::IInitPackageOperation> _initPackageOperation;
    std::shared_ptr<Framework::Asset::IUpdatePackageVersionOperation> _updatePackageVersionOperation;
    std::shared_ptr<Framework::Asset::IUpdatePackageManifestOperation> _updatePackageManifestOperation;
    std::shared_ptr<Framework::Asset::IPackageDownloaderOperation> _currentPackageDownloader;
    // Filled by a successful version request and read by each manifest attempt.
    std::string _updatePackageManifestPackageName;
    std::string _updatePackageManifestPackageVersion;
    // Filled by a successful manifest update and read by each prefetch attempt.
    std::string _prefetchPackageName;
};

}  // namespace Corvel
