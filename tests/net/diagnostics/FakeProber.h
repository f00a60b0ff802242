/*
 * Replaces real probing, name lookup and sleeping with scripted functions that also count and
 * record the calls. Platform() hands out callbacks that refer back to the ProbeScript, and each
 * prober they make shares its counters and gate. A probe registers itself in Begin, waits there
 * while the gate is closed, and then gets its reply from the icmp or tcp function. A test can thus
 * close the gate, wait until runs are in flight, act, and open it again.
 */
#pragma once

#include "net/diagnostics/Prober.h"

#include <condition_variable>
#include <map>
#include <mutex>

namespace DiagnosticsTesting {

using NetworkDiagnostics::PingReply;
using NetworkDiagnostics::PingStatus;
using NetworkDiagnostics::ProbeOptions;
namespace ip = boost::asio::ip;

inline PingReply Reply(PingStatus status, const std::string& address, double rtt) {
    return NetworkDiagnostics::Ping::CreatePingReply(status, ip::make_address(address), rtt, 0, std::nullopt);
}

// Scripted probes and names for the runs, shared by every prober it makes.
// Probes wait while the gate is closed.
class ProbeScript {
public:
    // Probe n (from 1) of a kind, and the TTL an ICMP probe was sent with.
    std::function<PingReply(int n, int ttl)> icmp = [](int, int) { return Reply(PingStatus::Success, "10.0.0.5", 10); };
    std::function<PingReply(int n)> tcp = [](int) { return Reply(PingStatus::Success, "10.0.0.5", 5); };
    // Runs after ICMP probe n.
    std::function<void(int n)> afterIcmp = [](int) {};
    // A host missing here resolves to an empty address list, which is how a test scripts a failed
    // lookup.
    std::map<std::string, std::string> names{{"game.test", "10.0.0.5"}, {"localhost", "127.0.0.1"}};

    // Holds back probes that begin after this; one that has already passed the gate goes on.
    void Close() {
        std::lock_guard lock(mMutex);
        mOpen = false;
    }
    void Open() {
        {
            std::lock_guard lock(mMutex);
            mOpen = true;
        }
        mChanged.notify_all();
    }
    // Until `count` probes of any kind have started, for at most 10 s.
    bool WaitForProbes(int count) {
        std::unique_lock lock(mMutex);
        // Counts started probes, including those held at the gate: two ICMP and one TCP probe
        // satisfy a count of 3. Returns false when the time runs out.
        return mChanged.wait_for(lock, std::chrono::seconds(10), [&] { return mIcmp + mTcp >= count; });
    }
    int IcmpCount() {
        std::lock_guard lock(mMutex);
        return mIcmp;
    }
    std::vector<int> TcpPorts() {
        std::lock_guard lock(mMutex);
        return mTcpPorts;
    }
    std::vector<std::string> Resolved() {
        std::lock_guard lock(mMutex);
        return mResolved;
    }

    // The callbacks keep this, so the script must outlive the runs that use the platform.
    NetworkDiagnostics::DiagnosticsPlatform Platform() {
        NetworkDiagnostics::DiagnosticsPlatform platform;
        platform.resolve = [this](const std::string& host) {
            std::lock_guard lock(mMutex);
            mResolved.push_back(host);
            std::vector<ip::address> found;
            if (const auto it = names.find(host); it != names.end()) found.push_back(ip::make_address(it->second));
            return found;
        };
        platform.makeProber = [this] { return std::make_unique<Prober>(*this); };
        // Pauses between probes take no time.
        platform.sleep = [](std::chrono::milliseconds) {};
        return platform;
    }

private:
    class Prober final : public NetworkDiagnostics::IProber {
    public:
        explicit Prober(ProbeScript& script) : mScript(script) {}
        PingReply SendWithPingUtility(const ip::address&, int, const std::optional<ProbeOptions>& options) override {
            const int n = mScript.Begin(false, 0);
            // Called without the mutex, so a scripted function may call back into this object or
            // the diagnostics. A probe sent without options shows up as TTL 0.
            auto reply = mScript.icmp(n, options ? options->Ttl() : 0);
            mScript.afterIcmp(n);
            return reply;
        }
        PingReply TcpPing(const ip::address&, int port, int) override { return mScript.tcp(mScript.Begin(true, port)); }

    private:
        ProbeScript& mScript;
    };

    // Numbers are per kind and shared by all probers, so a ping run and a traceroute at the same
    // time draw from one ICMP sequence.
    int Begin(bool tcp, int port) {
        std::unique_lock lock(mMutex);
        const int n = tcp ? ++mTcp : ++mIcmp;
        if (tcp) mTcpPorts.push_back(port);
        // Comes before the wait so that WaitForProbes sees a probe that is then held at the gate.
        // One condition variable serves both kinds of waiter, hence notify_all.
        mChanged.notify_all();
        mChanged.wait(lock, [this] { return mOpen; });
        return n;
    }

    std::mutex mMutex;
    std::condition_variable mChanged;
    bool mOpen = true;
    int mIcmp = 0;
    int mTcp = 0;
    std::vector<int> mTcpPorts;
    std::vector<std::string> mResolved;
};

}  // namespace DiagnosticsTesting
