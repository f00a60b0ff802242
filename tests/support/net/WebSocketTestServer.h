#pragma once

#include <atomic>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace Testing {

// A loopback WebSocket server for the channel tests, on 127.0.0.1 and a
// port the system chose. The path of each connection picks what it does:
//   /echo        sends every message back as it came (binary or text)
//   /text        sends the text frame "hello", then echoes
//   /textcodec   sends the test codec's bytes of (serial 3, "texted") as a
//                text frame, then echoes
//   /close1000   closes with 1000 "bye";  /close1001 closes with 1001
//                "going away"
//   /abort       drops the TCP connection without a close frame
//   /fragmented  sends the codec's bytes of (9, "fragmented") in three
//                fragments, then echoes
//   /empty       sends a zero-length binary message, then echoes
//   /sink        reads and answers nothing
// With certificate files it serves wss.
class WebSocketTestServer {
public:
    WebSocketTestServer();
    WebSocketTestServer(const std::filesystem::path& certificateFile, const std::filesystem::path& keyFile);
    ~WebSocketTestServer();
    WebSocketTestServer(const WebSocketTestServer&) = delete;
    WebSocketTestServer& operator=(const WebSocketTestServer&) = delete;

    int Port() const noexcept;
    // "ws://127.0.0.1:<port>" (or wss) followed by `path`.
    std::string Url(const std::string& path, const std::string& host = "127.0.0.1") const;

private:
    struct Impl;
    std::unique_ptr<Impl> mImpl;
};

}  // namespace Testing
