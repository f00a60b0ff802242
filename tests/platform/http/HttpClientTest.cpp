/*
 * Drives the shared HTTP client from the caller's side and checks what comes back: the failure
 * kind, the exact error text, the status, the final URL and the body. Requests that must be
 * refused up front need no peer; the fixture tests send theirs to the suite's peer through Url(),
 * and cases that need a malformed answer or TLS start a raw socket or an nginx server of their
 * own. Settings belong to the one shared client, so a test that changes them reads the current
 * ones, alters one field and sets the whole again.
 */
#include "platform/http/HttpClient.h"
#include "platform/http/HttpStatus.h"
#include "support/http/HttpPeerSuite.h"
#include "support/http/NginxServer.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <stdexcept>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

namespace HttpTest {
namespace {

using Http::HttpClient;
using Http::HttpFailure;
using Http::HttpRequest;
using Testing::Hex;
using Testing::Json;

// Leaves every field but the URL at its default, so that a case below states just what it changes.
HttpRequest Get(std::string url) {
    HttpRequest request;
    request.url = std::move(url);
    return request;
}

// The outcome is inspected right after Send with no wait, which is what proves that these checks
// run before any transfer. If a check moved to a later stage of the request, IsDone() would still
// be false here.
TEST(HttpClientTest, RefusedRequestsCompleteAtOnceWithoutBeingSent) {
    struct Case {
        const char* name;
        HttpRequest request;
        // When set, the stop is requested before Send, so the client is handed a token that is
        // already stopped.
        bool stopped;
        HttpFailure failure;
        std::string error;
    };
    // Starts from a request whose URL is accepted, so the one field that `change` touches is the
    // sole reason for the refusal.
    const auto with = [](auto change) {
        HttpRequest request = Get("http://127.0.0.1:9/");
        change(request);
        return request;
    };
    // Messages must stay on one line even when the header name does not: "X-A\nB" is reported with
    // the line feed written out as the four characters \x0A. The NUL case gives the length 2
    // explicitly, because a string built from the bare literal would end before the NUL and hold a
    // valid "1".
    const std::vector<Case> cases = {
        {"a file URL", Get("file:///etc/hostname"), false, HttpFailure::Refused,
         "Only http and https URLs are supported."},
        {"another scheme", Get("ftp://127.0.0.1/file"), false, HttpFailure::Refused,
         "Only http and https URLs are supported."},
        {"no scheme", Get("127.0.0.1/file"), false, HttpFailure::Refused, "The URL is not valid."},
        {"no host", Get("http://"), false, HttpFailure::Refused, "The URL is not valid."},
        {"CR LF in a value", with([](HttpRequest& r) { r.headers = {{"X-A", "1\r\nX-B: 2"}}; }), false,
         HttpFailure::Refused, "The header 'X-A' contains a line break or a NUL character."},
        {"LF in a name", with([](HttpRequest& r) { r.headers = {{"X-A\nB", "1"}}; }), false, HttpFailure::Refused,
         "The header 'X-A\\x0AB' contains a line break or a NUL character."},
        {"NUL in a value", with([](HttpRequest& r) { r.headers = {{"X-A", std::string("1\0", 2)}}; }), false,
         HttpFailure::Refused, "The header 'X-A' contains a line break or a NUL character."},
        {"a name with a colon", with([](HttpRequest& r) { r.headers = {{"Host: evil", "x"}}; }), false,
         HttpFailure::Refused, "The header name 'Host: evil' is not valid."},
        {"a method with a space", with([](HttpRequest& r) { r.method = "GE T"; }), false, HttpFailure::Refused,
         "The method is not valid."},
        {"a negative time-out", with([](HttpRequest& r) { r.timeout = std::chrono::milliseconds(-1); }), false,
         HttpFailure::Refused, "The time-out must not be negative."},
        {"a stopped token", Get("http://127.0.0.1:9/"), true, HttpFailure::Cancelled, "The request was cancelled."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new source for each case, because a stop cannot be taken back and would carry over to
        // the next one.
        std::stop_source stop;
        if (c.stopped) stop.request_stop();
        const auto outcome = HttpClient::Shared().Send(c.request, stop.get_token());
        // Asserted rather than expected, since the lines below read through Result().
        ASSERT_TRUE(outcome.IsDone());
        EXPECT_EQ(outcome.Result()->failure, c.failure);
        EXPECT_EQ(outcome.Result()->error, c.error);
    }
}

TEST(HttpClientTest, StatusCodesHaveTheirReasonPhrases) {
    // A code without a phrase gives an empty text, also when it is a valid success code like 299
    // or no HTTP status at all like 0 and -1.
    const std::vector<std::pair<int, std::string_view>> names = {
        {200, "OK"}, {204, "No Content"}, {308, "Permanent Redirect"}, {404, "Not Found"},
        {418, "I'm a teapot"}, {511, "Network Authentication Required"}, {299, ""}, {0, ""}, {-1, ""}};
    for (const auto& [code, name] : names) EXPECT_EQ(Http::StatusCodeName(code), name) << code;
    // Both edges of the range are checked from each side: 200 to 299 is success, 199 and 300 are
    // not.
    const std::vector<std::pair<int, bool>> success = {{199, false}, {200, true}, {299, true}, {300, false}};
    for (const auto& [code, ok] : success) EXPECT_EQ(Http::IsSuccessStatus(code), ok) << code;
}

TEST(HttpClientTest, BodyTextIsUtf8WithoutAByteOrderMark) {
    // The span only refers to the caller's bytes; the string literals passed in outlive the call.
    const auto text = [](std::string_view bytes) {
        return Http::BodyText(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    };
    // EF BB BF is the UTF-8 byte order mark; it has to go, since a JSON parser may reject it in
    // front of the brace.
    EXPECT_EQ(text("\xEF\xBB\xBF{\"a\":1}"), "{\"a\":1}");
    EXPECT_EQ(text("Zo\xC3\xAB"), "Zo\xC3\xAB");
    // FF can never occur in UTF-8 and becomes U+FFFD, which is EF BF BD, while its neighbours
    // stay. The literals are split before "b" because b is a hex digit and would otherwise be read
    // as part of the escape.
    EXPECT_EQ(text("a\xFF" "b"), "a\xEF\xBF\xBD" "b");
    EXPECT_EQ(text(""), "");
}

// Adds nothing of its own: the tests take Url(), Stats(), StatReaches() and `server` from the
// suite.
class HttpClientIntegrationThreads : public Testing::PythonPeerSuite {};

// The peer answers with a JSON account of the request it received, so the checks see what went
// over the wire and not what the request object held. The body travels as hex, which lets bytes
// such as 00 and FF pass through JSON unchanged.
TEST_F(HttpClientIntegrationThreads, SendsTheMethodHeadersAndBody) {
    struct Case {
        const char* name;
        std::string method;
        // Without a value the request's body stays unset. The method then decides what is sent:
        // POST still announces a content-length of 0, while DELETE sends no such header.
        std::optional<std::string> body;
        std::string contentType;
        std::vector<std::pair<std::string, std::string>> headers;
        nlohmann::json expectedHeaders;  // null: must be absent
    };
    // Names are in lower case because the echo reports them so. A null for "expect" rules out the
    // header with which a client asks for a 100 Continue before it sends the body.
    const std::vector<Case> cases = {
        {"GET with headers", "GET", std::nullopt, "", {{"X-One", "1"}, {"X-Empty", ""}},
         {{"x-one", "1"}, {"x-empty", ""}, {"content-type", nullptr}, {"content-length", nullptr}}},
        {"POST of JSON", "POST", "{\"name\":\"Zo\xC3\xAB\"}", "application/json; charset=utf-8", {},
         {{"content-type", "application/json; charset=utf-8"}, {"expect", nullptr}}},
        {"POST of bytes without a type", "POST", std::string("\x00\xFF\x10", 3), "", {},
         {{"content-type", nullptr}, {"content-length", "3"}}},
        {"POST without a body", "POST", std::nullopt, "", {}, {{"content-length", "0"}}},
        {"PUT with a body", "PUT", "put", "text/plain", {}, {{"content-type", "text/plain"}}},
        {"DELETE without one", "DELETE", std::nullopt, "", {}, {{"content-length", nullptr}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HttpRequest request = Get(Url("/echo?q=1"));
        request.method = c.method;
        // Copied byte by byte from the string, which may contain NUL bytes; its size counts, not a
        // terminator.
        if (c.body) request.body = std::vector<std::uint8_t>(c.body->begin(), c.body->end());
        request.contentType = c.contentType;
        request.headers = c.headers;
        const Http::HttpOutcome outcome = Testing::Fetch(request);
        ASSERT_TRUE(outcome);
        ASSERT_EQ(outcome->failure, HttpFailure::None) << outcome->error;
        EXPECT_EQ(outcome->status, 200);
        const nlohmann::json echo = Json(*outcome);
        EXPECT_EQ(echo["method"], c.method);
        EXPECT_EQ(echo["query"], "q=1");
        EXPECT_EQ(echo["body"], Hex(c.body.value_or("")));
        // Only the listed headers are compared, so others that the client adds on its own do not
        // fail a case.
        for (const auto& [name, value] : c.expectedHeaders.items()) {
            if (value.is_null()) {
                EXPECT_FALSE(echo["headers"].contains(name)) << name;
            } else {
                // The default makes a missing header show up as a plain mismatch instead of an
                // exception from the JSON library.
                EXPECT_EQ(echo["headers"].value(name, "(absent)"), value) << name;
            }
        }
    }
}

// The limit is inclusive: n is the number of hops left, so n=50 arrives at n=0 after exactly 50
// redirects, and n=51 would need one more than allowed.
TEST_F(HttpClientIntegrationThreads, FollowsUpToFiftyRedirects) {
    const Http::HttpOutcome fifty = Testing::Fetch(Get(Url("/redirect?n=50")));
    ASSERT_TRUE(fifty);
    EXPECT_EQ(fifty->failure, HttpFailure::None) << fifty->error;
    EXPECT_EQ(fifty->status, 200);
    // The outcome carries the URL that answered last, not the one asked for. Its code=302 was
    // written by the peer, as the first URL names no code.
    EXPECT_EQ(fifty->url, Url("/redirect?n=0&code=302"));

    const Http::HttpOutcome more = Testing::Fetch(Get(Url("/redirect?n=51")));
    ASSERT_TRUE(more);
    EXPECT_EQ(more->failure, HttpFailure::Redirect);
    EXPECT_EQ(more->error, "Stopped after 50 redirects.");
    // The redirect answer at which the client gave up is not passed on as a body.
    EXPECT_TRUE(more->body.empty());
}

// After 301, 302 and 303 the POST goes on as a GET without its body; 307 and 308 repeat method and
// body unchanged.
TEST_F(HttpClientIntegrationThreads, ARedirectKeepsOrDropsThePostByItsCode) {
    const std::vector<std::pair<int, const char*>> cases = {{301, "GET"}, {302, "GET"}, {303, "GET"},
                                                            {307, "POST"}, {308, "POST"}};
    for (const auto& [code, method] : cases) {
        SCOPED_TRACE(code);
        HttpRequest request = Get(Url("/redirect?n=1&code=" + std::to_string(code)));
        request.method = "POST";
        request.body = std::vector<std::uint8_t>{'b', 'o', 'd', 'y'};
        const Http::HttpOutcome outcome = Testing::Fetch(request);
        ASSERT_TRUE(outcome);
        ASSERT_EQ(outcome->failure, HttpFailure::None) << outcome->error;
        const nlohmann::json echo = Json(*outcome);
        EXPECT_EQ(echo["method"], method);
        // An empty echo for GET shows that the body was dropped together with the method, not sent
        // along with a GET.
        EXPECT_EQ(echo["body"], std::string(method) == "POST" ? Hex("body") : "");
    }
}

TEST_F(HttpClientIntegrationThreads, CredentialsGoOnlyToTheirOrigin) {
    const std::string port = std::to_string(server->Port());
    // Both targets reach the same peer on the same port and differ only in how the host is
    // written. The localhost case thus shows that origins are compared by host name and not by the
    // address behind it.
    const std::vector<std::pair<std::string, bool>> cases = {
        {"http://127.0.0.1:" + port + "/echo", true}, {"http://localhost:" + port + "/echo", false}};
    for (const auto& [target, kept] : cases) {
        SCOPED_TRACE(target);
        HttpRequest request = Get(Url("/redirect?to=" + target));
        request.headers = {{"Authorization", "Bearer secret"}, {"Cookie", "id=1"}, {"X-Keep", "yes"}};
        const Http::HttpOutcome outcome = Testing::Fetch(request);
        ASSERT_TRUE(outcome);
        ASSERT_EQ(outcome->failure, HttpFailure::None) << outcome->error;
        const nlohmann::json headers = Json(*outcome)["headers"];
        EXPECT_EQ(headers.contains("authorization"), kept);
        EXPECT_EQ(headers.contains("cookie"), kept);
        // An ordinary header survives both redirects, so the missing credentials were removed on
        // purpose and not lost with all the headers.
        EXPECT_EQ(headers.value("x-keep", ""), "yes");
    }
}

// The first URL is allowed and only the hop is not, hence the kind Redirect; the same file URL
// given directly ends as Refused.
TEST_F(HttpClientIntegrationThreads, ARedirectToAnotherSchemeIsRefused) {
    const Http::HttpOutcome outcome = Testing::Fetch(Get(Url("/redirect?to=file:///etc/hostname")));
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->failure, HttpFailure::Redirect);
    EXPECT_EQ(outcome->error, "Refused a redirect to a URL that is not http or https.");
}

// The rule holds for the URL of the request and for the targets of its redirects; the failure kind
// tells which of them broke it.
TEST_F(HttpClientIntegrationThreads, EveryUrlOfARequestKeepsItsUrlRule) {
    const std::string loopbackHop = "http://localhost:" + Url("/").substr(Url("/").rfind(':') + 1) + "echo";
    const struct {
        Http::UrlRule rule;
        std::string url;
        HttpFailure failure;
        std::string error;
    } cases[] = {
        {Http::UrlRule::SecureOrLoopback, Url("/redirect?to=http://far.invalid/x"), HttpFailure::Redirect,
         "Refused a redirect to http://far.invalid: the URL rule allows only https, or http only to a loopback host."},
        {Http::UrlRule::SecureOrLoopback, "http://FAR.invalid/x", HttpFailure::Refused,
         "Refused the URL http://far.invalid: the URL rule allows only https, or http only to a loopback host."},
        {Http::UrlRule::SecureOrLoopback, Url("/redirect?to=" + loopbackHop), HttpFailure::None, ""},
        {Http::UrlRule::Any, Url("/redirect?to=" + loopbackHop), HttpFailure::None, ""},
    };
    for (const auto& c : cases) {
        HttpRequest request = Get(c.url);
        request.urlRule = c.rule;
        // The request is given away here, so the messages below take the URL from the case.
        const Http::HttpOutcome outcome = Testing::Fetch(std::move(request));
        ASSERT_TRUE(outcome);
        EXPECT_EQ(outcome->failure, c.failure) << c.url;
        EXPECT_EQ(outcome->error, c.error) << c.url;
    }
}

TEST_F(HttpClientIntegrationThreads, StoppingTheTokenDropsTheConnection) {
    // Baselines of the peer's counters, since requests made earlier may already have raised them.
    const int dropped = Stats().value("dropped", -1);
    const int started = Stats().value("slow_started", -1);
    std::stop_source stop;
    const auto outcome = HttpClient::Shared().Send(Get(Url("/slow?ms=5000")), stop.get_token());
    // The stop has to wait until the peer is working on the request. Stopped earlier, the request
    // could end before it reached the peer, and no dropped connection would be counted.
    ASSERT_TRUE(StatReaches("slow_started", started + 1));
    stop.request_stop();

    const Http::HttpOutcome cancelled = Testing::Await(outcome);
    ASSERT_TRUE(cancelled);
    EXPECT_EQ(cancelled->failure, HttpFailure::Cancelled);
    EXPECT_EQ(cancelled->error, "The request was cancelled.");
    // A cancelled outcome alone would not show that the transfer ended; the peer must also see its
    // connection go. It notices that with a delay, so the counter is polled.
    EXPECT_TRUE(StatReaches("dropped", dropped + 1));
}

// The numbers expose a mixed-up unit: read as seconds, a time-out of 300 would let the answer
// through, which comes after 3 seconds.
TEST_F(HttpClientIntegrationThreads, TheTimeOutCountsMilliseconds) {
    HttpRequest request = Get(Url("/slow?ms=3000"));
    request.timeout = std::chrono::milliseconds(300);
    const Http::HttpOutcome outcome = Testing::Fetch(request);
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->failure, HttpFailure::Timeout);
    EXPECT_EQ(outcome->error, "The request timed out after 300 ms.");
}

TEST_F(HttpClientIntegrationThreads, ResponsesAreCapped) {
    // A copy of the current settings, so that the fields not named here keep their values.
    Http::HttpSettings settings = HttpClient::Shared().Settings();
    settings.maxResponseBytes = 1000;
    HttpClient::Shared().SetSettings(settings);
    struct Case {
        const char* query;
        bool fits;
    };
    // Exactly 1000 bytes fit and 1001 do not. A chunked answer announces no length, so there the
    // limit must be kept by counting the bytes as they arrive.
    const std::vector<Case> cases = {{"n=1000", true}, {"n=1001", false}, {"n=1000&chunked=1", true},
                                     {"n=9000&chunked=1", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        const Http::HttpOutcome outcome = Testing::Fetch(Get(Url(std::string("/bytes?") + c.query)));
        ASSERT_TRUE(outcome);
        if (c.fits) {
            EXPECT_EQ(outcome->failure, HttpFailure::None) << outcome->error;
            EXPECT_EQ(outcome->body.size(), 1000u);
        } else {
            EXPECT_EQ(outcome->failure, HttpFailure::TooLarge);
            EXPECT_EQ(outcome->error, "The response is larger than the limit of 1000 bytes.");
            // Nothing of an oversized response is handed out, not even the first 1000 bytes.
            EXPECT_TRUE(outcome->body.empty());
        }
    }
}

TEST_F(HttpClientIntegrationThreads, APortNobodyListensOnFailsTheConnection) {
    // Bound but not listening, so that nobody takes the port meanwhile.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // The port stays 0, which lets the system pick a free one; getsockname below tells which.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length), 0);

    // The socket stays open until the fetch has returned, which keeps the port taken, and it is
    // closed before the assertions so that a failing one cannot leave it open.
    const Http::HttpOutcome outcome =
        Testing::Fetch(Get("http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/"));
    ::close(fd);
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->failure, HttpFailure::Connection);
    EXPECT_FALSE(outcome->error.empty());
}

// Answers one connection on 127.0.0.1 with `answer` once the request's head
// has arrived, then closes it.
class OneAnswerPeer {
public:
    // Binding and listening are finished before the thread starts. Url() is therefore valid as
    // soon as the constructor returns, and a client that connects before accept() runs waits in
    // the backlog.
    explicit OneAnswerPeer(std::string answer) : mListener(::socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(mListener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(mListener, 1) != 0 ||
            ::getsockname(mListener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            throw std::runtime_error("the answering peer could not listen");
        }
        mPort = ntohs(address.sin_port);
        // The thread owns the answer but uses the object through `this`, which holds because the
        // destructor joins it before the members go.
        mThread = std::thread([this, answer = std::move(answer)] {
            // Blocks until a client connects or the destructor shuts the listener down; in the
            // latter case accept fails and the thread ends.
            const int connection = ::accept(mListener, nullptr, nullptr);
            if (connection < 0) return;
            std::string head;
            char buffer[1024];
            // A head may arrive in pieces, so the search covers all that was received so far and
            // also finds a blank line split between two reads.
            while (head.find("\r\n\r\n") == std::string::npos) {
                const ssize_t n = ::recv(connection, buffer, sizeof buffer, 0);
                // Zero means that the client closed its side, a negative value an error. The
                // answer is still tried then, and MSG_NOSIGNAL turns a write to a closed
                // connection into an error instead of a signal that ends the process.
                if (n <= 0) break;
                head.append(buffer, static_cast<std::size_t>(n));
            }
            (void)::send(connection, answer.data(), answer.size(), MSG_NOSIGNAL);
            ::close(connection);
        });
    }
    // The order matters: the shutdown wakes a thread still waiting in accept, without which join
    // would hang if nobody connected. The descriptor is closed only after the join, so its number
    // cannot be reused while the thread holds it.
    ~OneAnswerPeer() {
        ::shutdown(mListener, SHUT_RDWR);
        mThread.join();
        ::close(mListener);
    }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(mPort) + "/"; }

private:
    int mListener;
    int mPort = 0;
    std::thread mThread;
};

// Repeating the same length is harmless, as a header of its own or in a list. Different lengths
// leave open where the body ends, so the whole response fails.
TEST_F(HttpClientIntegrationThreads, ContentLengthsThatDisagreeFailTheRequest) {
    struct Case {
        const char* lengths;  // the header lines
        bool framed;
    };
    // The conflict comes in both orders, so a client that simply took the first or the last value
    // would fail one of the two.
    const Case cases[] = {
        {"Content-Length: 5\r\n", true},
        {"Content-Length: 5\r\nContent-Length: 5\r\n", true},
        {"Content-Length: 5, 5\r\n", true},
        {"Content-Length: 5\r\nContent-Length: 3\r\n", false},
        {"Content-Length: 3\r\nContent-Length: 5\r\n", false},
        {"Content-Length: 5, 3\r\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lengths);
        // A new peer for each case, as it answers a single connection. The body is always the five
        // bytes of "hello": a length of 5 fits, while 3 would cut it to "hel".
        OneAnswerPeer peer(std::string("HTTP/1.1 200 OK\r\n") + c.lengths + "Connection: close\r\n\r\nhello");
        const Http::HttpOutcome outcome = Testing::Fetch(Get(peer.Url()));
        ASSERT_TRUE(outcome);
        if (c.framed) {
            EXPECT_EQ(outcome->failure, HttpFailure::None) << outcome->error;
            EXPECT_EQ(std::string(outcome->body.begin(), outcome->body.end()), "hello");
        } else {
            EXPECT_EQ(outcome->failure, HttpFailure::Connection);
            EXPECT_EQ(outcome->error, "The response's Content-Length is invalid or given twice with different values.");
            EXPECT_TRUE(outcome->body.empty());
        }
    }
}

TEST_F(HttpClientIntegrationThreads, TlsPeersAreVerifiedAgainstTheTrustedAuthorities) {
    // The redirect leads to the suite's peer, which would answer if the client followed it, so the
    // failure can only come from the client's refusal.
    Testing::NginxServer nginx({.tls = true,
                                .serverDirectives = "location = /to-http { return 302 " + Url("/echo") + "; }"});
    // The temporary stream closes at the end of the statement, so the file is complete before it
    // is requested.
    std::ofstream(nginx.DocumentRoot() / "hello.txt") << "hello";
    // The same server under a name its certificate is not expected to cover: trusting the
    // authority does not replace the check of the host name.
    const std::string localhost = "https://localhost:" + std::to_string(nginx.Port()) + "/hello.txt";
    struct Case {
        const char* name;
        std::string url;
        bool trustPrivateAuthority;
        HttpFailure failure;
    };
    const std::vector<Case> cases = {
        {"signed by the trusted authority", nginx.Url("/hello.txt"), true, HttpFailure::None},
        {"unknown to the system's store", nginx.Url("/hello.txt"), false, HttpFailure::Connection},
        {"for another host name", localhost, true, HttpFailure::Connection},
        {"redirected to http", nginx.Url("/to-http"), true, HttpFailure::Redirect},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Http::HttpSettings settings = HttpClient::Shared().Settings();
        // Set in either case, so that the choice of the previous one does not carry over. The
        // second case asks for the same URL as the first and thus also shows that changed settings
        // take effect after an earlier success.
        settings.caFile = c.trustPrivateAuthority ? nginx.CaFile().string() : "";
        HttpClient::Shared().SetSettings(settings);
        const Http::HttpOutcome outcome = Testing::Fetch(Get(c.url));
        ASSERT_TRUE(outcome);
        EXPECT_EQ(outcome->failure, c.failure) << outcome->error;
        if (c.failure == HttpFailure::None) {
            EXPECT_EQ(Http::BodyText(outcome->body), "hello");
        }
        // Other refused hops have the same failure kind; the text proves that it was the step down
        // from https.
        if (c.failure == HttpFailure::Redirect) {
            EXPECT_EQ(outcome->error, "Refused a redirect from https to http.");
        }
    }
}

}  // namespace
}  // namespace HttpTest
