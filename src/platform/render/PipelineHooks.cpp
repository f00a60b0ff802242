/*
 * Holds the four hooks in one static record: setters move a function in, and getters return a
 * reference to the stored one. Callers must test a hook before calling it, since an empty
 * std::function throws when called.
 */
#include "platform/render/PipelineHooks.h"

namespace Engine::Rendering {
namespace {

struct Hooks {
    PipelineHooks::SliceScissor sliceScissor;
    PipelineHooks::BloomPlanner bloomPlanner;
    PipelineHooks::FinalPostMaterial finalPostMaterial;
    PipelineHooks::RendererSetup rendererSetup;
};

Hooks& State() {
    static Hooks hooks;
    return hooks;
}

}  // namespace

// Installing replaces the earlier hook, and passing an empty function uninstalls it.
void PipelineHooks::SetSliceScissor(SliceScissor hook) { State().sliceScissor = std::move(hook); }
void PipelineHooks::SetBloomPlanner(BloomPlanner hook) { State().bloomPlanner = std::move(hook); }
void PipelineHooks::SetFinalPostMaterial(FinalPostMaterial hook) { State().finalPostMaterial = std::move(hook); }
void PipelineHooks::SetRendererSetup(RendererSetup hook) { State().rendererSetup = std::move(hook); }
const PipelineHooks::SliceScissor& PipelineHooks::GetSliceScissor() { return State().sliceScissor; }
const PipelineHooks::BloomPlanner& PipelineHooks::GetBloomPlanner() { return State().bloomPlanner; }
const PipelineHooks::FinalPostMaterial& PipelineHooks::GetFinalPostMaterial() { return State().finalPostMaterial; }
const PipelineHooks::RendererSetup& PipelineHooks::GetRendererSetup() { return State().rendererSetup; }
// Assigns over the record in place, so references handed out earlier stay valid and then show
// empty hooks.
void PipelineHooks::Reset() { State() = Hooks{}; }

}  // namespace Engine::Rendering
