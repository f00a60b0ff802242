/*
 * Calls the functions of W with a recording library loaded and compares that library's text of its
 * last call with the arguments passed in. The fixture sets the recorder's path on the one
 * NativeLibrary instance; a later W call opens the library, and a function's name is looked up at
 * its first call. The instance lives as long as the process, and its path is fixed once the
 * library is open. Tests run in one process therefore share the open library, the lookup count and
 * the last recorded text, and some ask IsOpen() to allow for what ran before.
 */
#include "gameplay/brackwater/W.h"

#include "framework/base/Exceptions.h"
#include "gameplay/brackwater/NativeLibrary.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <array>
#include <barrier>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

using BrackwaterPlugins::NativeLibrary;
using BrackwaterPlugins::W;

namespace {

// What "%p" prints for null is left to the C library, so null gets a fixed word. The returned
// string copies the local buffer before it goes out of scope.
std::string Hex(const void* p) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%p", p);
    return p ? buffer : "null";
}

// Reads the recording library's own log, through a second handle on it.
std::string LastCall() {
    // RTLD_NOLOAD yields a handle only when the library is already loaded, so reading the log
    // can't be what loads it. The dlclose below gives back just the reference taken here.
    void* handle = dlopen(CORVEL_BRACKWATER_RECORDER, RTLD_NOW | RTLD_NOLOAD);
    if (!handle) return "(recorder not loaded)";
    auto last = reinterpret_cast<const char* (*)()>(dlsym(handle, "Recording_LastCall"));
    // The text is copied before the handle is closed, because the pointer leads into the library's
    // own memory.
    std::string text = last ? last() : "(no log)";
    dlclose(handle);
    return text;
}

class BrackwaterBinding : public ::testing::Test {
protected:
    // Runs before each fixture test, also when the library is already open; that works because
    // setting the path already in use is accepted.
    void SetUp() override { NativeLibrary::Instance().SetPath(CORVEL_BRACKWATER_RECORDER); }
};

TEST_F(BrackwaterBinding, PassesBoolsAsZeroOrOneAndStringsNulTerminated) {
    const std::array<uint8_t, 6> map{};
    W::JPS_PreprocessMap(map, 3, 2, "maps/a.bin", true);
    EXPECT_EQ(LastCall(), "JPS_PreprocessMap " + Hex(map.data()) + " 3 2 'maps/a.bin' 1");

    // A view into a longer text still arrives cut at its own end.
    const std::string longer = "tableXYZ";
    // The view is "table" and the byte after it is 'X', not NUL. Handing on the bare data pointer
    // would record 'tableXYZ'.
    W::JPS_PreprocessMap(map, 2, 3, std::string_view(longer).substr(0, 5), false);
    EXPECT_EQ(LastCall(), "JPS_PreprocessMap " + Hex(map.data()) + " 2 3 'table' 0");
}

TEST_F(BrackwaterBinding, PassesNullForMissingArraysAndStrings) {
    W::JPS_PreprocessMap({}, 0, 0, {}, false);
    EXPECT_EQ(LastCall(), "JPS_PreprocessMap null 0 0 null 0");
    // A map of 0 by 5 needs 0 bytes, so the empty array is long enough and the call goes ahead
    // with null.
    EXPECT_EQ(W::JPS_CreateMapBinary({}, 0, 5, {}), 77u);
    EXPECT_EQ(LastCall(), "JPS_CreateMapBinary null 0 5 null");
    W::ORCA_AddObstacle(4, {}, {}, 0, 2);
    EXPECT_EQ(LastCall(), "ORCA_AddObstacle 4 null null 0 2");
}

