/*
 * Tests the render pipeline through what a frame records, and the blending of volume parameters
 * for a camera. In the first group a ListFeature enqueues LoggingPass objects, a frame runs, and
 * the test compares the camera's record and the shared call log with the expected order. The
 * second group renders nothing: it updates a camera's volume stack directly and reads the blended
 * Fog component.
 */
#include "platform/render/Bloom.h"
#include "platform/render/Volume.h"
#include "RenderFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

namespace Engine::Rendering::Testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// A pass that logs its callbacks and runs an optional action in Execute.
class LoggingPass : public ScriptableRenderPass {
public:
    // The log is held by reference and shared by the passes of a test, so it shows how their
    // callbacks interleave. It must outlive the pass.
    LoggingPass(std::string name, int event, std::vector<std::string>& log) : mName(std::move(name)), mLog(log) {
        renderPassEvent = event;
    }
    std::string PassName() const override { return mName; }
    // These three hooks are optional. Each is tested before the call, since calling an empty
    // std::function throws.
    std::function<void(CommandBuffer&)> configure;
    std::function<void(CommandBuffer&)> cleanup;
    std::function<void(ScriptableRenderContext&, const RenderingData&)> execute;

    void OnCameraSetup(CommandBuffer&, const RenderingData&) override { mLog.push_back(mName + ".setup"); }
    void Configure(CommandBuffer& cmd, const RenderTextureDescriptor&) override {
        mLog.push_back(mName + ".configure");
        if (configure) configure(cmd);
    }
    void Execute(ScriptableRenderContext& context, const RenderingData& data) override {
        mLog.push_back(mName + ".execute");
        if (execute) execute(context, data);
    }
    void OnCameraCleanup(CommandBuffer& cmd) override {
        mLog.push_back(mName + ".cleanup");
        if (cleanup) cleanup(cmd);
    }

private:
    std::string mName;
    std::vector<std::string>& mLog;
};

// Enqueues the given passes for every camera; counts its lifecycle.
class ListFeature : public ScriptableRendererFeature {
public:
    // Borrowed pointers, usually to passes on the test's stack, which must live through the last
    // frame. Dispose touches only its counter and so may run after they are gone.
    std::vector<ScriptableRenderPass*> passes;
    int created = 0;
    int disposed = 0;
    void Create() override { ++created; }
    // Enqueues in list order, which is what the test of equal events relies on.
    void AddRenderPasses(ScriptableRenderer& renderer, RenderingData&) override {
        for (ScriptableRenderPass* pass : passes) renderer.EnqueuePass(pass);
    }
    void Dispose() override { ++disposed; }
};

class RenderPipelineTest : public RenderFixture {
protected:
    // GoogleTest builds a new fixture object for each test, so the log starts empty.
    std::vector<std::string> calls;
};

TEST_F(RenderPipelineTest, PassesRunByEventAndEqualEventsKeepEnqueueOrder) {
    LoggingPass late("late", 600, calls), first("first", 300, calls), second("second", 300, calls),
        early("early", 150, calls);
    auto feature = std::make_shared<ListFeature>();
    // The list is out of event order: late (600) is enqueued first and early (150) last, so
    // sorting has to move both. First and second share event 300, and only a stable order keeps
    // them as listed. The built-in opaque draw falls between 150 and 300, the transparent draw
    // between 300 and 600.
    feature->passes = {&late, &first, &second, &early};
    Activate({feature});
    NewCamera("cam");
    Frames();

    const CameraRecord& record = CameraNamed("cam");
    EXPECT_THAT(record.passes, ElementsAre("early", "DrawOpaqueObjects", "first", "second", "DrawTransparentObjects",
                                           "late", "FinalBlit"));
    // Every set-up before any pass executes; clean-up after all of them.
    EXPECT_THAT(calls, ElementsAre("early.setup", "first.setup", "second.setup", "late.setup", "early.configure",
                                   "early.execute", "first.configure", "first.execute", "second.configure",
                                   "second.execute", "late.configure", "late.execute", "early.cleanup",
                                   "first.cleanup", "second.cleanup", "late.cleanup"));
}

