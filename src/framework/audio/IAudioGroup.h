#pragma once

#include <string>

namespace Framework::Audio {

// A named set of playback slots sharing a volume, a mute and an on switch.
class IAudioGroup {
public:
    virtual ~IAudioGroup() = default;

    virtual const std::string& Name() const = 0;
    virtual int AgentCount() const = 0;
    virtual bool Mute() const = 0;
    virtual void SetMute(bool mute) = 0;
    virtual float Volume() const = 0;
    virtual void SetVolume(float volume) = 0;
    // A disabled group stops its sounds; the music group pauses them instead.
    virtual bool Enable() const = 0;
    virtual void SetEnable(bool enable) = 0;
    virtual bool AllowReplaceWhenNoFreeAgent() const = 0;
    // Named "Music".
    virtual bool IsMusic() const = 0;
};

}  // namespace Framework::Audio