TEST_F(BrackwaterBinding, ReadsAndWritesRefArguments) {
    int16_t rx = 11;
    int16_t ry = -12;
    // The recorded text shows the values on the way in, 11 and -12, and the variables show what
    // was written back. A binding that passed copies would pass the first check and fail the next
    // two.
    W::JPS_FindPath(8, 3, 9, 4, 2, rx, ry);
    EXPECT_EQ(LastCall(), "JPS_FindPath 8 11 -12");
    EXPECT_EQ(rx, 7);
    EXPECT_EQ(ry, 7);

    int32_t count = 99;
    EXPECT_EQ(W::ORCA_QueryAgents_Circle(1, 6, 0, 0, 10, true, count), 0x1234u);
    EXPECT_EQ(LastCall(), "ORCA_QueryAgents_Circle 6 1 99");
    EXPECT_EQ(count, 3);

    // Five different results, so two output references passed in the wrong order would show.
    std::array<uint64_t, 5> out{};
    W::ORCA_AddAgentEx(1, 42, 0, 0, 0, false, 0, 0, 0, 0, 0, 0, 0, 0, 0, true, out[0], out[1], out[2], out[3], out[4]);
    EXPECT_EQ(LastCall(), "ORCA_AddAgentEx 42 0 1");
    EXPECT_EQ(out, (std::array<uint64_t, 5>{1, 2, 3, 4, 5}));
}

TEST_F(BrackwaterBinding, AnyNonZeroResultIsTrue) {
    EXPECT_FALSE(W::ORCA_HasAgentGoal(1, 0));
    EXPECT_TRUE(W::ORCA_HasAgentGoal(1, 1));
    EXPECT_TRUE(W::ORCA_HasAgentGoal(1, -7));
    // 2 has its lowest bit clear, and -7 above is negative; a comparison with 1 or a test of the
    // low bit would miss one of them.
    EXPECT_TRUE(W::JPS_RebuildDynamicObstacle(2));
    EXPECT_FALSE(W::JPS_RebuildDynamicObstacle(0));
}

TEST_F(BrackwaterBinding, PassesEveryScalarKindUnchanged) {
    const std::array<int32_t, 2> groups{1, 2};
    // -5'000'000'000 doesn't fit in 32 bits, so a narrowed parameter would change the text. The
    // neighbours 7 to 12 differ so that swapped ones show, and the fractions are exact in binary,
    // so they print without rounding.
    EXPECT_EQ(W::ORCA_SetupWithGroup(groups, 2, 33, -5'000'000'000, 7, 8, 9, 10, 11, 12, 0.5f, 1.5f, 2.25f, 3.0f,
                                     640, 480),
              9u);
    EXPECT_EQ(LastCall(), "ORCA_SetupWithGroup " + Hex(groups.data()) +
                              " 2 33 -5000000000 7 8 9 10 11 12 0.5 1.5 2.25 3 640 480");
    const std::array<uint8_t, 12> map{};
    EXPECT_EQ(W::FlowField_Create(map, 12, 4, 3, -1, 70000), 5u);
    EXPECT_EQ(LastCall(), "FlowField_Create " + Hex(map.data()) + " 12 4 3 -1 70000");
}

