/*
 * Enters the media types into the type registry in one pass. The framework's types go first, then
 * the audio and localization interfaces and managers, then the engine-side types and the
 * components built on them. Every base that is registered here comes before the types that name
 * it, so a new type belongs after its bases. Members added with AddField are registered by name,
 * and types without such calls list none here.
 */
#include "media/MediaTypes.h"

#include "framework/FrameworkTypes.h"
#include "framework/audio/AudioInfo.h"
#include "framework/audio/IAudioManager.h"
#include "framework/audio/PlayAudioParam.h"
#include "framework/base/Type.h"
#include "framework/module/FrameworkModule.h"
#include "media/audio/AudioManager.h"
#include "media/audio/PlayAudioInfo.h"
#include "media/localization/ILocalizationHelper.h"
#include "media/localization/ILocalizationManager.h"
#include "media/localization/LanguageChangeEventArgs.h"
#include "media/localization/LocalizationManager.h"
#include "media/engine/AudioComponent.h"
#include "media/engine/DefaultAudioAgentHelper.h"
#include "media/engine/DefaultAudioHelper.h"
#include "media/engine/DefaultLocalizationHelper.h"
#include "media/engine/LocalizationComponent.h"
#include "media/engine/localized/LocalizationAudio.h"
#include "media/engine/localized/LocalizationSpriteAtlas.h"
#include "media/engine/localized/LocalizationText.h"
#include "media/engine/localized/LocalizationTextureImage.h"
#include "media/engine/rtl/ArabLayoutCompment.h"
#include "media/sprite/SpriteAnimation.h"
#include "media/tween/TweenAnimation.h"
#include "media/tween/TweenClip.h"
#include "media/tween/TweenComponents.h"
#include "media/engine/PlayAudioComponent.h"
#include "media/engine/SoundPlayerBase.h"
#if CORVEL_HAS_VIDEO
#include "media/video/VideoTypes.h"
#endif
#include "engine/EngineFrameworkTypes.h"
#include "platform/audio/AudioTypes.h"
#include "platform/engine/scene/Field.h"

#include <mutex>

