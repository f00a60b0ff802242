/*
 * Drives a TaskPool with scripted agents and checks which task goes to which agent, in what order,
 * and who owns a task afterwards. Tasks wait in the pool until Update hands them to free agents;
 * an agent's answer to Start decides whether the task keeps it, goes back to waiting or leaves.
 * Agents write their calls into one shared journal, so the order across several agents can be
 * compared as a list of texts. Tasks made by Job::Create come from the ReferencePool and go back
 * to it when the pool is finished with them, while tasks a test builds itself stay with the test.
 */
#include "framework/reference/ReferencePool.h"
#include "framework/task/TaskPool.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>

#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace Framework {
namespace {

using ::testing::ElementsAre;

class Job final : public TaskBase {
public:
    // The task is acquired from the ReferencePool, so the caller must not delete it.
    static Job* Create(int id, std::string tag, int priority) {
        Job* job = ReferencePool::Acquire<Job>();
        job->Init(id, std::move(tag), priority, std::any());
        return job;
    }
};

// Answers Start from a script of statuses (CanResume once it runs out) and
// notes every call in a shared journal.
class ScriptedAgent final : public ITaskAgent<Job> {
public:
    ScriptedAgent(std::string name, std::vector<std::string>& journal) : mName(std::move(name)), mJournal(journal) {}

    std::deque<StartTaskStatus> answers;
    bool throwOnStart = false;

    Job* Task() const override { return mTask; }
    void Init() override { mJournal.push_back(mName + " init"); }
    // The journal line comes before the throw, so failed attempts are recorded too. The task is
    // kept only after the throw, which leaves a failed agent without one.
    StartTaskStatus Start(Job* task) override {
        mJournal.push_back(mName + " start " + std::to_string(task->SerialId()));
        if (throwOnStart) throw std::runtime_error("start failed");
        mTask = task;
        if (answers.empty()) return StartTaskStatus::CanResume;
        const StartTaskStatus status = answers.front();
        answers.pop_front();
        return status;
    }
    // Reads the current task, so it may be called only between a Start that kept its task and the
    // next Reset.
    void Update(float, float) override { mJournal.push_back(mName + " update " + std::to_string(mTask->SerialId())); }
    void Reset() override { mTask = nullptr; }
    void Dispose() override { mJournal.push_back(mName + " dispose"); }

private:
    std::string mName;
    std::vector<std::string>& mJournal;
    Job* mTask = nullptr;
};

class TaskPoolTest : public ::testing::Test {
protected:
    ScriptedAgent* AddAgent(const std::string& name) {
        auto agent = std::make_unique<ScriptedAgent>(name, journal);
        // Ownership moves into the pool on the next line. The raw pointer lets a test script the
        // agent and is good only while the pool keeps it.
        ScriptedAgent* raw = agent.get();
        pool.AddAgent(std::move(agent));
        return raw;
    }
    std::vector<std::string> Starts() const {
        std::vector<std::string> out;
        for (const auto& line : journal) {
            if (line.find(" start ") != std::string::npos) out.push_back(line);
        }
        return out;
    }

