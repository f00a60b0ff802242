/*
 * Checks the helpers around the system's ping program: building its arguments, finding its
 * executable, recognising busybox, and reading the time and TTL from its output. No test starts
 * ping. Arguments and output are handled as plain strings, and the search runs over small folder
 * trees built in a temporary folder.
 */
#include "net/diagnostics/UnixCommandLinePing.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using NetworkDiagnostics::UnixCommandLinePing;
using Fragment = UnixCommandLinePing::PingFragmentOptions;
namespace fs = std::filesystem;

// The bound after -W is in seconds, so rounding down would cut a probe short: 1001 ms becomes 2.
// It is at least 1, even for 0 ms.
TEST(UnixCommandLinePing, TheWaitBoundRoundsTheTimeOutUpToWholeSeconds) {
    const struct {
        int timeoutMs;
        int seconds;
    } cases[] = {{0, 1}, {1, 1}, {999, 1}, {1000, 1}, {1001, 2}, {5000, 5}};
    for (const auto& c : cases) {
        // A TTL of 0 and Fragment::Default each leave their option out of the line altogether.
        EXPECT_EQ(UnixCommandLinePing::ConstructCommandLine(16, c.timeoutMs, "10.0.0.1", true, 0, Fragment::Default, false),
                  "-c 1 -W " + std::to_string(c.seconds) + " -s 16 10.0.0.1")
            << c.timeoutMs;
    }
}

