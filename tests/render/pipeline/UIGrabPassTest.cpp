/*
 * Checks the feature that copies the image of the camera tagged UICamera into a texture, blurred
 * or at full size. The renderer gets the feature on activation, frames are rendered, and the tests
 * read both the recorded commands of the camera and the output texture. They also cover what
 * becomes of the last grab when no camera qualifies, and when the textures are released.
 */
#include "platform/render/RenderFixture.h"
#include "render/RegisterRenderTypes.h"
#include "render/pipeline/grab/UIGrabPassFeature.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace RenderPipelineExtensions {
namespace {

using namespace Engine::Rendering;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

class UIGrabPassTest : public Testing::RenderFixture {
protected:
    void SetUp() override {
        RenderFixture::SetUp();
        RegisterRenderTypes();
        feature = std::make_shared<UIGrabPassFeature>();
        feature->settings.blurMat = std::make_shared<Engine::Material>("blur", "Hidden/UIBlur");
        Activate({feature});
        ui = &NewCamera("ui", 1, "UICamera");
    }
    // Lists blits as source>target#pass, in recorded order. Only those with the blur material
    // count, so blits made by the rest of the pipeline stay out of the list.
    std::vector<std::string> GrabBlits(const CameraRecord& record) const {
        std::vector<std::string> blits;
        for (const Command* blit : Of(record, CommandType::Blit)) {
            if (blit->material == feature->settings.blurMat.get())
                blits.push_back(blit->source.Name() + ">" + blit->target.Name() + "#" + std::to_string(blit->pass));
        }
        return blits;
    }

    std::shared_ptr<UIGrabPassFeature> feature;
    Engine::Camera* ui = nullptr;
};

TEST_F(UIGrabPassTest, TheUICameraIsGrabbedBlurredAfterPostProcessing) {
    EXPECT_EQ(UIGrabPassFeature::Instance(), feature.get());
    Frames();
    const CameraRecord& record = CameraNamed("ui");
    EXPECT_THAT(GrabBlits(record), ElementsAre("_CameraColorAttachmentA>_UIGrabPassVerticalBlurredRT#2",
                                               "_UIGrabPassVerticalBlurredRT>_UIGrabPassHorizontalBlurredRT#0",
                                               "_UIGrabPassHorizontalBlurredRT>_UIBlurRT#1"));
    EXPECT_THAT(record.passes, ElementsAre("DrawOpaqueObjects", "DrawTransparentObjects", "UI Grab Pass", "FinalBlit"));
    // Half the camera's size, no depth, 8-bit RGBA, bilinear.
    for (const Command* get : Of(record, CommandType::GetTemporaryRT)) {
        // The list holds every temporary recorded for the camera, and the size and format below
        // are rules for the grab's own only.
        if (ShaderProperty::NameOf(get->nameId).starts_with("_UIGrabPass")) {
            EXPECT_EQ(get->descriptor.width, 540);
            EXPECT_EQ(get->descriptor.height, 960);
            EXPECT_EQ(get->descriptor.depthBufferBits, 0);
            EXPECT_EQ(get->descriptor.colorFormat, Engine::RenderTextureFormat::ARGB32);
            EXPECT_EQ(get->filter, Engine::FilterMode::Bilinear);
        }
    }
    EXPECT_THAT(record.unreleasedTemporaries, IsEmpty());
    const auto output = feature->GetOutputRT();
    EXPECT_EQ(output->Name(), "_UIBlurRT");
    // The output has its own size, apart from the 540 x 960 temporaries, so the last blit also
    // shrinks the image.
    EXPECT_EQ(output->Width(), 360);
    EXPECT_EQ(output->Height(), 640);
    EXPECT_EQ(output->Descriptor().colorFormat, Engine::RenderTextureFormat::RGB565);
    EXPECT_EQ(output->LastWriteFrame(), Engine::Time::FrameCount());
}

TEST_F(UIGrabPassTest, WithoutBlurTheNextFrameCopiesAtFullSize) {
    Frames();
    feature->BlurEnable(false);
    Frames();
    const CameraRecord& record = CameraNamed("ui");
    EXPECT_THAT(GrabBlits(record), ElementsAre("_CameraColorAttachmentA>_UIFullRT#3"));
    for (const Command* get : Of(record, CommandType::GetTemporaryRT))
        EXPECT_FALSE(ShaderProperty::NameOf(get->nameId).starts_with("_UIGrabPass"));
    const auto output = feature->GetOutputRT();
    EXPECT_EQ(output->Name(), "_UIFullRT");
    EXPECT_EQ(output->Width(), 720);
    EXPECT_EQ(output->Height(), 1280);
    // The first frame was blurred and wrote the other texture, so this one has been written once,
    // by the second frame.
    EXPECT_EQ(output->WriteCount(), 1);
}

TEST_F(UIGrabPassTest, OtherCamerasAreNotGrabbedAndTheLastGrabStays) {
    Frames();
    // Noted before the tag is removed: after two more frames the output must still carry this
    // frame number, as nothing wrote over it.
    const std::int64_t grabbed = Engine::Time::FrameCount();
    Settings(*ui).SetTag("Untagged");
    NewCamera("world", 0, "MainCamera");
    Frames(2);
    EXPECT_THAT(GrabBlits(CameraNamed("ui")), IsEmpty());
    EXPECT_THAT(GrabBlits(CameraNamed("world")), IsEmpty());
    EXPECT_EQ(feature->GetOutputRT()->LastWriteFrame(), grabbed);
    EXPECT_TRUE(feature->GetOutputRT()->IsCreated());
}

TEST_F(UIGrabPassTest, DisposeClearsTheInstanceAndReleasesBothTextures) {
    // Counted while the feature's two textures exist. Create releases that pair and makes a new
    // one, so the count is the same; dropping the asset releases both, which gives created - 2.
    const int created = Engine::RenderTexture::CreatedCount();
    const auto blurred = feature->GetOutputRT();
    feature->Create();  // made again: the previous pair goes
    EXPECT_FALSE(blurred->IsCreated());
    EXPECT_EQ(Engine::RenderTexture::CreatedCount(), created);

    RenderPipeline::SetActiveAsset(nullptr);
    EXPECT_EQ(UIGrabPassFeature::Instance(), nullptr);
    EXPECT_EQ(Engine::RenderTexture::CreatedCount(), created - 2);
    EXPECT_EQ(feature->GetOutputRT(), nullptr);
}

}  // namespace
}  // namespace RenderPipelineExtensions
