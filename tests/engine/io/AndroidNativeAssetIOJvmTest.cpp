// The reader's host built through the test process's JVM: the player's
// current activity, its asset manager, and the VM pointer.
#include "engine/io/ApkFixture.h"

#include "support/java/JvmEnvironment.h"

#include <thread>

namespace {

class AndroidNativeAssetIOJvm : public TestSupport::JvmTest {
protected:
    void TearDown() override {
        Bridge().FindClass(Java::kPlayerClassName)->CallStatic("stopActivity");
        Engine::Application::Reset();
        JvmTest::TearDown();
    }

    Testing::TempFolder mFolder;
};

TEST_F(AndroidNativeAssetIOJvm, TheHostIsBuiltFromTheRunningActivity) {
    mFolder.Write("stage/assets/a.txt", "read through the JVM's activity");
    const auto zip = Framework::Testing::RunCommand("cd " + Testing::Quote(mFolder / "stage") + " && zip -q ../app.apk assets/a.txt 2>&1");
    ASSERT_EQ(zip.status, 0) << zip.output;
    Testing::UseNativePackage(mFolder / "app.apk");
    Engine::ApplicationInfo info;
    info.streamingAssetsPath = "/apk/assets";
    Engine::Application::Configure(info);

    // No activity yet: the binding fails and says so.
    EXPECT_THROW(Framework::AndroidNativeAssetIO::MainThreadInit(), Framework::InvalidOperationException);

    const Java::JavaValue args[] = {Java::JavaValue("com.corvel.game"), Java::JavaValue(std::int32_t{7})};
    Bridge().FindClass(Java::kPlayerClassName)->CallStatic("startActivity", args);
    Framework::ThreadHelper::AutoStart();
    ASSERT_NE(Framework::AndroidNativeAssetIO::Host(), nullptr);
    EXPECT_NE(Framework::AndroidNativeAssetIO::Host()->NativeAssetMgrPtr, nullptr);

    Framework::AndroidNativeAssetIO stream("/apk/assets/a.txt");
    std::vector<std::uint8_t> buffer(100);
    const std::int32_t n = stream.Read(buffer, 0, 100);
    EXPECT_EQ(std::string(buffer.begin(), buffer.begin() + n), "read through the JVM's activity");

    // Another thread reads through the real VM's attach and detach.
    std::string elsewhere;
    std::thread([&] {
        stream.SetPosition(5);
        const std::int32_t m = stream.Read(buffer, 0, 7);
        elsewhere.assign(buffer.begin(), buffer.begin() + m);
        stream.Close();
    }).join();
    EXPECT_EQ(elsewhere, "through");
}

}  // namespace
