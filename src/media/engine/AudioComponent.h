#pragma once

#include "engine/components/EngineFrameworkComponent.h"
#include "media/engine/AudioAgentHelperBase.h"
#include "platform/engine/object/EngineObject.h"

#include <cstdint>
#include <string>
#include <vector>

namespace EngineFramework {

// One configured group: its agents are copies of the template's object.
struct EngineAudioGroup {
    std::string Name;
    bool Mute = false;
    float Volume = 1;
    std::int32_t AgentrCount = 0;
    Engine::WeakRef<AudioAgentHelperBase> AgentHelper;
    bool allowReplaceWhenNoFreeAgent = false;
};

// Creates the audio manager with its clip loader, and the configured groups
// with their agent objects as children of its own object.
class AudioComponent final : public EngineFrameworkComponent {
public:
    void OnInit() override;

    std::string mAudioHelperTypeName = "EngineFramework.DefaultAudioHelper";
    std::vector<EngineAudioGroup> mAudioGroups;
};

}  // namespace EngineFramework
