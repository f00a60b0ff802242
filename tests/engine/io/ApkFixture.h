#pragma once

// An application package made by `zip` from files of the test's own, the
// native reader's stand-in opened on it, and the reader's host bound through
// a fake Java bridge whose activity answers an asset manager.
#include "engine/io/AndroidNativeAssetIO.h"
#include "framework/base/Exceptions.h"
#include "engine/io/NativeAssetPlugin.h"
#include "engine/io/ThreadHelper.h"
#include "platform/engine/services/app/Application.h"
#include "platform/java/FakeJavaBridge.h"
#include "platform/java/JavaBridge.h"
#include "platform/java/JavaException.h"
#include "platform/java/JavaPlayer.h"

#include "support/Command.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Testing {

// The stand-in's own calls, reached through the library the reader loaded.
inline std::uint64_t NativeCalls(const char* function) {
    using Fn = std::uint64_t(const char*);
    return reinterpret_cast<Fn*>(Framework::NativeAssetPlugin::Resolve("NativeIO_StandIn_CallCount"))(function);
}
inline std::int64_t NativeOpenFiles() {
    using Fn = std::int64_t();
    return reinterpret_cast<Fn*>(Framework::NativeAssetPlugin::Resolve("NativeIO_StandIn_OpenFiles"))();
}
inline void SetNativeInflateLimit(std::uint64_t bytes) {
    using Fn = void(std::uint64_t);
    reinterpret_cast<Fn*>(Framework::NativeAssetPlugin::Resolve("NativeIO_StandIn_SetInflateLimit"))(bytes);
}
inline void UseNativePackage(const std::filesystem::path& archive) {
    using Fn = std::int32_t(const char*);
    const auto set = reinterpret_cast<Fn*>(Framework::NativeAssetPlugin::Resolve("NativeIO_StandIn_SetPackage"));
    ASSERT_EQ(set(archive.c_str()), 0) << archive;
}

inline std::string Quote(const std::filesystem::path& path) { return "'" + path.string() + "'"; }

class ApkFixture : public ::testing::Test {
protected:
    // Where the engine says the built-in assets lie: inside the package.
    static constexpr const char* kRoot = "/data/app/corvel/base.apk!/assets";
    static constexpr const char* kActivityType = "com.corvel.bridge.GameActivity";

    void SetUp() override {
        Java::JavaBridge::SetCurrent(&mBridge);
        mBridge.SetField(std::string(Java::kPlayerClassName), std::string(Java::kCurrentActivityField),
                         mBridge.MakeObject(kActivityType));
        mBridge.SetObjectBehaviour(kActivityType, "getAssets", [this](std::span<const Java::JavaValue>) {
            return mBridge.MakeObject("com.corvel.bridge.GameAssetManager");
        });
        Engine::ApplicationInfo info;
        info.streamingAssetsPath = kRoot;
        Engine::Application::Configure(info);
    }

    void TearDown() override {
        Java::JavaBridge::SetCurrent(nullptr);
        Engine::Application::Reset();
    }

    // Zips the files under stage/ into app.apk: the stored ones with -0,
    // the rest deflated. Binds the reader to it on this thread.
    void MakePackage(const std::vector<std::string>& stored, const std::vector<std::string>& deflated) {
        std::string command = "cd " + Quote(mFolder / "stage") + " && rm -f ../app.apk";
        if (!stored.empty()) {
            command += " && zip -q -0 ../app.apk";
            for (const auto& name : stored) command += " " + Quote(name);
        }
        if (!deflated.empty()) {
            command += " && zip -q -9 ../app.apk";
            for (const auto& name : deflated) command += " " + Quote(name);
        }
        const auto result = Framework::Testing::RunCommand(command + " 2>&1");
        ASSERT_EQ(result.status, 0) << result.output;
        UseNativePackage(mFolder / "app.apk");
        Framework::ThreadHelper::AutoStart();
        ASSERT_NE(Framework::AndroidNativeAssetIO::Host(), nullptr);
    }

    // What `unzip -p` makes of an entry.
    std::string Unzipped(const std::string& entry) const {
        const auto result = Framework::Testing::RunCommand("unzip -p " + Quote(mFolder / "app.apk") + " " + Quote(entry));
        EXPECT_EQ(result.status, 0);
        return result.output;
    }

    static std::string In(std::string_view relative) { return std::string(kRoot) + "/" + std::string(relative); }

    TempFolder mFolder;
    Java::FakeJavaBridge mBridge;
};

}  // namespace Testing
