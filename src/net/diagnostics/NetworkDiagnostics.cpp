/*
 * Runs ping, TCP ping and trace route as pool tasks and posts each run's record to a log URL.
 * RunAll reduces the host and queues a task that starts the three; Start admits a run by its key,
 * and the run then resolves the host, probes it, builds a record and hands it to Finish, which
 * adds the external address and calls Upload. Settings, admitted keys, the cancel source and the
 * pool share one State and one mutex, which is not held during probes or HTTP exchanges.
 */
#include "net/diagnostics/NetworkDiagnostics.h"

#include "net/diagnostics/BlockingWait.h"
#include "net/diagnostics/DiagnosticsPool.h"
#include "net/diagnostics/PingResult.h"
#include "net/diagnostics/Report.h"
#include "net/diagnostics/TraceRouteRun.h"

#include "platform/engine/services/Console.h"
#include "platform/http/HttpClient.h"
#include "platform/http/HttpStatus.h"

#include <curl/curl.h>

#include <array>
#include <mutex>
#include <stdexcept>
#include <stop_token>
#include <unordered_map>

namespace NetworkDiagnostics {

namespace {

using boost::asio::ip::address;

constexpr std::int64_t kAdmissionSeconds = 60;
constexpr int kPingCount = 4;
constexpr int kUploadRetries = 3;
constexpr auto kLookupTimeout = std::chrono::seconds(10);
constexpr auto kUploadTimeout = std::chrono::seconds(5);

struct State {
    std::mutex mutex;
    std::string slsUrl;
    std::string ipLocationBase;
    std::string productId;
    bool isSend = true;
    std::unordered_map<std::string, std::int64_t> reqStates;
    std::optional<std::stop_source> cancellation;
    std::optional<DiagnosticsPlatform> platform;
    int poolThreads = 4;
    // Declared last and so destroyed first: its workers are joined while the mutex and the
    // settings they use still exist.
    std::unique_ptr<DiagnosticsPool> pool;
};

State& Shared() {
    static State state;
    return state;
}

// The reference outlives the lock because the pool, once made, is not replaced. The thread count
// is read just here, so later changes to it have no effect.
DiagnosticsPool& Pool() {
    State& s = Shared();
    std::lock_guard lock(s.mutex);
    if (!s.pool) s.pool = std::make_unique<DiagnosticsPool>(s.poolThreads);
    return *s.pool;
}

// Gives a copy, so a run keeps the platform it began with even when SetPlatform is called
// meanwhile.
DiagnosticsPlatform Platform() {
    State& s = Shared();
    std::lock_guard lock(s.mutex);
    return s.platform ? *s.platform : DiagnosticsPlatform::System();
}

// A literal address skips the resolver. An unacceptable host never reaches it either and ends in
// the same error as a name that resolves to nothing.
address ResolveFirst(const DiagnosticsPlatform& platform, const std::string& host) {
    std::vector<address> found;
    if (IsAcceptableHost(host)) {
        boost::system::error_code ec;
        const auto literal = boost::asio::ip::make_address(host, ec);
        found = ec ? platform.resolve(host) : std::vector<address>{literal};
    }
    if (found.empty()) throw std::runtime_error("Could not resolve host: " + host);
    return found.front();
}

// Blocks the calling pool thread until the request ends. A lookup with its 10 s time-out is waited
// for up to 15 s, then stopped and given 5 s more; if still no outcome has come, the result is
// null, which callers must test. An error held by the completion is rethrown.
Http::HttpOutcome Exchange(Http::HttpRequest request) {
    const auto limit = request.timeout + std::chrono::seconds(5);
    std::stop_source stop;
    const auto sent = Http::HttpClient::Shared().Send(std::move(request), stop.get_token());
    // The client's own time-out ends it; the limit only keeps a lost
    // outcome from holding a pool thread.
    if (auto outcome = BlockingWait(sent, limit)) return *outcome;
    stop.request_stop();
    return BlockingWait(sent, std::chrono::seconds(5)).value_or(nullptr);
}

// Looks the external address up, writes it into the record, uploads it.
template <class Record>
void Finish(Record& record, const std::string& tag, const std::string& baseJson) {
    // A failed lookup does not hold the report back; the record then goes out without the address.
    if (const auto answer = NetworkDiagnostics::GetExternalIp()) {
        if (auto ip = answer->ExternalIp()) record.external_ip = std::move(*ip);
    }
    NetworkDiagnostics::Upload(tag, baseJson, record.ToJsonDescription(), kUploadRetries);
}

// Runs `body` as a pool task that reports its error behind `prefix` and
// always gives its key back.
template <class Body>
void Start(std::string key, std::string prefix, Body body) {
    NetworkDiagnostics::ResetCancelToken();
    if (!NetworkDiagnostics::CheckReq(key)) return;
    Pool().Post([key = std::move(key), prefix = std::move(prefix), body = std::move(body)]() mutable {
        try {
            body();
        } catch (const std::exception& e) {
            Engine::Console::LogError(prefix + e.what());
        } catch (...) {
            Engine::Console::LogError(prefix + "unknown error");
        }
        // Reached after success and failure alike; without it the next run of this key would have
        // to wait out the 60 s.
        NetworkDiagnostics::ResetReq(key);
    });
}

// Collects the four probes of one run. Slots that a cancelled run did not reach stay 0, and they
// still go into the record because the arrays are passed whole.
struct ProbeTally {
    std::array<double, kPingCount> durations{};
    std::array<std::uint8_t, kPingCount> ttls{};
    std::int64_t lost = 0;
    std::int64_t answered = 0;
    PingStatus lastStatus = PingStatus::Success;
    std::string replyAddress;

