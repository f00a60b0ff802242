#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace NetworkDiagnostics {

// Where the system's ping utility lives for each address family.
struct PingUtility {
    std::optional<std::string> ping4Path;
    std::optional<std::string> ping6Path;
    // The IPv4 utility is a busybox build, which knows no "-M".
    bool isBusybox = false;
};

// What the core knows of the system's ping utility: where it is, its
// command line and its output.
class UnixCommandLinePing {
public:
    enum class PingFragmentOptions { Default = 0, Do = 1, Dont = 2 };

    // The folders searched, in order.
    static const std::vector<std::string>& BinFolders();

    // Searched once, at first use, in BinFolders().
    static const std::optional<std::string>& Ping4UtilityPath();
    static const std::optional<std::string>& Ping6UtilityPath();
    static bool IsBusybox();
    static const PingUtility& System();

    // Per folder, "ping4" (or "ping6") first, then "ping"; only an
    // executable file counts.
    static std::optional<std::string> FindUtilityPath(const std::vector<std::string>& folders, bool ipv4);
    // Whether the file the path leads to, links followed, is named
    // "...busybox".
    static bool IsBusyboxPath(const std::optional<std::string>& path);

    // The utility's arguments as one text, items separated by single spaces.
    static std::string ConstructCommandLine(int packetSize, int timeout, std::string_view address, bool ipv4, int ttl,
                                            PingFragmentOptions fragmentOption);
    static std::string ConstructCommandLine(int packetSize, int timeout, std::string_view address, bool ipv4, int ttl,
                                            PingFragmentOptions fragmentOption, bool isBusybox);
    // The " -W " bound of a time-out in milliseconds, in whole seconds.
    static int TimeoutSeconds(int timeoutMs);

    // Milliseconds after "time="; 0 when there is none or it does not read.
    static double ParseRoundTripTime(std::string_view pingOutput);
    // The number after "ttl="; 0 when there is none or it does not read.
    static std::int64_t ParsePingTtl(std::string_view pingOutput);
};

}  // namespace NetworkDiagnostics
