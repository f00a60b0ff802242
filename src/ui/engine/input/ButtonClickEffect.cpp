/*
 * Scales a target and plays a sound when the pointer goes down, and restores the scale when it
 * comes up. Awake must run first, since it stores both scales and the audio manager that the
 * pointer handlers use. Sound and scaling are switched separately, and the package name goes
 * through SoundPackage at each press.
 */
#include "ui/engine/input/ButtonClickEffect.h"

#include "framework/module/FrameworkManager.h"
#include "platform/engine/scene/Field.h"

#include <algorithm>
#include <cctype>

namespace EngineFramework {

namespace {
constexpr std::string_view kProductPackage = "HarborKeeper";

// The length test comes first because std::equal reads b for the whole length of a. The casts to
// unsigned char are needed because std::tolower is undefined for negative char values.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// None when no audio manager type is registered or none was created.
Framework::Audio::IAudioManager* FindAudioManager() {
    const std::string name = Framework::FrameworkManager::ModuleTypeName(Framework::Audio::IAudioManager::FullName);
    // Looks the type up by name first, so an unregistered manager gives null without GetManager
    // being called.
    if (Framework::TypeRegistry::Instance().CoreAssembly().GetType(name) == nullptr) return nullptr;
    return Framework::FrameworkManager::GetManager<Framework::Audio::IAudioManager>();
}
}  // namespace

std::string ButtonClickEffect::SoundPackage(std::string_view packageName) {
    // all_of is true for an empty range, so an empty name counts as blank too.
    const bool blank = std::all_of(packageName.begin(), packageName.end(),
                                   [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; });
    if (blank || EqualsIgnoringCase(packageName, "Oakby") || EqualsIgnoringCase(packageName, "Ostrel")) {
        return std::string(kProductPackage);
    }
    return std::string(packageName);
}

// Falls back to this object's own transform when no scale target is set.
Engine::Transform& ButtonClickEffect::Target() const {
    Engine::Transform* target = mScaleTarget.Get();
    return target ? *target : GetTransform();
}

void ButtonClickEffect::Awake() {
    mOriginalScale = Target().LocalScale();
    // Computed once: a scale of 1 at rate 0.9 gives 0.9 for every press, so repeated presses do
    // not compound. A later change of mScaleRate has no effect on it.
    mTargetScale = mOriginalScale * mScaleRate;
    mAudioManager = FindAudioManager();
}

void ButtonClickEffect::OnPointerDown(Engine::UI::PointerEventData&) {
    if (mEnableScale) Target().SetLocalScale(mTargetScale);
    if (mEnableSound && mAudioManager != nullptr) {
        mAudioManager->PlayAudio(SoundPackage(mPackageName), mAudioName, mAudioGroup, nullptr);
    }
}

void ButtonClickEffect::OnPointerUp(Engine::UI::PointerEventData&) {
    // Returns to the scale seen in Awake, not the one just before the press, so a scale set by
    // other code in between is overwritten.
    if (mEnableScale) Target().SetLocalScale(mOriginalScale);
}

void ButtonClickEffect::Register() {
    Framework::RegisterType<ButtonClickEffect, Engine::UI::UIBehaviour>("EngineFramework.ButtonClickEffect")
        .AddField(Engine::Field<&ButtonClickEffect::mEnableSound>("mEnableSound"))
        .AddField(Engine::Field<&ButtonClickEffect::mScaleTarget>("mScaleTarget"))
        .AddField(Engine::Field<&ButtonClickEffect::mEnableScale>("mEnableScale"))
        .AddField(Engine::Field<&ButtonClickEffect::mScaleRate>("mScaleRate"))
        .AddField(Engine::Field<&ButtonClickEffect::mPackageName>("mPackageName"))
        .AddField(Engine::Field<&ButtonClickEffect::mAudioName>("mAudioName"))
        .AddField(Engine::Field<&ButtonClickEffect::mAudioGroup>("mAudioGroup"));
}

}  // namespace EngineFramework