TEST_F(RenderPipelineTest, FeaturesAreCreatedWithTheRendererAndDisposedWithIt) {
    auto feature = std::make_shared<ListFeature>();
    Activate({feature});
    // Checked before any frame has run: activating the asset is what creates the feature.
    EXPECT_EQ(feature->created, 1);
    // Disposal is expected within this call, not at the next frame.
    RenderPipeline::SetActiveAsset(nullptr);
    EXPECT_EQ(feature->disposed, 1);
    Frames();
    EXPECT_THAT(RenderPipeline::LastFrame().cameras, IsEmpty());
}

TEST_F(RenderPipelineTest, FrameRecordsWhatAPassAskedInOrderAndGlobalsTakeEffect) {
    LoggingPass pass("custom", 300, calls);
    const int scratch = ShaderProperty::ToId("_Scratch");
    const int tint = ShaderProperty::ToId("_Tint");
    Material material("m", "s");
    // Allocated in Configure and released by the cleanup hook below, so the target exists for the
    // whole of Execute. The hooks capture locals by reference, so those must stay alive until the
    // frame is done.
    pass.configure = [&](CommandBuffer& cmd) { cmd.GetTemporaryRT(scratch, {64, 32}); };
    pass.execute = [&](ScriptableRenderContext& context, const RenderingData& data) {
        CommandBuffer* cmd = CommandBufferPool::Get("custom");
        {
            // The inner block matters: the scope's destructor records EndSample, and that has to
            // happen before the buffer is executed, or the sample's end would be missing from the
            // record.
            ProfilingScope scope(cmd, ProfilingSampler("Custom"));
            cmd->Blit(RenderTargetIdentifier::CameraTarget(), RenderTargetIdentifier::Temporary(scratch), &material, 2);
            cmd->SetGlobalVector(tint, {1, 2, 3, 4});
        }
        context.ExecuteCommandBuffer(*cmd);
        // Every Get needs its Release; the InUse check at the end of the test counts on it.
        CommandBufferPool::Release(cmd);
        EXPECT_EQ(context.Temporary(scratch)->Width(), 64);
        EXPECT_EQ(data.cameraData.tag, "Tagged");
    };
    pass.cleanup = [&](CommandBuffer& cmd) { cmd.ReleaseTemporaryRT(scratch); };
    auto feature = std::make_shared<ListFeature>();
    feature->passes = {&pass};
    Activate({feature});
    NewCamera("cam", 0, "Tagged");
    // Drops what was written during set-up, so the log compared below holds just the frame's
    // writes.
    ShaderGlobals::ClearWriteLog();
    Frames();

    const CameraRecord& record = CameraNamed("cam");
    std::vector<CommandType> types;
    // The record also holds the built-in passes' commands. Collection starts at this pass's own
    // temporary, recognised by its id, and the loop ends at the record's first EndSample.
    bool inPass = false;
    for (const Command& c : record.commands) {
        if (c.type == CommandType::GetTemporaryRT && c.nameId == scratch) inPass = true;
        if (inPass) types.push_back(c.type);
        if (c.type == CommandType::EndSample) break;
    }
    // SetRenderTarget is not issued by the test's pass: the pipeline puts it between Configure and
    // Execute.
    EXPECT_THAT(types, ElementsAre(CommandType::GetTemporaryRT, CommandType::SetRenderTarget, CommandType::BeginSample,
                                   CommandType::Blit, CommandType::SetGlobalVector, CommandType::EndSample));
    // The first blit in the record is this pass's, since event 300 comes before the final blit.
    const Command* blit = Of(record, CommandType::Blit).front();
    EXPECT_EQ(blit->material, &material);
    EXPECT_EQ(blit->pass, 2);
    EXPECT_EQ(blit->target.Name(), "_Scratch");
    EXPECT_EQ(ShaderGlobals::GetVector(tint), (Vector4{1, 2, 3, 4}));
    EXPECT_THAT(ShaderGlobals::WriteLog(), ElementsAre(GlobalWrite{GlobalKind::Vector, tint, ""}));
    EXPECT_THAT(record.unreleasedTemporaries, IsEmpty());
    EXPECT_EQ(RenderTexture::TemporariesInUse(), startingTemporaries);
    EXPECT_EQ(CommandBufferPool::InUse(), 0);
}

