/*
 * Renders frames with one optional renderer feature or volume effect at a time and checks the
 * commands recorded for a camera. The fixture provides a camera, a renderer named hero and the
 * shaders that the features look for. A test configures a feature, hands it to Activate, calls
 * Frames and then reads the camera's record, either whole or cut down to one named sample. The
 * settings have to be in place before Activate, because passes and warnings already exist when it
 * returns. The last test makes the features' draws throw and checks that samples and command
 * buffers are still closed properly.
 */
#include "render/pipeline/PassRecords.h"

#include "platform/engine/object/SceneObject.h"
#include "platform/render/Volume.h"
#include "render/RegisterRenderTypes.h"
#include "render/pipeline/grab/CustomGrabPassFeature.h"
#include "render/pipeline/DepthNormalsFeature.h"
#include "render/pipeline/post/HKFXAA.h"
#include "render/pipeline/HeroBoardFeature.h"
#include "render/pipeline/objects/RenderSceneUIObjects.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

namespace RenderPipelineExtensions {
namespace {

using namespace Engine::Rendering;
using namespace RenderPipelineExtensions::Testing;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Not;

// Writes each blit as "source>target#pass". The strings are built while the commands are alive, so
// a caller may pass a temporary Sample result and keep the list.
std::vector<std::string> BlitsOf(const std::vector<Command>& commands) {
    std::vector<std::string> blits;
    for (const Command* blit : OfType(commands, CommandType::Blit))
        blits.push_back(blit->source.Name() + ">" + blit->target.Name() + "#" + std::to_string(blit->pass));
    return blits;
}

// A command can refer to a texture by property id or by render target, so both are compared. An id
// of 0 counts as no name and is not looked up.
bool Names(const Command& c, const std::string& name) {
    return (c.nameId != 0 && ShaderProperty::NameOf(c.nameId) == name) || c.target.Name() == name;
}

class ExtraFeaturesTest : public Engine::Rendering::Testing::RenderFixture {
protected:
    void SetUp() override {
        RenderFixture::SetUp();
        RegisterRenderTypes();
        asset->supportsMainLightShadows = false;
        // One shader carries several pass tags, so the same hero renderer can be picked up both by
        // the HeroBoard draw and by the grab feature's Refract draw.
        Engine::Shader::Add(std::make_shared<Engine::Shader>(
            "Hero", std::vector<std::string>{}, std::vector<std::string>{"HeroBoard", "Refract", "UniversalForwardLayer3"}));
        Engine::Shader::Add(std::make_shared<Engine::Shader>("Blur", std::vector<std::string>{"_BlurAmount"}));
        hero = std::make_shared<Engine::Material>("hero", "Hero");
        NewRenderer("hero", 2, hero);
        camera = &NewCamera("cam");
    }
    void TearDown() override {
        Engine::Shader::Remove("Blur");
        RenderFixture::TearDown();
    }
    // Matches on a part of the message and ignores other log types, so an error with the same text
    // does not count.
    int WarningsContaining(const std::string& text) const {
        return static_cast<int>(std::count_if(console.begin(), console.end(), [&](const Message& m) {
            return m.type == Engine::LogType::Warning && m.condition.find(text) != std::string::npos;
        }));
    }
    // Returns a feature that is not active yet, so a test can still change its fields before
    // Activate. Event keeps its default.
    std::shared_ptr<HeroBoardFeature> BlurredHero(int iterations) {
        auto feature = std::make_shared<HeroBoardFeature>();
        feature->UseBlur = true;
        feature->BlurShader = Engine::Shader::Find("Blur");
        feature->BlurIterations = iterations;
        feature->BlurAmount = 2.5f;
        return feature;
    }

