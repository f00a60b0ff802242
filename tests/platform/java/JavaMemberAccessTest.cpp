/*
 * Exercises field reads and object-returning calls on Java members, first against a real JVM and
 * at the end against the fake bridge. The JVM tests start an activity through the player class,
 * reach it by a static field and go on from object to object: activity, package manager, package
 * information. Failed accesses must arrive as a C++ exception that carries the Java class and
 * message, and must leave the JVM usable for the next call.
 */
#include "platform/java/FakeJavaBridge.h"
#include "platform/java/JavaException.h"
#include "platform/java/JavaPlayer.h"
#include "support/java/JvmEnvironment.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>

namespace Java {
namespace {

using ::testing::HasSubstr;

// The player's activity, its package manager and the package information,
// reached as the application context reaches them.
class JavaMemberAccessJvm : public TestSupport::JvmTest {
protected:
    // The base is set up first here and torn down last below, so the player class is only called
    // in between.
    void SetUp() override {
        JvmTest::SetUp();
        mPlayer = Bridge().FindClass(kPlayerClassName);
    }
    // Undoes StartActivity, so that no current activity is left behind; the first test expects the
    // field to be null before it starts one.
    void TearDown() override {
        mPlayer->CallStatic("stopActivity");
        JvmTest::TearDown();
    }

    void StartActivity(const char* packageName, std::int32_t versionCode) {
        // The types of the values choose the Java method: a text and a 32-bit integer must match
        // its parameters.
        const std::array<JavaValue, 2> args = {packageName, versionCode};
        mPlayer->CallStatic("startActivity", args);
    }

    // Needs StartActivity first, because the field is null until then and the activity is used
    // without a check.
    JavaObject PackageManager() {
        const JavaObject activity = mPlayer->GetStaticObjectField(kCurrentActivityField);
        return activity->CallObject("getPackageManager");
    }

    std::shared_ptr<IJavaClass> mPlayer;
};

TEST_F(JavaMemberAccessJvm, ObjectsComeFromStaticFieldsAndCallsWithTextAndIntArguments) {
    EXPECT_EQ(mPlayer->GetStaticObjectField(kCurrentActivityField), nullptr);

    // The largest 32-bit integer, which has to come back from the field unchanged.
    StartActivity("com.corvel.test", 2147483647);
    const JavaObject activity = mPlayer->GetStaticObjectField(kCurrentActivityField);
    ASSERT_NE(activity, nullptr);
    EXPECT_EQ(activity->TypeName(), "com.corvel.bridge.GameActivity");
    const JavaObject packageManager = activity->CallObject("getPackageManager");
    ASSERT_NE(packageManager, nullptr);
    EXPECT_EQ(packageManager->TypeName(), "com.corvel.bridge.GamePackageManager");

    const std::array<JavaValue, 2> args = {"com.corvel.test", 0};
    const JavaObject info = packageManager->CallObject("getPackageInfo", args);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->GetIntField("versionCode"), 2147483647);