namespace Framework {

void RegisterMediaTypes() {
    static std::once_flag once;
    // A second caller on another thread waits until the first pass ends. If a registration throws,
    // the flag stays unset and the next call starts again from the top. Nothing called in here may
    // call RegisterMediaTypes, as re-entering the same call_once can deadlock.
    std::call_once(once, [] {
        RegisterFrameworkTypes();
        using namespace Audio;
        RegisterType<IAudioManager>("Framework.Audio.IAudioManager");
        // The first template argument is the type and the rest are its bases, so the manager is
        // recorded as both a FrameworkModule and an IAudioManager.
        RegisterType<AudioManager, FrameworkModule, IAudioManager>("Framework.Audio.AudioManager");
        RegisterType<PlayAudioParam, IReference>("Framework.Audio.PlayAudioParam");
        RegisterType<PlayAudioInfo, IReference>("Framework.Audio.PlayAudioInfo");
        RegisterType<AudioInfo, IReference>("Framework.Audio.AudioInfo");
        RegisterType<IAudioHelper>("Framework.Audio.IAudioHelper");
        RegisterType<IAudioAgentHelper>("Framework.Audio.IAudioAgentHelper");
        {
            using namespace Localization;
            RegisterType<ILocalizationManager>("Framework.Localization.ILocalizationManager");
            RegisterType<LocalizationManager, FrameworkModule, ILocalizationManager>(
                "Framework.Localization.LocalizationManager");
            RegisterType<ILocalizationHelper>("Framework.Localization.ILocalizationHelper");
            RegisterType<LanguageChangeEventArgs, Event::IEventArgs>("Framework.Localization.LanguageChangeEventArgs");
        }

        // These two calls come before the components below, which name engine-side bases such as
        // Engine::Behaviour and EngineFrameworkComponent.
        EngineFramework::RegisterEngineFrameworkTypes();
        Engine::RegisterAudioTypes();
        using namespace EngineFramework;
        // Joins the two sides: an Engine::Behaviour that is also the IAudioAgentHelper an
        // AudioAgent drives. DefaultAudioAgentHelper gets both through it and so names just this
        // base.
        RegisterType<AudioAgentHelperBase, Engine::Behaviour, IAudioAgentHelper>("EngineFramework.AudioAgentHelperBase");
        RegisterType<DefaultAudioAgentHelper, AudioAgentHelperBase>("EngineFramework.DefaultAudioAgentHelper");
        RegisterType<DefaultAudioHelper, Object, IAudioHelper>("EngineFramework.DefaultAudioHelper");
        // The groups with their agent templates are set in code; scene records do not nest references.
        RegisterType<AudioComponent, EngineFrameworkComponent>("EngineFramework.AudioComponent")
            .AddField(Engine::Field<&AudioComponent::mAudioHelperTypeName>("mAudioHelperTypeName"));
        // The inner registration is evaluated first, then AddSoundFields appends the fields shared
        // with LocalizationAudio to the same entry. The registered name is
        // EngineFramework.PlayAudio, which differs from the C++ name PlayAudioComponent.
        SoundPlayerBase::AddSoundFields(
            RegisterType<PlayAudioComponent, Engine::Behaviour>("EngineFramework.PlayAudio")
                .AddField(Engine::Field<&PlayAudioComponent::mIsReplace>("mIsReplace")));
#if CORVEL_HAS_VIDEO
        // The include of the video types has the same guard, so the two conditions must change
        // together.
        RegisterVideoTypes();
#endif
        // Localization has to be spelled out here because its using-directive ended with the inner
        // block, while the one for Audio reaches to the end of the lambda.
        RegisterType<DefaultLocalizationHelper, Object, Localization::ILocalizationHelper>(
            "EngineFramework.DefaultLocalizationHelper");
        RegisterType<LocalizationComponent, EngineFrameworkComponent>("EngineFramework.LocalizationComponent")
            .AddField(Engine::Field<&LocalizationComponent::mLocalizationHelperTypeName>("mLocalizationHelperTypeName"));
        // Registered without fields; the two text components below add their own label, package,
        // asset and key.
        RegisterType<LocalizationTextBase, Engine::Behaviour>("EngineFramework.LocalizationTextBase");
        RegisterType<LocalizationText, LocalizationTextBase>("EngineFramework.LocalizationText")
            .AddField(Engine::Field<&LocalizationText::mLabel>("mLabel"))
            .AddField(Engine::Field<&LocalizationText::PackageName>("PackageName"))
            .AddField(Engine::Field<&LocalizationText::AssetName>("AssetName"))
            .AddField(Engine::Field<&LocalizationText::Key>("Key"));
        // Repeats the four fields of LocalizationText, as the base entry has none to share. A
        // field added to one of the two does not appear on the other.
        RegisterType<LocalizationRichText, LocalizationTextBase>("EngineFramework.LocalizationRichText")
            .AddField(Engine::Field<&LocalizationRichText::mLabel>("mLabel"))
            .AddField(Engine::Field<&LocalizationRichText::PackageName>("PackageName"))
            .AddField(Engine::Field<&LocalizationRichText::AssetName>("AssetName"))
            .AddField(Engine::Field<&LocalizationRichText::Key>("Key"));
        // Field names differ between components: the text components use PackageName and
        // AssetName, this one mPackageName and mAssetName, and its load flag is mAsynLoad where
        // LocalizationSpriteAtlas has mAsyncLoad. Each string repeats its member's name exactly,
        // so a rename has to cover both.
        RegisterType<LocalizationTextureImage, Engine::Behaviour>("EngineFramework.LocalizationTextureImage")
            .AddField(Engine::Field<&LocalizationTextureImage::mTextureImage>("mTextureImage"))
            .AddField(Engine::Field<&LocalizationTextureImage::mAsynLoad>("mAsynLoad"))
            .AddField(Engine::Field<&LocalizationTextureImage::mAutoLoad>("mAutoLoad"))
            .AddField(Engine::Field<&LocalizationTextureImage::mPackageName>("mPackageName"))
            .AddField(Engine::Field<&LocalizationTextureImage::mAssetName>("mAssetName"));
        RegisterType<LocalizationSpriteAtlas, Engine::Behaviour>("EngineFramework.LocalizationSpriteAtlas")
            .AddField(Engine::Field<&LocalizationSpriteAtlas::mImage>("mImage"))
            .AddField(Engine::Field<&LocalizationSpriteAtlas::mAutoSize>("mAutoSize"))
            .AddField(Engine::Field<&LocalizationSpriteAtlas::mAsyncLoad>("mAsyncLoad"))
            .AddField(Engine::Field<&LocalizationSpriteAtlas::mAutoLoad>("mAutoLoad"))
            .AddField(Engine::Field<&LocalizationSpriteAtlas::mPackageName>("mPackageName"))
            .AddField(Engine::Field<&LocalizationSpriteAtlas::mAssetName>("mAssetName"))
            .AddField(Engine::Field<&LocalizationSpriteAtlas::mSpriteName>("mSpriteName"));
        SoundPlayerBase::AddSoundFields(
            RegisterType<LocalizationAudio, Engine::Behaviour>("EngineFramework.LocalizationAudio"));
        RegisterType<ArabLayoutCompment, Engine::Behaviour>("EngineFramework.ArabLayoutCompment")
            .AddField(Engine::Field<&ArabLayoutCompment::mLayoutStyle>("mLayoutStyle"));
        // Base entry for the move, rotate and scale components. It has no AutoPlay field, so each
        // of those adds its own.
        RegisterType<TweenComponent, Engine::Behaviour>("EngineFramework.TweenComponent");
        RegisterType<MoveComponent, TweenComponent>("EngineFramework.MoveComponent")
            .AddField(Engine::Field<&MoveComponent::AutoPlay>("AutoPlay"))
            .AddField(Engine::Field<&MoveComponent::UseLocalPosition>("UseLocalPosition"));
        RegisterType<RotateComponent, TweenComponent>("EngineFramework.RotateComponent")
            .AddField(Engine::Field<&RotateComponent::AutoPlay>("AutoPlay"));
        RegisterType<ScaleComponent, TweenComponent>("EngineFramework.ScaleComponent")
            .AddField(Engine::Field<&ScaleComponent::AutoPlay>("AutoPlay"));
        // Its registered base is Engine::Behaviour, not TweenComponent, so code that goes by the
        // TweenComponent base does not cover it.
        RegisterType<DelayComponent, Engine::Behaviour>("EngineFramework.DelayComponent");
        RegisterType<TweenCurve, IReference>("EngineFramework.TweenCurve");
        RegisterType<TweenClip, IReference>("EngineFramework.TweenClip");
        // Lists no clip field, so its clips cannot be set by name through this entry, unlike
        // mClips of SpriteAnimation below.
        RegisterType<TweenAnimation, Engine::Behaviour>("EngineFramework.TweenAnimation");
        RegisterType<SpriteAnimation, Engine::Behaviour>("EngineFramework.SpriteAnimation")
            .AddField(Engine::Field<&SpriteAnimation::mSpriteRenderer>("mSpriteRenderer"))
            .AddField(Engine::Field<&SpriteAnimation::mPlayAutomatically>("mPlayAutomatically"))
            .AddField(Engine::Field<&SpriteAnimation::mAnimationName>("mAnimationName"))
            .AddField(Engine::Field<&SpriteAnimation::mClips>("mClips"));
    });
}

}  // namespace Framework
