#pragma once

#include <span>

namespace Framework {

// Fills `bytes` from the operating system's random source; raises
// std::system_error when it cannot.
void FillRandomBytes(std::span<unsigned char> bytes);

}  // namespace Framework
