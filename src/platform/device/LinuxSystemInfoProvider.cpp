/*
 * Fills a SystemInfo from files below a root directory, from system calls and from fixed values.
 * Read loads cpuinfo once and hands the text to the helpers, which find entries with Field and
 * convert them with Number. A value that is not found becomes 0 or an empty string. The system
 * calls ask the running kernel, so another root changes only what comes from files.
 */
#include "platform/device/LinuxSystemInfoProvider.h"

#include "framework/base/Utf.h"
#include "framework/io/ReadWholeFile.h"

#include <sched.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <charconv>
#include <cmath>
#include <optional>
#include <string>

namespace Engine::Device {
namespace {

namespace fs = std::filesystem;
using Framework::Trim;

std::string ReadFile(const fs::path& file) {
    // A missing file leaves its fields unknown.
    return Framework::IO::ReadWholeFile(file).value_or(std::string());
}

// The value of the first "name : value" line of a /proc file.
std::optional<std::string_view> Field(std::string_view text, std::string_view name) {
    // Each pass cuts one line off the text; a last line without a newline leaves it empty and ends
    // the loop. The whole trimmed name must match, case included, so "Processor" does not find
    // "processor". Only the first colon splits, so "model name : A: B" gives "A: B".
    while (!text.empty()) {
        const auto end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        const auto colon = line.find(':');
        if (colon != std::string_view::npos && Trim(line.substr(0, colon)) == name) return Trim(line.substr(colon + 1));
    }
    return std::nullopt;
}

// The leading number of a text ("16318520 kB", "2400.000").
std::optional<double> Number(std::string_view text) {
    // from_chars ignores the locale and stops at the first character outside the number, which
    // drops units such as "kB". It does not skip leading blanks, so callers pass trimmed text.
    double value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (result.ec != std::errc() || result.ptr == text.data()) return std::nullopt;
    return value;
}

std::int32_t ProcessorCount() {
    // What nproc answers: the processors this process may be scheduled on.
    cpu_set_t set;
    CPU_ZERO(&set);
    // The call fails on machines with more processors than cpu_set_t can hold; then the count of
    // online ones serves, or 0 when that is unknown too.
    if (sched_getaffinity(0, sizeof set, &set) == 0) return CPU_COUNT(&set);
    const long online = sysconf(_SC_NPROCESSORS_ONLN);
    return online > 0 ? static_cast<std::int32_t>(online) : 0;
}

// Tries the names in order and treats an empty value like a missing one. When none has a value,
// the machine name from uname is the answer, such as "x86_64".
std::string ProcessorType(std::string_view cpuinfo) {
    // x86 names the model; many ARM kernels name only the board or core.
    for (std::string_view name : {"model name", "Hardware", "Processor", "cpu model"})
        if (auto value = Field(cpuinfo, name); value && !value->empty()) return std::string(*value);
    utsname machine{};
    return uname(&machine) == 0 ? std::string(machine.machine) : std::string();
}

std::int32_t ProcessorFrequencyMhz(const fs::path& root, std::string_view cpuinfo) {
    // The top frequency from cpufreq (kHz); without it, the fastest clock
    // /proc/cpuinfo shows at the moment.
    if (auto khz = Number(Trim(ReadFile(root / "sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq"))); khz && *khz > 0)
        return static_cast<std::int32_t>(std::lround(*khz / 1000.0));
    double best = 0;
    std::string_view rest = cpuinfo;
    // Each round cuts the text to start at the next entry, so Field finds that one first; dropping
    // one character then lets the search move past it. Entries of 2400.000 and 3100.500 give 3101,
    // and no entry at all gives 0.
    for (auto at = rest.find("cpu MHz"); at != std::string_view::npos; at = rest.find("cpu MHz")) {
        rest = rest.substr(at);
        if (auto value = Field(rest, "cpu MHz"); value)
            if (auto mhz = Number(*value); mhz && *mhz > best) best = *mhz;
        rest.remove_prefix(1);
    }
    return static_cast<std::int32_t>(std::lround(best));
}

std::int32_t SystemMemoryMb(std::string_view meminfo) {
    const auto total = Field(meminfo, "MemTotal");
    const auto kb = total ? Number(*total) : std::nullopt;
    // Whole megabytes, rounded down: 16318520 kB / 1024 is 15936.05 and gives 15936.
    return kb ? static_cast<std::int32_t>(*kb / 1024) : 0;
}

}  // namespace

LinuxSystemInfoProvider::LinuxSystemInfoProvider(fs::path root) : mRoot(std::move(root)) {}

SystemInfo LinuxSystemInfoProvider::Read() const {
    const std::string cpuinfo = ReadFile(mRoot / "proc/cpuinfo");
    SystemInfo info;
    info.engineVersion = std::string(kEngineVersion);
#ifdef NDEBUG
    info.isDebugBuild = false;
#else
    info.isDebugBuild = true;
#endif
    struct utsname names {};
    // If uname fails, the operating system and device name keep their defaults.
    if (::uname(&names) == 0) {
        info.operatingSystem = std::string(names.sysname) + " " + names.release + " " + names.machine;
        info.deviceName = names.nodename;
    }
    info.deviceTypeName = "Desktop";
    info.processorType = ProcessorType(cpuinfo);
    info.processorCount = ProcessorCount();
    info.processorFrequencyMhz = ProcessorFrequencyMhz(mRoot, cpuinfo);
    info.systemMemoryMb = SystemMemoryMb(ReadFile(mRoot / "proc/meminfo"));

    // The engine here renders nothing: it records what it is asked to draw.
    info.graphicsDeviceName = "Null Device";
    info.graphicsDeviceVendor = "Corvel";
    info.graphicsDeviceVersion = "Null 1.0";
    info.graphicsDeviceType = GraphicsDeviceType::Null;
    info.supportedRenderTargetCount = 8;
    info.copyTextureSupport = CopyTextureSupport::Basic | CopyTextureSupport::Copy3D |
                              CopyTextureSupport::DifferentTypes | CopyTextureSupport::TextureToRenderTexture |
                              CopyTextureSupport::RenderTextureToTexture;
    info.maxTextureSize = 16384;

    info.screenWidth = 1080;
    info.screenHeight = 1920;
    info.screenDpi = 96;
    info.screenRefreshRateHz = 60;
    return info;
}

}  // namespace Engine::Device
