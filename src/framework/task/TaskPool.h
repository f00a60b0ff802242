#pragma once

#include "framework/task/ITaskAgent.h"
#include "framework/reference/ReferencePool.h"
#include "framework/task/TaskBase.h"
#include "framework/base/Exceptions.h"

#include <algorithm>
#include <list>
#include <memory>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace Framework {

// Runs pooled tasks on a fixed set of agents: waiting tasks by priority, each
// Update frees the agents whose tasks are done, ticks the busy ones, then
// hands waiting tasks to free agents. Finished and removed tasks go back to
// the reference pool when it made them. One thread; the owner ticks it.
template <class T>
class TaskPool final {
    static_assert(std::is_base_of_v<TaskBase, T>, "tasks derive from TaskBase");

public:
    using Agent = ITaskAgent<T>;

    TaskPool() = default;
    TaskPool(const TaskPool&) = delete;
    TaskPool& operator=(const TaskPool&) = delete;
    ~TaskPool() { ReleaseTasks(); }

    bool Paused() const noexcept { return mPaused; }
    void SetPaused(bool value) noexcept { mPaused = value; }
    int TotalAgentCount() const noexcept { return FreeAgentCount() + WorkingAgentCount(); }
    int FreeAgentCount() const noexcept { return static_cast<int>(mFreeAgents.size()); }
    int WorkingAgentCount() const noexcept { return static_cast<int>(mWorkingAgents.size()); }
    int WaitingTaskCount() const noexcept { return static_cast<int>(mWaitingTasks.size()); }

    // The pool owns its agents.
    void AddAgent(std::unique_ptr<Agent> agent) {
        if (!agent) throw FrameworkException("Task agent is invalid.");
        agent->Init();
        mFreeAgents.push_back(agent.get());
        mAgents.push_back(std::move(agent));
    }

    // After every waiting task of at least its priority.
    void AddTask(T* task) {
        if (task == nullptr) throw FrameworkException("Task is invalid.");
        for (auto it = mWaitingTasks.end(); it != mWaitingTasks.begin();) {
            --it;
            if ((*it)->Priority() >= task->Priority()) {
                mWaitingTasks.insert(std::next(it), task);
                return;
            }
        }
        mWaitingTasks.push_front(task);
    }

    bool RemoveTask(int serialId) {
        auto waiting = std::find_if(mWaitingTasks.begin(), mWaitingTasks.end(),
                                    [serialId](const T* task) { return task->SerialId() == serialId; });
        if (waiting != mWaitingTasks.end()) {
            T* task = *waiting;
            mWaitingTasks.erase(waiting);
            GiveBack(task);
            return true;
        }
        auto working = std::find_if(mWorkingAgents.begin(), mWorkingAgents.end(),
                                    [serialId](const Agent* agent) { return agent->Task()->SerialId() == serialId; });
        if (working == mWorkingAgents.end()) return false;
        FreeAgent(working);
        return true;
    }

    int RemoveTasks(std::string_view tag) {
        int count = 0;
        for (auto it = mWaitingTasks.begin(); it != mWaitingTasks.end();) {
            if ((*it)->Tag() != tag) {
                ++it;
                continue;
            }
            T* task = *it;
            it = mWaitingTasks.erase(it);
            GiveBack(task);
            ++count;
        }
        for (auto it = mWorkingAgents.begin(); it != mWorkingAgents.end();) {
            if ((*it)->Task()->Tag() != tag) {
                ++it;
                continue;
            }
            it = FreeAgent(it);
            ++count;
        }
        return count;
    }

    int RemoveAllTasks() {
        const int count = WaitingTaskCount() + WorkingAgentCount();
        for (T* task : std::exchange(mWaitingTasks, {})) GiveBack(task);
        while (!mWorkingAgents.empty()) FreeAgent(mWorkingAgents.begin());
        return count;
    }

    void Update(float elapseSeconds, float realElapseSeconds) {
        if (mPaused) return;
        ProcessRunningTasks(elapseSeconds, realElapseSeconds);
        ProcessWaitingTasks();
    }

    // Removes every task, then disposes the agents.
    void Dispose() {
        RemoveAllTasks();
        for (Agent* agent : mFreeAgents) agent->Dispose();
        mFreeAgents.clear();
        mAgents.clear();
    }

private:
    using AgentIterator = typename std::list<Agent*>::iterator;

    // A pooled task back to the reference pool; one its caller made stays
    // theirs.
    static void GiveBack(T* task) {
        if (task->IsFromPool()) ReferencePool::Release(task);
    }

    // Resets the busy agent, frees it and releases its task.
    AgentIterator FreeAgent(AgentIterator it) {
        Agent* agent = *it;
        T* task = agent->Task();
        agent->Reset();
        mFreeAgents.push_back(agent);
        auto next = mWorkingAgents.erase(it);
        GiveBack(task);
        return next;
    }

    void ProcessRunningTasks(float elapseSeconds, float realElapseSeconds) {
        for (auto it = mWorkingAgents.begin(); it != mWorkingAgents.end();) {
            if ((*it)->Task()->Done()) {
                it = FreeAgent(it);
                continue;
            }
            (*it)->Update(elapseSeconds, realElapseSeconds);
            ++it;
        }
    }

    void ProcessWaitingTasks() {
        for (auto it = mWaitingTasks.begin(); it != mWaitingTasks.end() && !mFreeAgents.empty();) {
            T* task = *it;
            Agent* agent = mFreeAgents.back();
            mFreeAgents.pop_back();
            mWorkingAgents.push_back(agent);
            const auto busy = std::prev(mWorkingAgents.end());
            const auto next = std::next(it);
            StartTaskStatus status;
            try {
                status = agent->Start(task);
            } catch (...) {
                // A start that throws ends like an unknown error, so no busy
                // agent is left without its task; the caller gets the exception.
                agent->Reset();
                mFreeAgents.push_back(agent);
                mWorkingAgents.erase(busy);
                mWaitingTasks.erase(it);
                GiveBack(task);
                throw;
            }
            if (status != StartTaskStatus::CanResume) {
                agent->Reset();
                mFreeAgents.push_back(agent);
                mWorkingAgents.erase(busy);
            }
            if (status != StartTaskStatus::HasToWait) mWaitingTasks.erase(it);
            if (status == StartTaskStatus::Done || status == StartTaskStatus::UnknownError) {
                GiveBack(task);
            }
            it = next;
        }
    }

    // Tasks still held when the pool goes: back to the reference pool.
    void ReleaseTasks() {
        for (T* task : mWaitingTasks) GiveBack(task);
        mWaitingTasks.clear();
        for (Agent* agent : mWorkingAgents) {
            if (T* task = agent->Task()) GiveBack(task);
        }
        mWorkingAgents.clear();
    }

    std::vector<std::unique_ptr<Agent>> mAgents;
    std::vector<Agent*> mFreeAgents;   // the one freed last is used first
    std::list<Agent*> mWorkingAgents;  // in the order their tasks started
    std::list<T*> mWaitingTasks;       // highest priority first
    bool mPaused = false;
};

}  // namespace Framework
