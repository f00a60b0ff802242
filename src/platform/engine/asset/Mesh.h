#pragma once

#include "framework/base/Object.h"

#include <string>

namespace Engine {

// Mesh data as an asset: only its name until something reads the geometry.
class Mesh : public Framework::Object {
public:
    explicit Mesh(std::string name = "Mesh") : mName(std::move(name)) {}

    const std::string& Name() const noexcept { return mName; }

private:
    std::string mName;
};

}  // namespace Engine
