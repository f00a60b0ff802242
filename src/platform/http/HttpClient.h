#pragma once

#include "platform/http/HttpMessage.h"

#include "framework/base/Completion.h"

#include <cstddef>
#include <memory>
#include <stop_token>
#include <string>

namespace Http {

struct HttpSettings {
    // PEM file of the trusted certificate authorities; empty trusts the
    // system's store.
    std::string caFile;
    // A longer body fails the request with TooLarge.
    std::size_t maxResponseBytes = std::size_t{256} << 20;
};

// The outcome of a request. The response is its sender's: nobody else
// holds it once the outcome is set.
using HttpOutcome = std::shared_ptr<HttpResponse>;

// The process's one HTTP transport: a libcurl multi handle driven by one
// worker thread, started by the first request sent. Only http and https,
// redirects included (at most 50, never from https to http); TLS peers are
// verified, chain and host name. No proxy is used.
class HttpClient {
public:
    static HttpClient& Shared();

    HttpSettings Settings() const;
    // For the requests sent from now on.
    void SetSettings(HttpSettings settings);

    // Any thread. The outcome is set on the worker thread; a request that is
    // refused (URL, scheme, method, header, negative time-out) or whose token
    // is already stopped gets it at once, on the caller's thread, and nothing
    // is sent. Stopping `cancel` drops the request and its connection; the
    // outcome is then Cancelled.
    Framework::Completion<HttpOutcome> Send(HttpRequest request, std::stop_token cancel = {});

    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;
    ~HttpClient();

private:
    HttpClient();

    struct Impl;
    std::unique_ptr<Impl> mImpl;
};

}  // namespace Http
