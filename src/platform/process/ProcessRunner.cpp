/*
 * Starts a child with its output and error on one pipe, drains the pipe, then collects the exit
 * status. One deadline covers both the draining and the wait. If either runs out of time, the
 * child's process group is killed and the child is reaped with a blocking wait. Failures before
 * the child starts are returned as text in the output, with the exit status left at -1.
 */
#include "platform/process/ProcessRunner.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>

extern char** environ;

namespace Process {

namespace {

std::string ErrnoText(std::string_view what, int error) {
    return std::string(what) + ": " + std::strerror(error);
}

// Owns one descriptor and closes it once: Reset stores -1 after closing, so the destructor does
// nothing after an early Reset. Copying is deleted because two owners would close the same number
// twice.
class Fd {
public:
    explicit Fd(int fd = -1) noexcept : mFd(fd) {}
    ~Fd() { Reset(); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int Get() const noexcept { return mFd; }
    void Reset() noexcept {
        if (mFd >= 0) ::close(mFd);
        mFd = -1;
    }

private:
    int mFd;
};

// Reads until the end of the output or the deadline; false at the deadline.
bool ReadAll(int fd, std::string& out, std::chrono::steady_clock::time_point deadline) {
    char chunk[4096];
    for (;;) {
        // Rounded up so that a remaining 0.3 ms polls for 1 ms; rounding down would give 0 and
        // report the deadline too early.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd p{fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) continue;
        // A hang-up also wakes poll; read first hands over what is still buffered and returns 0
        // only when the pipe is empty.
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return true;
        out.append(chunk, static_cast<std::size_t>(n));
    }
}

// Waits for the child until the deadline; none when it is still running.
std::optional<int> WaitUntil(pid_t pid, std::chrono::steady_clock::time_point deadline) {
    for (;;) {
        int status = 0;
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid) return status;
        if (done < 0 && errno != EINTR) return 0;
        // Tested after waitpid, so a child that has already ended is reported even when the
        // deadline has passed.
        if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
        ::usleep(2000);
    }
}

int Reap(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

}  // namespace

ProcessResult Run(const std::vector<std::string>& argv, std::chrono::milliseconds timeLimit) {
    ProcessResult result;
    if (argv.empty() || argv.front().empty()) {
        result.output = "no program to run";
        return result;
    }
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        result.output = ErrnoText("pipe2", errno);
        return result;
    }
    Fd readEnd(fds[0]);
    Fd writeEnd(fds[1]);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The pipe's ends are close-on-exec, but dup2 copies are not, so descriptors 1 and 2 survive
    // into the program.
    posix_spawn_file_actions_adddup2(&actions, writeEnd.Get(), STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, writeEnd.Get(), STDERR_FILENO);
    // Closes 3 and above, including descriptors other threads opened without close-on-exec.
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);

    // Pool threads may block signals; the child starts with none blocked
    // and default handlers, in a group of its own.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t none;
    sigemptyset(&none);
    sigset_t all;
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &all);
    posix_spawnattr_setpgroup(&attr, 0);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);

    std::vector<char*> args;
    // The pointers borrow the strings in argv, which outlive the spawn; the list must end with a
    // null.
    args.reserve(argv.size() + 1);
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);

    pid_t pid = -1;
    const int error = ::posix_spawn(&pid, args[0], &actions, &attr, args.data(), environ);
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's write end must go before reading, or the pipe would never reach its end.
    writeEnd.Reset();
    if (error != 0) {
        result.output = ErrnoText("cannot start " + argv.front(), error);
        return result;
    }

    const auto deadline = std::chrono::steady_clock::now() + timeLimit;
    // A child may close its output and go on, or leave something behind
    // that holds it open: the limit covers both.
    std::optional<int> exited;
    if (ReadAll(readEnd.Get(), result.output, deadline)) exited = WaitUntil(pid, deadline);
    readEnd.Reset();
    // Group 0 in the attributes made the child's pid its group id, so the negative pid reaches its
    // descendants in that group too.
    if (!exited) {
        ::kill(-pid, SIGKILL);
        result.timedOut = true;
        exited = Reap(pid);
    }
    const int status = *exited;
    // A child that exits by itself just before the kill still counts as timed out, and its exit
    // status stays -1.
    if (WIFEXITED(status) && !result.timedOut) {
        result.exitStatus = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        result.signal = WTERMSIG(status);
    }
    return result;
}

}  // namespace Process