TEST_F(BrackwaterBinding, RefusesShortArraysBeforeAnyCall) {
    W::TIMER_GetTime_100ns();  // something recorded, and the library open
    const std::string before = LastCall();
    const std::array<uint8_t, 6> map{};
    const std::array<int32_t, 2> ints{};
    const std::array<int64_t, 3> xs{};
    const std::array<int64_t, 2> ys{};
    const std::array<int8_t, 16> table{};
    // The table has 16 bytes but its length entry says 17, one more than there are.
    std::array<int8_t, 16> claimsMore{};
    claimsMore[BRACKWATER_TABLE_LENGTH_OFFSET] = 17;
    const std::array<int8_t, 4> headless{};

    // Each call asks for more than its array holds, such as 3 * 3 = 9 bytes from a map of 6 or 3
    // ids from 2. In the last two table cases the map fits, 2 * 3 = 6, so the refusal must come
    // from the table. The name's view has an explicit length of 3 to keep its inner NUL, at which
    // a C string would end.
    const std::vector<std::pair<const char*, std::function<void()>>> cases = {
        {"map of 3x3 in 6", [&] { W::JPS_PreprocessMap(map, 3, 3, "a", false); }},
        {"create map", [&] { W::JPS_CreateMap(map, 7, 1, {}); }},
        {"binary map", [&] { W::JPS_CreateMapBinary(map, 1, 7, table); }},
        {"table longer than its bytes", [&] { W::JPS_CreateMapBinary(map, 2, 3, claimsMore); }},
        {"table without a header", [&] { W::JPS_CreateMapBinary(map, 2, 3, headless); }},
        {"flow field length", [&] { W::FlowField_Create(map, 7, 1, 1, 0, 0); }},
        {"dynamic obstacles", [&] { W::JPS_SetDynamicObstacles(1, ints, 3, 1); }},
        {"obstacle y shorter", [&] { W::ORCA_AddObstacle(1, xs, ys, 3, 1); }},
        {"group ids", [&] { W::ORCA_SetupWithGroup(ints, 3, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1); }},
        {"NUL in a name", [&] { W::JPS_CreateMap(map, 2, 3, std::string_view("a\0b", 3)); }},
    };
    for (const auto& [name, call] : cases) {
        SCOPED_TRACE(name);
        EXPECT_THROW(call(), Framework::FrameworkException);
        // An unchanged log shows that the exception came before the native function was entered.
        EXPECT_EQ(LastCall(), before);
    }
    // At the limit, the call goes through.
    W::JPS_SetDynamicObstacles(1, ints, 2, 1);
    EXPECT_EQ(LastCall(), "JPS_SetDynamicObstacles 1 " + Hex(ints.data()) + " 2 1");
}

TEST_F(BrackwaterBinding, LooksEachNameUpOnce) {
    W::TIMER_GetTime_100ns();
    // Read after a first call, so the count already includes that function's lookup whether it
    // happened here or in an earlier test.
    const uint64_t lookups = NativeLibrary::Instance().Lookups();
    for (int i = 0; i < 10; ++i) W::TIMER_GetTime_100ns();
    EXPECT_EQ(NativeLibrary::Instance().Lookups(), lookups);
}

TEST_F(BrackwaterBinding, AMissingNameRaisesAtItsCallAndOthersKeepWorking) {
    try {
        W::ORCA_Update(1, true);
        FAIL() << "ORCA_Update resolved in a library that lacks it";
    } catch (const Framework::EntryPointNotFoundException& e) {
        EXPECT_NE(std::string(e.what()).find("ORCA_Update"), std::string::npos) << e.what();
        // These words come from the dynamic loader's own error text, which the exception has to
        // carry along with the name.
        EXPECT_NE(std::string(e.what()).find("undefined symbol"), std::string::npos) << e.what();
    }
    // A second call must raise again; the failed lookup may not leave a null pointer that is then
    // called.
    EXPECT_THROW(W::ORCA_Update(1, false), Framework::EntryPointNotFoundException);
    EXPECT_EQ(W::FlowField_Create({}, 0, 0, 0, 0, 0), 5u);
}

