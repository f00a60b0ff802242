#pragma once

#include "support/ChildProcess.h"
#include "support/TempFolder.h"
#include "support/TestCertificates.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace Lumenbay::Chat::Testing {

// The loopback chat peer of chat_server.py, over the classes protoc made
// from the chat schema; stopped by the guard. Everything it reports is kept
// in `events`, in order.
class ChatServer {
public:
    struct Options {
        std::string secret = "s3cr3t-value";
        bool tls = false;
        int port = 0;
        std::string config = "{}";
    };

    // Raises std::runtime_error when it does not come up within a few
    // seconds.
    explicit ChatServer(Options options) : mOptions(std::move(options)) {
        std::vector<std::string> argv = {"/usr/bin/python3", CORVEL_TEST_SUPPORT_DIR "/chat/chat_server.py", "--pb2",
                                         CORVEL_CHAT_PB2_DIR, "--secret", mOptions.secret, "--config", mOptions.config};
        if (mOptions.port) argv.insert(argv.end(), {"--port", std::to_string(mOptions.port)});
        if (mOptions.tls) {
            mCertificates = TestCertificatesIn(mFolder);
            argv.insert(argv.end(), {"--cert", mCertificates->certificateFile.string(), "--key", mCertificates->keyFile.string()});
        }
        mProcess.emplace(argv, true);
        const auto line = mProcess->ReadLine(std::chrono::seconds(15));
        if (!line) throw std::runtime_error("the chat peer did not start");
        mPort = std::stoi(*line);
    }
    ChatServer() : ChatServer(Options{}) {}

    int Port() const noexcept { return mPort; }
    std::string Url(std::string_view path = "/chat") const {
        return std::string(mOptions.tls ? "wss" : "ws") + "://127.0.0.1:" + std::to_string(mPort) + std::string(path);
    }
    // The private authority of a wss peer.
    std::string CaFile() const { return mCertificates ? mCertificates->caFile.string() : std::string(); }

    // Runs one command; `pump` keeps the test's side going while it waits.
    void Command(const nlohmann::json& command, const std::function<void()>& pump = {}) {
        mProcess->WriteLine(command.dump());
        const std::string kind = command.at("cmd");
        WaitFor([&](const nlohmann::json& e) { return e["event"] == "done" && e["cmd"] == kind; }, pump);
    }

    // The first event from `from` on that matches; reads more while
    // pumping until it comes. Raises std::runtime_error after `timeout`.
    nlohmann::json WaitFor(const std::function<bool(const nlohmann::json&)>& match, const std::function<void()>& pump = {},
                           std::chrono::milliseconds timeout = std::chrono::seconds(15), std::size_t from = 0) {
        if (auto found = Find(match, from)) return *found;
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < deadline) {
            if (pump) pump();
            ReadAvailable(std::chrono::milliseconds(pump ? 2 : 50));
            if (auto found = Find(match, from)) return *found;
        }
        throw std::runtime_error("the chat peer did not report the awaited event");
    }
    // Reads what it has reported so far, waiting up to `wait` for the first
    // line (the reader counts whole milliseconds, so less than 2 never
    // looks).
    void ReadAvailable(std::chrono::milliseconds wait = std::chrono::milliseconds(2)) {
        while (auto line = mProcess->ReadLine(wait)) {
            events.push_back(nlohmann::json::parse(*line));
            wait = std::chrono::milliseconds(2);
        }
    }
    // Received envelopes, in order, optionally of one name.
    std::vector<nlohmann::json> Frames(std::string_view msgId = {}) const {
        std::vector<nlohmann::json> frames;
        for (const auto& e : events)
            if (e["event"] == "frame" && (msgId.empty() || e.value("msgId", "") == msgId)) frames.push_back(e);
        return frames;
    }
    std::vector<nlohmann::json> Of(std::string_view kind) const {
        std::vector<nlohmann::json> found;
        for (const auto& e : events)
            if (e["event"] == kind) found.push_back(e);
        return found;
    }

    std::vector<nlohmann::json> events;

private:
    static ::Testing::TestCertificates TestCertificatesIn(const ::Testing::TempFolder& folder) {
        return ::Testing::TestCertificates::Make(folder.Path());
    }

    std::optional<nlohmann::json> Find(const std::function<bool(const nlohmann::json&)>& match, std::size_t from) const {
        for (std::size_t i = from; i < events.size(); ++i)
            if (match(events[i])) return events[i];
        return std::nullopt;
    }

    Options mOptions;
    ::Testing::TempFolder mFolder;
    std::optional<::Testing::TestCertificates> mCertificates;
    std::optional<::Testing::ChildProcess> mProcess;
    int mPort = 0;
};

}  // namespace Lumenbay::Chat::Testing
