#pragma once

#include "ChatService.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace Corvel::Dev {

// The development server of the launch chain on 127.0.0.1: the manifest
// answer at "/manifest", pointing its content base back at itself, and a
// content package's host folder below "/cdn/android/googleplay/{version}/".
// With a chat service, "/chat" is its WebSocket endpoint. One thread per
// HTTP connection, one for all chat connections; Stop (also on
// destruction) closes them all.
class DevServer {
public:
    struct Options {
        // corvel-pack's host folder of the package.
        std::filesystem::path contentFolder;
        std::string packageName = "HarborKeeper";
        // 0 picks a free port.
        std::uint16_t port = 0;
        // Content bodies are sent at about this rate; 0 sends at once.
        std::int64_t bytesPerSecond = 0;
        // Content files whose name starts with this get one byte flipped.
        std::string corruptPrefix;
        // With a service, WebSocket openings of "/chat" reach it.
        std::shared_ptr<ChatService> chat;
        // One line per request; none when empty.
        std::function<void(std::string_view line)> log;
    };

    // Raises std::runtime_error when the folder has no version file of the
    // package or the port cannot be bound.
    explicit DevServer(Options options);
    ~DevServer();
    DevServer(const DevServer&) = delete;
    DevServer& operator=(const DevServer&) = delete;

    std::uint16_t Port() const noexcept;
    // "http://127.0.0.1:{port}"
    std::string BaseUrl() const;
    std::string ManifestUrl() const;
    const std::string& ResourceVersion() const noexcept;
    void Stop();

private:
    struct Impl;
    std::unique_ptr<Impl> mImpl;
};

}  // namespace Corvel::Dev
