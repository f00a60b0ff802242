#pragma once

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace Framework::Testing {

// An HTTP/1.1 server on 127.0.0.1 (port 0) for the tests' own requests: it
// records each request's target (path and query) and answers each path from
// its script in order, the last answer repeating. Unscripted paths get 404.
// Stop (also on destruction) returns within a bounded wait.
class RecordingHttpServer {
public:
    struct Reply {
        enum class Kind { Answer, Refuse, Stall };
        int status = 200;
        std::string body;
        Kind kind = Kind::Answer;  // Refuse closes without an answer; Stall holds the connection until Stop
        std::string location = {};  // sent as Location when set (redirects)
    };

    RecordingHttpServer();
    ~RecordingHttpServer();
    RecordingHttpServer(const RecordingHttpServer&) = delete;
    RecordingHttpServer& operator=(const RecordingHttpServer&) = delete;

    int Port() const noexcept { return mPort; }
    std::string Url(std::string_view path) const;
    void Script(const std::string& path, std::vector<Reply> replies);
    // The targets received, in order.
    std::vector<std::string> Targets() const;
    void Stop();

private:
    struct Impl;
    void Serve();
    void Handle(std::shared_ptr<void> socket);
    Reply Next(const std::string& path);

    std::unique_ptr<Impl> mImpl;
    int mPort = 0;
    mutable std::mutex mMutex;
    std::condition_variable mStopped;
    bool mStopping = false;
    std::map<std::string, std::vector<Reply>> mScripts;
    std::map<std::string, std::size_t> mServed;
    std::vector<std::string> mTargets;
    std::thread mAcceptor;
    std::vector<std::thread> mConnections;
};

}  // namespace Framework::Testing
