/*
 * Replaces audio playback with a text log that tests can read. The program's manager registry
 * creates the object, so the log is reached through a static pointer to a vector that the test
 * owns. A test registers the types, points the log at its own vector and lets the code under test
 * ask for sounds. The rest of the audio interface does nothing or answers with empty values.
 */
#pragma once

#include "framework/audio/IAudioManager.h"
#include "framework/module/FrameworkModule.h"

#include <string>
#include <string_view>
#include <vector>

namespace Framework::Testing {

// An audio manager that records the plays asked of it as
// "<package>/<asset>/<group>", " with parameters" added when given any.
// Registered in place of the real one by RegisterRecordingAudioManager.
class RecordingAudioManager final : public FrameworkModule, public Audio::IAudioManager {
public:
    // Null turns recording off. The pointer is shared by all instances and does not own the
    // vector, so reset it before the vector goes away.
    static inline std::vector<std::string>* plays = nullptr;

    int Priority() const override { return -6; }
    void Init() override {}
    void InitDone() override {}
    void Shutdown() override {}
    int PlayAudio(std::string_view packageName, std::string_view assetName, std::string_view group,
                  Audio::PlayAudioParam* param) override {
        if (plays) {
            // Package "main", asset "click" and group "UI" with a parameter give "main/click/UI
            // with parameters".
            plays->push_back(std::string(packageName) + "/" + std::string(assetName) + "/" + std::string(group) +
                             (param ? " with parameters" : ""));
        }
        // The same id comes back for each play, recorded or not, so ids cannot tell two plays
        // apart.
        return 1;
    }
    int PlayAudio(std::string_view assetName, std::string_view group, Audio::PlayAudioParam* param) override {
        // The empty package stays visible in the log: asset "click" in group "UI" is recorded as
        // "/click/UI".
        return PlayAudio("", assetName, group, param);
    }

    // Only the two play forms above are recorded.
    int GroupCount() const override { return 0; }
    void SetAudioHelper(std::shared_ptr<Audio::IAudioHelper>) override {}
    bool HasGroup(std::string_view) const override { return false; }
    Audio::IAudioGroup* GetGroup(std::string_view) const override { return nullptr; }
    const std::vector<Audio::IAudioGroup*>& GetAllGroups() override { return mGroups; }
    bool AddGroup(std::string_view, bool, float, bool) override { return false; }
    void AddAgent(std::string_view, Audio::IAudioAgentHelper*) override {}
    bool IsPlaying(int) const override { return false; }
    int PlayAudioThisFrameOnce(std::string_view, std::string_view, std::string_view, Audio::PlayAudioParam*) override {
        return InValidId;
    }
    int PlayAudio(const Audio::AudioInfo&, Audio::PlayAudioParam*) override { return InValidId; }
    void StopAudio(int, float) override {}
    void StopAllAudios(float) override {}
    void PauseAudio(int, float) override {}
    void ResumeAudio(int, float) override {}
    void StopGroupAudio(std::string_view, float) override {}
    void PauseGroupAudio(std::string_view, float) override {}
    void ResumeGroupAudio(std::string_view, float) override {}

private:
    std::vector<Audio::IAudioGroup*> mGroups;
};

// Once per program: CreateManager<IAudioManager> makes the recording one.
inline void RegisterRecordingAudioManager() {
    // The static local runs the registration on the first call only, so several fixtures may call
    // this.
    static const bool registered = [] {
        RegisterType<Audio::IAudioManager>("Framework.Audio.IAudioManager");
        RegisterType<RecordingAudioManager, FrameworkModule, Audio::IAudioManager>("Framework.Audio.AudioManager");
        return true;
    }();
    (void)registered;
}

}  // namespace Framework::Testing
