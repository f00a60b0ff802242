#pragma once

#include <string>

namespace Framework {

// A new random (version 4) GUID from the operating system's random source,
// as 36 lowercase characters "xxxxxxxx-xxxx-4xxx-yxxx-xxxxxxxxxxxx".
std::string NewGuid();

}  // namespace Framework
