#pragma once

#include "platform/render/Volume.h"

namespace CV::Rendering {

// Volume settings kept for authored profiles; no component reads them.
enum class Quality { High = 0, Medium = 1, Low = 2 };
enum class DepthSource { Depth = 0, DepthNormals = 1 };

class QualityParameter : public Engine::Rendering::VolumeParameter<Quality> {
public:
    using VolumeParameter::VolumeParameter;
};

class DepthSourceParameter : public Engine::Rendering::VolumeParameter<DepthSource> {
public:
    using VolumeParameter::VolumeParameter;
};

class ScreenSpaceLighting {};

}  // namespace CV::Rendering