    // Null results are none; a class object is an object like any other.
    const JavaObject objectClass = activity->CallObject("getClass")->CallObject("getSuperclass");
    ASSERT_NE(objectClass, nullptr);
    EXPECT_EQ(objectClass->TypeName(), "java.lang.Class");
    // Java gives null as the superclass of java.lang.Object, so the class reached from the
    // activity's own is Object itself.
    EXPECT_EQ(objectClass->CallObject("getSuperclass"), nullptr);
}

TEST_F(JavaMemberAccessJvm, MembersThatAreNotThereOrOfAnotherKindRaise) {
    StartActivity("com.corvel.test", 7);
    const JavaObject packageManager = PackageManager();
    const std::array<JavaValue, 2> ours = {"com.corvel.test", 0};
    const JavaObject info = packageManager->CallObject("getPackageInfo", ours);
    const std::array<JavaValue, 2> other = {"com.other.game", 0};
    // The right method name with a text where the int belongs; the lookup must not convert "0".
    const std::array<JavaValue, 2> textForInt = {"com.corvel.test", "0"};
    const auto integer = Bridge().FindClass("java.lang.Integer");

    struct Case {
        const char* name;
        // Wrapped in a function so that the access runs inside the try block below and not while
        // the table is built.
        std::function<void()> access;
        const char* javaClass;
        const char* messagePart;
    };
    // The Java class tells the failures apart. A method that does not exist or does not fit the
    // arguments is a NoSuchMethodException, whereas one that exists but returns a primitive is a
    // NoSuchMethodError. A missing static field is a NoSuchFieldException, but one of a primitive
    // type is a NoSuchFieldError; reading an int field gives that error both for a missing name
    // and for another type.
    const Case cases[] = {
        {"thrown by the method", [&] { packageManager->CallObject("getPackageInfo", other); },
         "com.corvel.bridge.GamePackageManager$NameNotFoundException", "com.other.game"},
        {"no such method", [&] { packageManager->CallObject("getPackage"); }, "java.lang.NoSuchMethodException",
         "getPackage"},
        {"argument types that match no method", [&] { packageManager->CallObject("getPackageInfo", textForInt); },
         "java.lang.NoSuchMethodException", "getPackageInfo"},
        {"a method returning a primitive", [&] { info->CallObject("hashCode"); }, "java.lang.NoSuchMethodError",
         "hashCode"},
        {"no such static field", [&] { mPlayer->GetStaticObjectField("currentView"); },
         "java.lang.NoSuchFieldException", "currentView"},
        {"a primitive static field", [&] { integer->GetStaticObjectField("MAX_VALUE"); },
         "java.lang.NoSuchFieldError", "MAX_VALUE"},
        {"no such int field", [&] { info->GetIntField("versionName"); }, "java.lang.NoSuchFieldError", "versionName"},
        {"a field that is no int", [&] { info->GetIntField("packageName"); }, "java.lang.NoSuchFieldError",
         "packageName"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            c.access();
            // Reached only if the access did not throw; the failure is noted and the remaining
            // cases still run.
            ADD_FAILURE() << "no exception";
        } catch (const JavaException& e) {
            // The class must match exactly, the message only has to contain the name concerned.
            EXPECT_EQ(e.JavaClassName(), c.javaClass);
            ASSERT_TRUE(e.JavaMessage().has_value());
            EXPECT_THAT(*e.JavaMessage(), HasSubstr(c.messagePart));
        }
    }
    // JNI allows hardly any call while an exception is pending, so a plain read after all these
    // failures shows that each one was cleared.
    EXPECT_EQ(info->GetIntField("versionCode"), 7) << "nothing stays pending";
}

TEST_F(JavaMemberAccessJvm, ManyObjectCallsHoldNoLocalReferences) {
    StartActivity("com.corvel.test", 1);
    const JavaObject packageManager = PackageManager();
    const std::array<JavaValue, 2> args = {"com.corvel.test", 0};
    // Each round makes a new Java object and drops its handle at the end of the statement. A local
    // reference left behind per call would pile up to 10000 within this one native frame.
    for (int i = 0; i < 10000; ++i) {
        ASSERT_EQ(packageManager->CallObject("getPackageInfo", args)->GetIntField("versionCode"), 1);
    }
    // The fixture fails the test on any capacity warning of -Xcheck:jni.
}

// The fake has to follow the bridge's rules for null, missing and wrongly typed members, or tests
// that use it would accept code that fails on a JVM.
TEST(FakeJavaMemberAccessTest, FieldsAndObjectCallsAnswerAsSet) {
    FakeJavaBridge fake;
    const JavaObject activity = fake.MakeObject("a.Activity");
    // Fields are set by class and name alone; the same call serves a static field read through the
    // class and an int field read through an object.
    fake.SetField("a.Player", "current", activity);
    fake.SetField("a.Player", "none", nullptr);
    fake.SetField("a.Player", "count", 3);
    fake.SetField("a.Info", "code", 42);
    // The behaviour looks at its arguments, so one method can answer with an object or with null:
    // the second argument 1 gives an a.Info, 2 gives nothing.
    fake.SetObjectBehaviour("a.Activity", "info", [&](std::span<const JavaValue> args) {
        return *args[1].Int() == 1 ? fake.MakeObject("a.Info") : nullptr;
    });
    const auto player = fake.FindClass("a.Player");

    EXPECT_EQ(player->GetStaticObjectField("current"), activity);
    // A field set to null is a valid answer, while a number read as an object and a field never
    // set both throw.
    EXPECT_EQ(player->GetStaticObjectField("none"), nullptr);
    EXPECT_THROW(player->GetStaticObjectField("count"), JavaException);
    EXPECT_THROW(player->GetStaticObjectField("missing"), JavaException);

    const std::array<JavaValue, 2> args = {"x", 1};
    const JavaObject info = activity->CallObject("info", args);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->GetIntField("code"), 42);
    EXPECT_THROW(info->GetIntField("other"), JavaException);
    const std::array<JavaValue, 2> otherArgs = {"x", 2};
    EXPECT_EQ(activity->CallObject("info", otherArgs), nullptr);
    // Unlike a missing field, an object method without a behaviour answers null and does not
    // throw.
    EXPECT_EQ(activity->CallObject("unset"), nullptr);

    const auto calls = fake.TakeCalls();
    // The three CallObject calls, including the one without a behaviour; field reads leave no
    // entry.
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].className, "a.Activity");
    EXPECT_EQ(calls[0].method, "info");
    EXPECT_TRUE(calls[0].returnsObject);
    EXPECT_FALSE(calls[0].isStatic);
    EXPECT_EQ(*calls[0].args[1].Int(), 1);
}

}  // namespace
}  // namespace Java
