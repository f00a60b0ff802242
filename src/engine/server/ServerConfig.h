#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace Corvel::Flows {

// Where the client finds its servers: address lists for the manifest
// service, the platform SDK's server, the web service and the content
// server, each with a current index that the launch flows move on when a
// server fails, and the application and resource versions. One record is
// current per start-up. Main thread only.
class ServerConfig {
public:
    // The current record; none until the first start-up makes one.
    static std::shared_ptr<ServerConfig> Config();
    static void SetConfig(std::shared_ptr<ServerConfig> config);

    std::vector<std::string> ManifestUrl;
    std::vector<std::string> SDKUrl;
    std::vector<std::string> WebUrl;
    std::vector<std::string> CdnUrl;
    std::optional<std::string> AppVersion;
    std::optional<std::string> ResVersion;
    // Per-platform path texts; nothing in the client reads them.
    std::optional<std::string> AndroidPath;
    std::optional<std::string> IOSPath;
    std::optional<std::string> OSXPath;
    std::optional<std::string> WINPath;
    std::optional<std::string> PCPath;
    std::optional<std::string> WXPath;

    // The address at the list's index; FrameworkException when the index is
    // outside the list.
    std::string GetCurrentManifestUrl() const;
    std::string GetCurrentSDKUrl() const;
    std::string GetCurrentWebUrl() const;
    // The same through GetByIndex: false, and none, when there is no address.
    bool GetCurrentManifestUrl(std::optional<std::string>& url) const;
    bool GetCurrentSDKUrl(std::optional<std::string>& url) const;
    bool GetCurrentWebUrl(std::optional<std::string>& url) const;
    // Sets `url` to the element at `index` and answers true; none and false
    // when the list is empty or the index outside it.
    static bool GetByIndex(std::int32_t index, std::span<const std::string> urlArray, std::optional<std::string>& url);

    void ResetManifestIndex() noexcept { mManifestIndex = 0; }
    void ResetSDKIndex() noexcept { mSDKIndex = 0; }
    void ResetWebIndex() noexcept { mWebIndex = 0; }
    void ResetCdnIndex() noexcept { mCdnIndex = 0; }
    // One up, back to 0 past the list's end; with an empty list only one up.
    void NextManifestIndex() noexcept;
    void NextSDKIndex() noexcept;
    void NextWebIndex() noexcept;

    std::int32_t ManifestIndex() const noexcept { return mManifestIndex; }
    void SetManifestIndex(std::int32_t value) noexcept { mManifestIndex = value; }
    std::int32_t SDKIndex() const noexcept { return mSDKIndex; }
    void SetSDKIndex(std::int32_t value) noexcept { mSDKIndex = value; }
    std::int32_t WebIndex() const noexcept { return mWebIndex; }
    void SetWebIndex(std::int32_t value) noexcept { mWebIndex = value; }
    std::int32_t CdnIndex() const noexcept { return mCdnIndex; }
    void SetCdnIndex(std::int32_t value) noexcept { mCdnIndex = value; }

private:
    std::int32_t mManifestIndex = 0;
    std::int32_t mSDKIndex = 0;
    std::int32_t mWebIndex = 0;
    std::int32_t mCdnIndex = 0;
};

}  // namespace Corvel::Flows
