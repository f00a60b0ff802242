/*
 * Checks when routines run within a frame, what they can wait for and what ends them. StartRoutine
 * runs the body inside the call up to its first wait; frames then resume it, between Update and
 * LateUpdate after NextFrame, and after OnEndOfFrame for EndOfFrame. Probe callbacks and routine
 * steps write to one shared log, so the expected vectors state the exact interleaving. Tests that
 * care only about the steps erase the probe's lines before comparing.
 */
#include "platform/engine/EngineFixture.h"

#include "platform/engine/routine/Routine.h"
#include "platform/engine/object/Transform.h"
#include "platform/engine/routine/WaitForEndOfFrame.h"

#include "framework/base/Completion.h"
#include "framework/base/Exceptions.h"

namespace EngineTest {
namespace {

using Engine::Routine;

// Stands in the log at the start of each frame and separates the frames in the expected vectors.
const std::string F = "-- frame";

class RoutineTest : public EngineFixture {
protected:
    Routine Steps(std::vector<std::string>& out) {
        out.push_back("R.first");
        co_await Engine::NextFrame();
        out.push_back("R.next");
        co_await Engine::EndOfFrame();
        out.push_back("R.end");
    }

    // With zero frames the body ends without suspending, which the nested test uses to show that
    // such a wait costs no frame.
    Routine Waits(std::vector<std::string>& out, int frames) {
        for (int i = 0; i < frames; ++i) {
            out.push_back("wait " + std::to_string(i));
            co_await Engine::NextFrame();
        }
    }