    // Declared before the pool so that it is destroyed after it: agents hold a reference to this
    // vector and may still write to it while being disposed.
    std::vector<std::string> journal;
    TaskPool<Job> pool;
};

TEST_F(TaskPoolTest, HigherPriorityFirstThenInOrderAdded) {
    pool.AddTask(Job::Create(1, "", 1));
    pool.AddTask(Job::Create(2, "", 5));
    pool.AddTask(Job::Create(3, "", 5));
    pool.Update(0, 0);  // no agents: all wait
    EXPECT_EQ(pool.WaitingTaskCount(), 3);

    AddAgent("a");
    AddAgent("b");
    AddAgent("c");
    pool.Update(0, 0);
    // The agent added last is used first, so c gets the best task. Tasks 2 and 3 share priority 5
    // and keep the order they were added in, and task 1 with priority 1 comes last.
    EXPECT_THAT(Starts(), ElementsAre("c start 2", "b start 3", "a start 1"));
    EXPECT_EQ(pool.WorkingAgentCount(), 3);
    EXPECT_EQ(pool.WaitingTaskCount(), 0);
}

TEST_F(TaskPoolTest, WaitingTaskKeepsItsPlaceAndItsAgentTakesTheNext) {
    ScriptedAgent* agent = AddAgent("a");
    // One answer for each start in the first tick: task 1 goes back to waiting, task 2 is finished
    // at once and task 3 is dropped. The agent is free again after each, so it tries all three. In
    // the second tick the script has run out and task 1 is accepted.
    agent->answers = {StartTaskStatus::HasToWait, StartTaskStatus::Done, StartTaskStatus::UnknownError};
    pool.AddTask(Job::Create(1, "", 0));
    pool.AddTask(Job::Create(2, "", 0));
    pool.AddTask(Job::Create(3, "", 0));
    pool.Update(0, 0);
    EXPECT_THAT(Starts(), ElementsAre("a start 1", "a start 2", "a start 3"));
    EXPECT_EQ(pool.WaitingTaskCount(), 1);
    EXPECT_EQ(pool.FreeAgentCount(), 1);

    pool.Update(0, 0);  // the first is still at the head
    EXPECT_EQ(Starts().back(), "a start 1");
    EXPECT_EQ(pool.WorkingAgentCount(), 1);
}

TEST_F(TaskPoolTest, DoneTaskFreesItsAgentForAWaitingTaskInTheSameTick) {
    ScriptedAgent* agent = AddAgent("a");
    Job* first = Job::Create(1, "", 0);
    pool.AddTask(first);
    // Created before the first task is released, so it can not be given the same record; the Free
    // check below depends on that.
    pool.AddTask(Job::Create(2, "", 0));
    pool.Update(0, 0);
    pool.Update(0, 0);
    first->SetDone(true);
    pool.Update(0, 0);
    // The third tick frees the agent and starts task 2 but does not update it. A task gets its
    // first update in the tick after its start.
    EXPECT_THAT(journal, ElementsAre("a init", "a start 1", "a update 1", "a start 2"));
    EXPECT_EQ(first->PoolState(), ReferenceState::Free);
    EXPECT_EQ(agent->Task()->SerialId(), 2);
}

// A task its caller made runs like a pooled one and is never released: it
// stays the caller's when done or removed.
TEST_F(TaskPoolTest, CallerOwnedTasksRunAndStayTheCallers) {
    AddAgent("a");
    // A local object, destroyed before the fixture's pool. The pool must have let go of it by the
    // end of the test, which is why it is run to its end here and the later one is removed.
    Job mine;
    mine.Init(7, "", 0, std::any());
    pool.AddTask(&mine);
    pool.Update(0, 0);
    mine.SetDone(true);
    pool.Update(0, 0);
    EXPECT_THAT(Starts(), ElementsAre("a start 7"));
    EXPECT_EQ(pool.FreeAgentCount(), 1);
    EXPECT_EQ(mine.SerialId(), 7) << "not cleared";
    EXPECT_EQ(mine.PoolState(), ReferenceState::Detached);

    Job waiting;
    waiting.Init(8, "", 0, std::any());
    pool.AddTask(Job::Create(9, "", 0));
    pool.AddTask(&waiting);
    EXPECT_TRUE(pool.RemoveTask(8));
    EXPECT_EQ(waiting.SerialId(), 8);
    pool.AddTask(&waiting);
    // Counts both waiting tasks, the pooled one and the caller's, though only the pooled one is
    // released.
    EXPECT_EQ(pool.RemoveAllTasks(), 2);
    EXPECT_EQ(waiting.SerialId(), 8);
}

TEST_F(TaskPoolTest, PausedDoesNothing) {
    AddAgent("a");
    pool.AddTask(Job::Create(1, "", 0));
    pool.SetPaused(true);
    pool.Update(0, 0);
    EXPECT_EQ(pool.WaitingTaskCount(), 1);
    EXPECT_EQ(pool.FreeAgentCount(), 1);
    EXPECT_TRUE(Starts().empty());
}

TEST_F(TaskPoolTest, RemovalByIdTagAndAll) {
    AddAgent("a");
    pool.AddTask(Job::Create(1, "net", 9));
    pool.Update(0, 0);  // 1 runs
    pool.AddTask(Job::Create(2, "net", 0));
    pool.AddTask(Job::Create(3, "ui", 0));
    pool.AddTask(Job::Create(4, "ui", 0));

    // A tag that matches nothing gives 0 and is no error.
    EXPECT_EQ(pool.RemoveTasks("none"), 0);
    EXPECT_TRUE(pool.RemoveTask(3));
    EXPECT_FALSE(pool.RemoveTask(3));
    // Removing a running task also frees its agent. Only task 4 is left, and the next Update
    // starts it.
    EXPECT_EQ(pool.RemoveTasks("net"), 2);  // one waiting, one running
    EXPECT_EQ(pool.FreeAgentCount(), 1);
    EXPECT_EQ(pool.WaitingTaskCount(), 1);
    pool.Update(0, 0);
    EXPECT_TRUE(pool.RemoveTask(4));  // running
    EXPECT_EQ(pool.WorkingAgentCount(), 0);

    pool.AddTask(Job::Create(5, "", 0));
    pool.AddTask(Job::Create(6, "", 0));
    pool.Update(0, 0);
    // With a single agent, task 5 is running and task 6 waiting; both are counted.
    EXPECT_EQ(pool.RemoveAllTasks(), 2);
    pool.Dispose();
    EXPECT_EQ(journal.back(), "a dispose");
    EXPECT_EQ(pool.TotalAgentCount(), 0);
}

// The exception leaves Update, but the pool has to be consistent by then: the agent is free again
// and the task is gone, neither waiting nor running, so it is not tried again.
TEST_F(TaskPoolTest, AStartThatThrowsLeavesNoBusyAgentWithoutATask) {
    ScriptedAgent* agent = AddAgent("a");
    agent->throwOnStart = true;
    pool.AddTask(Job::Create(1, "x", 0));
    EXPECT_THROW(pool.Update(0, 0), std::runtime_error);
    EXPECT_EQ(pool.WorkingAgentCount(), 0);
    EXPECT_EQ(pool.FreeAgentCount(), 1);
    EXPECT_EQ(pool.WaitingTaskCount(), 0);
    EXPECT_EQ(pool.RemoveTasks("x"), 0);
    agent->throwOnStart = false;
    pool.AddTask(Job::Create(2, "x", 0));
    pool.Update(0, 0);
    // The first Update starts the task and the second updates it, which shows the agent still
    // works after the failure.
    pool.Update(0, 0);
    EXPECT_EQ(journal.back(), "a update 2");
}

TEST_F(TaskPoolTest, ArgumentChecks) {
    EXPECT_THROW(pool.AddAgent(nullptr), FrameworkException);
    try {
        pool.AddAgent(nullptr);
    } catch (const FrameworkException& e) {
        EXPECT_STREQ(e.what(), "Task agent is invalid.");
    }
    EXPECT_THROW(pool.AddTask(nullptr), FrameworkException);
}

}  // namespace
}  // namespace Framework
