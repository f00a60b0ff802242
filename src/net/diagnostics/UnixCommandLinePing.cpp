/*
 * Finds the system's ping program, builds the argument text for one echo request and reads
 * round-trip time and TTL back from the printed output. The search runs once, and its result is
 * shared by the path getters and the argument builder. Running the program is left to the caller,
 * who hands its output to the two parsers; both answer 0 for text they cannot read.
 */
#include "net/diagnostics/UnixCommandLinePing.h"

#include "framework/base/Utf.h"

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <system_error>

namespace NetworkDiagnostics {

namespace {

// A directory can carry the execute bit too, so the file type is tested as well. The error_code
// overload turns a failed lookup into false instead of an exception.
bool IsExecutableFile(const std::filesystem::path& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec) && ::access(path.c_str(), X_OK) == 0;
}

// Invariant-culture reading: white space around, a leading sign, "," group
// separators, a decimal point and an exponent.
std::optional<double> ParseDouble(std::string_view text) {
    text = Framework::Trim(text);
    std::string digits;
    digits.reserve(text.size());
    std::size_t i = 0;
    // std::from_chars takes no leading plus, so it is skipped here; with the commas dropped below,
    // "+1,234.5" is read as 1234.5.
    if (!text.empty() && text[0] == '+') i = 1;
    for (; i < text.size(); ++i) {
        if (text[i] != ',') digits.push_back(text[i]);
    }
    if (digits.empty()) return std::nullopt;
    double value = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    return value;
}

}  // namespace

const std::vector<std::string>& UnixCommandLinePing::BinFolders() {
    static const std::vector<std::string> folders{"/system/bin", "/bin", "/sbin", "/usr/bin", "/run/current-system/sw/bin"};
    return folders;
}

const PingUtility& UnixCommandLinePing::System() {
    // The initialiser runs once even when several threads arrive together, and its result stands
    // for the life of the process: a utility installed later is not noticed.
    static const PingUtility utility = [] {
        PingUtility found;
        found.ping4Path = FindUtilityPath(BinFolders(), true);
        found.ping6Path = FindUtilityPath(BinFolders(), false);
        found.isBusybox = IsBusyboxPath(found.ping4Path);
        return found;
    }();
    return utility;
}

const std::optional<std::string>& UnixCommandLinePing::Ping4UtilityPath() { return System().ping4Path; }
const std::optional<std::string>& UnixCommandLinePing::Ping6UtilityPath() { return System().ping6Path; }
bool UnixCommandLinePing::IsBusybox() { return System().isBusybox; }

std::optional<std::string> UnixCommandLinePing::FindUtilityPath(const std::vector<std::string>& folders, bool ipv4) {
    const char* familyName = ipv4 ? "ping4" : "ping6";
    // Folder order outweighs the name: with the default folders "/bin/ping" is taken before
    // "/usr/bin/ping4".
    for (const std::string& folder : folders) {
        for (const char* name : {familyName, "ping"}) {
            const auto candidate = std::filesystem::path(folder) / name;
            if (IsExecutableFile(candidate)) return candidate.string();
        }
    }
    return std::nullopt;
}

bool UnixCommandLinePing::IsBusyboxPath(const std::optional<std::string>& path) {
    if (!path) return false;
    std::error_code ec;
    const auto target = std::filesystem::canonical(*path, ec);
    // A "ping" linked to "/bin/busybox" is judged by the name "busybox"; a path that cannot be
    // resolved is judged by its own last part.
    const std::string name = (ec ? std::filesystem::path(*path) : target).filename().string();
    return name.ends_with("busybox");
}

int UnixCommandLinePing::TimeoutSeconds(int timeoutMs) {
    // Part seconds round up: 1500 ms gives 1 + 1 = 2 and 1000 ms gives 1, while 0 counts as 1 ms
    // and so gives 1.
    const int ms = timeoutMs == 0 ? 1 : timeoutMs;
    return ms / 1000 + (ms % 1000 != 0 ? 1 : 0);
}

std::string UnixCommandLinePing::ConstructCommandLine(int packetSize, int timeout, std::string_view address, bool ipv4,
                                                      int ttl, PingFragmentOptions fragmentOption) {
    return ConstructCommandLine(packetSize, timeout, address, ipv4, ttl, fragmentOption, IsBusybox());
}

std::string UnixCommandLinePing::ConstructCommandLine(int packetSize, int timeout, std::string_view address,
                                                      bool /*ipv4*/, int ttl, PingFragmentOptions fragmentOption,
                                                      bool isBusybox) {
    // Packet size 8, time-out 1500, TTL 64 and the default fragment option yield "-c 1 -W 2 -t 64
    // -s 16" and then the address. A TTL of 0 or less leaves "-t" out, so the utility's own
    // default applies.
    std::string line = "-c 1";
    line += " -W " + std::to_string(TimeoutSeconds(timeout));
    if (ttl > 0) line += " -t " + std::to_string(ttl);
    if (fragmentOption != PingFragmentOptions::Default && !isBusybox) {
        line += fragmentOption == PingFragmentOptions::Do ? " -M do " : " -M dont ";
    }
    line += " -s " + std::to_string(std::max(packetSize, 16));
    line += ' ';
    line += address;
    return line;
}

double UnixCommandLinePing::ParseRoundTripTime(std::string_view pingOutput) {
    const auto at = pingOutput.find("time=");
    if (at == std::string_view::npos) return 0;
    const auto start = at + 5;
    const auto unit = pingOutput.find("ms", start);
    // The number ends before the space the utility prints ahead of "ms".
    if (unit == std::string_view::npos || unit < start + 1) return 0;
    // In "time=0.045 ms" the length is 5, which cuts out "0.045". The check above keeps this
    // unsigned subtraction from wrapping when "ms" directly follows "time=".
    return ParseDouble(pingOutput.substr(start, unit - 1 - start)).value_or(0);
}

std::int64_t UnixCommandLinePing::ParsePingTtl(std::string_view pingOutput) {
    const auto at = pingOutput.find("ttl=");
    if (at == std::string_view::npos) return 0;
    const auto start = at + 4;
    const auto space = pingOutput.find(' ', start);
    // A space must follow the number, as in "ttl=64 time="; output that ends right after the
    // digits gives 0.
    if (space == std::string_view::npos) return 0;
    const std::string_view text = Framework::Trim(pingOutput.substr(start, space - start));
    std::int64_t ttl = 0;
    std::string_view digits = text;
    if (digits.starts_with('+')) digits.remove_prefix(1);
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), ttl);
    if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size()) return 0;
    return ttl;
}

}  // namespace NetworkDiagnostics
