/*
 * Embeds one JVM for the whole test program and gives each Jvm test a clean start on it. The
 * environment's SetUp creates the bridge and looks up the double's class, which the fixtures then
 * share through globals. The JVM's output gathers in one buffer that TakeOutput empties, so each
 * check sees just what was printed since the previous take.
 */
#include "support/java/JvmEnvironment.h"

#include "platform/java/JavaBridge.h"
#include "platform/java/JavaClassPaths.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <mutex>
#include <utility>

namespace TestSupport {

namespace {

std::mutex gOutputMutex;
std::string gOutput;
std::unique_ptr<Java::JniJavaBridge> gBridge;
std::shared_ptr<Java::IJavaClass> gSdkDouble;

// Filters are already applied when the environments are set up, so should_run tells whether a
// suite has a selected test.
bool AnyJvmSuiteSelected() {
    const ::testing::UnitTest& unit = *::testing::UnitTest::GetInstance();
    for (int i = 0; i < unit.total_test_suite_count(); ++i) {
        const ::testing::TestSuite& suite = *unit.GetTestSuite(i);
        const std::string_view name = suite.name();
        if (suite.should_run() && name.ends_with("Jvm")) return true;
    }
    return false;
}

bool MentionsWarning(std::string text) {
    // The unsigned char parameter matters: std::tolower is undefined for negative char values
    // other than EOF.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text.find("warning") != std::string::npos;
}

}  // namespace

Java::JniJavaBridge& JvmEnvironment::Bridge() {
    if (!gBridge) throw std::logic_error("The test JVM runs only for suites whose names end in Jvm.");
    return *gBridge;
}

std::string JvmEnvironment::TakeOutput() {
    std::lock_guard lock(gOutputMutex);
    return std::exchange(gOutput, {});
}

void JvmEnvironment::SetUp() {
    if (!AnyJvmSuiteSelected()) return;
    Java::JniJavaBridge::Options options;
    options.classPath = {Java::JavaClassPaths::SdkDouble()};
    options.vmOptions = {"-Xcheck:jni"};
    options.output = [](std::string_view text) {
        std::lock_guard lock(gOutputMutex);
        gOutput += text;
    };
    gBridge = Java::JniJavaBridge::Embed(std::move(options));
    gSdkDouble = gBridge->FindClass("com.corvel.sdkdouble.SdkDouble");
}

void JvmEnvironment::TearDown() {
    if (!gBridge) return;
    // The teardown order matters: the process lets go of the bridge first, then the class obtained
    // from it is dropped, then the bridge itself.
    Java::JavaBridge::SetCurrent(nullptr);
    gSdkDouble.reset();
    gBridge.reset();
    // Taken after the bridge is gone, so that text printed during shutdown is included.
    const std::string output = TakeOutput();
    EXPECT_FALSE(MentionsWarning(output)) << "The JVM printed, while stopping:\n" << output;
}

void JvmTest::SetUp() {
    Java::JavaBridge::SetCurrent(&Bridge());
    SdkDouble().CallStatic("reset");
    // Discards output from before the test body, including that of the reset, so it is not blamed
    // on this test.
    JvmEnvironment::TakeOutput();
}

void JvmTest::TearDown() {
    const std::string output = JvmEnvironment::TakeOutput();
    EXPECT_FALSE(MentionsWarning(output)) << "The JVM printed:\n" << output;
    Java::JavaBridge::SetCurrent(nullptr);
}

Java::IJavaClass& JvmTest::SdkDouble() {
    // Called for its exception: without a JVM, gSdkDouble is null and must not be dereferenced.
    Bridge();
    return *gSdkDouble;
}

std::vector<SdkCall> JvmTest::TakeSdkCalls() {
    SdkDouble().CallStatic("awaitIdle");
    const std::optional<std::string> text = SdkDouble().CallStaticText("takeCalls");
    std::vector<SdkCall> calls;
    // The text is an array of calls, each an array of strings or nulls: [["open","a",null]]
    // becomes one SdkCall holding "open", "a" and an empty optional. A missing text makes value()
    // throw.
    for (const auto& call : nlohmann::json::parse(text.value())) {
        SdkCall& out = calls.emplace_back();
        for (const auto& item : call) {
            out.push_back(item.is_null() ? std::nullopt : std::optional<std::string>(item.get<std::string>()));
        }
    }
    return calls;
}

// gtest owns the environments it is given.
[[maybe_unused]] ::testing::Environment* const kJvmEnvironment =
    ::testing::AddGlobalTestEnvironment(new JvmEnvironment);

}  // namespace TestSupport
