/*
 * Checks the native library from outside: which symbols it exports, and how its handles behave
 * when they are stale, zero or made up. The export test compares the output of nm with the list of
 * entry points in both directions. The handle tests register a C callback that collects the
 * library's reports, and then provoke one report per bad call.
 */
#include "platform/native/brackwater/Brackwater.h"

#include "support/Command.h"

#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Global because the callback is a plain function pointer with no room for a context; SetUp
// empties it so that tests do not see each other's reports.
std::vector<std::string> gReports;

void RecordReport(const char* s1, const char* s2, const char*, const char*) {
    gReports.push_back(std::string(s1) + ": " + s2);
}

// Blank lines are dropped, and the set makes order and repeats irrelevant to the comparison.
std::set<std::string> Lines(const std::string& text) {
    std::set<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) lines.insert(line);
    return lines;
}

TEST(BrackwaterLibrary, ExportsExactlyTheListedNames) {
    const auto nm = Framework::Testing::RunCommand("nm -D --defined-only --format=posix '" CORVEL_BRACKWATER_LIBRARY
                                                   "' | cut -d' ' -f1");
    ASSERT_EQ(nm.status, 0);
    const auto exported = Lines(nm.output);
    std::ifstream listFile(CORVEL_BRACKWATER_ENTRY_POINTS);
    std::stringstream listText;
    listText << listFile.rdbuf();
    auto allowed = Lines(listText.str());
    // Guards against a list that could not be read, which would otherwise look like an empty one.
    // The folder setter is added after the count because it is not among the 85.
    ASSERT_EQ(allowed.size(), 85u);
    allowed.insert("BRACKWATER_SetDataFolder");
    for (const auto& name : exported) EXPECT_TRUE(allowed.count(name)) << name << " is exported but not listed";
    for (const auto& name : allowed) EXPECT_TRUE(exported.count(name)) << name << " is listed but not exported";
}

class BrackwaterHandles : public ::testing::Test {
protected:
    void SetUp() override {
        gReports.clear();
        SetCPPCallback_String_4(&RecordReport);
    }
    void TearDown() override { SetCPPCallback_String_4(nullptr); }
};

TEST_F(BrackwaterHandles, UnknownStaleAndDoubleReleasedHandlesDoNothingAndAreReported) {
    const std::array<uint8_t, 4> map{};
    const uint64_t field = FlowField_Create(map.data(), 4, 2, 2, 0, 0);
    ASSERT_NE(field, 0u);
    FlowField_Destory(field);
    EXPECT_TRUE(gReports.empty());

    FlowField_Destory(field);
    EXPECT_EQ(FlowField_GetValue(field), 0u);
    EXPECT_EQ(FlowField_GetVector(0), 0u);
    FlowField_Destory(0x1234567800000001ull);
    // One report each for the second release, the read of the released handle, the zero handle and
    // the invented one. The first, proper release added none.
    EXPECT_EQ(gReports.size(), 4u);
    EXPECT_EQ(gReports.at(0), "FlowField_Destory: unknown or released handle");

    // The slot is reused under a new generation; the old handle stays dead.
    const uint64_t again = FlowField_Create(map.data(), 4, 2, 2, 1, 1);
    ASSERT_NE(again, 0u);
    EXPECT_NE(again, field);
    EXPECT_EQ(FlowField_GetValue(field), 0u);
    EXPECT_NE(FlowField_GetValue(again), 0u);
    FlowField_Destory(again);
}

TEST_F(BrackwaterHandles, NoCallbackNoReport) {
    SetCPPCallback_String_4(nullptr);
    FlowField_Destory(99);
    EXPECT_TRUE(gReports.empty());
}

}  // namespace
