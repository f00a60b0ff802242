/*
 * Starts a scripted local HTTP server as a child process and talks to it over the project's own
 * HTTP client. A test first sets the answers with Script, then lets the code under test post to
 * TrackUrl or query Base, and finally reads back what arrived through Uploads. Control requests
 * and recorded traffic use the same server, told apart by path.
 */
#pragma once

#include "net/diagnostics/BlockingWait.h"
#include "platform/http/HttpClient.h"
#include "support/ChildProcess.h"

#include <nlohmann/json.hpp>

#include <stdexcept>
#include <string>

namespace DiagnosticsTesting {

// DiagnosticsServer.py on 127.0.0.1: the log service at "/track" and the
// IP-location service, scripted per test.
class DiagnosticsPeer {
public:
    DiagnosticsPeer() : mProcess({"/usr/bin/python3", CORVEL_DIAGNOSTICS_SERVER}) {
        // The server's first output line is its port, so reading it also waits until the server is
        // up. No line within 10 seconds fails the test's construction.
        const auto line = mProcess.ReadLine(std::chrono::seconds(10));
        if (!line) throw std::runtime_error("the diagnostics server did not start");
        mBase = "http://127.0.0.1:" + *line;
    }

    const std::string& Base() const { return mBase; }
    std::string TrackUrl() const { return mBase + "/track?APIVersion=0.6.0"; }

    // Statuses of the next uploads; the IP-location answer.
    void Script(const nlohmann::json& uploads, int iplocStatus = 200, const std::string& iplocBody = R"({"code":1})") {
        // The nested pairs become JSON objects, for example {"uploads": [], "iploc": {"status":
        // 200, "body": "..."}}. The body travels as a string, so it need not be valid JSON itself.
        nlohmann::json script{{"uploads", uploads}, {"iploc", {{"status", iplocStatus}, {"body", iplocBody}}}};
        Send("POST", "/script", script.dump());
    }
    nlohmann::json Records() const { return nlohmann::json::parse(Send("GET", "/records", "")); }
    // The bodies posted to the log service, in order.
    std::vector<nlohmann::json> Uploads() const {
        std::vector<nlohmann::json> uploads;
        for (const auto& r : Records()) {
            // Recorded paths carry no query, so this matches although TrackUrl has one. Each
            // element is the whole record; the posted text is under its "body" key.
            if (r["path"] == "/track") uploads.push_back(r);
        }
        return uploads;
    }

private:
    std::string Send(const std::string& method, const std::string& path, const std::string& body) const {
        Http::HttpRequest request;
        request.url = mBase + path;
        request.method = method;
        if (!body.empty()) request.body = std::vector<std::uint8_t>(body.begin(), body.end());
        request.timeout = std::chrono::seconds(10);
        const auto outcome = NetworkDiagnostics::BlockingWait(Http::HttpClient::Shared().Send(request), request.timeout);
        // Both a wait that ran out and a wait that ended without a result count as no answer; only
        // after this check may the outcome be dereferenced twice.
        if (!outcome || !*outcome) throw std::runtime_error("the diagnostics server did not answer");
        if ((*outcome)->failure != Http::HttpFailure::None) throw std::runtime_error((*outcome)->error);
        return std::string((*outcome)->body.begin(), (*outcome)->body.end());
    }

    mutable Testing::ChildProcess mProcess;
    std::string mBase;
};

}  // namespace DiagnosticsTesting
