/*
 * Runs the helper program in processes of its own, since a stored consent flag must outlast its
 * process and an uncaught exception ends one.
 */
#include "support/Command.h"
#include "support/TempFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

namespace Framework::Extensions {
namespace {

using ::testing::HasSubstr;

std::string Helper(const std::string& arguments) {
    return std::string(CORVEL_SDK_ADAPTER_HELPER) + " " + arguments + " 2>/dev/null";
}

TEST(SdkAdapterProcessTest, ConsentGivenInOneProcessHoldsInTheNext) {
    const ::Testing::TempFolder folder;
    const std::string file = (folder / "prefs.json").string();
    // Reading before marking shows that the flag starts at 0 in a fresh folder, so the later 1
    // comes from the second process.
    EXPECT_EQ(Testing::RunCommand(Helper("read-consent " + file)).output, "0\n");
    EXPECT_EQ(Testing::RunCommand(Helper("mark-consent " + file)).status, 0);
    EXPECT_EQ(Testing::RunCommand(Helper("read-consent " + file)).output, "1\n");
}

TEST(SdkAdapterProcessTest, AnUncaughtExceptionReachesTheJavaHandlerBeforeTheProcessEnds) {
    const auto result = Testing::RunCommand(Helper("terminate") + "; echo \"exit:$?\"");
    EXPECT_THAT(result.output, HasSubstr("handleException|System.InvalidOperationException|nobody caught this|"));
    // A shell reports death by signal as 128 plus the signal number; abort raises SIGABRT, 6,
    // hence 134.
    EXPECT_THAT(result.output, HasSubstr("exit:134"));
    // The last field is the length of the handler's third argument, which must not be empty.
    EXPECT_THAT(result.output, ::testing::Not(HasSubstr("|0\n")));
}

}  // namespace
}  // namespace Framework::Extensions