// The payload has a floor of 16 bytes: 8 is raised to 16, while 56 stays. For busybox the -M
// option is dropped whatever the fragment setting, but -t remains.
TEST(UnixCommandLinePing, CommandLines) {
    const struct {
        const char* name;
        int packetSize;
        int ttl;
        Fragment fragment;
        bool busybox;
        const char* address;
        // Compared character by character, including the two spaces that follow the -M option.
        const char* line;
    } cases[] = {
        {"run's probe", 16, 128, Fragment::Dont, false, "10.0.0.1", "-c 1 -W 5 -t 128 -M dont  -s 16 10.0.0.1"},
        {"fragmenting allowed", 16, 3, Fragment::Do, false, "10.0.0.1", "-c 1 -W 5 -t 3 -M do  -s 16 10.0.0.1"},
        {"busybox has no -M", 16, 128, Fragment::Dont, true, "10.0.0.1", "-c 1 -W 5 -t 128 -s 16 10.0.0.1"},
        {"no options", 16, 0, Fragment::Default, false, "10.0.0.1", "-c 1 -W 5 -s 16 10.0.0.1"},
        {"IPv6 with a TTL", 16, 64, Fragment::Default, false, "::1", "-c 1 -W 5 -t 64 -s 16 ::1"},
        {"small payload is 16", 8, 0, Fragment::Default, false, "10.0.0.1", "-c 1 -W 5 -s 16 10.0.0.1"},
        {"larger payload kept", 56, 0, Fragment::Default, false, "10.0.0.1", "-c 1 -W 5 -s 56 10.0.0.1"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(UnixCommandLinePing::ConstructCommandLine(c.packetSize, 5000, c.address, true, c.ttl, c.fragment,
                                                            c.busybox),
                  c.line)
            << c.name;
    }
}

// Each test gets its own object and so its own empty root, which keeps files and links of one
// search out of the next.
class UtilitySearch : public ::testing::Test {
protected:
    std::string Folder(const std::string& name) {
        fs::create_directories(mRoot / name);
        return (mRoot / name).string();
    }
    // Replaces the file's permissions with exactly those given, so leaving out the execute bits
    // makes a file the search must pass over. The script body only fills the file and is not run.
    std::string Executable(const std::string& relative, fs::perms perms = fs::perms::owner_all) {
        const auto file = mRoot.Write(relative, "#!/bin/sh\n");
        fs::permissions(file, perms);
        return file.string();
    }

    Testing::TempFolder mRoot;
};

// The flag picks the family: true looks for ping4 before ping. There is no ping6 in this folder,
// so false falls back to the plain name.
TEST_F(UtilitySearch, WithinAFolderThePerFamilyNameComesFirst) {
    const auto first = Folder("system/bin");
    const auto ping = Executable("system/bin/ping");
    const auto ping4 = Executable("system/bin/ping4");
    EXPECT_EQ(UnixCommandLinePing::FindUtilityPath({first}, true), ping4);
    EXPECT_EQ(UnixCommandLinePing::FindUtilityPath({first}, false), ping);
}

// The search finishes one folder before it turns to the next, so a plain ping in the first folder
// wins over ping4 and ping6 in the second.
TEST_F(UtilitySearch, FolderOrderComesBeforeTheName) {
    const auto first = Folder("system/bin");
    const auto later = Folder("bin");
    const auto ping = Executable("system/bin/ping");
    Executable("bin/ping4");
    Executable("bin/ping6");
    EXPECT_EQ(UnixCommandLinePing::FindUtilityPath({first, later}, true), ping);
    EXPECT_EQ(UnixCommandLinePing::FindUtilityPath({first, later}, false), ping);
}

TEST_F(UtilitySearch, OnlyExecutableFilesCount) {
    const auto first = Folder("a");
    const auto later = Folder("b");
    Executable("a/ping4", fs::perms::owner_read | fs::perms::owner_write);
    // A folder usually carries execute bits too, so the search has to check for a regular file and
    // not just for the permission.
    fs::create_directories(mRoot / "a/ping");
    const auto ping = Executable("b/ping");
    EXPECT_EQ(UnixCommandLinePing::FindUtilityPath({first, later}, true), ping);
    EXPECT_EQ(UnixCommandLinePing::FindUtilityPath({first}, true), std::nullopt);
    // A folder that does not exist counts as one without a match and raises no error.
    EXPECT_EQ(UnixCommandLinePing::FindUtilityPath({(mRoot / "missing").string()}, true), std::nullopt);
}

TEST_F(UtilitySearch, BusyboxIsRecognisedThroughItsLinks) {
    const auto folder = Folder("bin");
    const auto busybox = Executable("bin/busybox");
    fs::create_symlink(busybox, mRoot / "bin/ping");
    fs::create_symlink(mRoot / "bin/ping", mRoot / "bin/ping4");
    const auto found = UnixCommandLinePing::FindUtilityPath({folder}, true);
    // The result is the path as found, with its links left unresolved.
    ASSERT_EQ(found, (mRoot / "bin/ping4").string());
    // Two links must be followed here, from ping4 to ping to busybox, since neither link name
    // gives busybox away.
    EXPECT_TRUE(UnixCommandLinePing::IsBusyboxPath(found));

    const auto iputils = Executable("bin/iputils-ping");
    fs::create_symlink(iputils, mRoot / "bin/ping6");
    EXPECT_FALSE(UnixCommandLinePing::IsBusyboxPath((mRoot / "bin/ping6").string()));
    // With no utility found there is no path, and that must read as not busybox.
    EXPECT_FALSE(UnixCommandLinePing::IsBusyboxPath(std::nullopt));
}

// A number counts only between "time=" and a following " ms", so "time=12" gives 0. Commas are
// dropped as thousands separators, turning 1,234.5 into 1234.5, and a leading space, a sign and an
// exponent are accepted. Since 0 is returned for everything unreadable, it cannot be told from a
// measured 0.
TEST(UnixCommandLinePing, RoundTripTimes) {
    const struct {
        const char* output;
        double time;
    } cases[] = {
        {"icmp_seq=1 ttl=57 time=12.3 ms", 12.3},
        {"time=0.045 ms", 0.045},
        {"time=1,234.5 ms", 1234.5},
        {"time= +1.5e1 ms", 15},
        {"time=abc ms", 0},
        {"no time here, 5 ms", 0},
        {"time=12", 0},
        {"time=ms", 0},
        {"", 0},
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(UnixCommandLinePing::ParseRoundTripTime(c.output), c.time) << c.output;
}

// The value must be followed by a space, so "ttl=64" at the very end of the text gives 0.
TEST(UnixCommandLinePing, Ttls) {
    const struct {
        const char* output;
        // Wider than 32 bits because the parser returns large numbers unclipped, such as
        // 99999999999.
        std::int64_t ttl;
    } cases[] = {
        {"icmp_seq=1 ttl=57 time=12.3 ms", 57},
        {"ttl=64 ", 64},
        {"ttl=64", 0},
        {"ttl=x ", 0},
        {"ttl=99999999999 ", 99999999999},
        {"no ttl", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(UnixCommandLinePing::ParsePingTtl(c.output), c.ttl) << c.output;
}

}  // namespace
