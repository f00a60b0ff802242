#pragma once

#include <string>
#include <string_view>

namespace Framework {

// Reads a whole text file from wherever the adapter looks.
class FileAdapter {
public:
    virtual ~FileAdapter() = default;
    // Empty text when there is no such file.
    virtual std::string ReadFile(std::string_view path) = 0;
};

}  // namespace Framework
