#pragma once

#include "framework/http/HttpRequestParam.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace EngineFramework {

// The method as both transports compare it: upper case.
std::string UpperCaseMethod(std::string_view method);

// The description's body: the bytes when it is binary, else the text as
// UTF-8.
std::vector<std::uint8_t> BodyOf(const Framework::Http::HttpRequestParam& requestParam);

}  // namespace EngineFramework
