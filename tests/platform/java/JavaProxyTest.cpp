/*
 * Checks that a C++ proxy gets its Java object on first use, receives Java's calls while it lives,
 * and needs shared ownership to work at all. The fixture installs a fake bridge as the current
 * one, a Recorder asks for its Java object, and CallProxy on the fake then plays the Java caller.
 * Calls that arrive become text in a list owned by the fixture, so the list can still be read
 * after the proxy is gone.
 */
#include "platform/java/JavaProxy.h"

#include "framework/base/Exceptions.h"
#include "platform/java/FakeJavaBridge.h"
#include "platform/java/JavaBridge.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace Java {
namespace {

using ::testing::ElementsAre;

class Recorder final : public JavaProxy {
public:
    explicit Recorder(std::vector<std::string>& calls) : JavaProxy("com.example.Listener"), mCalls(calls) {}

protected:
    void Invoke(std::string_view method, std::span<const JavaValue> args) override {
        if (method == "fail") throw Framework::InvalidOperationException("refused");
        // Only the first argument is written. The empty check has to come before args[0] is
        // touched; a missing or non-text argument leaves the brackets empty.
        mCalls.push_back(std::string(method) + "(" + (args.empty() || !args[0].Text() ? "" : *args[0].Text()) + ")");
    }

private:
    std::vector<std::string>& mCalls;
};

class JavaProxyTest : public ::testing::Test {
protected:
    void SetUp() override { JavaBridge::SetCurrent(&java); }
    void TearDown() override { JavaBridge::SetCurrent(nullptr); }

    FakeJavaBridge java;
    std::vector<std::string> calls;
};

TEST_F(JavaProxyTest, JavasCallsReachTheProxyWhileItLives) {
    auto proxy = std::make_shared<Recorder>(calls);
    EXPECT_EQ(java.ProxyCount(), 0u);  // made on first use
    const JavaObject object = proxy->GetJavaObject();
    EXPECT_EQ(proxy->GetJavaObject(), object);
    ASSERT_EQ(java.ProxyCount(), 1u);
    EXPECT_EQ(java.ProxyInterface(0), "com.example.Listener");
    EXPECT_EQ(object->TypeName(), "com.example.Listener");

    const std::vector<JavaValue> args = {"a"};
    EXPECT_TRUE(java.CallProxy(0, "onEvent", args));
    EXPECT_THROW(java.CallProxy(0, "fail"), Framework::InvalidOperationException);
    EXPECT_THAT(calls, ElementsAre("onEvent(a)"));

    // Java may hold its object longer than C++ holds the proxy.
    proxy.reset();
    // Still true, because `object` keeps the Java side in existence, yet the list below stays as
    // it was: the call is accepted and dropped.
    EXPECT_TRUE(java.CallProxy(0, "onEvent", args));
    EXPECT_THAT(calls, ElementsAre("onEvent(a)"));
}

TEST_F(JavaProxyTest, TheJavaObjectDoesNotKeepTheProxyAlive) {
    auto proxy = std::make_shared<Recorder>(calls);
    const std::weak_ptr<Recorder> watch = proxy;
    JavaObject object = proxy->GetJavaObject();
    proxy.reset();
    EXPECT_TRUE(watch.expired());
    object.reset();
    // Once the last JavaObject is gone as well, the call reports false instead of being quietly
    // accepted.
    EXPECT_FALSE(java.CallProxy(0, "onEvent"));
}

TEST_F(JavaProxyTest, AProxyNotHeldBySharedPointerIsRefused) {
    Recorder proxy(calls);
    // A stack object has no shared owner. The refusal has to come before the bridge is asked for
    // anything, so the count stays 0.
    EXPECT_THROW(proxy.GetJavaObject(), Framework::InvalidOperationException);
    EXPECT_EQ(java.ProxyCount(), 0u);
}

}  // namespace
}  // namespace Java
