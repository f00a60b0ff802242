#pragma once

#include "net/diagnostics/PingStatus.h"

#include <boost/asio/ip/address.hpp>

#include <cstdint>
#include <optional>
#include <vector>

namespace NetworkDiagnostics {

// The options of one ICMP probe.
class ProbeOptions {
public:
    ProbeOptions() = default;
    ProbeOptions(std::int32_t ttl, bool dontFragment) : mTtl(ttl), mDontFragment(dontFragment) {}

    std::int32_t Ttl() const noexcept { return mTtl; }
    void SetTtl(std::int32_t ttl) noexcept { mTtl = ttl; }
    bool DontFragment() const noexcept { return mDontFragment; }
    void SetDontFragment(bool dontFragment) noexcept { mDontFragment = dontFragment; }

    friend bool operator==(const ProbeOptions&, const ProbeOptions&) = default;

private:
    std::int32_t mTtl = 128;
    bool mDontFragment = false;
};

// The outcome of one probe; made by Ping only.
class PingReply {
public:
    PingStatus Status() const noexcept { return mStatus; }
    // The target on success, the reporting router on TTL exceeded,
    // 0.0.0.0 when unknown.
    const boost::asio::ip::address& Address() const noexcept { return mAddress; }
    // Milliseconds; 0 when unknown.
    double RoundtripTime() const noexcept { return mRoundtripTime; }
    std::int64_t Ttl() const noexcept { return mTtl; }
    const std::optional<ProbeOptions>& Options() const noexcept { return mOptions; }
    // Always empty: the utility's payload is not echoed back to us.
    const std::vector<std::uint8_t>& Buffer() const noexcept { return mBuffer; }

private:
    friend class Ping;
    PingReply(PingStatus status, boost::asio::ip::address address, double rtt, std::int64_t ttl,
              std::optional<ProbeOptions> options)
        : mStatus(status), mAddress(address), mRoundtripTime(rtt), mTtl(ttl), mOptions(options) {}

    PingStatus mStatus;
    boost::asio::ip::address mAddress;
    double mRoundtripTime;
    std::int64_t mTtl;
    std::optional<ProbeOptions> mOptions;
    std::vector<std::uint8_t> mBuffer;
};

// A reply of a platform's own ICMP facility, for platforms that have one.
struct PlatformPingReply {
    PingStatus Status = PingStatus::Unknown;
    boost::asio::ip::address Address;
    std::int64_t RoundtripTime = 0;
    std::optional<ProbeOptions> Options;
};

}  // namespace NetworkDiagnostics
