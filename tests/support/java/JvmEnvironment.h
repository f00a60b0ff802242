#pragma once

#include "platform/java/IJavaClass.h"
#include "platform/java/JniJavaBridge.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace TestSupport {

// The test process's one JVM, embedded with -Xcheck:jni and the platform
// SDK's double on its class path. It starts before the first test, and only
// when a selected suite ends in "Jvm", so the other suites of a program run
// without it (the sanitizer builds run only those). Its console output is
// captured through the JVM's vfprintf hook.
class JvmEnvironment final : public ::testing::Environment {
public:
    static Java::JniJavaBridge& Bridge();
    // The JVM's console output since the last take.
    static std::string TakeOutput();

    void SetUp() override;
    void TearDown() override;
};

// One recorded call of the SDK double: the method, then each argument as
// Java saw it (none for Java null).
using SdkCall = std::vector<std::optional<std::string>>;

// Base of the Jvm suites: installs the JVM's bridge as the process's bridge,
// starts each test with a fresh SDK double, and fails a test during which
// the JVM printed a warning.
class JvmTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    static Java::JniJavaBridge& Bridge() { return JvmEnvironment::Bridge(); }
    // The double's control class.
    static Java::IJavaClass& SdkDouble();
    // Waits until the double's SDK thread is idle, then takes its recorded calls.
    static std::vector<SdkCall> TakeSdkCalls();
};

}  // namespace TestSupport