    // Takes the name by value so the coroutine keeps its own copy; a reference to the caller's
    // temporary would dangle after the first suspension.
    Routine Forever(std::vector<std::string>& out, std::string name) {
        for (;;) {
            out.push_back(name);
            co_await Engine::NextFrame();
        }
    }
};

// A step object done after a number of polls.
class Countdown final : public Framework::IRoutine {
public:
    explicit Countdown(int polls) : mPolls(polls) {}
    // Returns true while still busy: a count of 2 gives true, true, then false on the third poll.
    bool MoveNext() override { return mPolls-- > 0; }

private:
    int mPolls;
};

TEST_F(RoutineTest, StepsResumeAtTheirPointsOfTheFrame) {
    Probe& a = NewProbe("A");
    // Lets the probe get its first-frame callbacks over with, so that the cleared log holds only
    // the recurring ones.
    Frames(1);
    log.clear();
    auto handle = a.StartRoutine(Steps(log));
    log.push_back("started");
    EXPECT_TRUE(handle.IsRunning());
    Frames(2);
    EXPECT_EQ(log, (std::vector<std::string>{"R.first", "started", F, "A.Update", "R.next", "A.LateUpdate",
                                             "A.OnEndOfFrame", "R.end", F, "A.Update", "A.LateUpdate",
                                             "A.OnEndOfFrame"}));
    EXPECT_FALSE(handle.IsRunning());
}

TEST_F(RoutineTest, NestedRoutinesStepsAndCompletionsAreWaitedFor) {
    Probe& a = NewProbe("A");
    Framework::Completion<int> result;
    Countdown countdown(2);
    auto body = [&]() -> Routine {
        co_await Waits(log, 2);
        log.push_back("nested done");
        co_await countdown;
        log.push_back("countdown done");
        const int value = co_await result;
        log.push_back("result " + std::to_string(value));
        co_await Waits(log, 0);
        log.push_back("empty nested routine done at once");
    };
    a.StartRoutine(body());
    // The start already logged "wait 0", which is dropped here, so the expected log begins with
    // the first frame.
    log.clear();
    // Posted work runs in the next frame ahead of the routines, hence its line before "wait 1".
    Engine::PostToMainThread([&] { log.push_back("result set"); });
    Frames(4);
    std::erase_if(log, [](const std::string& line) { return line.rfind("A.", 0) == 0; });
    // The countdown is polled at once in the second frame, again in the third, and reports its end
    // in the fourth. The routine then waits on the unset result, so nothing follows.
    EXPECT_EQ(log, (std::vector<std::string>{F, "result set", "wait 1", F, "nested done", F, F, "countdown done"}));

    result.SetResult(7);
    Frames(1);
    std::erase_if(log, [](const std::string& line) { return line.rfind("A.", 0) == 0; });
    EXPECT_EQ(log.back(), "empty nested routine done at once");
    // One frame carries the routine through the result and the empty nested routine to its end.
    EXPECT_EQ(log[log.size() - 2], "result 7");
}

// The step protocol written by hand: yields the end-of-frame wait, then a
// nested step.
class HandWritten final : public Framework::IRoutine {
public:
    explicit HandWritten(std::vector<std::string>& out) : mOut(out) {}
    // Each call performs one step and leaves in mCurrent what has to finish before the next call.
    // A null there means waiting for the next frame, and returning false ends the routine.
    bool MoveNext() override {
        mOut.push_back("hand " + std::to_string(mStep));
        switch (mStep++) {
            case 0: mCurrent = &mEndOfFrame; return true;
            case 1: mCurrent = &mNested; return true;
            case 2: mCurrent = nullptr; return true;
            default: return false;
        }
    }
    Framework::IRoutine* Current() const override { return mCurrent; }

private:
    std::vector<std::string>& mOut;
    int mStep = 0;
    // The waits are members because Current() hands out plain pointers to them, which must stay
    // valid while the engine waits.
    Engine::WaitForEndOfFrame mEndOfFrame;
    Countdown mNested{1};
    Framework::IRoutine* mCurrent = nullptr;
};

TEST_F(RoutineTest, TheStepProtocolRunsHandWrittenRoutines) {
    Probe& a = NewProbe("A");
    Frames(1);
    log.clear();
    a.StartRoutine(std::make_unique<HandWritten>(log));
    Frames(3);
    std::erase_if(log, [](const std::string& line) { return line == "A.Update" || line == "A.LateUpdate"; });
    // Step 1 follows the first end of frame. Its nested countdown is busy once, so step 2 comes in
    // the second frame, and the null wait puts step 3 in the third.
    EXPECT_EQ(log, (std::vector<std::string>{"hand 0", F, "A.OnEndOfFrame", "hand 1", F, "hand 2", "A.OnEndOfFrame",
                                             F, "hand 3", "A.OnEndOfFrame"}));
}

TEST_F(RoutineTest, WhatStopsARoutine) {
    struct Case {
        const char* name;
        std::function<void(Probe&, Engine::RoutineHandle&)> stop;
        bool stopped;
        // Destruction waits for the end of the frame: one more step runs.
        std::size_t ticks;
    };
    const std::vector<Case> cases = {
        {"deactivating the object", [](Probe& p, auto&) { p.GetSceneObject().SetActive(false); }, true, 2},
        {"deactivating a parent",
         [](Probe& p, auto&) {
             auto& parent = Engine::SceneObject::Create("Parent");
             p.GetTransform().SetParent(&parent.GetTransform());
             parent.SetActive(false);
         },
         true, 2},
        {"destroying the component", [](Probe& p, auto&) { Engine::Destroy(&p); }, true, 3},
        {"destroying the object", [](Probe& p, auto&) { Engine::Destroy(&p.GetSceneObject()); }, true, 3},
        {"stopping by handle", [](Probe& p, auto& handle) { p.StopRoutine(handle); }, true, 2},
        {"stopping all", [](Probe& p, auto&) { p.StopAllRoutines(); }, true, 2},
        {"disabling only the component", [](Probe& p, auto&) { p.SetEnabled(false); }, false, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears away the previous case's objects and routines, since one case leaves its routine
        // running.
        Engine::Reset();
        std::vector<std::string> ticks;
        Probe& probe = NewProbe("A");
        auto handle = probe.StartRoutine(Forever(ticks, "tick"));
        Frames(1);
        // By now there are two ticks, one from the start and one from the first frame. Over the
        // next two frames a stopped routine stays at 2, a destroyed owner allows 3, and a running
        // routine reaches 4.
        c.stop(probe, handle);
        Frames(2);
        EXPECT_EQ(ticks.size(), c.ticks);
        // The handle can still be asked after its component or object has been destroyed.
        EXPECT_EQ(handle.IsRunning(), !c.stopped);
    }
}

TEST_F(RoutineTest, RefusedStartsFailuresAndSelfStops) {
    Probe& off = NewProbe("Off", false);
    std::vector<std::string> ticks;
    // A refused start yields an empty handle, logs an error and does not run even the first line
    // of the body.
    EXPECT_FALSE(off.StartRoutine(Forever(ticks, "never")));
    EXPECT_TRUE(ticks.empty());
    ASSERT_EQ(console.size(), 1u);
    EXPECT_EQ(console[0].type, Engine::LogType::Error);

    Probe& a = NewProbe("A");
    auto failing = [&]() -> Routine {
        ticks.push_back("before");
        co_await Engine::NextFrame();
        throw Framework::FrameworkException("routine failed");
    };
    auto selfStopping = [&](Probe& owner) -> Routine {
        co_await Engine::NextFrame();
        // Deactivating its own object does not cut the current step short: the body goes on to its
        // next wait and is not resumed from there.
        owner.GetSceneObject().SetActive(false);
        ticks.push_back("after own deactivation");
        co_await Engine::NextFrame();
        ticks.push_back("never");
    };
    auto bad = a.StartRoutine(failing());
    a.StartRoutine(Forever(ticks, "other"));
    Probe& b = NewProbe("B");
    auto own = b.StartRoutine(selfStopping(b));
    Frames(2);
    EXPECT_FALSE(bad.IsRunning());
    EXPECT_FALSE(own.IsRunning());
    // The first two entries come from the starts. The failure in the first frame adds no line and
    // does not stop the other routine on the same probe, which ticks in both frames.
    EXPECT_EQ(ticks, (std::vector<std::string>{"before", "other", "other", "after own deactivation", "other"}));
    EXPECT_EQ(console.back(), (Message{"Framework.FrameworkException: routine failed", Engine::LogType::Exception}));
}

}  // namespace
}  // namespace EngineTest
