#pragma once

#include "platform/render/Drawing.h"

#include <string>
#include <vector>

namespace RenderPipelineExtensions {

enum class RenderQueueType { Opaque, Transparent };

// What a mask feature draws: a queue range, a layer mask and the pass tags
// (empty: "UniversalForward").
struct FilterSettings {
    ::RenderPipelineExtensions::RenderQueueType RenderQueueType = RenderQueueType::Opaque;
    int LayerMask = 0;
    std::vector<std::string> PassNames;
};

Engine::Rendering::FilteringSettings MakeFiltering(::RenderPipelineExtensions::RenderQueueType queue, int layerMask);
std::vector<Engine::Rendering::ShaderTagId> MakeTagList(const std::vector<std::string>& passNames);

// Common transparent for the transparent queue, else the camera's own.
Engine::Rendering::SortingCriteria SortingFor(::RenderPipelineExtensions::RenderQueueType queue,
                                              Engine::Rendering::SortingCriteria cameraOpaqueSort);

// Feature events below the pre-passes are raised to them.
int RaisedEvent(int event);

}  // namespace RenderPipelineExtensions
