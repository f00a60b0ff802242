#pragma once

#include "platform/packages/runtime/Services.h"

#include <string>

namespace EngineFramework {

// The content server's URLs of a file: host + "/" + file name. The
// manifest reader has already refused unsafe file names.
class RemoteServices : public Packages::IRemoteServices {
public:
    RemoteServices(std::string defaultHostServer, std::string fallbackHostServer)
        : _defaultHostServer(std::move(defaultHostServer)), _fallbackHostServer(std::move(fallbackHostServer)) {}

    std::string GetRemoteMainURL(std::string_view fileName) override { return _defaultHostServer + "/" + std::string(fileName); }
    std::string GetRemoteFallbackURL(std::string_view fileName) override {
        return _fallbackHostServer + "/" + std::string(fileName);
    }

private:
    std::string _defaultHostServer;
    std::string _fallbackHostServer;
};

}  // namespace EngineFramework
