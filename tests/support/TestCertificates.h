#pragma once

#include <filesystem>

namespace Testing {

// A private certificate authority and a server certificate it signed for
// 127.0.0.1 (and no host name), made by openssl into a folder.
struct TestCertificates {
    std::filesystem::path caFile;
    std::filesystem::path certificateFile;
    std::filesystem::path keyFile;

    // Raises std::runtime_error when openssl fails.
    static TestCertificates Make(const std::filesystem::path& folder);
};

}  // namespace Testing
