#include "support/ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace Testing {

namespace {

constexpr auto kGracePeriod = std::chrono::seconds(3);

}  // namespace

ChildProcess::ChildProcess(std::vector<std::string> argv, bool input) {
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    int inputFds[2] = {-1, -1};
    if (input && ::pipe2(inputFds, O_CLOEXEC) != 0) {
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        throw std::runtime_error("pipe failed");
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    if (input) posix_spawn_file_actions_adddup2(&actions, inputFds[0], STDIN_FILENO);
    // Sockets of the test must not live on in the child: a connection the
    // test closes has to end.
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
    std::vector<char*> args;
    for (std::string& arg : argv) args.push_back(arg.data());
    args.push_back(nullptr);
    const int error = ::posix_spawn(&mPid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    if (input) ::close(inputFds[0]);
    if (error != 0) {
        ::close(pipeFds[0]);
        if (input) ::close(inputFds[1]);
        throw std::runtime_error("cannot start " + argv[0]);
    }
    mOutput = pipeFds[0];
    mInput = inputFds[1];
}

void ChildProcess::WriteLine(const std::string& line) {
    if (mInput < 0) throw std::runtime_error("no input pipe");
    // A child that has gone must fail the write, not end the test program.
    static const bool ignorePipe = (::signal(SIGPIPE, SIG_IGN), true);
    (void)ignorePipe;
    const std::string text = line + "\n";
    std::size_t written = 0;
    while (written < text.size()) {
        const ssize_t n = ::write(mInput, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) throw std::runtime_error("write to the child failed");
        written += static_cast<std::size_t>(n);
    }
}

ChildProcess::~ChildProcess() {
    if (mInput >= 0) ::close(mInput);
    Stop();
    if (mOutput >= 0) ::close(mOutput);
}

std::optional<std::string> ChildProcess::ReadLine(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (const auto end = mBuffer.find('\n'); end != std::string::npos) {
            std::string line = mBuffer.substr(0, end);
            mBuffer.erase(0, end + 1);
            return line;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return std::nullopt;
        pollfd fd{mOutput, POLLIN, 0};
        if (::poll(&fd, 1, static_cast<int>(left.count())) <= 0) continue;
        char chunk[512];
        const ssize_t n = ::read(mOutput, chunk, sizeof chunk);
        if (n <= 0) return std::nullopt;
        mBuffer.append(chunk, static_cast<std::size_t>(n));
    }
}

bool ChildProcess::Running() {
    if (mReaped) return false;
    if (::waitpid(mPid, &mStatus, WNOHANG) == mPid) mReaped = true;
    return !mReaped;
}

void ChildProcess::Kill() {
    if (mPid > 0 && !mReaped) ::kill(mPid, SIGKILL);
}

int ChildProcess::Wait() {
    if (mPid > 0 && !mReaped && ::waitpid(mPid, &mStatus, 0) == mPid) mReaped = true;
    return mStatus;
}

void ChildProcess::Stop() {
    if (mPid <= 0 || !Running()) return;
    ::kill(mPid, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + kGracePeriod;
    while (Running() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (Running()) {
        Kill();
        Wait();
    }
}

}  // namespace Testing
