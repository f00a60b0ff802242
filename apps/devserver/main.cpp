// corvel-devserver: the development manifest and content server on
// 127.0.0.1, until SIGINT or SIGTERM.
#include "DevServer.h"

#include <openssl/rand.h>

#include <csignal>
#include <array>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace {

// Help that was asked for goes to standard output with status 0, a usage error to standard error
// with status 2.
[[noreturn]] void Usage(int status) {
    (status == 0 ? std::cout : std::cerr)
        << "usage: corvel-devserver [--port N] [--content FOLDER] [--rate BYTES_PER_SECOND] [--corrupt PREFIX]\n"
           "  --port N        the port on 127.0.0.1 (default: a free one; the port is printed)\n"
           "  --content DIR   corvel-pack's host folder of the package (default: the sample content)\n"
           "  --rate N        send content at about N bytes per second (default: at once)\n"
           "  --corrupt P     flip one byte of every content file whose name starts with P\n";
    std::exit(status);
}

// Accepts a whole decimal number from 0 to max. "80a" parses as 80 but leaves `end` at the "a", so
// it ends in Usage, as does an empty text. An overflowing number comes back from strtol as the
// largest long, which is above both limits used here.
long Number(const char* text, long max) {
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || value < 0 || value > max) Usage(2);
    return value;
}

// The chat service's secret: made per run from OpenSSL's random source,
// unless the environment sets one (tests). It is never printed.
std::string ChatSecret() {
    // An empty variable counts as unset.
    if (const char* given = std::getenv("CORVEL_DEVSERVER_CHAT_SECRET"); given != nullptr && *given != '\0') return given;
    std::array<unsigned char, 32> bytes{};
    // RAND_bytes reports success with 1 only; going on after a failure would leave the array's
    // zeros as the secret.
    if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) throw std::runtime_error("no random bytes for the chat secret");
    static constexpr char hex[] = "0123456789abcdef";
    std::string secret;
    for (const unsigned char b : bytes) {
        // High half first: 0x3c becomes "3c", so 32 bytes give 64 digits.
        secret.push_back(hex[b >> 4]);
        secret.push_back(hex[b & 0xF]);
    }
    return secret;
}

constexpr std::int32_t kChatAppId = 7;

}  // namespace

int main(int argc, char** argv) {
    Corvel::Dev::DevServer::Options options;
    options.contentFolder = CORVEL_SAMPLE_CONTENT_HOST;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h") Usage(0);
        // Past the help switches each option takes a value, so a lone last argument is an error
        // whatever its name. A repeated option overrides the earlier one.
        if (i + 1 >= argc) Usage(2);
        const char* value = argv[++i];
        if (arg == "--port") {
            options.port = static_cast<std::uint16_t>(Number(value, 65535));
        } else if (arg == "--content") {
            options.contentFolder = value;
        } else if (arg == "--rate") {
            options.bytesPerSecond = Number(value, 1L << 40);
        } else if (arg == "--corrupt") {
            options.corruptPrefix = value;
        } else {
            Usage(2);
        }
    }
    // One write per line: the server's threads log at once.
    options.log = [](std::string_view line) { std::cout << ("[corvel-devserver] " + std::string(line) + "\n") << std::flush; };

    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    // Blocked before any thread starts, so that only sigwait sees them.
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    try {
        // Must come before the next line, which moves `options` away together with its log
        // function.
        options.chat = std::make_shared<Corvel::Dev::ChatService>(kChatAppId, ChatSecret(), options.log);
        Corvel::Dev::DevServer server(std::move(options));
        std::cout << "[corvel-devserver] listening on " << server.BaseUrl() << " (manifest " << server.ManifestUrl()
                  << ", resource version " << server.ResourceVersion() << ", chat ws://127.0.0.1:" << server.Port()
                  << "/chat with app id " << kChatAppId << ")" << std::endl;
        int received = 0;
        // A signal that arrived during startup is still pending, as it was blocked, and makes this
        // return at once.
        sigwait(&signals, &received);
        std::cout << "[corvel-devserver] stopping" << std::endl;
        server.Stop();
    } catch (const std::exception& e) {
        // Startup failures such as an absent version file or a port in use end here with status 1,
        // apart from the 2 of bad arguments.
        std::cerr << "[corvel-devserver] failed: " << e.what() << std::endl;
        return 1;
    }
    return 0;
}
