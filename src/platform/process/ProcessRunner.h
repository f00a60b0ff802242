#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace Process {

struct ProcessResult {
    // Standard output and error as they came, on one pipe; the failure's
    // text when the program could not be run.
    std::string output;
    // The program's exit status; -1 when it could not be run or did not
    // exit by itself.
    int exitStatus = -1;
    // The signal that ended it, when one did.
    std::optional<int> signal;
    // Killed because it ran past its time limit.
    bool timedOut = false;
};

// Runs one program from an argument vector, never through a shell: argv[0]
// is its path. Only the standard descriptors reach it (the pipe for output
// and error, the caller's standard input). The child gets its own process
// group, so a time limit kills whatever it started as well; it is always
// reaped before Run returns. Callable from any thread.
ProcessResult Run(const std::vector<std::string>& argv, std::chrono::milliseconds timeLimit);

}  // namespace Process
