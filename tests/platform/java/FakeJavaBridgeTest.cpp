/*
 * Pins down how the in-memory Java bridge stands in for a JVM, so that tests built on it can rely
 * on its rules. Behaviours set per class and method answer the calls, calls are kept in order
 * until taken, and the test itself plays the Java side by calling proxies and sending messages.
 */
#include "platform/java/FakeJavaBridge.h"

#include "platform/java/JavaException.h"

#include <gtest/gtest.h>

#include <array>

namespace Java {
namespace {

TEST(FakeJavaBridgeTest, RecordsCallsAndAnswersThroughBehaviours) {
    FakeJavaBridge fake;
    fake.SetBehaviour("a.B", "get", [](std::span<const JavaValue> args) { return *args[0].Text() + "!"; });
    fake.SetBehaviour("a.B", "fail", [](auto) -> std::optional<std::string> {
        throw JavaException("java.lang.IllegalStateException", "no");
    });
    const auto type = fake.FindClass("a.B");

    const std::array<JavaValue, 2> args = {"x", nullptr};
    EXPECT_EQ(type->CallStaticText("get", args), "x!");
    // A method without a behaviour gives no text instead of throwing, and the call is recorded all
    // the same.
    EXPECT_EQ(type->CallStaticText("other"), std::nullopt);
    type->CallStatic("get", args);  // a void call drops what the behaviour returns
    EXPECT_THROW(type->CallStatic("fail"), JavaException);

    const auto calls = fake.TakeCalls();
    // Four, because the call whose behaviour threw is recorded as well.
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0].className, "a.B");
    EXPECT_EQ(calls[0].method, "get");
    EXPECT_TRUE(calls[0].returnsText);
    ASSERT_EQ(calls[0].args.size(), 2u);
    EXPECT_EQ(*calls[0].args[0].Text(), "x");
    EXPECT_TRUE(calls[0].args[1].IsNull());
    EXPECT_FALSE(calls[2].returnsText);
    // Taking the calls empties the record, so each check sees only what came after the last one.
    EXPECT_TRUE(fake.TakeCalls().empty());

    fake.RemoveClass("a.Gone");
    EXPECT_THROW(fake.FindClass("a.Gone"), JavaException);
}

TEST(FakeJavaBridgeTest, PlaysJavaForProxiesMessagesAndObjects) {
    FakeJavaBridge fake;
    std::vector<std::string> seen;
    JavaObject proxy = fake.CreateProxy("a.Listener", [&](std::string_view method, std::span<const JavaValue> args) {
        seen.push_back(std::string(method) + ":" + (args.empty() ? "" : (*args[0].Object())->TypeName()));
    });
    EXPECT_EQ(proxy->TypeName(), "a.Listener");
    const std::array<JavaValue, 1> args = {fake.MakeObject("a.Callback")};
    // Proxies are addressed by number, 0 being the first created.
    EXPECT_TRUE(fake.CallProxy(0, "onEvent", args));
    proxy.reset();
    // Dropping the last reference ends the proxy: the call is turned down and the handler does not
    // run, which is why `seen` keeps a single entry. Its interface name can still be asked for.
    EXPECT_FALSE(fake.CallProxy(0, "onEvent", args));
    EXPECT_EQ(seen, std::vector<std::string>{"onEvent:a.Callback"});
    EXPECT_EQ(fake.ProxyInterface(0), "a.Listener");

    (*args[0].Object())->Call("onConfirm");
    const auto calls = fake.TakeCalls();
    // Calls into the proxy are not recorded; the one entry is onConfirm on the object.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].className, "a.Callback");
    EXPECT_FALSE(calls[0].isStatic);

    // A message sent before a receiver is set is reported as undelivered.
    EXPECT_FALSE(fake.SendMessage("NativeCallBack", "InitResult", "{}"));
    std::string received;
    fake.SetMessageReceiver([&](std::string_view object, std::string_view method, std::string_view text) {
        received = std::string(object) + "." + std::string(method) + "(" + std::string(text) + ")";
    });
    EXPECT_TRUE(fake.SendMessage("NativeCallBack", "InitResult", "{}"));
    EXPECT_EQ(received, "NativeCallBack.InitResult({})");

    {
        // The attachment counts for as long as this object lives, so leaving the block gives it
        // back.
        const ThreadAttachment attachment = fake.AttachCurrentThread();
        EXPECT_EQ(fake.ActiveAttachments(), 1);
    }
    EXPECT_EQ(fake.ActiveAttachments(), 0);
}

}  // namespace
}  // namespace Java