TEST_F(BrackwaterBinding, DebugInitInstallsHandlersThatIgnoreTheirArguments) {
    W::Debug_Init();
    EXPECT_EQ(LastCall(), "SetCPPCallback_String_4 set, double set");
    void* handle = dlopen(CORVEL_BRACKWATER_RECORDER, RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(handle, nullptr);
    auto say = reinterpret_cast<void (*)(const char*)>(dlsym(handle, "Recording_SayString"));
    ASSERT_NE(say, nullptr);
    say("hello");  // reaches both installed handlers, which drop it
    // Nothing is asserted after these two calls: the check is that the handlers return, for null
    // as well.
    say(nullptr);
    dlclose(handle);
}

TEST(BrackwaterLibraryPath, DefaultsToTheExecutablesFolderAndMustBeAbsolute) {
    const auto exe = std::filesystem::read_symlink("/proc/self/exe");
    // The default path can be seen only while nothing has set another one, so the comparison is
    // left out after a test that used the recorder.
    if (!NativeLibrary::Instance().IsOpen() && NativeLibrary::Instance().Path() != CORVEL_BRACKWATER_RECORDER) {
        EXPECT_EQ(NativeLibrary::Instance().Path(), (exe.parent_path() / "libbrackwater.so").string());
    }
    // The build puts the real library there.
    EXPECT_TRUE(std::filesystem::exists(exe.parent_path() / "libbrackwater.so"));
    // dlopen would look for a bare name in its own search directories and take "./" from the
    // working directory, so both forms are refused.
    EXPECT_THROW(NativeLibrary::Instance().SetPath("libbrackwater.so"), Framework::FrameworkException);
    EXPECT_THROW(NativeLibrary::Instance().SetPath("./libbrackwater.so"), Framework::FrameworkException);
}

TEST_F(BrackwaterBinding, OnceOpenThePathStaysThatOfTheLibraryInUse) {
    W::TIMER_GetTime_100ns();
    ASSERT_TRUE(NativeLibrary::Instance().IsOpen());
    EXPECT_THROW(NativeLibrary::Instance().SetPath("/elsewhere/libbrackwater.so"), Framework::FrameworkException);
    EXPECT_EQ(NativeLibrary::Instance().Path(), CORVEL_BRACKWATER_RECORDER);
    // Setting the same path again is allowed after opening, and the fixture's SetUp depends on it.
    NativeLibrary::Instance().SetPath(CORVEL_BRACKWATER_RECORDER);
    EXPECT_EQ(NativeLibrary::Instance().Path(), CORVEL_BRACKWATER_RECORDER);
}

// Fresh process: once any test opened the library it skips.
TEST(BrackwaterLibraryPath, AMissingLibraryRaisesAtCallTimeUntilItIsFound) {
    if (NativeLibrary::Instance().IsOpen()) GTEST_SKIP() << "an earlier test of this process opened the library";
    NativeLibrary::Instance().SetPath("/nonexistent/libbrackwater.so");
    try {
        // SetPath accepted a path with no file behind it; the failure appears at the first call
        // that needs the library.
        W::TIMER_Start();
        FAIL() << "no library, yet the call went through";
    } catch (const Framework::DllNotFoundException& e) {
        EXPECT_NE(std::string(e.what()).find("/nonexistent/libbrackwater.so"), std::string::npos) << e.what();
    }
    // The failed attempt left the library closed, so the path can still change and the next call
    // tries again.
    NativeLibrary::Instance().SetPath(CORVEL_BRACKWATER_RECORDER);
    EXPECT_EQ(W::FlowField_Create({}, 0, 0, 0, 0, 0), 5u);
}

TEST(BrackwaterBindingThreads, EightThreadsResolveAFunctionOnce) {
    NativeLibrary::Instance().SetPath(CORVEL_BRACKWATER_RECORDER);
    W::TIMER_GetTime_100ns();  // the library open, so only the name is looked up below
    const uint64_t before = NativeLibrary::Instance().Lookups();
    // Holds the eight threads until the last one arrives, so that their first calls to
    // TIMER_GetTime_ms compete for the same lookup.
    std::barrier start(8);
    std::vector<std::thread> threads;
    std::array<double, 8> results{};
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&, i] {
            start.arrive_and_wait();
            // Each thread writes its own element, so the array needs no lock; the joins come
            // before it is read.
            for (int k = 0; k < 100; ++k) results[i] = W::TIMER_GetTime_ms();
        });
    for (auto& t : threads) t.join();
    // The count rises by 1 only if nothing earlier in the process called TIMER_GetTime_ms. A new
    // test that uses it first would make this difference 0.
    EXPECT_EQ(NativeLibrary::Instance().Lookups() - before, 1u);
    for (double r : results) EXPECT_EQ(r, 1.5);
}

}  // namespace
