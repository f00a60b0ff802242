#pragma once

#include "support/ChildProcess.h"
#include "support/TempFolder.h"
#include "support/TestCertificates.h"

#include "platform/http/HttpClient.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>

namespace Testing {

// Header-only, so that only programs that link the HTTP transport use it.
// The loopback HTTPS peer of TranslationPeer.py, with a private authority
// made for it; stopped by the guard. It records what it is sent and answers
// as scripted. Its control calls go through the platform HTTP transport,
// which the constructor points at the private authority.
class TranslationPeer {
public:
    // Raises std::runtime_error when it does not come up within a few
    // seconds.
    TranslationPeer();

    // "https://127.0.0.1:<port>" followed by `path`.
    std::string Url(std::string_view path) const;

    void Answer(int status, std::string body, std::string contentType = "application/json");
    void NeverAnswer();
    // Every request but the control calls, in arrival order.
    nlohmann::json Requests();

private:
    nlohmann::json Call(std::string_view method, std::string_view path, std::string body);

    TempFolder mFolder;
    TestCertificates mCertificates;
    ChildProcess mProcess;
    int mPort = 0;
};


inline TranslationPeer::TranslationPeer()
    : mCertificates(TestCertificates::Make(mFolder.Path())),
      mProcess({"/usr/bin/python3", CORVEL_TEST_SUPPORT_DIR "/http/TranslationPeer.py", mCertificates.certificateFile.string(),
                mCertificates.keyFile.string()}) {
    const auto line = mProcess.ReadLine(std::chrono::seconds(10));
    if (!line) throw std::runtime_error("the translation peer did not start");
    mPort = std::stoi(*line);
    auto settings = Http::HttpClient::Shared().Settings();
    settings.caFile = mCertificates.caFile.string();
    Http::HttpClient::Shared().SetSettings(settings);
}

inline std::string TranslationPeer::Url(std::string_view path) const {
    return "https://127.0.0.1:" + std::to_string(mPort) + std::string(path);
}

inline void TranslationPeer::Answer(int status, std::string body, std::string contentType) {
    Call("POST", "/_script",
         nlohmann::json{{"status", status}, {"body", std::move(body)}, {"content_type", std::move(contentType)}}.dump());
}

inline void TranslationPeer::NeverAnswer() { Call("POST", "/_script", R"({"mode": "never"})"); }

inline nlohmann::json TranslationPeer::Requests() { return Call("GET", "/_requests", ""); }

inline nlohmann::json TranslationPeer::Call(std::string_view method, std::string_view path, std::string body) {
    Http::HttpRequest request;
    request.url = Url(path);
    request.method = std::string(method);
    if (!body.empty()) {
        request.body.emplace(body.begin(), body.end());
        request.contentType = "application/json";
    }
    request.timeout = std::chrono::seconds(10);
    auto sent = Http::HttpClient::Shared().Send(std::move(request));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (!sent.IsDone()) {
        if (std::chrono::steady_clock::now() > deadline) throw std::runtime_error("the translation peer did not answer");
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    const auto response = sent.Result();
    if (!response || response->status != 200) throw std::runtime_error("a control call to the translation peer failed");
    return nlohmann::json::parse(Http::BodyText(response->body));
}

}  // namespace Testing
