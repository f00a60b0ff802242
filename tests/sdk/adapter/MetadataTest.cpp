/*
 * Builds the device metadata JSON from a fake SystemInfo and checks its member order, values,
 * rounding and failure result. A test fills a SystemInfo, installs it through a provider and calls
 * BuildMetadataJson. Most results are then read back by the jq command line tool, so the text is
 * judged by an independent JSON parser and jq has to be installed.
 */
#include "sdk/adapter/Metadata.h"

#include "platform/device/FakeSystemInfoProvider.h"
#include "support/Command.h"
#include "support/RecordingLogHelper.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

namespace Framework::Extensions {
namespace {

using Engine::Device::SystemInfo;

class MetadataTest : public ::testing::Test {
protected:
    // The provider is global to the process, so it is removed here to keep one test's device out
    // of the next.
    void TearDown() override { SystemInfo::SetProvider(nullptr); }

    // The numbers differ from one another where possible, so that two swapped members show up in
    // the comparison.
    static SystemInfo Device() {
        SystemInfo info;
        info.engineVersion = "2022.3.8f1";
        info.isDebugBuild = true;
        info.processorType = "ARM64 FP ASIMD";
        info.processorCount = 8;
        info.processorFrequencyMhz = 2841;
        info.systemMemoryMb = 7621;
        info.graphicsMemoryMb = 2048;
        info.graphicsDeviceId = 1234;
        info.graphicsDeviceVendorId = 5143;
        info.graphicsDeviceName = "Adreno (TM) 650";
        info.graphicsDeviceVendor = "Qualcomm";
        info.graphicsDeviceVersion = "OpenGL ES 3.2";
        info.graphicsDeviceType = Engine::Device::GraphicsDeviceType::Vulkan;
        info.graphicsShaderLevel = 50;
        info.supportedRenderTargetCount = 8;
        info.copyTextureSupport = Engine::Device::CopyTextureSupport::Basic |
                                  Engine::Device::CopyTextureSupport::TextureToRenderTexture;
        info.maxTextureSize = 16384;
        info.screenWidth = 2400;
        info.screenHeight = 1080;
        // 402.5 has an exact binary form, so it is written as 402.5 with no float tail.
        info.screenDpi = 402.5f;
        info.screenRefreshRateHz = 120;
        return info;
    }

    // jq's answer to `filter` over the metadata of `info`.
    std::string Jq(const SystemInfo& info, const std::string& filter) {
        SystemInfo::SetProvider(std::make_shared<Engine::Device::FakeSystemInfoProvider>(info));
        const auto file = folder / "metadata.json";
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before jq opens it.
        std::ofstream(file) << SDKAdapter::MetadataBuilder::BuildMetadataJson();
        // The filter stands between single quotes in the shell command and so must not contain one
        // itself. With -c each result is one line, which is why the expected texts end in a
        // newline.
        const auto result = Testing::RunCommand("jq -c '" + filter + "' " + file.string());
        EXPECT_EQ(result.status, 0) << filter;
        return result.output;
    }

    ::Testing::TempFolder folder;
};

TEST_F(MetadataTest, MembersComeInTheirOrderWithTheirValues) {
    // keys_unsorted keeps the order of the document, whereas jq's keys would sort the names and
    // hide a change of order.
    EXPECT_EQ(Jq(Device(), "keys_unsorted | join(\",\")"),
              "\"uv,idb,pt,pc,pf,sms,gms,gdid,gdvid,gdn,gdv,gdver,gdt,gsl,grtc,gcts,gmts,ss,sdpi,srr\"\n");
    // Enums are written as numbers: Vulkan comes out as 3, and the two copy flags combined as 9.
    EXPECT_EQ(Jq(Device(), "[.uv, .idb, .pc, .pf, .sms, .gms, .gdid, .gdvid, .gdn, .gdt, .gsl, .grtc, .gcts, .gmts]"),
              R"(["2022.3.8f1",true,8,2841,7621,2048,1234,5143,"Adreno (TM) 650",3,50,8,9,16384])"
              "\n");
    EXPECT_EQ(Jq(Device(), "[.ss, .sdpi, .srr]"), "[\"2400x1080\",402.5,120]\n");
}

TEST_F(MetadataTest, RefreshRateRoundsHalvesToEven) {
    const std::pair<double, const char*> cases[] = {
        {59.5, "60"}, {60.5, "60"}, {61.5, "62"}, {59.94, "60"}, {59.4, "59"}, {0, "0"},
    };
    // The ties are 59.5, 60.5 and 61.5: 60.5 goes down to 60 while 61.5 goes up to 62. Rounding
    // halves up would give 61 for 60.5. The values 59.94 and 59.4 simply go to the nearest whole
    // number.
    for (const auto& [hertz, expected] : cases) {
        SystemInfo info = Device();
        info.screenRefreshRateHz = hertz;
        EXPECT_EQ(Jq(info, ".srr"), std::string(expected) + "\n") << hertz;
    }
}

TEST_F(MetadataTest, UnwritableMetadataGivesTheEmptyTextAndAnError) {
    Testing::ScopedRecordingLog recording;
    SystemInfo info = Device();
    // The bytes 0xFF and 0xFE cannot occur in UTF-8, so the text cannot be written as JSON.
    info.graphicsDeviceName = "\xff\xfe broken";
    SystemInfo::SetProvider(std::make_shared<Engine::Device::FakeSystemInfoProvider>(info));

    EXPECT_EQ(SDKAdapter::MetadataBuilder::BuildMetadataJson(), "");
    const auto entries = recording.Sink().Entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].level, LogLevel::Error);
    // rfind with position 0 matches only at the start, so this compares the prefix and leaves the
    // library's own error text open.
    EXPECT_EQ(entries[0].message.rfind("Failed to generate Engine-specific metadata for Crashlytics due to: ", 0), 0u);
}

}  // namespace
}  // namespace Framework::Extensions