    // Shared by the renderers that tests add, so changing its render queue moves all of them at
    // once.
    std::shared_ptr<Engine::Material> hero;
    Engine::Camera* camera = nullptr;
};

TEST_F(ExtraFeaturesTest, DepthNormalsOnlyForCamerasWhoseRendererListsIt) {
    // Adds a second renderer entry for the camera that selects index 1. The feature is not listed
    // there, which makes that camera the counterexample at the end.
    asset->rendererDataList.push_back(std::make_shared<RendererData>());
    auto feature = std::make_shared<DepthNormalsFeature>();
    Activate({feature});
    Engine::Camera& other = NewCamera("other", 1);
    Settings(other).SetRendererIndex(1);
    Frames();

    const CameraRecord& record = CameraNamed("cam");
    EXPECT_THAT(record.passes, Contains("DepthNormals Prepass"));
    const auto takes = Of(record, CommandType::GetTemporaryRT);
    auto take = std::find_if(takes.begin(), takes.end(), [](const Command* c) {
        return ShaderProperty::NameOf(c->nameId) == "_CameraDepthNormalsTexture";
    });
    // Stops the test here, because the following checks dereference the iterator.
    ASSERT_NE(take, takes.end());
    EXPECT_EQ((*take)->descriptor.colorFormat, Engine::RenderTextureFormat::ARGB32);
    EXPECT_EQ((*take)->descriptor.depthBufferBits, 32);
    EXPECT_EQ((*take)->descriptor.width, 1080);
    EXPECT_EQ((*take)->filter, Engine::FilterMode::Point);
    const Command* target = TargetBefore(record, "DepthNormals Prepass");
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->target.Name(), "_CameraDepthNormalsTexture");
    // Finds the first clear after the target was set. Comparing addresses gives the command order
    // because target points into the same contiguous vector.
    const auto clear = std::find_if(record.commands.begin(), record.commands.end(),
                                    [&](const Command& c) { return &c > target && c.type == CommandType::ClearRenderTarget; });
    ASSERT_NE(clear, record.commands.end());
    EXPECT_EQ(clear->clearFlags, ClearColor | ClearDepth | ClearStencil);
    EXPECT_EQ(clear->color, (Engine::Color{0, 0, 0, 1}));

    // Sample returns a copy, which must stay in a named variable while the pointers in draws and
    // globals are used.
    const std::vector<Command> sample = Sample(record, "DepthNormals Prepass");
    const auto draws = OfType(sample, CommandType::DrawRenderers);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_THAT(draws[0]->draw->shaderTags, ElementsAre("DepthOnly"));
    EXPECT_EQ(draws[0]->draw->renderQueueRange, RenderQueueRange::opaque());
    EXPECT_EQ(draws[0]->draw->perObjectData, PerObjectNone);
    ASSERT_NE(draws[0]->draw->overrideMaterial, nullptr);
    EXPECT_EQ(draws[0]->draw->overrideMaterial->ShaderName(), "Hidden/Internal-DepthNormalsTexture");
    const auto globals = OfType(sample, CommandType::SetGlobalTexture);
    ASSERT_EQ(globals.size(), 1u);
    EXPECT_EQ(ShaderProperty::NameOf(globals[0]->nameId), "_CameraDepthNormalsTexture");
    const auto releases = Of(record, CommandType::ReleaseTemporaryRT);
    EXPECT_TRUE(std::any_of(releases.begin(), releases.end(), [](const Command* c) {
        return ShaderProperty::NameOf(c->nameId) == "_CameraDepthNormalsTexture";
    }));
    EXPECT_THAT(record.unreleasedTemporaries, IsEmpty());
    EXPECT_EQ(Engine::RenderTexture::TemporariesInUse(), startingTemporaries);