    void Add(int slot, const PingReply& reply) {
        durations[slot] = reply.RoundtripTime();
        ttls[slot] = static_cast<std::uint8_t>(reply.Ttl());
        // A later success does not clear an earlier failure, so the record carries the last status
        // that was not Success.
        if (reply.Status() != PingStatus::Success) lastStatus = reply.Status();
        replyAddress = reply.Address().to_string();
        if (IsAnswered(reply.Status())) {
            ++answered;
        } else {
            ++lost;
        }
    }
};

// Shared body of ping and TCP ping, which differ in `probe`, `hop` and `method`. Probes go out one
// after another, and cancellation is checked between them, so a probe already under way finishes
// first.
template <class Probe>
void PingLikeRun(const std::string& host, const std::string& baseJson, const std::string& tag, std::uint8_t hop,
                 const char* method, Probe probe) {
    const auto platform = Platform();
    // Taken before the name is resolved, so the run's total time includes the lookup.
    const auto start = std::chrono::steady_clock::now();
    const address target = ResolveFirst(platform, host);
    const auto prober = platform.makeProber();
    ProbeTally tally;
    for (int i = 0; i < kPingCount && !NetworkDiagnostics::IsCancelled(); ++i) tally.Add(i, probe(*prober, target));
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    auto record = PingResultBuilder::BuildResult(tally.lastStatus, hop, tally.replyAddress, target, host,
                                                 tally.durations, tally.answered, tally.lost,
                                                 static_cast<double>(elapsed.count()), tally.ttls, method);
    Finish(record, tag, baseJson);
}

std::string Pascal(std::string_view phrase) {
    std::string name;
    bool upper = true;
    for (char c : phrase) {
        if (c == ' ' || c == '-') {
            upper = true;
        } else if (std::isalnum(static_cast<unsigned char>(c))) {
            name += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
            upper = false;
        }
    }
    return name;
}

}  // namespace

std::string HttpStatusName(int status) {
    const auto phrase = Http::StatusCodeName(status);
    return phrase.empty() ? std::to_string(status) : Pascal(phrase);
}

DiagnosticsTarget ReduceHost(const std::string& host, int port) {
    if (!host.starts_with("http://") && !host.starts_with("https://")) return {host, port};
    DiagnosticsTarget target{host, port};
    CURLU* url = curl_url();
    if (url == nullptr) return target;
    if (curl_url_set(url, CURLUPART_URL, host.c_str(), 0) == CURLUE_OK) {
        char* name = nullptr;
        char* portText = nullptr;
        if (curl_url_get(url, CURLUPART_HOST, &name, 0) == CURLUE_OK &&
            curl_url_get(url, CURLUPART_PORT, &portText, CURLU_DEFAULT_PORT) == CURLUE_OK) {
            std::string reduced = name;
            // An IPv6 literal comes in brackets.
            if (reduced.size() > 2 && reduced.front() == '[' && reduced.back() == ']') {
                reduced = reduced.substr(1, reduced.size() - 2);
            }
            target = {reduced, std::atoi(portText)};
        }
        // Both pointers may still be null here, which curl_free accepts.
        curl_free(name);
        curl_free(portText);
    }
    curl_url_cleanup(url);
    return target;
}

bool IsAcceptableHost(const std::string& host) {
    if (host.empty()) return false;
    // Literals are tried first, because an IPv6 address such as "::1" would fail the character
    // test below.
    boost::system::error_code ec;
    boost::asio::ip::make_address(host, ec);
    if (!ec) return true;
    if (host.front() == '-') return false;
    for (char c : host) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '.') return false;
    }
    return true;
}

