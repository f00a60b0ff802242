/*
 * Runs real programs through Process::Run and checks the four things its result carries: merged
 * output, exit status, signal and the timed-out flag. The cases cover a normal exit, a program
 * that can't be started, death by signal and a run past the time limit, with wall-clock bounds
 * where a hang is possible. The last test looks at the test process itself, through /proc and
 * waitpid, to see that no descriptor or child is left over.
 */
#include "platform/process/ProcessRunner.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

namespace {

using namespace std::chrono_literals;

std::vector<std::string> Shell(const std::string& script) { return {"/bin/sh", "-c", script}; }

// The count includes the descriptor that the directory iterator holds while listing. Only the
// difference between two calls means anything, and there this extra one cancels out.
std::size_t OpenDescriptors() {
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                                                  std::filesystem::directory_iterator{}));
}

// waitpid fails with ECHILD only when the process has no children at all. A child still running
// gives 0 and a finished one gives its pid, so both count as left behind; in the second case this
// call also reaps it.
bool HasUnreapedChild() {
    int status = 0;
    return ::waitpid(-1, &status, WNOHANG) != -1 || errno != ECHILD;
}

TEST(ProcessRunner, MergesOutputAndErrorAndGivesTheExitStatus) {
    // The three lines come back in the order written only if both streams share one pipe; with two
    // pipes their relative order would be lost.
    const auto result = Process::Run(Shell("echo out; echo err >&2; echo more; exit 3"), 5s);
    EXPECT_EQ(result.output, "out\nerr\nmore\n");
    EXPECT_EQ(result.exitStatus, 3);
    EXPECT_FALSE(result.signal);
    EXPECT_FALSE(result.timedOut);
}

TEST(ProcessRunner, ArgumentsReachTheProgramUnchangedWithoutAShell) {
    // printf repeats its format for each remaining argument, so the bars show where one argument
    // ends. A shell in between would have split the semicolon, expanded $HOME and globbed the
    // star.
    const auto result = Process::Run({"/usr/bin/printf", "%s|", "a b", "$HOME", ";echo x", "*"}, 5s);
    EXPECT_EQ(result.output, "a b|$HOME|;echo x|*|");
    EXPECT_EQ(result.exitStatus, 0);
}

TEST(ProcessRunner, AMissingProgramGivesItsTextAndMinusOne) {
    const auto result = Process::Run({"/nonexistent/ping"}, 5s);
    EXPECT_EQ(result.exitStatus, -1);
    EXPECT_NE(result.output.find("/nonexistent/ping"), std::string::npos) << result.output;
    EXPECT_NE(result.output.find("No such file"), std::string::npos) << result.output;

    // An empty argument list names no program at all and is reported through the same status, not
    // by an exception.
    EXPECT_EQ(Process::Run({}, 5s).exitStatus, -1);
}

TEST(ProcessRunner, AProgramThatHangsIsKilledWithItsChildrenAtTheLimit) {
    const auto start = std::chrono::steady_clock::now();
    // The shell's own child holds the pipe too: only killing the group ends it.
    const auto result = Process::Run(Shell("echo started; sleep 30; echo never"), 300ms);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_TRUE(result.timedOut);
    EXPECT_EQ(result.exitStatus, -1);
    EXPECT_EQ(result.signal, SIGKILL);
    // Output written before the kill is kept.
    EXPECT_EQ(result.output, "started\n");
    EXPECT_GE(took, 300ms);
    // Well above 300 ms to allow for a busy machine, yet far below the 30 seconds that waiting for
    // sleep would take.
    EXPECT_LT(took, 3s);
}

TEST(ProcessRunner, AProgramThatClosesItsOutputAndStaysIsStillBounded) {
    const auto start = std::chrono::steady_clock::now();
    // With its output redirected, the program leaves no writer on the pipe, so reading ends at
    // once while the process lives on. The limit therefore has to cover the wait for the exit too.
    const auto result = Process::Run(Shell("exec >/dev/null 2>&1; sleep 30"), 300ms);
    EXPECT_TRUE(result.timedOut);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);
}

TEST(ProcessRunner, ASignalIsReportedAsSuch) {
    // $$ is the shell's own pid, so the program that Run started is the one that dies. The signal
    // is reported in its own field, not as the 128 + 15 = 143 a shell would give.
    const auto result = Process::Run(Shell("kill -TERM $$"), 5s);
    EXPECT_EQ(result.exitStatus, -1);
    EXPECT_EQ(result.signal, SIGTERM);
    EXPECT_FALSE(result.timedOut);
}

TEST(ProcessRunner, LeavesNoDescriptorOrChildBehindAndPassesNoneOn) {
    // A descriptor of ours without close-on-exec must not reach the child.
    const int leaky = ::open("/dev/null", O_RDONLY);
    ASSERT_GE(leaky, 0);
    // Taken after opening leaky, so that descriptor is part of the baseline and must be closed
    // only after the second count.
    const std::size_t before = OpenDescriptors();

    // Three ways a run can end: normal exit, failed start and kill at the limit. Had leaky been
    // inherited, the listing would show a fifth entry.
    const auto listed = Process::Run({"/bin/ls", "/proc/self/fd"}, 5s);
    const auto missing = Process::Run({"/nonexistent"}, 5s);
    const auto killed = Process::Run(Shell("sleep 30"), 100ms);

    EXPECT_EQ(OpenDescriptors(), before);
    EXPECT_FALSE(HasUnreapedChild());
    ::close(leaky);
    // ls sees its three standard descriptors and the one it lists with.
    EXPECT_EQ(listed.output, "0\n1\n2\n3\n");
    EXPECT_EQ(missing.exitStatus, -1);
    EXPECT_TRUE(killed.timedOut);
}

}  // namespace
