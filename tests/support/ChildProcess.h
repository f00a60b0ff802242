#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Testing {

// A program the test starts from an argument vector (no shell, no
// descriptors of the test but the standard ones), its standard output read
// through a pipe. The guard stops it and reaps it.
class ChildProcess {
public:
    // argv[0] is the program's absolute path. Raises std::runtime_error when
    // it cannot be started.
    explicit ChildProcess(std::vector<std::string> argv) : ChildProcess(std::move(argv), false) {}
    // With `input`, its standard input is a pipe that WriteLine feeds.
    ChildProcess(std::vector<std::string> argv, bool input);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t Pid() const noexcept { return mPid; }
    // The next line of its output without the line break; none at the end
    // of its output or once `timeout` has passed.
    std::optional<std::string> ReadLine(std::chrono::milliseconds timeout = std::chrono::seconds(20));
    // Writes `line` and a line break to its input. Raises
    // std::runtime_error without an input pipe or when the write fails.
    void WriteLine(const std::string& line);
    // False once it has ended (it is then reaped).
    bool Running();
    // SIGTERM, then SIGKILL when it has not ended within a grace period;
    // waits for it. Later calls do nothing.
    void Stop();
    // SIGKILL at once, nothing waited for.
    void Kill();
    // Waits for its end; the exit status as waitpid gives it.
    int Wait();

private:
    pid_t mPid = -1;
    int mOutput = -1;
    int mInput = -1;
    std::string mBuffer;
    bool mReaped = false;
    int mStatus = 0;
};

}  // namespace Testing
