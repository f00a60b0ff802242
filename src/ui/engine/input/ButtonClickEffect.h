#pragma once

#include "framework/audio/IAudioManager.h"
#include "platform/engine/math/Vector3.h"
#include "platform/engine/object/EngineObject.h"
#include "platform/engine/object/Transform.h"
#include "platform/ui/events/EventInterfaces.h"
#include "platform/ui/UIBehaviour.h"

#include <string>
#include <string_view>

namespace EngineFramework {

// Press feedback: the target shrinks while pressed and a click sound plays
// on press. It looks at no button, so it works on one that is not
// interactable too. Scales and the audio manager are taken when it wakes.
class ButtonClickEffect final : public Engine::UI::UIBehaviour,
                                public Engine::UI::IPointerDownHandler,
                                public Engine::UI::IPointerUpHandler {
public:
    void EnableScale(bool value) noexcept { mEnableScale = value; }

    void OnPointerDown(Engine::UI::PointerEventData& data) override;
    void OnPointerUp(Engine::UI::PointerEventData& data) override;

    // The package a sound plays from: the product's for none, white space,
    // "Oakby" and "Ostrel" in any case.
    static std::string SoundPackage(std::string_view packageName);

    static void Register();

protected:
    void Awake() override;

private:
    Engine::Transform& Target() const;

    bool mEnableSound = false;
    Engine::WeakRef<Engine::Transform> mScaleTarget;
    bool mEnableScale = false;
    float mScaleRate = 0.9f;
    std::string mPackageName = "HarborKeeper";
    std::string mAudioName = "S_ButtonClick";
    std::string mAudioGroup = "Sound";
    Engine::Vector3 mOriginalScale;
    Engine::Vector3 mTargetScale;
    Framework::Audio::IAudioManager* mAudioManager = nullptr;
};

}  // namespace EngineFramework