TEST_F(RenderPipelineTest, UnbalancedTemporariesAreReportedAndGivenBack) {
    LoggingPass pass("leaky", 300, calls);
    const int kept = ShaderProperty::ToId("_Kept");
    // No cleanup hook is set, so nothing in the pass releases this target. The pipeline must name
    // it in the record, log a warning and give it back itself, which brings the count to its
    // starting value.
    pass.configure = [&](CommandBuffer& cmd) { cmd.GetTemporaryRT(kept, {16, 16}); };
    auto feature = std::make_shared<ListFeature>();
    feature->passes = {&pass};
    Activate({feature});
    NewCamera("cam");
    Frames();

    EXPECT_THAT(CameraNamed("cam").unreleasedTemporaries, ElementsAre("_Kept"));
    // Fatal, because back() on an empty console would be undefined.
    ASSERT_FALSE(console.empty());
    EXPECT_EQ(console.back().type, LogType::Warning);
    EXPECT_THAT(console.back().condition, ::testing::HasSubstr("'_Kept'"));
    EXPECT_EQ(RenderTexture::TemporariesInUse(), startingTemporaries);
}

TEST_F(RenderPipelineTest, CamerasRenderByDepthWithOverlaysAfterTheirBase) {
    Activate();
    // At depth -5 the overlay would come first if depth alone decided. Being in the stack of early
    // (depth 1), it has to follow that camera and still precede late (depth 2).
    Camera& overlay = NewCamera("overlay", -5);
    Settings(overlay).SetRenderType(CameraRenderType::Overlay);
    Camera& late = NewCamera("late", 2);
    Camera& early = NewCamera("early", 1);
    Settings(early).CameraStack().emplace_back(&overlay);
    // A disabled camera must raise neither event, so its name is absent from both lists.
    SceneObject::Create("off").AddComponent<Camera>().SetEnabled(false);
    std::vector<std::string> begun, ended;
    auto begin = RenderPipeline::BeginCameraRendering().Subscribe(
        [&](ScriptableRenderContext&, Camera& camera) { begun.push_back(camera.Name()); });
    auto end = RenderPipeline::EndCameraRendering().Subscribe(
        [&](ScriptableRenderContext&, Camera& camera) { ended.push_back(camera.Name()); });
    Frames();

    EXPECT_THAT(begun, ElementsAre("early", "overlay", "late"));
    EXPECT_THAT(ended, ElementsAre("early", "overlay", "late"));
    (void)late;
}

TEST_F(RenderPipelineTest, BuiltInDrawsSelectByQueueAndPassTag) {
    // Materials refer to these shaders by name. The two differ in their pass tag, and the built-in
    // draws pick up only the first.
    Shader::Add(std::make_shared<Shader>("Lit", std::vector<std::string>{}, std::vector<std::string>{"UniversalForward"}));
    Shader::Add(std::make_shared<Shader>("Mask", std::vector<std::string>{}, std::vector<std::string>{"FogMask"}));
    auto lit = std::make_shared<Material>("lit", "Lit");
    auto glass = std::make_shared<Material>("glass", "Lit");
    // Same shader as lit, so the queue alone moves window from the opaque draw to the transparent
    // one.
    glass->SetRenderQueue(3000);
    auto mask = std::make_shared<Material>("mask", "Mask");
    NewRenderer("ground", 0, lit);
    NewRenderer("window", 0, glass);
    // Differs from ground only in its layer, and is expected in the same draw: the layer does not
    // exclude it here.
    NewRenderer("ui-layer", 5, lit);
    NewRenderer("masked", 0, mask);
    NewRenderer("off", 0, lit).SetEnabled(false);
    Activate();
    NewCamera("cam");
    Frames();

    const auto draws = Of(CameraNamed("cam"), CommandType::DrawRenderers);
    // Fatal because both entries are indexed below; the opaque draw comes first.
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_THAT(draws[0]->draw->drawn, ElementsAre("ground", "ui-layer"));
    EXPECT_EQ(draws[0]->draw->sorting, SortingCriteria::CommonOpaque);
    EXPECT_THAT(draws[1]->draw->drawn, ElementsAre("window"));
    EXPECT_EQ(draws[1]->draw->sorting, SortingCriteria::CommonTransparent);
}

