#pragma once

#include "support/ChildProcess.h"
#include "support/TempFolder.h"

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace Testing {

struct NginxOptions {
    // HTTPS with a certificate of a private authority (TestCertificates).
    bool tls = false;
    // More directives for the server block, such as locations.
    std::string serverDirectives;
};

// nginx in the foreground as one process, on 127.0.0.1 and a free port,
// with its configuration, document root, logs, pid and temporary files in
// a folder of its own; stopped by the guard.
class NginxServer {
public:
    // Raises std::runtime_error when it does not come up.
    explicit NginxServer(NginxOptions options = {});
    ~NginxServer();
    NginxServer(const NginxServer&) = delete;
    NginxServer& operator=(const NginxServer&) = delete;

    int Port() const noexcept { return mPort; }
    // "http://127.0.0.1:<port>" (https with tls) followed by `path`.
    std::string Url(std::string_view path) const;
    // Served at "/".
    std::filesystem::path DocumentRoot() const { return mFolder / "www"; }
    // The authority that signed its certificate; empty without tls.
    const std::filesystem::path& CaFile() const noexcept { return mCaFile; }

private:
    bool Start(const std::filesystem::path& config, int port);

    TempFolder mFolder;
    std::filesystem::path mCaFile;
    std::unique_ptr<ChildProcess> mProcess;
    int mPort = 0;
    bool mTls = false;
};

}  // namespace Testing
