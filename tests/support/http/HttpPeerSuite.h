#pragma once

// What the HTTP tests share: the platform client's outcomes awaited with a
// bound, and a fixture with one Python peer per suite. For programs that
// link corvel_platform_http.

#include "platform/http/HttpClient.h"
#include "support/http/PythonHttpServer.h"
#include "support/WaitUntil.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

namespace Testing {

// Lower-case hex, as the Python peer echoes bodies.
inline std::string Hex(std::string_view bytes) {
    std::string hex;
    for (const char c : bytes) {
        char pair[3];
        std::snprintf(pair, sizeof pair, "%02x", static_cast<unsigned char>(c));
        hex += pair;
    }
    return hex;
}

// The outcome once set, for at most ten seconds; none (and a failure) when
// it was not.
inline Http::HttpOutcome Await(const Framework::Completion<Http::HttpOutcome>& outcome) {
    const bool done = WaitUntil([&] { return outcome.IsDone(); }, [] {});
    EXPECT_TRUE(done) << "no outcome within the wait";
    return done ? outcome.Result() : nullptr;
}

inline Http::HttpOutcome Fetch(Http::HttpRequest request) {
    return Await(Http::HttpClient::Shared().Send(std::move(request)));
}

inline nlohmann::json Json(const Http::HttpResponse& response) {
    return nlohmann::json::parse(Http::BodyText(response.body));
}

// One Python peer for all tests of a suite, and the client's settings as
// they were, back after each test.
class PythonPeerSuite : public ::testing::Test {
protected:
    static void SetUpTestSuite() { server = std::make_unique<PythonHttpServer>(); }
    static void TearDownTestSuite() { server.reset(); }
    void SetUp() override { mSettings = Http::HttpClient::Shared().Settings(); }
    void TearDown() override { Http::HttpClient::Shared().SetSettings(mSettings); }

    static std::string Url(std::string_view path) { return server->Url(path); }
    // The server's counters.
    static nlohmann::json Stats() {
        Http::HttpRequest request;
        request.url = Url("/stats");
        const Http::HttpOutcome outcome = Fetch(std::move(request));
        return outcome ? Json(*outcome) : nlohmann::json();
    }
    // Waits until the server's counter reaches `value`.
    static bool StatReaches(const char* key, int value) {
        return WaitUntil([&] { return Stats().value(key, -1) >= value; },
                                  [] { std::this_thread::sleep_for(std::chrono::milliseconds(20)); });
    }

    static inline std::unique_ptr<PythonHttpServer> server;

private:
    Http::HttpSettings mSettings;
};

}  // namespace Testing
