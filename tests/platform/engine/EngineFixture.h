/*
 * Gives engine tests a freshly reset engine on a hand-moved clock, and a text log that shows what
 * ran in which order. SetUp registers the types, resets the engine, points Probe::log at the
 * fixture's own vector and subscribes to console messages. Frames then writes a mark, advances the
 * clock and runs the engine, while probes append their callbacks after the mark. Tests compare the
 * log and the collected messages with expected lists.
 */
#pragma once

#include "platform/engine/object/Behaviour.h"
#include "platform/engine/object/Camera.h"
#include "platform/engine/scene/Field.h"
#include "platform/engine/services/Console.h"
#include "platform/engine/Engine.h"
#include "platform/engine/EngineTypes.h"
#include "platform/engine/object/SceneObject.h"
#include "platform/engine/Time.h"
#include "platform/engine/math/Vector3.h"

#include "framework/base/Clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace EngineTest {

// Every callback of a probe is written to one shared log as
// "<object name>.<callback>";
// an action set for a callback runs once, the next time it is called.
class Probe : public Engine::Behaviour {
public:
    // Points at the running fixture's vector and is null outside a test. With null nothing is
    // recorded, but one-time actions still run.
    static std::vector<std::string>* log;

    // Keyed by the bare callback name, such as "Update", without the object name. Assigning to a
    // key whose action has not run yet replaces that action.
    std::map<std::string, std::function<void(Probe&)>> once;

protected:
    void Awake() override { Record("Awake"); }
    void OnEnable() override { Record("OnEnable"); }
    void Start() override { Record("Start"); }
    void FixedUpdate() override { Record("FixedUpdate"); }
    void Update() override { Record("Update"); }
    void LateUpdate() override { Record("LateUpdate"); }
    void OnEndOfFrame() override { Record("OnEndOfFrame"); }
    void OnDisable() override { Record("OnDisable"); }
    void OnDestroy() override { Record("OnDestroy"); }

private:
    void Record(const std::string& callback) {
        if (log) log->push_back(Name() + "." + callback);
        auto it = once.find(callback);
        if (it == once.end()) return;
        // The action is moved out and its entry erased before the call, so it may set a new action
        // for the same callback without destroying the function that is running.
        auto action = std::move(it->second);
        once.erase(it);
        action(*this);
    }
};

// Authored values and references of every kind.
class Linker : public Engine::Behaviour {
public:
    int mCount = 0;
    std::string mLabel;
    Engine::Vector3 mOffset;
    Engine::WeakRef<Engine::SceneObject> mTarget;
    Engine::WeakRef<Engine::Camera> mCamera;
    std::vector<Engine::WeakRef<Engine::Behaviour>> mList;
    std::string mRuntimeOnly;  // not authored, so not copied

    static void Register() {
        // The static local runs the registration on the first call only, so SetUp can call this
        // for each test in the process.
        static const bool done = [] {
            Framework::RegisterType<Linker, Engine::Behaviour>("EngineTest.Linker")
                .AddField(Engine::Field<&Linker::mCount>("mCount"))
                .AddField(Engine::Field<&Linker::mLabel>("mLabel"))
                .AddField(Engine::Field<&Linker::mOffset>("mOffset"))
                .AddField(Engine::Field<&Linker::mTarget>("mTarget"))
                .AddField(Engine::Field<&Linker::mCamera>("mCamera"))
                .AddField(Engine::Field<&Linker::mList>("mList"));
            return true;
        }();
        (void)done;
    }
};

// A fresh engine on a manual clock, with console messages collected.
class EngineFixture : public ::testing::Test {
protected:
    static constexpr auto kFrame = std::chrono::milliseconds(100);

    void SetUp() override {
        Engine::RegisterEngineTypes();
        static const bool registered = [] {
            Framework::RegisterType<Probe, Engine::Behaviour>("EngineTest.Probe");
            Linker::Register();
            return true;
        }();
        (void)registered;
        Engine::Console::SetEcho(false);
        Engine::Reset();
        // Fixed updates only where a test asks for them.
        Engine::Time::SetFixedDeltaTime(1000);
        Probe::log = &log;
        mConsole = Engine::Console::LogMessageReceived().Subscribe(
            [this](std::string_view condition, std::string_view, Engine::LogType type) {
                // The condition arrives as a view, so its text is copied before it is kept.
                console.push_back({std::string(condition), type});
            });
    }

    void TearDown() override {
        // The reset comes first, so that anything probes record while they are torn down still
        // goes to a live vector. The pointer is cleared afterwards because the vector dies with
        // the fixture.
        Engine::Reset();
        Probe::log = nullptr;
        Engine::Console::SetEcho(true);
    }

    void Frames(int count = 1) {
        for (int i = 0; i < count; ++i) {
            // Entries between two marks belong to the frame and also to whatever the test does
            // after it, before the next call of Frames.
            log.push_back("-- frame");
            clock.Advance(kFrame);
            Engine::RunFrame();
        }
    }

    // An object with a probe, switched off until `active` so that actions
    // can be set before it wakes.
    Probe& NewProbe(std::string name, bool active = true) {
        auto& object = Engine::SceneObject::Create(std::move(name));
        // Switched off before the probe is added, so the probe does not wake inside AddComponent.
        // With `active` true, Awake and OnEnable are logged before this method returns; actions
        // for those two need `active` false.
        object.SetActive(false);
        Probe& probe = object.AddComponent<Probe>();
        object.SetActive(active);
        return probe;
    }

    struct Message {
        std::string condition;
        Engine::LogType type;
        bool operator==(const Message&) const = default;
    };

    Framework::ManualClock clock;
    // Built from the clock above, so it must be declared after it; it is also destroyed before it.
    Framework::ScopedClock installed{clock};
    std::vector<std::string> log;
    std::vector<Message> console;

private:
    // Declared after the console vector, so it is destroyed before the vector its handler writes
    // to.
    Framework::Subscription mConsole;
};

// Inline, so that several test files can include this definition and still share one pointer.
inline std::vector<std::string>* Probe::log = nullptr;

inline void ExpectNear(const Engine::Vector3& actual, const Engine::Vector3& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4f);
    EXPECT_NEAR(actual.y, expected.y, 1e-4f);
    EXPECT_NEAR(actual.z, expected.z, 1e-4f);
}

}  // namespace EngineTest
