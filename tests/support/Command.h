#pragma once

#include <cstdio>
#include <string>

namespace Framework::Testing {

struct CommandResult {
    std::string output;  // what the command wrote to stdout
    int status = -1;     // as pclose gives it; -1 when it could not start
};

// Runs a shell command of the test's own making and reads its output.
inline CommandResult RunCommand(const std::string& command) {
    CommandResult result;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return result;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) result.output.append(buffer, n);
    result.status = ::pclose(pipe);
    return result;
}

}  // namespace Framework::Testing
