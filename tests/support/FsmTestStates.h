#pragma once

#include "framework/reference/ReferencePool.h"
#include "framework/base/Reference.h"
#include "framework/base/Type.h"
#include "framework/fsm/Fsm.h"
#include "framework/fsm/FsmState.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

// Owners and states shared by the machine and manager tests. Every hook
// writes "<state>.<hook>" to one journal.
namespace Game {

struct Player {};

}  // namespace Game

namespace Other {

struct Player {};

}  // namespace Other

namespace Framework::Fsm::Testing {

inline std::vector<std::string>& Journal() {
    static std::vector<std::string> journal;
    return journal;
}

template <class Self>
class JournalState : public FsmState<Game::Player> {
public:
    // Runs inside the hook of that name, after the journal line.
    std::function<void(JournalState&)> onEnter, onExit;
    // What the state saw while leaving.
    FsmState<Game::Player>* currentSeenInExit = nullptr;
    FsmState<Game::Player>* preSeenInExit = nullptr;
    bool wasRunningInExit = true;

    using FsmState<Game::Player>::ChangeState;
    using FsmState<Game::Player>::GetFsm;

protected:
    void OnInit() override { Write("OnInit"); }
    void OnEnter() override {
        Write("OnEnter");
        if (onEnter) onEnter(*this);
    }
    void OnExit(bool isShutdown) override {
        Write(isShutdown ? "OnExit(true)" : "OnExit(false)");
        currentSeenInExit = GetFsm()->CurrentState();
        preSeenInExit = GetFsm()->PreState();
        wasRunningInExit = IsRunning();
        if (onExit) onExit(*this);
    }
    void OnDestroy() override { Write("OnDestroy"); }

private:
    void Write(const char* hook) { Journal().push_back(ShortTypeName(typeid(Self)) + "." + hook); }
};

class IdleState : public JournalState<IdleState> {};
class RunState : public JournalState<RunState> {};
// Never registered: the by-record forms know it only once it is stored.
class JumpState : public JournalState<JumpState> {};

// A pooled record for the machines' data.
class Payload : public IReference {
public:
    void Clear() override { ++clears; }
    int clears = 0;
};

inline void RegisterTestStates() {
    RegisterType<IdleState, FsmState<Game::Player>>("Game.States.IdleState");
    RegisterType<RunState, FsmState<Game::Player>>("Game.States.RunState");
}

template <class... S>
typename Fsm<Game::Player>::States StatesOf() {
    typename Fsm<Game::Player>::States states;
    (states.push_back(std::make_unique<S>()), ...);
    return states;
}

}  // namespace Framework::Fsm::Testing
