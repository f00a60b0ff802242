/*
 * Records compute work: SetTexture collects bindings per kernel, and Dispatch appends an entry
 * holding the inputs as they are at that moment. Kernels are addressed by their position in
 * mKernels, which FindKernel gets from a name and KernelAt checks.
 */
#include "platform/engine/asset/ComputeShader.h"

#include "framework/base/Exceptions.h"
#include "platform/engine/Time.h"

#include <algorithm>

namespace Engine {

int ComputeShader::FindKernel(std::string_view name) const {
    auto it = std::find(mKernels.begin(), mKernels.end(), name);
    if (it == mKernels.end())
        throw Framework::ArgumentException("The compute shader " + mName + " has no kernel " + std::string(name) + ".");
    // With kernels A, B and C, asking for C gives 2; a repeated name gives its first position.
    return static_cast<int>(it - mKernels.begin());
}

bool ComputeShader::HasKernel(std::string_view name) const {
    return std::find(mKernels.begin(), mKernels.end(), name) != mKernels.end();
}

const std::string& ComputeShader::KernelAt(int kernel) const {
    if (kernel < 0 || static_cast<std::size_t>(kernel) >= mKernels.size())
        throw Framework::ArgumentException("The compute shader " + mName + " has no kernel at that index.");
    return mKernels[static_cast<std::size_t>(kernel)];
}

void ComputeShader::SetTexture(int kernel, std::string name, std::shared_ptr<RenderTexture> texture) {
    // Called for its check alone: a bad index throws before operator[] could create an entry for
    // it.
    KernelAt(kernel);
    mTextures[kernel][std::move(name)] = std::move(texture);
}

void ComputeShader::Dispatch(int kernel, int groupsX, int groupsY, int groupsZ) {
    const std::string& name = KernelAt(kernel);
    ComputeDispatch& dispatch = mDispatches.emplace_back();
    dispatch.kernel = name;
    dispatch.groupsX = groupsX;
    dispatch.groupsY = groupsY;
    dispatch.groupsZ = groupsZ;
    // Copies, so values set after this call do not alter the recorded dispatch.
    dispatch.floats = mFloats;
    dispatch.vectorArrays = mVectorArrays;
    if (auto it = mTextures.find(kernel); it != mTextures.end()) dispatch.textures = it->second;
    // Each bound texture is marked as written in this frame, since a binding does not tell reads
    // from writes. Null bindings are skipped.
    for (const auto& [property, texture] : dispatch.textures) {
        if (texture) texture->NoteWrite(Time::FrameCount());
    }
}

}  // namespace Engine