    // Looks at ids as well as targets, so this camera may neither allocate, bind nor publish the
    // texture.
    const CameraRecord& plain = CameraNamed("other");
    EXPECT_THAT(plain.passes, Not(Contains("DepthNormals Prepass")));
    EXPECT_FALSE(std::any_of(plain.commands.begin(), plain.commands.end(),
                             [](const Command& c) { return Names(c, "_CameraDepthNormalsTexture"); }));
}

// The multi-eye bracket has to enclose the draw alone: it closes before the texture is made
// global, and both lie inside the sample.
TEST_F(ExtraFeaturesTest, DepthNormalsBracketsStereoAndNeedsItsShader) {
    Activate({std::make_shared<DepthNormalsFeature>()});
    GraphicsDevice::SetStereoEnabled(true);
    Frames();
    std::vector<CommandType> types;
    for (const Command& c : Sample(CameraNamed("cam"), "DepthNormals Prepass")) types.push_back(c.type);
    EXPECT_THAT(types, ElementsAre(CommandType::BeginSample, CommandType::StartMultiEye, CommandType::DrawRenderers,
                                   CommandType::StopMultiEye, CommandType::SetGlobalTexture, CommandType::EndSample));

    Engine::Shader::Remove("Hidden/Internal-DepthNormalsTexture");
    // A new feature is needed because the first one was set up while the shader was still
    // registered. The single warning is counted before any frame runs, so it comes from
    // activation, and without a pass the frame has nothing to enqueue.
    auto feature = std::make_shared<DepthNormalsFeature>();
    Activate({feature});
    EXPECT_EQ(WarningsContaining("Hidden/Internal-DepthNormalsTexture"), 1);
    EXPECT_EQ(feature->depthNormalsPass, nullptr);
    Frames();
    EXPECT_THAT(CameraNamed("cam").passes, Not(Contains("DepthNormals Prepass")));
    // Puts the removed shader back into the registry for whatever runs next. The checks above are
    // EXPECTs, so a failed one does not skip this line.
    RegisterBuiltinShaders();
}

TEST_F(ExtraFeaturesTest, ScreenGrabCopiesBeforeItDraws) {
    // Without shader tags there is nothing to draw, so the feature must not take or copy the
    // texture either.
    auto empty = std::make_shared<CustomGrabPassFeature>();
    Activate({empty});
    Frames();
    // A pointer rather than a reference, because it is aimed at the new record after the second
    // run.
    const CameraRecord* record = &CameraNamed("cam");
    EXPECT_THAT(record->passes, Not(Contains("Draw _ScreenGrabTexture")));
    EXPECT_FALSE(std::any_of(record->commands.begin(), record->commands.end(),
                             [](const Command& c) { return Names(c, "_ScreenGrabTexture"); }));

    auto feature = std::make_shared<CustomGrabPassFeature>();
    feature->settings.shaderTagIdList = {"Refract"};
    Activate({feature});
    Frames();
    record = &CameraNamed("cam");
    const auto& commands = record->commands;
    // Gives the position of the first match, or the size of the list when nothing matches.
    const auto at = [&](auto predicate) {
        return std::find_if(commands.begin(), commands.end(), predicate) - commands.begin();
    };
    const auto take = at([](const Command& c) {
        return c.type == CommandType::GetTemporaryRT && ShaderProperty::NameOf(c.nameId) == "_ScreenGrabTexture";
    });
    const auto blit = at([](const Command& c) {
        return c.type == CommandType::Blit && c.target.Name() == "_ScreenGrabTexture";
    });
    const auto global = at([](const Command& c) {
        return c.type == CommandType::SetGlobalTexture && ShaderProperty::NameOf(c.nameId) == "_ScreenGrabTexture";
    });
    // The type is tested first, since draw is only read for DrawRenderers commands.
    const auto draw = at([](const Command& c) {
        return c.type == CommandType::DrawRenderers && c.draw->shaderTags == std::vector<std::string>{"Refract"};
    });
    // With this bound, the three comparisons below also prove that each command was found: a
    // missing one would sit at commands.size() and could not come before the draw.
    ASSERT_LT(draw, static_cast<std::ptrdiff_t>(commands.size()));
    EXPECT_LT(take, blit);
    EXPECT_LT(blit, global);
    EXPECT_LT(global, draw);
    EXPECT_EQ(commands[static_cast<std::size_t>(take)].descriptor.depthBufferBits, 0);
    EXPECT_EQ(commands[static_cast<std::size_t>(take)].filter, Engine::FilterMode::Bilinear);
    EXPECT_EQ(commands[static_cast<std::size_t>(blit)].source.Name(), "_CameraColorAttachmentA");
    const Command& drawn = commands[static_cast<std::size_t>(draw)];
    EXPECT_EQ(drawn.draw->sorting, SortingCriteria::CommonTransparent);
    EXPECT_EQ(drawn.draw->renderQueueRange, RenderQueueRange::transparent());
    // The copy wrote to the grab texture, so the camera colour must be bound again directly before
    // the draw; otherwise the objects would land in the texture they sample.
    EXPECT_EQ(commands[static_cast<std::size_t>(draw) - 1].type, CommandType::SetRenderTarget);
    EXPECT_EQ(commands[static_cast<std::size_t>(draw) - 1].target.Name(), "_CameraColorAttachmentA");
    EXPECT_THAT(Sample(*record, "Draw _ScreenGrabTexture"), Not(IsEmpty()));
    EXPECT_THAT(record->unreleasedTemporaries, IsEmpty());
}

TEST_F(ExtraFeaturesTest, HeroBoardRunsByEventThenEnqueueOrder) {
    struct Case {
        int event;
        bool blur;
        std::vector<std::string> order;
    };
    // The board runs behind the blur with Event at 450 and ahead of it at 300 and 100. Without
    // blur its pass is the only one.
    const Case cases[] = {
        {300, false, {"HeroBoard"}},
        {450, true, {"HeroBoardBlurPass", "HeroBoard"}},
        {300, true, {"HeroBoard", "HeroBoardBlurPass"}},
        {100, true, {"HeroBoard", "HeroBoardBlurPass"}},
    };
    for (const Case& c : cases) {
        auto feature = BlurredHero(3);
        feature->Event = c.event;
        feature->UseBlur = c.blur;
        Activate({feature});
        EXPECT_TRUE(feature->isCompatibleWithNativeRenderPass);
        Frames();
        std::vector<std::string> ours;
        for (const std::string& pass : CameraNamed("cam").passes) {
            // Asks rfind to match at position 0 only, which makes it a prefix test. Both pass
            // names start this way, and the order of the passes is kept.
            if (pass.rfind("HeroBoard", 0) == 0) ours.push_back(pass);
        }
        EXPECT_EQ(ours, c.order) << c.event;
        // Events below 150 are raised to it: 100 becomes 150, while 300 and 450 stay.
        EXPECT_EQ(feature->heroBoardPass->renderPassEvent, std::max(c.event, 150));
    }
    // Reads the frame left by the last case, with Event 100 and blur on.
    const std::vector<Command> drawsSample = Sample(CameraNamed("cam"), "HeroBoard");
    const auto draws = OfType(drawsSample, CommandType::DrawRenderers);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_THAT(draws[0]->draw->shaderTags, ElementsAre("HeroBoard"));
    EXPECT_THAT(draws[0]->draw->drawn, ElementsAre("hero"));
    EXPECT_EQ(draws[0]->draw->sorting, SortingCriteria::CommonOpaque);
}

// Three iterations give six blits, two for each level. The chain starts at the smallest level, 2,
// swaps between the up and down textures while it grows, and returns from _MipUp0 to the camera
// colour. _MipDown0 is allocated but takes no part in these blits.
TEST_F(ExtraFeaturesTest, HeroBoardBlurPlanOnAPortraitTarget) {
    auto feature = BlurredHero(3);
    Activate({feature});
    Frames();
    const std::vector<Command> sample = Sample(CameraNamed("cam"), "HeroBoardBlurPass");
    EXPECT_THAT(BlitsOf(sample), ElementsAre("_CameraColorAttachmentA>_MipUp2#3", "_MipUp2>_MipDown2#4",
                                             "_MipDown2>_MipUp1#4", "_MipUp1>_MipDown1#3", "_MipDown1>_MipUp0#4",
                                             "_MipUp0>_CameraColorAttachmentA#3"));
    for (const Command* blit : OfType(sample, CommandType::Blit)) {
        // Each blit overwrites its whole target, so old contents need not be loaded, but the
        // result must be stored because the next blit reads it.
        EXPECT_EQ(blit->loadAction, RenderBufferLoadAction::DontCare);
        EXPECT_EQ(blit->storeAction, RenderBufferStoreAction::Store);
    }
    const HeroBoardBlurPass& blur = *feature->blurPass;
    // Level 0 has the full size of the target and each further level halves both sides.
    const std::pair<int, int> sizes[] = {{1080, 1920}, {540, 960}, {270, 480}};
    for (std::size_t i = 0; i < 3; ++i) {
        for (const auto* chain : {&blur.m_MipUp, &blur.m_MipDown}) {
            const auto& texture = (*chain)[i]->rt();
            EXPECT_EQ(std::pair(texture->Width(), texture->Height()), sizes[i]) << i;
            EXPECT_EQ(texture->Descriptor().depthBufferBits, 0);
            EXPECT_TRUE(texture->Descriptor().sRGB);
            EXPECT_EQ(texture->GetFilterMode(), Engine::FilterMode::Bilinear);
            EXPECT_EQ(texture->WrapMode(), Engine::TextureWrapMode::Clamp);
        }
    }
    // Slots past the iteration count stay empty: three iterations fill 0 to 2.
    EXPECT_EQ(blur.m_MipUp[3], nullptr);
    EXPECT_EQ(blur.m_BlurMaterial->GetFloat("_BlurAmount"), 2.5f);
}

TEST_F(ExtraFeaturesTest, HeroBoardBlurIterationsAreClampedAndOneLevelStillLands) {
    struct Case {
        int iterations;
        std::size_t blits;
        std::string first;
        std::string last;
    };
    // 0 is raised to 1 and 20 is cut to 8. At two blits a level that makes 2 and 16 blits, the
    // longer chain starting at level 7. A single level goes to _MipUp0 and straight back, using
    // pass 4 for the return where longer chains end with pass 3.
    const Case cases[] = {
        {0, 2, "_CameraColorAttachmentA>_MipUp0#3", "_MipUp0>_CameraColorAttachmentA#4"},
        {1, 2, "_CameraColorAttachmentA>_MipUp0#3", "_MipUp0>_CameraColorAttachmentA#4"},
        {20, 16, "_CameraColorAttachmentA>_MipUp7#3", "_MipUp0>_CameraColorAttachmentA#3"},
    };
    for (const Case& c : cases) {
        auto feature = BlurredHero(c.iterations);
        Activate({feature});
        Frames();
        const std::vector<std::string> blits = BlitsOf(Sample(CameraNamed("cam"), "HeroBoardBlurPass"));
        // Has to stop the test on a mismatch, because front and back must not be called on an
        // empty list.
        ASSERT_EQ(blits.size(), c.blits) << c.iterations;
        EXPECT_EQ(blits.front(), c.first);
        EXPECT_EQ(blits.back(), c.last);
    }
    // Eight halvings of 1080 x 1920 at the smallest level.
    const auto& smallest = Engine::Rendering::RenderPipeline::Renderer()
                               ->FindFeature<HeroBoardFeature>()
                               ->blurPass->m_MipUp[7]
                               ->rt();
    // Read from the last case, where index 7 is the smallest level. Level 0 is not halved, so the
    // sides are divided by 128: 1080 / 128 = 8.4 rounds down to 8, and 1920 / 128 is exactly 15.
    EXPECT_EQ(smallest->Width(), 8);
    EXPECT_EQ(smallest->Height(), 15);
}

// UseBlur is still on, so the missing shader alone drops the blur pass. It costs one warning at
// activation and leaves the draw untouched.
TEST_F(ExtraFeaturesTest, HeroBoardWithoutABlurShaderOnlyDraws) {
    auto feature = BlurredHero(3);
    feature->BlurShader = nullptr;
    Activate({feature});
    EXPECT_EQ(WarningsContaining("blur shader"), 1);
    Frames();
    EXPECT_THAT(CameraNamed("cam").passes, Contains("HeroBoard"));
    EXPECT_THAT(CameraNamed("cam").passes, Not(Contains("HeroBoardBlurPass")));
}

TEST_F(ExtraFeaturesTest, HighlightDrawsItsQueueAndSortingLayerRanges) {
    // Moves hero into the queue range 1800 to 5000 that the pass draws. The renderers below then
    // each test one limit: low-queue fails with 1700 < 1800, front-layer fails with layer 5 > 0,
    // and back-layer passes with -3 inside -10 to 0.
    hero->SetRenderQueue(3000);
    auto low = std::make_shared<Engine::Material>("low", "Hero");
    low->SetRenderQueue(1700);
    NewRenderer("low-queue", 2, low);
    // Uses the same material as hero, so only the sorting layer can keep it out.
    NewRenderer("front-layer", 2, hero).SetSortingLayerValue(5);
    NewRenderer("back-layer", 2, hero).SetSortingLayerValue(-3);
    auto overrideMaterial = std::make_shared<Engine::Material>("glow", "Hero");
    auto feature = std::make_shared<HighLightTransparentPassFeature>();
    feature->name = "HighLight";
    feature->settings.OverrideMaterial = overrideMaterial;
    Activate({feature});
    Frames();

    EXPECT_EQ(feature->_mHighLightTransparentPass->renderPassEvent, 450);
    EXPECT_EQ(feature->_mHighLightTransparentPass->m_ShaderTagIdList.size(), 13u);
    const std::vector<Command> drawsSample = Sample(CameraNamed("cam"), "HighLight");
    const auto draws = OfType(drawsSample, CommandType::DrawRenderers);
    ASSERT_EQ(draws.size(), 1u);
    const DrawRecord& draw = *draws[0]->draw;
    EXPECT_THAT(draw.drawn, ElementsAre("hero", "back-layer"));
    EXPECT_EQ(draw.renderQueueRange, (RenderQueueRange{1800, 5000}));
    EXPECT_EQ(draw.sortingLayerRange, (SortingLayerRange{-10, 0}));
    EXPECT_EQ(draw.sorting, SortingCriteria::CommonTransparent);
    // Compares addresses, so the draw must use this very material and not a copy.
    EXPECT_EQ(draw.overrideMaterial, overrideMaterial.get());
}

TEST_F(ExtraFeaturesTest, EdgeSmoothingFollowsAnOverriddenSharpness) {
    Settings(*camera).SetRenderPostProcessing(true);
    auto profile = std::make_shared<VolumeProfile>();
    HKFXAA& fxaa = profile->Add<HKFXAA>();
    Engine::SceneObject::Create("volume").AddComponent<Volume>().SetSharedProfile(profile);
    Activate();
    // The reference is taken after Activate and stays in use for all frames, as the pipeline is
    // not activated again in this test.
    const Engine::Material& uber = RenderPipeline::Renderer()->UberPostMaterial();
    struct Case {
        const char* name;
        std::function<void()> arrange;
        bool on;
    };
    // The cases build on each other, because they change the same component and nothing is reset.
    // The first overrides only the threshold, which is not enough to switch the effect on; the
    // second shows that an overridden sharpness of 0 is still off.
    const Case cases[] = {
        {"not overridden", [&] { fxaa._EdgeThreshold.Override(0.05f); }, false},
        {"sharpness 0", [&] { fxaa._Sharpness.Override(0); }, false},
        {"sharpness 2", [&] { fxaa._Sharpness.Override(2); }, true},
    };
    for (const Case& c : cases) {
        c.arrange();
        Frames();
        EXPECT_EQ(uber.IsKeywordEnabled("HKFXAA"), c.on) << c.name;
    }
    // The threshold was set in the first case and reaches the material now that the effect is on.
    // _PointScale is not overridden in this test, so 1 is its default.
    EXPECT_EQ(uber.GetFloat("_EdgeThreshold"), 0.05f);
    EXPECT_EQ(uber.GetFloat("_PointScale"), 1.0f);
    EXPECT_EQ(uber.GetFloat("_Sharpness"), 2.0f);
    // The sharpness override of 2 remains, so the keyword has to go away because of the inactive
    // component alone.
    fxaa.active = false;
    Frames();
    EXPECT_FALSE(uber.IsKeywordEnabled("HKFXAA"));
}

TEST_F(ExtraFeaturesTest, SamplesStayBalancedWhenADrawThrows) {
    // Pairs the name of a sample with a factory, so each feature is created only when its case
    // runs.
    struct Case {
        const char* sample;
        std::function<std::shared_ptr<ScriptableRendererFeature>()> make;
    };
    const Case cases[] = {
        {"RenderObjectsFeature",
         [] {
             auto f = std::make_shared<Corvel::SceneRenderer::RenderSceneUIObjects>();
             f->settings.cameraSettings->overrideCamera = true;
             return f;
         }},
        {"HeroBoard", [] { return std::make_shared<HeroBoardFeature>(); }},
        {"DepthNormals Prepass", [] { return std::make_shared<DepthNormalsFeature>(); }},
        {"Draw _ScreenGrabTexture",
         [] {
             auto f = std::make_shared<CustomGrabPassFeature>();
             f->settings.shaderTagIdList = {"Refract"};
             return f;
         }},
    };
    // The renderer's own geometry passes draw; only the features' draws fail.
    ScriptableRenderContext::SetDrawObserver([](const DrawRecord& draw) {
        // The tags are compared as a whole list, so a draw with just one of these two tags throws
        // as well.
        if (draw.shaderTags != std::vector<std::string>{"SRPDefaultUnlit", "UniversalForward"})
            throw std::runtime_error("draw failed");
    });
    for (const Case& c : cases) {
        // Removes messages from earlier cases, so the exception found below must come from this
        // feature.
        console.clear();
        Activate({c.make()});
        Frames();
        const std::vector<Command> sample = Sample(CameraNamed("cam"), c.sample);
        // Shows that the pass really started, and protects the call to back on the next line.
        ASSERT_FALSE(sample.empty()) << c.sample;
        EXPECT_EQ(sample.back().type, CommandType::EndSample) << c.sample;
        // The throw must not leave a command buffer checked out of the pool. Frames itself returns
        // normally, and the failure appears as a logged exception.
        EXPECT_EQ(CommandBufferPool::InUse(), 0) << c.sample;
        EXPECT_THAT(console, Contains(testing::Field(&Message::type, Engine::LogType::Exception))) << c.sample;
    }
}

}  // namespace
}  // namespace RenderPipelineExtensions