void NetworkDiagnostics::RunAll(const std::string& host, int port, const nlohmann::ordered_json& baseObj,
                                const std::string& tag, int timeout, int maxHops) {
    {
        State& s = Shared();
        std::lock_guard lock(s.mutex);
        // The send switch is read just here: runs started directly through Ping, TcpPing or
        // TraceRoute do not look at it.
        if (!s.isSend) return;
    }
    const DiagnosticsTarget target = ReduceHost(host, port);
    // The three calls only queue further tasks and wait for none of them, so a pool of one thread
    // does not block itself. This task counts as busy while it queues them, so WaitIdle cannot see
    // an idle pool in between.
    Pool().Post([target, baseObj, tag, timeout, maxHops] {
        try {
            const std::string baseJson = baseObj.dump();
            Ping(target.host, baseJson, tag, timeout);
            TcpPing(target.host, target.port, baseJson, tag, timeout);
            TraceRoute(target.host, baseJson, tag, timeout, maxHops);
        } catch (const std::exception& e) {
            Engine::Console::LogError(std::string("Error during network diagnostics: ") + e.what());
        }
    });
}

std::string NetworkDiagnostics::SetSlsUrl(std::string url) {
    State& s = Shared();
    std::lock_guard lock(s.mutex);
    s.slsUrl = std::move(url);
    return s.slsUrl;
}

void NetworkDiagnostics::SetIpLocationService(std::string baseUrl, std::string productId) {
    State& s = Shared();
    std::lock_guard lock(s.mutex);
    s.ipLocationBase = std::move(baseUrl);
    s.productId = std::move(productId);
}

void NetworkDiagnostics::SetSendEnabled(bool enabled) {
    State& s = Shared();
    std::lock_guard lock(s.mutex);
    s.isSend = enabled;
}

// Stops the current source, which running loops notice at their next IsCancelled call. Before the
// first run there is no source and the call does nothing.
void NetworkDiagnostics::Cancel() {
    State& s = Shared();
    std::lock_guard lock(s.mutex);
    if (s.cancellation) s.cancellation->request_stop();
}

void NetworkDiagnostics::SetPoolThreadCount(int threads) {
    State& s = Shared();
    std::lock_guard lock(s.mutex);
    s.poolThreads = threads;
}

void NetworkDiagnostics::SetPlatform(std::optional<DiagnosticsPlatform> platform) {
    State& s = Shared();
    std::lock_guard lock(s.mutex);
    s.platform = std::move(platform);
}

// Creates the pool if there is none yet, which also fixes its thread count.
bool NetworkDiagnostics::WaitIdle(std::chrono::milliseconds timeout) { return Pool().WaitIdle(timeout); }

void NetworkDiagnostics::ResetCancelToken() {
    State& s = Shared();
    std::lock_guard lock(s.mutex);
    // Cancelled and replaced in one step: a loop sees the old source or
    // the new one, never a gap.
    if (s.cancellation) s.cancellation->request_stop();
    s.cancellation.emplace();
}

bool NetworkDiagnostics::IsCancelled() {
    State& s = Shared();
    std::lock_guard lock(s.mutex);
    return s.cancellation && s.cancellation->stop_requested();
}

// Test and entry happen under one lock, so two threads cannot both be admitted for one key. A key
// admitted at second 100 is refused at 159 and admitted again at 160.
bool NetworkDiagnostics::CheckReq(const std::string& key) {
    const std::int64_t now = UtcUnixSeconds();
    State& s = Shared();
    std::lock_guard lock(s.mutex);
    const auto it = s.reqStates.find(key);
    if (it != s.reqStates.end() && now - it->second < kAdmissionSeconds) return false;
    s.reqStates[key] = now;
    return true;
}

void NetworkDiagnostics::ResetReq(const std::string& key) {
    State& s = Shared();
    std::lock_guard lock(s.mutex);
    s.reqStates.erase(key);
}

