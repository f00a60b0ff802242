/*
 * Runs a real nginx for a test, on the loopback interface and out of a folder of its own. The
 * constructor lays out the folder, makes certificates if TLS is wanted, then picks a port, writes
 * a configuration for it and starts the process. Since a port can be lost between picking and
 * listening, a failed start is repeated with a new port a few times before an exception reports
 * the error log. Once the constructor returns, the server has accepted a connection and its URLs
 * can be used.
 */
#include "support/http/NginxServer.h"

#include "support/TestCertificates.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <stdexcept>
#include <thread>

namespace Testing {

namespace {

// With the timeout below, the longest wait is about 5 x 10 = 50 s, reached if nginx keeps running
// but never listens. A process that exits ends its attempt early.
constexpr int kAttempts = 5;
constexpr auto kStartTimeout = std::chrono::seconds(10);

sockaddr_in Loopback(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // Socket addresses hold the port in network byte order, hence the conversion here and its
    // reverse in FreePort.
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// A port that was free a moment ago; another program may still take it.
int FreePort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // Binding to port 0 makes the kernel choose a free one, which getsockname then reads back.
    sockaddr_in address = Loopback(0);
    socklen_t length = sizeof address;
    const bool ok = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0;
    ::close(fd);
    // Checked after the close so that the exception doesn't leave the socket open.
    if (!ok) throw std::runtime_error("no free port");
    return ntohs(address.sin_port);
}

bool Accepts(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    const sockaddr_in address = Loopback(port);
    // Only connects and hangs up, without sending a request. On loopback a port with no listener
    // refuses quickly, which keeps the polling in Start short.
    const bool ok = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return ok;
}

// Null certificates give a plain HTTP server. Paths are inserted unquoted, so they must not
// contain spaces or semicolons, and the caller's directives land inside the server block, so each
// must be complete with its own ending.
std::string Config(const std::filesystem::path& dir, int port, const NginxOptions& options,
                   const TestCertificates* certificates) {
    const std::string d = dir.string();
    std::string tls;
    if (certificates != nullptr) {
        tls = "        ssl_certificate " + certificates->certificateFile.string() + ";\n" +
              "        ssl_certificate_key " + certificates->keyFile.string() + ";\n";
    }
    // Keeps nginx a single foreground process. Otherwise the started process would fork and exit,
    // and Running() would no longer speak for the server.
    return "daemon off;\n"
           "master_process off;\n"
           "worker_processes 1;\n"
           "pid " + d + "/nginx.pid;\n"
           "error_log " + d + "/error.log warn;\n"
           "events { worker_connections 4096; }\n"
           "http {\n"
           "    access_log off;\n"
           "    client_body_temp_path " + d + "/tmp/body;\n"
           "    proxy_temp_path " + d + "/tmp/proxy;\n"
           "    fastcgi_temp_path " + d + "/tmp/fastcgi;\n"
           "    uwsgi_temp_path " + d + "/tmp/uwsgi;\n"
           "    scgi_temp_path " + d + "/tmp/scgi;\n"
           "    types { application/json json; text/plain txt; }\n"
           "    default_type application/octet-stream;\n"
           "    sendfile on;\n"
           "    keepalive_requests 100000;\n"
           "    server {\n"
           "        listen 127.0.0.1:" + std::to_string(port) + (certificates ? " ssl" : "") + ";\n" + tls +
           "        root " + d + "/www;\n" + options.serverDirectives + "\n"
           "    }\n"
           "}\n";
}

}  // namespace

NginxServer::NginxServer(NginxOptions options) : mTls(options.tls) {
    std::filesystem::create_directories(mFolder / "www");
    // The configuration puts its temporary folders below this one; nginx creates those itself but
    // not their parent.
    std::filesystem::create_directories(mFolder / "tmp");
    // Made once, outside the loop, so that all attempts share the same certificates and the CA
    // file given to clients stays right.
    std::optional<TestCertificates> certificates;
    if (options.tls) {
        certificates = TestCertificates::Make(mFolder.Path());
        mCaFile = certificates->caFile;
    }
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        const int port = FreePort();
        // The port is part of the text, so the file is written again for each attempt.
        const auto config = mFolder.Write(
            "nginx.conf", Config(mFolder.Path(), port, options, certificates ? &*certificates : nullptr));
        if (Start(config, port)) return;
    }
    throw std::runtime_error("nginx did not start: " + ReadText(mFolder / "error.log"));
}

NginxServer::~NginxServer() = default;

bool NginxServer::Start(const std::filesystem::path& config, int port) {
    // The error log is also named on the command line, so problems met before the configuration is
    // read still reach the file that the constructor quotes.
    mProcess = std::make_unique<ChildProcess>(std::vector<std::string>{
        "/usr/sbin/nginx", "-p", mFolder.Path().string(), "-c", config.string(), "-e",
        (mFolder / "error.log").string()});
    const auto deadline = std::chrono::steady_clock::now() + kStartTimeout;
    while (std::chrono::steady_clock::now() < deadline) {
        // Tested before the port, so that once nginx has exited, another program answering there
        // isn't taken for it.
        if (!mProcess->Running()) break;
        if (Accepts(port)) {
            // Set only on success, so a failed attempt leaves no port behind for Url.
            mPort = port;
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Drops this attempt's process before the next one starts.
    mProcess.reset();
    return false;
}

std::string NginxServer::Url(std::string_view path) const {
    // The path is appended as it is and must begin with a slash: port 8081 and "/a.txt" end in
    // ":8081/a.txt".
    return (mTls ? "https://127.0.0.1:" : "http://127.0.0.1:") + std::to_string(mPort) + std::string(path);
}

}  // namespace Testing
