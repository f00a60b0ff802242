#pragma once

#include <cstdint>

namespace Framework::Asset {

// Where the content packages come from.
enum class PlayMode : std::int32_t {
    EditorSimulateMode = 0,
    OfflinePlayMode = 1,
    HostPlayMode = 2,
    WebPlayMode = 3,
};

}  // namespace Framework::Asset
