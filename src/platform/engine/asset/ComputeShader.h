#pragma once

#include "framework/base/Object.h"
#include "platform/engine/asset/Material.h"
#include "platform/engine/asset/RenderTexture.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

// One dispatch as it was issued, with the values bound at that moment.
struct ComputeDispatch {
    std::string kernel;
    int groupsX = 0;
    int groupsY = 0;
    int groupsZ = 0;
    std::map<std::string, float, std::less<>> floats;
    std::map<std::string, std::vector<Vector4>, std::less<>> vectorArrays;
    std::map<std::string, std::shared_ptr<RenderTexture>, std::less<>> textures;
};

// A compute program with named kernels. Nothing runs on a GPU: dispatches
// are recorded, and each one counts as a write to the textures bound to its
// kernel.
class ComputeShader : public Framework::Object {
public:
    ComputeShader(std::string name, std::vector<std::string> kernels)
        : mName(std::move(name)), mKernels(std::move(kernels)) {}

    const std::string& Name() const noexcept { return mName; }

    // The kernel's index; raises ArgumentException for a name it lacks.
    int FindKernel(std::string_view name) const;
    bool HasKernel(std::string_view name) const;

    void SetFloat(std::string name, float value) { mFloats[std::move(name)] = value; }
    void SetVectorArray(std::string name, std::vector<Vector4> values) { mVectorArrays[std::move(name)] = std::move(values); }
    // Raises ArgumentException for a kernel index out of range.
    void SetTexture(int kernel, std::string name, std::shared_ptr<RenderTexture> texture);
    void Dispatch(int kernel, int groupsX, int groupsY, int groupsZ);

    const std::vector<ComputeDispatch>& Dispatches() const noexcept { return mDispatches; }
    void ClearDispatches() { mDispatches.clear(); }

private:
    const std::string& KernelAt(int kernel) const;

    std::string mName;
    std::vector<std::string> mKernels;
    std::map<std::string, float, std::less<>> mFloats;
    std::map<std::string, std::vector<Vector4>, std::less<>> mVectorArrays;
    std::map<int, std::map<std::string, std::shared_ptr<RenderTexture>, std::less<>>> mTextures;
    std::vector<ComputeDispatch> mDispatches;
};

}  // namespace Engine
