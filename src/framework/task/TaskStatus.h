#pragma once

#include <cstdint>

namespace Framework {

enum class TaskStatus : std::uint8_t {
    Todo = 0,
    Doing = 1,
    Done = 2,
};

// What an agent answers when asked to start a task.
enum class StartTaskStatus : std::uint8_t {
    Done = 0,          // finished at once
    CanResume = 1,     // started; keep ticking the agent
    HasToWait = 2,     // cannot start now; the task keeps waiting
    UnknownError = 3,  // failed; the task is dropped
};

}  // namespace Framework
