#pragma once

#include <string>
#include <utility>

namespace Engine {

// A material asset: its name and the name of the shader it renders with.
class Material {
public:
    Material(std::string name, std::string shaderName) : mName(std::move(name)), mShaderName(std::move(shaderName)) {}

    const std::string& Name() const noexcept { return mName; }
    void SetName(std::string name) { mName = std::move(name); }
    const std::string& ShaderName() const noexcept { return mShaderName; }

private:
    std::string mName;
    std::string mShaderName;
};

}  // namespace Engine
