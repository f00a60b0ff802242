#pragma once

// The names the GPU skinning shaders read, as property ids resolved once,
// when the program starts.
namespace Framework::GPUSkinning::Rendering {

struct Defines {
    // "_GPUSkinningTransformTexture"
    static const int ShaderPropIDTransformTexture;
    // "_BaseColor"
    static const int ShaderPropIDTransformBaseColor;
    // "_GPUSkinningTransformTextureParams": (1 / width, 1 / height, boneCount × 3, 0)
    static const int ShaderPropIDTransformTextureParams;
    // "_GPUSkinningCurrClipFrameData": (last frame, current frame, pixel offset, factor)
    static const int ShaderPropIDCurrClipFrameData;
    // "_GPUSkinningLastClipFrameData": the same for the previous clip while blending
    static const int ShaderPropIDLastClipFrameData;
    // "_GPUSkinningCrossFadeData": (1 while blending else 0, blend factor or 1, 0, 0)
    static const int ShaderPropIDCrossFadeData;
    // "_DissolveProgress"
    static const int ShaderPropIDDissove;

    static constexpr const char* KeywordQualityHigh = "GPU_SKINNING_ANIMATION_QUALITY_HIGH";
    static constexpr const char* KeywordQualityMedium = "GPU_SKINNING_ANIMATION_QUALITY_MEDIUM";
    static constexpr const char* KeywordQualityLow = "GPU_SKINNING_ANIMATION_QUALITY_LOW";
};

}  // namespace Framework::GPUSkinning::Rendering