void NetworkDiagnostics::Ping(const std::string& address, const std::string& baseJsonData, const std::string& tag,
                              int timeout) {
    Start("ping_" + address + tag, "Error during ping operation: ", [=] {
        const ProbeOptions options(128, true);
        // Capturing by reference is enough, as PingLikeRun calls the probe before it returns.
        PingLikeRun(address, baseJsonData, tag, 128, "PING", [&](IProber& prober, const boost::asio::ip::address& to) {
            return prober.SendWithPingUtility(to, timeout, options);
        });
    });
}

void NetworkDiagnostics::TcpPing(const std::string& address, int port, const std::string& baseJsonData,
                                 const std::string& tag, int timeout) {
    Start("tcpping_" + address + tag, "Error during tcp-ping operation: ", [=] {
        PingLikeRun(address, baseJsonData, tag, 0, "TCPPING", [&](IProber& prober, const boost::asio::ip::address& to) {
            return prober.TcpPing(to, port, timeout);
        });
    });
}

void NetworkDiagnostics::TraceRoute(const std::string& address, const std::string& baseJsonData,
                                    const std::string& tag, int timeout, int maxHops) {
    Start("traceroute_" + address + tag, "Error during traceroute operation: ", [=] {
        const auto platform = Platform();
        const auto target = ResolveFirst(platform, address);
        const auto prober = platform.makeProber();
        // IsCancelled is passed as a function, so the trace asks for the current state each time
        // and not for the one at its start.
        auto record = TraceRouteRun::Run(*prober, target, address, timeout, maxHops, IsCancelled, platform.sleep);
        Finish(record, tag, baseJsonData);
    });
}

std::optional<ClientIpAddress> NetworkDiagnostics::GetExternalIp() {
    std::string url;
    {
        State& s = Shared();
        std::lock_guard lock(s.mutex);
        if (s.ipLocationBase.empty()) return std::nullopt;
        // Built under the lock so that the base and the product id come from the same
        // SetIpLocationService call.
        url = s.ipLocationBase + "/api/iploc7/location/v1/search?appId=" + s.productId + "&gameId=" + s.productId;
    }
    Http::HttpRequest request;
    request.url = std::move(url);
    request.timeout = kLookupTimeout;
    Http::HttpOutcome outcome;
    try {
        outcome = Exchange(std::move(request));
    } catch (const std::exception&) {
        return std::nullopt;
    }
    if (!outcome || outcome->failure != Http::HttpFailure::None) return std::nullopt;
    if (!Http::IsSuccessStatus(outcome->status)) {
        Engine::Console::LogError("Failed to get hostname: " + HttpStatusName(outcome->status));
        return std::nullopt;
    }
    return ClientIpAddress::FromJson(Http::BodyText(outcome->body));
}

// Only a failure status leads to another attempt; a missing outcome or a transport failure throws,
// and Start's task logs it. With `tryCount` 3 there are at most four posts, one after another
// without a pause.
void NetworkDiagnostics::Upload(const std::string& evt, const std::string& baseLog, const std::string& extLog,
                                int tryCount) {
    for (;;) {
        // Rebuilt for each attempt, so the report carries the time of the attempt, and the URL is
        // read anew as well.
        Report report;
        report.Logs.push_back({evt, std::to_string(UtcUnixSeconds()), extLog, baseLog});
        const std::string body = report.ToJson();
        std::string url;
        {
            State& s = Shared();
            std::lock_guard lock(s.mutex);
            url = s.slsUrl;
        }
        if (url.empty()) {
            Engine::Console::LogError("SLS URL is not set. Cannot upload event: " + body);
            return;
        }
        Http::HttpRequest request;
        request.url = std::move(url);
        request.method = "POST";
        request.body = std::vector<std::uint8_t>(body.begin(), body.end());
        request.contentType = "application/json; charset=utf-8";
        request.timeout = kUploadTimeout;
        const auto outcome = Exchange(std::move(request));
        if (!outcome) throw std::runtime_error("The log service did not answer in time.");
        if (outcome->failure != Http::HttpFailure::None) throw std::runtime_error(outcome->error);
        if (Http::IsSuccessStatus(outcome->status) || tryCount <= 0) return;
        --tryCount;
        Engine::Console::LogWarning("Upload failed " + Http::BodyText(outcome->body) + ", retrying " +
                                    std::to_string(tryCount) + " more times.");
    }
}

}  // namespace NetworkDiagnostics
