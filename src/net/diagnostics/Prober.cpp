/*
 * Supplies the real platform behind a diagnostics run: name resolution, probers and sleeping. A
 * run resolves its host, makes a prober and sends its probes through it. The prober forwards ICMP
 * probes directly and turns the asynchronous TCP probe into a blocking call.
 */
#include "net/diagnostics/Prober.h"

#include "net/diagnostics/BlockingWait.h"

#include <netdb.h>
#include <sys/socket.h>

#include <thread>

namespace NetworkDiagnostics {

namespace {

class UtilityProber final : public IProber {
public:
    PingReply SendWithPingUtility(const boost::asio::ip::address& address, int timeout,
                                  const std::optional<ProbeOptions>& options) override {
        return mPing.SendWithPingUtility(address, timeout, options);
    }
    PingReply TcpPing(const boost::asio::ip::address& address, int port, int timeout) override {
        // The probe ends by its time-out and the spacing delay; the limit
        // only keeps a lost completion from holding the thread.
        const auto limit = std::chrono::milliseconds(timeout) + std::chrono::seconds(5);
        // The limit is the probe's own time-out plus five seconds, so 2000 ms waits at most 7 s.
        // Without a reply by then, the result is a time-out whose round trip equals the full
        // time-out.
        if (auto reply = BlockingWait(mPing.TcpPing(address, port, timeout), limit)) return *reply;
        return Ping::CreatePingReply(PingStatus::TimedOut, address, timeout, 0, std::nullopt);
    }

private:
    Ping mPing;
};

std::vector<boost::asio::ip::address> Resolve(const std::string& host) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    // Naming one socket type keeps getaddrinfo from listing the same address once for each type.
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    std::vector<boost::asio::ip::address> addresses;
    // A failed lookup yields an empty list, and there is no result list to free.
    if (::getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0) return addresses;
    for (const addrinfo* a = found; a != nullptr; a = a->ai_next) {
        if (a->ai_family == AF_INET) {
            const auto* v4 = reinterpret_cast<const sockaddr_in*>(a->ai_addr);
            // address_v4 takes its integer in host byte order, while the socket structure holds
            // network order.
            addresses.push_back(boost::asio::ip::address_v4(ntohl(v4->sin_addr.s_addr)));
        } else if (a->ai_family == AF_INET6) {
            const auto* v6 = reinterpret_cast<const sockaddr_in6*>(a->ai_addr);
            boost::asio::ip::address_v6::bytes_type bytes;
            std::copy(std::begin(v6->sin6_addr.s6_addr), std::end(v6->sin6_addr.s6_addr), bytes.begin());
            // The scope id names the interface, which a link-local address needs to be reachable.
            addresses.push_back(boost::asio::ip::address_v6(bytes, v6->sin6_scope_id));
        }
    }
    ::freeaddrinfo(found);
    return addresses;
}

}  // namespace

DiagnosticsPlatform DiagnosticsPlatform::System() {
    DiagnosticsPlatform platform;
    platform.resolve = Resolve;
    platform.makeProber = [] { return std::make_unique<UtilityProber>(); };
    platform.sleep = [](std::chrono::milliseconds wait) { std::this_thread::sleep_for(wait); };
    return platform;
}

}  // namespace NetworkDiagnostics
