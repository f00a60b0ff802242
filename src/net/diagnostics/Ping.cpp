/*
 * Sends single probes to an address, either through the system's ping utility or as a timed TCP
 * connect. SendWithPingUtility blocks its caller: it builds a command line, runs the process, and
 * lets ParsePingUtilityOutput turn exit status and text into a reply. TcpPing returns at once and
 * completes later from handlers on the I/O context, where a connect and a timer race. Failures
 * come back as a status in the PingReply rather than as a standard exception, and CreatePingReply
 * fills in the address when none is known.
 */
#include "net/diagnostics/Ping.h"

#include "framework/base/Exceptions.h"
#include "platform/engine/services/Console.h"
#include "platform/process/ProcessRunner.h"

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/stacktrace.hpp>

#include <memory>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace NetworkDiagnostics {

namespace asio = boost::asio;
using Clock = std::chrono::steady_clock;

namespace {

// A hung utility would hold its pool thread for ever; it gets its own
// bound and a little more to start and print.
constexpr auto kUtilityGrace = std::chrono::seconds(5);
// The shortest time a started TCP probe takes to complete, which keeps quick successive probes
// apart.
constexpr auto kTcpProbeSpacing = std::chrono::milliseconds(100);

// Owns an I/O context and the one thread that runs it. The thread is the last member, so the
// context and its guard exist before run() begins; the guard keeps run() from returning while no
// work is pending.
class ProbeIo {
public:
    ProbeIo() : mGuard(asio::make_work_guard(mIo)), mThread([this] { mIo.run(); }) {}
    ~ProbeIo() {
        mGuard.reset();
        // Makes run() return without waiting for pending handlers; otherwise the join could last
        // as long as an open timer.
        mIo.stop();
        mThread.join();
    }
    asio::io_context& Context() noexcept { return mIo; }

private:
    asio::io_context mIo;
    asio::executor_work_guard<asio::io_context::executor_type> mGuard;
    std::thread mThread;
};

// A Framework::Exception brings its own stack trace; for others the trace is that of this call.
std::string FullText(const std::exception& e) {
    std::ostringstream text;
    if (const auto* ours = dynamic_cast<const Framework::Exception*>(&e)) {
        text << ours->TypeName() << ": " << e.what() << '\n' << ours->StackTrace();
    } else {
        text << "System.Exception: " << e.what() << '\n' << boost::stacktrace::stacktrace();
    }
    return text.str();
}

// Splits at spaces alone, with no quoting, and runs of spaces give no empty arguments: "-c 1
// host" gives three after the path.
std::vector<std::string> SplitArguments(std::string path, std::string_view arguments) {
    std::vector<std::string> argv{std::move(path)};
    std::size_t at = 0;
    while (at < arguments.size()) {
        const auto end = std::min(arguments.find(' ', at), arguments.size());
        if (end > at) argv.emplace_back(arguments.substr(at, end - at));
        at = end + 1;
    }
    return argv;
}

double ElapsedMs(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The handler holds the timer, which would otherwise be destroyed on return and cancel its own
// wait. A cancelled wait also completes the result, so nobody is left waiting.
Framework::Completion<> TimerDelay(asio::io_context& io, std::chrono::milliseconds wait) {
    Framework::Completion<> done;
    auto timer = std::make_shared<asio::steady_timer>(io, wait);
    timer->async_wait([timer, done](const boost::system::error_code&) mutable { done.TrySetResult(); });
    return done;
}

}  // namespace

asio::io_context& ProbeIoContext() {
    // Started at the first call and shared by the whole process.
    static ProbeIo io;
    return io.Context();
}

Ping::Ping() : Ping(UnixCommandLinePing::System(), ProbeIoContext()) {}

Ping::Ping(PingUtility utility, asio::io_context& io, Delay delay)
    : mUtility(std::move(utility)), mIo(io), mDelay(std::move(delay)) {
    // The default delay refers to `io` and not to this object, so the context must outlive any
    // delay still running, while the Ping may go earlier.
    if (!mDelay) mDelay = [&io](std::chrono::milliseconds wait) { return TimerDelay(io, wait); };
}

PingReply Ping::CreatePingReply(PingStatus status, const std::optional<asio::ip::address>& address, double rtt,
                                std::int64_t ttl, const std::optional<ProbeOptions>& options) {
    return PingReply(status, address.value_or(asio::ip::address_v4::any()), rtt, ttl, options);
}

PingReply Ping::ToPingReply(const std::optional<PlatformPingReply>& pingReply) {
    if (!pingReply) return CreatePingReply(PingStatus::Unknown, std::nullopt, 0, 0, std::nullopt);
    const auto ttl = pingReply->Options ? pingReply->Options->Ttl() : 0;
    return CreatePingReply(pingReply->Status, pingReply->Address, static_cast<double>(pingReply->RoundtripTime), ttl,
                           pingReply->Options);
}

PingReply Ping::SendPingCore(const asio::ip::address& address, int timeout, const std::optional<ProbeOptions>& options) {
    return SendWithPingUtility(address, timeout, options);
}

PingReply Ping::SendWithPingUtility(const asio::ip::address& ipAddress, int timeout,
                                    const std::optional<ProbeOptions>& options) {
    const auto start = Clock::now();
    try {
        const bool ipv4 = ipAddress.is_v4();
        const auto& path = ipv4 ? mUtility.ping4Path : mUtility.ping6Path;
        if (!path) throw Framework::InvalidOperationException("The system's ping utility could not be found.");
        auto fragment = UnixCommandLinePing::PingFragmentOptions::Default;
        // The fragment option is set for IPv4 alone; IPv6 keeps the default whatever the options
        // say.
        if (options && ipv4) {
            fragment = options->DontFragment() ? UnixCommandLinePing::PingFragmentOptions::Dont
                                               : UnixCommandLinePing::PingFragmentOptions::Do;
        }
        const std::string arguments = UnixCommandLinePing::ConstructCommandLine(
            static_cast<int>(DefaultSendBuffer.size()), timeout, ipAddress.to_string(), ipv4,
            options ? options->Ttl() : 0, fragment, mUtility.isBusybox);
        // The path is one argument even when it holds a space.
        const auto limit = std::chrono::seconds(UnixCommandLinePing::TimeoutSeconds(timeout)) + kUtilityGrace;
        Process::ProcessResult run = Process::Run(SplitArguments(*path, arguments), limit);
        if (run.timedOut) {
            // Added to the output so that ParsePingUtilityOutput logs it when the exit status is
            // not 0, 1 or 2.
            run.output += "The ping utility was killed after " + std::to_string(limit.count()) + " s.\n";
        } else if (run.signal) {
            run.output += "The ping utility ended by signal " + std::to_string(*run.signal) + ".\n";
        }
        // Includes starting the process and is cut to whole milliseconds, so 12.7 counts as 12. It
        // serves just the TTL-exceeded reply, as a success takes its time from the utility's text.
        const double measured = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
        return ParsePingUtilityOutput(ipAddress, run.exitStatus, run.output, options, measured);
    } catch (const std::exception& e) {
        Engine::Console::LogError("An exception occurred during a Ping request. " + FullText(e));
        return CreatePingReply(PingStatus::DestinationUnreachable, std::nullopt, 0, 0, std::nullopt);
    }
}

PingReply Ping::ParsePingUtilityOutput(const asio::ip::address& target, int exitStatus, std::string_view output,
                                       const std::optional<ProbeOptions>& options, double measuredMs) {
    if (exitStatus == 0) {
        return CreatePingReply(PingStatus::Success, target, UnixCommandLinePing::ParseRoundTripTime(output),
                               UnixCommandLinePing::ParsePingTtl(output), options);
    }
    // Both statuses may mean that a router answered in place of the target, so the text is
    // searched before the probe counts as timed out.
    if (exitStatus == 1 || exitStatus == 2) {
        if (auto exceeded = TryParseTtlExceeded(output, measuredMs)) return *exceeded;
        return CreatePingReply(PingStatus::TimedOut, std::nullopt, 0, 0, std::nullopt);
    }
    // Not run, killed, or an exit status the utility does not give for an
    // answer or a silence.
    std::string line(output);
    if (exitStatus > 2) line += "The ping utility exited with " + std::to_string(exitStatus) + ".";
    Engine::Console::LogError(line);
    return CreatePingReply(PingStatus::Unknown, std::nullopt, 0, 0, std::nullopt);
}

std::optional<PingReply> Ping::TryParseTtlExceeded(std::string_view output, double measuredMs) {
    if (output.find("Time to live exceeded") == std::string_view::npos) return std::nullopt;
    std::optional<asio::ip::address> router;
    if (const auto from = output.find("From "); from != std::string_view::npos) {
        const auto start = from + 5;
        const auto end = output.find_first_of(" :", start);
        if (end != std::string_view::npos && end > start) {
            boost::system::error_code ec;
            const auto parsed = asio::ip::make_address(std::string(output.substr(start, end - start)), ec);
            if (!ec) router = parsed;
        }
    }
    return CreatePingReply(PingStatus::TimeExceeded, router, measuredMs, 0, std::nullopt);
}

Framework::Completion<PingReply> Ping::TcpPing(const asio::ip::address& ipAddress, int port, int timeout) {
    Framework::Completion<PingReply> done;
    // Tested first because the cast to unsigned short below would wrap: 65536 would become port 0.
    if (port < 0 || port > 65535 || timeout < 0) {
        done.SetResult(CreatePingReply(PingStatus::DestinationNetworkUnreachable, ipAddress, 0, 0, std::nullopt));
        return done;
    }
    // Shared by the handlers, so socket and timer live until the last of them is gone.
    struct Probe {
        explicit Probe(asio::io_context& io) : socket(io), timer(io) {}
        asio::ip::tcp::socket socket;
        asio::steady_timer timer;
        Clock::time_point start;
        bool finished = false;
    };
    try {
        auto probe = std::make_shared<Probe>(mIo);
        const asio::ip::tcp::endpoint endpoint(ipAddress, static_cast<unsigned short>(port));
        // Runs once, on the I/O thread, for whichever ends first.
        auto finish = [probe, done, ipAddress, delay = mDelay](bool connected) mutable {
            // Closing the socket aborts a pending connect, whose handler calls in again, and an
            // expired timer may already be queued. The flag drops such late calls; it needs no
            // lock while a single thread runs the context.
            if (probe->finished) return;
            probe->finished = true;
            const double elapsed = ElapsedMs(probe->start);
            boost::system::error_code ignored;
            probe->timer.cancel();
            probe->socket.close(ignored);
            // A refused connect is reported as TimedOut just like one that ran out of time.
            const auto reply = CreatePingReply(connected ? PingStatus::Success : PingStatus::TimedOut, ipAddress,
                                               elapsed, 0, std::nullopt);
            // A connect of 30.7 ms counts as 30 and is held for 70 more, yet the reply keeps 30.7.
            // From 100 ms on it completes at once.
            const auto whole = std::chrono::milliseconds(static_cast<long long>(elapsed));
            if (whole >= kTcpProbeSpacing) {
                done.TrySetResult(reply);
                return;
            }
            try {
                delay(kTcpProbeSpacing - whole).OnCompleted([done, reply](const Framework::Completion<>&) mutable {
                    done.TrySetResult(reply);
                });
            } catch (const std::exception&) {
                // If the delay cannot be started, the reply goes out early, since a caller would
                // otherwise wait for ever.
                done.TrySetResult(reply);
            }
        };
        // Posted so that the socket and timer are used on the context's thread from the start, and
        // so that the clock leaves out the time spent in the queue.
        asio::post(mIo, [probe, endpoint, timeout, finish]() mutable {
            probe->start = Clock::now();
            probe->socket.async_connect(endpoint, [probe, finish](const boost::system::error_code& ec) mutable {
                finish(!ec && probe->socket.is_open());
            });
            probe->timer.expires_after(std::chrono::milliseconds(timeout));
            probe->timer.async_wait([finish](const boost::system::error_code& ec) mutable {
                // An aborted wait means that finish has cancelled the timer, so it is no time-out.
                if (ec != asio::error::operation_aborted) finish(false);
            });
        });
    } catch (const std::exception&) {
        done.TrySetResult(CreatePingReply(PingStatus::DestinationNetworkUnreachable, ipAddress, 0, 0, std::nullopt));
    }
    return done;
}

}  // namespace NetworkDiagnostics
