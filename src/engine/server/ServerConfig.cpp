/*
 * Keeps the current server record and resolves its address lists through their indices. The
 * lookups share GetByIndex: the string-returning getters turn a miss into an exception, while the
 * others report it as false. After a failure a caller can advance an index with the matching Next
 * method and ask again, which cycles through the list.
 */
#include "engine/server/ServerConfig.h"

#include "framework/base/Exceptions.h"
#include "framework/utility/Text.h"

#include <string_view>

namespace Corvel::Flows {

namespace {

std::shared_ptr<ServerConfig>& Current() {
    static std::shared_ptr<ServerConfig> config;
    return config;
}

std::string At(const std::vector<std::string>& urls, std::int32_t index, std::string_view listName) {
    std::optional<std::string> url;
    if (!ServerConfig::GetByIndex(index, urls, url)) {
        // The message names the list, the index and the list's size, so an empty list can be told
        // from a bad index.
        throw Framework::FrameworkException(Framework::Utility::Text::Format(
            "{0} has no address at index {1}; it holds {2}.", listName, index, urls.size()));
    }
    return std::move(*url);
}

// Wraps as the original's 32-bit arithmetic does, where C++ would overflow.
void Next(std::int32_t& index, std::size_t count) noexcept {
    index = static_cast<std::int32_t>(static_cast<std::uint32_t>(index) + 1u);
    // With three addresses, index 2 becomes 3 and wraps to 0. An empty list skips the remainder,
    // which would otherwise divide by zero.
    if (count > 0) index %= static_cast<std::int32_t>(count);
}

}  // namespace

std::shared_ptr<ServerConfig> ServerConfig::Config() { return Current(); }

// Replaces the shared pointer, not the record's contents: code still holding the earlier record
// keeps it alive and doesn't see the new one.
void ServerConfig::SetConfig(std::shared_ptr<ServerConfig> config) { Current() = std::move(config); }

std::string ServerConfig::GetCurrentManifestUrl() const { return At(ManifestUrl, mManifestIndex, "ManifestUrl"); }
std::string ServerConfig::GetCurrentSDKUrl() const { return At(SDKUrl, mSDKIndex, "SDKUrl"); }
std::string ServerConfig::GetCurrentWebUrl() const { return At(WebUrl, mWebIndex, "WebUrl"); }

bool ServerConfig::GetCurrentManifestUrl(std::optional<std::string>& url) const {
    return GetByIndex(mManifestIndex, ManifestUrl, url);
}

bool ServerConfig::GetCurrentSDKUrl(std::optional<std::string>& url) const {
    return GetByIndex(mSDKIndex, SDKUrl, url);
}

bool ServerConfig::GetCurrentWebUrl(std::optional<std::string>& url) const {
    return GetByIndex(mWebIndex, WebUrl, url);
}

bool ServerConfig::GetByIndex(std::int32_t index, std::span<const std::string> urlArray,
                              std::optional<std::string>& url) {
    // Cleared before the range check, so a failed lookup can't leave an address from an earlier
    // call.
    url.reset();
    if (index < 0 || static_cast<std::size_t>(index) >= urlArray.size()) return false;
    url = urlArray[static_cast<std::size_t>(index)];
    return true;
}

void ServerConfig::NextManifestIndex() noexcept { Next(mManifestIndex, ManifestUrl.size()); }
void ServerConfig::NextSDKIndex() noexcept { Next(mSDKIndex, SDKUrl.size()); }
void ServerConfig::NextWebIndex() noexcept { Next(mWebIndex, WebUrl.size()); }

}  // namespace Corvel::Flows
