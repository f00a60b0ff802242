#pragma once

#include "framework/base/Object.h"

#include <cstdint>
#include <span>
#include <string>

namespace Engine {

// What every texture offers to code that reads texels: a size and RGBA8
// texels, rows top to bottom.
class Texture : public Framework::Object {
public:
    virtual int TexelWidth() const = 0;
    virtual int TexelHeight() const = 0;
    // TexelWidth x TexelHeight x 4 bytes. Raises InvalidOperationException
    // for a texture that does not hold RGBA8 texels.
    virtual std::span<const std::uint8_t> RGBA8() const = 0;
    virtual const std::string& TextureName() const = 0;
};

}  // namespace Engine