class Fog : public VolumeComponent {
public:
    VolumeParameter<float> density{0.5f};
    VolumeParameter<Color> tint{Color{1, 1, 1, 1}};
    bool animated = false;  // a plain field: kept across updates
    // Names the parameters that take part in blending. A field not passed here, such as animated,
    // is left alone by updates.
    Fog() { Parameters(density, tint); }
};

class VolumeStackTest : public RenderFixture {
protected:
    // Fog has to be registered before a stack is used, as Blended dereferences the stack's Fog
    // without a check.
    void SetUp() override {
        RenderFixture::SetUp();
        VolumeManager::RegisterComponentType<Fog>();
        camera = &NewCamera("cam");
    }
    // Each volume gets a profile of its own, so components added to one don't show up in another.
    Volume& NewVolume(float priority, float weight = 1) {
        Volume& volume = SceneObject::Create("volume").AddComponent<Volume>();
        volume.SetSharedProfile(std::make_shared<VolumeProfile>());
        volume.SetPriority(priority);
        volume.SetWeight(weight);
        return volume;
    }
    // Runs the update by hand in place of a frame. The reference is to the stack's own component,
    // not to one in a profile, and a later call updates that same object.
    Fog& Blended() {
        VolumeStack& stack = VolumeManager::StackFor(*camera);
        VolumeManager::Update(stack);
        return *stack.GetComponent<Fog>();
    }
    Camera* camera = nullptr;
};

TEST_F(VolumeStackTest, OverriddenParametersBlendByPriorityAndWeight) {
    // Volumes are created in the order 1, 0, 2, so creation order can't give the right answer.
    // Density goes from the default 0.5 to 0.1 at priority 0, then to 0.9 at priority 1. Tint
    // becomes black at priority 0, is not overridden at priority 1, and at priority 2 moves half
    // way to red: (0.5, 0, 0, 1).
    NewVolume(1).SharedProfile()->Add<Fog>().density.Override(0.9f);
    Fog& low = NewVolume(0).SharedProfile()->Add<Fog>();
    low.density.Override(0.1f);
    low.tint.Override(Color{0, 0, 0, 1});
    NewVolume(2, 0.5f).SharedProfile()->Add<Fog>().tint.Override(Color{1, 0, 0, 1});

    Fog& fog = Blended();
    EXPECT_FLOAT_EQ(fog.density.value, 0.9f);
    EXPECT_EQ(fog.tint.value, (Color{0.5f, 0, 0, 1}));
}

TEST_F(VolumeStackTest, SwitchedOffComponentLeavesTheDefaultAndPlainFieldsStay) {
    // With true, assigning value directly is enough for the parameter to count as overridden, as
    // the expectation of 2 shows; no Override call is needed.
    Fog& authored = NewVolume(0).SharedProfile()->Add<Fog>(true);
    authored.density.value = 2;
    EXPECT_FLOAT_EQ(Blended().density.value, 2);
    // Written to the stack's Fog, not to the authored one, so the check at the end shows that
    // updates leave the field as it was.
    Blended().animated = true;

    // With its only source switched off, density must return to its default of 0.5 and lose its
    // override flag, not keep the 2 from the last update.
    authored.active = false;
    Fog& fog = Blended();
    EXPECT_FLOAT_EQ(fog.density.value, 0.5f);
    EXPECT_FALSE(fog.density.overrideState);
    EXPECT_TRUE(fog.animated);
}

TEST_F(VolumeStackTest, EachCameraHasItsOwnStack) {
    Camera& other = NewCamera("other");
    // Compares addresses, not contents: two cameras must get different objects, and asking twice
    // for one camera must give the same object.
    EXPECT_NE(&VolumeManager::StackFor(*camera), &VolumeManager::StackFor(other));
    EXPECT_EQ(&VolumeManager::StackFor(*camera), &VolumeManager::StackFor(*camera));
}

}  // namespace
}  // namespace Engine::Rendering::Testing
