#include "platform/device/SystemInfo.h"

#include "platform/device/FakeSystemInfoProvider.h"
#include "platform/device/LinuxSystemInfoProvider.h"
#include "support/TempFolder.h"
#include "support/Command.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <string>

namespace Engine::Device {
namespace {

TEST(LinuxSystemInfoProviderTest, AgreesWithNprocAndProcMeminfo) {
    const SystemInfo info = LinuxSystemInfoProvider().Read();

    EXPECT_EQ(info.processorCount, std::stoi(Framework::Testing::RunCommand("nproc").output));

    std::ifstream meminfo("/proc/meminfo");
    std::string name;
    long long kb = 0;
    while (meminfo >> name && name != "MemTotal:") meminfo.ignore(1 << 10, '\n');
    // The loop stops just after the label, so the next token is the number. Had the label not
    // turned up, the stream would be in a failed state and the assertion would end the test before
    // kb is used.
    ASSERT_TRUE(meminfo >> kb);
    EXPECT_EQ(info.systemMemoryMb, kb / 1024);

    EXPECT_FALSE(info.processorType.empty());
    EXPECT_GE(info.processorFrequencyMhz, 0);
    EXPECT_EQ(info.engineVersion, LinuxSystemInfoProvider::kEngineVersion);
#ifdef NDEBUG
    EXPECT_FALSE(info.isDebugBuild);
#else
    EXPECT_TRUE(info.isDebugBuild);
#endif
    // No GPU here: the renderer records and draws nothing.
    EXPECT_EQ(info.graphicsDeviceType, GraphicsDeviceType::Null);
    EXPECT_EQ(info.graphicsMemoryMb, 0);
    EXPECT_GT(info.screenWidth, 0);
    EXPECT_GT(info.screenHeight, info.screenWidth);
}

TEST(LinuxSystemInfoProviderTest, ReadsProcessorAndMemoryFromTheFilesItFinds) {
    struct Case {
        const char* name;
        std::string cpuinfo, maxFrequencyKhz, meminfo;
        std::string type;
        std::int32_t mhz, memoryMb;
    };
    // Frequencies round to the nearest MHz: 2899.600 gives 2900 and 2841600 kHz gives 2842. Memory
    // is cut down instead: 5859012 kB / 1024 is 5721.7 and is reported as 5721. In the first case
    // the cpufreq maximum of 3600 wins over the current clock of 1200.
    for (const Case& c : {
             Case{"x86 with cpufreq",
                  "processor\t: 0\nmodel name\t: Example CPU @ 2.40GHz\ncpu MHz\t\t: 1200.000\n",
                  "3600000\n", "MemTotal:       16318520 kB\nMemFree: 1 kB\n", "Example CPU @ 2.40GHz", 3600, 15936},
             Case{"x86 without cpufreq takes the fastest current clock",
                  "model name\t: Example CPU\ncpu MHz\t\t: 2100.400\n\nmodel name\t: Example CPU\ncpu MHz\t\t: 2899.600\n",
                  "", "MemTotal: 2048 kB\n", "Example CPU", 2900, 2},
             Case{"arm names the board", "processor\t: 0\nBogoMIPS\t: 38.40\nHardware\t: Example SoC\n",
                  "2841600", "MemTotal:        5859012 kB\n", "Example SoC", 2842, 5721},
             Case{"nothing reported", "", "", "", "", 0, 0},
         }) {
        SCOPED_TRACE(c.name);
        Testing::TempFolder root;
        root.Write("proc/cpuinfo", c.cpuinfo);
        root.Write("proc/meminfo", c.meminfo);
        // An empty frequency leaves the file out altogether, while empty cpuinfo and meminfo texts
        // are still written as empty files.
        if (!c.maxFrequencyKhz.empty())
            root.Write("sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq", c.maxFrequencyKhz);

        const SystemInfo info = LinuxSystemInfoProvider(root.Path()).Read();

        if (c.type.empty()) EXPECT_FALSE(info.processorType.empty());  // the machine's architecture
        else EXPECT_EQ(info.processorType, c.type);
        EXPECT_EQ(info.processorFrequencyMhz, c.mhz);
        EXPECT_EQ(info.systemMemoryMb, c.memoryMb);
    }
}

class CountingProvider final : public ISystemInfoProvider {
public:
    SystemInfo Read() const override {
        ++reads;
        SystemInfo info;
        info.processorCount = 8;
        info.graphicsDeviceType = GraphicsDeviceType::Vulkan;
        return info;
    }
    // Mutable because Read is const and still has to count its calls.
    mutable std::atomic<int> reads{0};
};

TEST(SystemInfoTest, ReadsTheInstalledProviderOnceUntilItChanges) {
    auto counting = std::make_shared<CountingProvider>();
    SystemInfo::SetProvider(counting);

    EXPECT_EQ(SystemInfo::Current().processorCount, 8);
    EXPECT_EQ(SystemInfo::Current().graphicsDeviceType, GraphicsDeviceType::Vulkan);
    // Two calls of Current led to one Read, so the first result is kept until another provider is
    // installed.
    EXPECT_EQ(counting->reads, 1);

    SystemInfo phone;
    phone.processorCount = 4;
    phone.processorFrequencyMhz = 2500;
    phone.graphicsDeviceName = "Example GPU";
    SystemInfo::SetProvider(std::make_shared<FakeSystemInfoProvider>(phone));
    EXPECT_EQ(SystemInfo::Current(), phone);

    // With null installed, Current reports the same values as a LinuxSystemInfoProvider.
    SystemInfo::SetProvider(nullptr);
    const SystemInfo linux = LinuxSystemInfoProvider().Read();
    EXPECT_EQ(SystemInfo::Current().processorCount, linux.processorCount);
    EXPECT_EQ(SystemInfo::Current().systemMemoryMb, linux.systemMemoryMb);
    EXPECT_EQ(SystemInfo::Current().graphicsDeviceName, linux.graphicsDeviceName);
}

}  // namespace
}  // namespace Engine::Device
