/*
 * Translates a feature's filter settings into the engine's filtering, shader tag and sorting
 * values. The functions are stateless and can be called in any order.
 */
#include "render/pipeline/post/FilterSettings.h"

#include "platform/render/RenderPass.h"

#include <algorithm>

namespace RenderPipelineExtensions {

using namespace Engine::Rendering;

FilteringSettings MakeFiltering(::RenderPipelineExtensions::RenderQueueType queue, int layerMask) {
    FilteringSettings filtering;
    // Anything other than Transparent falls into the opaque range.
    filtering.renderQueueRange =
        queue == RenderQueueType::Transparent ? RenderQueueRange::transparent() : RenderQueueRange::opaque();
    filtering.layerMask = layerMask;
    return filtering;
}

std::vector<ShaderTagId> MakeTagList(const std::vector<std::string>& passNames) {
    if (passNames.empty()) return {ShaderTagId{"UniversalForward"}};
    std::vector<ShaderTagId> tags;
    // Order and duplicates are kept; the default tag is used only for an empty list, not added to
    // a filled one.
    for (const std::string& name : passNames) tags.push_back(ShaderTagId{name});
    return tags;
}

SortingCriteria SortingFor(::RenderPipelineExtensions::RenderQueueType queue, SortingCriteria cameraOpaqueSort) {
    return queue == RenderQueueType::Transparent ? SortingCriteria::CommonTransparent : cameraOpaqueSort;
}

int RaisedEvent(int event) { return std::max(event, static_cast<int>(BeforeRenderingPrePasses)); }

}  // namespace RenderPipelineExtensions
