/*
 * Exercises the frame loop as a whole: time taken from the injected clock, actions posted to the
 * main thread, messages sent to objects by name, and the repeatability of a scripted run. Posted
 * actions and sent messages wait for a RunFrame call, so the tests queue them, run frames and then
 * read the log, the receiver's list or the console. Receiver is the target of the named messages.
 * The test with several sender threads does not use the fixture and therefore prepares and resets
 * the engine itself.
 */
#include "platform/engine/EngineFixture.h"

#include "framework/base/Exceptions.h"

#include <atomic>
#include <thread>

namespace EngineTest {
namespace {

using Engine::SceneObject;

// The receiver of messages: its type registers "OnReply" by name.
class Receiver : public Engine::Behaviour {
public:
    std::vector<std::string> received;
    // Optional: NewReceiver points it at the fixture's log, while the test with several senders
    // leaves it null and reads only `received`.
    std::vector<std::string>* log = nullptr;

    static void Register() {
        static bool done = [] {
            Framework::RegisterType<Receiver, Engine::Behaviour>("EngineTest.Receiver")
                .AddTextMethod("OnReply",
                               [](Framework::Object& o, std::string_view text) {
                                   auto& self = static_cast<Receiver&>(o);
                                   // Thrown before the text is stored, so a delivery on the wrong
                                   // thread shows up as a missing entry.
                                   if (!Engine::IsMainThread()) throw std::logic_error("not on the main thread");
                                   self.received.emplace_back(text);
                                   if (self.log) self.log->push_back("OnReply(" + std::string(text) + ")");
                               })
                .AddTextMethod("Fail", [](Framework::Object&, std::string_view text) {
                    // The text becomes the exception's message, so a test can recognise it in the
                    // console.
                    throw Framework::ArgumentOutOfRangeException(std::string(text));
                });
            return true;
        }();
        (void)done;
    }
};

// Must equal the mark that Frames writes, since the expected lists are compared with the log entry
// by entry.
const std::string F = "-- frame";

class EngineTest : public EngineFixture {
protected:
    Receiver& NewReceiver(const std::string& name) {
        Receiver::Register();
        auto& receiver = SceneObject::Create(name).AddComponent<Receiver>();
        receiver.log = &log;
        return receiver;
    }
};
using EngineThreads = EngineTest;

TEST_F(EngineTest, FrameTimeFollowsTheInjectedClock) {
    EXPECT_EQ(Engine::Time::FrameCount(), 0);
    clock.Advance(std::chrono::milliseconds(40));
    Engine::RunFrame();
    EXPECT_FLOAT_EQ(Engine::Time::DeltaTime(), 0.04f);
    EXPECT_EQ(Engine::Time::FrameCount(), 1);

    Engine::Time::SetTimeScale(0.5f);
    clock.Advance(std::chrono::milliseconds(100));
    Engine::RunFrame();
    EXPECT_FLOAT_EQ(Engine::Time::DeltaTime(), 0.05f);
    EXPECT_FLOAT_EQ(Engine::Time::UnscaledDeltaTime(), 0.1f);
    // Scaled time adds up the scaled frames, 0.04 + 0.05, and unscaled time the real ones, 0.04 +
    // 0.1. The fixed step of 1000 set by the fixture lasts 1000 / 0.5 = 2000 unscaled seconds at
    // half speed.
    EXPECT_FLOAT_EQ(Engine::Time::TimeSinceStartup(), 0.09f);
    EXPECT_FLOAT_EQ(Engine::Time::UnscaledTimeSinceStartup(), 0.14f);
    EXPECT_FLOAT_EQ(Engine::Time::FixedUnscaledDeltaTime(), 2000.0f);

    // A stall is capped in scaled time only; real time is read live.
    Engine::Time::SetTimeScale(1);
    clock.Advance(std::chrono::seconds(5));
    Engine::RunFrame();
    EXPECT_FLOAT_EQ(Engine::Time::DeltaTime(), Engine::Time::MaximumDeltaTime());
    EXPECT_FLOAT_EQ(Engine::Time::UnscaledDeltaTime(), 5.0f);
    clock.Advance(std::chrono::milliseconds(500));
    // The last half second counts although no frame has run since: 0.04 + 0.1 + 5 + 0.5 = 5.64.
    // The frame count therefore stays at 3.
    EXPECT_FLOAT_EQ(Engine::Time::RealtimeSinceStartup(), 5.64f);
    EXPECT_EQ(Engine::Time::FrameCount(), 3);

    EXPECT_THROW(Engine::Time::SetTimeScale(-1), Framework::ArgumentOutOfRangeException);
    EXPECT_THROW(Engine::Time::SetFixedDeltaTime(0), Framework::ArgumentOutOfRangeException);
    EXPECT_THROW(Engine::Time::SetMaximumDeltaTime(-0.1f), Framework::ArgumentOutOfRangeException);
}

TEST_F(EngineTest, PostedActionsRunAtTheStartOfTheNextFrame) {
    // Equal to the 100 ms that Frames advances, so one fixed update falls into each of the two
    // frames.
    Engine::Time::SetFixedDeltaTime(0.1f);
    NewProbe("A");
    // Drops the Awake and OnEnable entries that NewProbe has just caused, so the expected list can
    // begin with a frame mark.
    log.clear();
    Engine::PostToMainThread([&] { log.push_back("first"); });
    // Stands between two working actions to show that a throw is reported to the console and the
    // rest of the queue still runs.
    Engine::PostToMainThread([] { throw Framework::FrameworkException("action failed"); });
    Engine::PostToMainThread([&] {
        log.push_back("second");
        // Posted from inside a running action, this one waits for the second frame. Both frames
        // show that posted actions come before Start and the update callbacks.
        Engine::PostToMainThread([&] { log.push_back("posted while draining"); });
    });
    Frames(2);
    EXPECT_EQ(log, (std::vector<std::string>{F, "first", "second", "A.Start", "A.FixedUpdate", "A.Update",
                                             "A.LateUpdate", "A.OnEndOfFrame", F, "posted while draining",
                                             "A.FixedUpdate", "A.Update", "A.LateUpdate", "A.OnEndOfFrame"}));
    ASSERT_EQ(console.size(), 1u);
    EXPECT_EQ(console[0].condition, "Framework.FrameworkException: action failed");
}

TEST_F(EngineThreads, TheFrameLoopBelongsToTheMainThread) {
    EXPECT_TRUE(Engine::IsMainThread());
    // Starts with the value the test does not expect, so the check fails if the thread never
    // writes it.
    bool otherIsMain = true;
    bool threw = false;
    std::thread other([&] {
        otherIsMain = Engine::IsMainThread();
        try {
            Engine::RunFrame();
        } catch (const Framework::InvalidOperationException&) {
            threw = true;
        }
    });
    // Joining first makes the thread's writes to both flags visible here.
    other.join();
    EXPECT_FALSE(otherIsMain);
    EXPECT_TRUE(threw);
    EXPECT_EQ(Engine::MainThreadId(), std::this_thread::get_id());

    Probe& probe = NewProbe("Reentrant");
    bool nestedThrew = false;
    // Runs inside a frame, where both a nested RunFrame and a Reset must be refused. The
    // exceptions are caught within the callback, so the outer frame carries on and Frames returns
    // normally.
    probe.once["Update"] = [&](Probe&) {
        try {
            Engine::RunFrame();
        } catch (const Framework::InvalidOperationException&) {
            nestedThrew = true;
        }
        EXPECT_THROW(Engine::Reset(), Framework::InvalidOperationException);
    };
    Frames(1);
    EXPECT_TRUE(nestedThrew);
}

TEST_F(EngineTest, MessagesReachNamedReceiversOrAreLogged) {
    Receiver& receiver = NewReceiver("NativeCallBack");
    auto& other = SceneObject::Create("Plain");
    (void)other;
    Engine::SendMessage("NativeCallBack", "OnReply", "{\"code\":0}");
    Engine::SendMessage("Missing", "OnReply", "lost");
    Engine::SendMessage("Plain", "OnReply", "nobody");
    Engine::SendMessage("NativeCallBack", "Unknown", "nobody");
    Engine::SendMessage("NativeCallBack", "Fail", "bad index");
    Engine::SendMessage("NativeCallBack", "OnReply", "after the failure");
    // Sending only queues: nothing is delivered until the frame below, not even to a receiver that
    // exists.
    EXPECT_TRUE(receiver.received.empty());
    Frames(1);

    EXPECT_EQ(receiver.received, (std::vector<std::string>{"{\"code\":0}", "after the failure"}));
    // Three warnings come from the missing object, the object without a receiver and the unknown
    // method, in the order sent. The fourth entry is the exception from "Fail", which does not
    // keep the message after it from arriving.
    ASSERT_EQ(console.size(), 4u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(console[static_cast<std::size_t>(i)].type, Engine::LogType::Warning);
    EXPECT_NE(console[0].condition.find("Missing"), std::string::npos);
    EXPECT_EQ(console[3], (Message{"System.ArgumentOutOfRangeException: bad index", Engine::LogType::Exception}));

    // An inactive receiver is not found.
    receiver.GetSceneObject().SetActive(false);
    Engine::SendMessage("NativeCallBack", "OnReply", "while inactive");
    Frames(1);
    // Still the two texts from the first frame.
    EXPECT_EQ(receiver.received.size(), 2u);
}

TEST_F(EngineTest, TheSameScriptedRunGivesTheSameLog) {
    auto script = [this] {
        // Both runs start from a reset engine and an empty log; anything carried over from the
        // first would show up as a difference.
        Engine::Reset();
        Engine::Time::SetFixedDeltaTime(0.04f);
        log.clear();
        Probe& a = NewProbe("A");
        NewReceiver("R");
        a.once["Update"] = [&](Probe&) {
            // The action can be set after B has woken, because Start only comes in the next frame.
            // B then destroys its own object and is gone at the end of that frame.
            NewProbe("B").once["Start"] = [](Probe& b) { Engine::Destroy(&b.GetSceneObject()); };
            Engine::SendMessage("R", "OnReply", "one");
        };
        // A goes off late in the first frame, and the posted action turns it on again at the start
        // of the second. The action holds a reference to the probe, so the probe must outlive the
        // wait.
        a.once["LateUpdate"] = [&](Probe& self) {
            self.GetSceneObject().SetActive(false);
            Engine::PostToMainThread([&self] { self.GetSceneObject().SetActive(true); });
        };
        Engine::SendMessage("R", "OnReply", "zero");
        Frames(4);
        std::vector<std::string> result;
        result.swap(log);
        return result;
    };
    const auto first = script();
    const auto second = script();
    EXPECT_EQ(first, second);
    // Two empty logs would also be equal, so these checks make sure that the message and the
    // destruction really took place.
    EXPECT_NE(std::find(first.begin(), first.end(), "OnReply(one)"), first.end());
    EXPECT_NE(std::find(first.begin(), first.end(), "B.OnDestroy"), first.end());
}

TEST(EngineMessageThreads, MessagesFromSeveralThreadsArriveInOrderOnTheMainThread) {
    Engine::RegisterEngineTypes();
    Receiver::Register();
    Engine::Console::SetEcho(false);
    Engine::Reset();
    auto& receiver = SceneObject::Create("Sink").AddComponent<Receiver>();

    constexpr int kThreads = 4;
    constexpr int kPerThread = 200;
    // Holds the senders back until all of them have been created, so that their messages overlap.
    std::atomic<bool> go{false};
    std::vector<std::thread> senders;
    for (int t = 0; t < kThreads; ++t) {
        senders.emplace_back([t, &go] {
            while (!go.load()) std::this_thread::yield();
            for (int i = 0; i < kPerThread; ++i) {
                Engine::SendMessage("Sink", "OnReply", std::to_string(t) + ":" + std::to_string(i));
            }
        });
    }
    go = true;
    // Frames run while the senders post.
    for (int frame = 0; frame < 1000 && receiver.received.size() < kThreads * kPerThread; ++frame) {
        // The loop is bounded at 1000 frames, so a lost message ends in a failed count instead of
        // a hang. Frames 0 to 10 run back to back; later ones pause for a millisecond to give the
        // senders time.
        Engine::RunFrame();
        if (frame > 10) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    for (auto& sender : senders) sender.join();
    // Once the senders are joined nothing more can be queued, so one last frame delivers whatever
    // is left.
    Engine::RunFrame();

    ASSERT_EQ(receiver.received.size(), static_cast<std::size_t>(kThreads * kPerThread));
    // Holds the next index expected from each sender. Texts such as "2:17" and "0:5" may arrive in
    // either order, but the indexes of one sender must rise without gaps or repeats.
    std::vector<int> next(kThreads, 0);
    for (const std::string& text : receiver.received) {
        const int t = std::stoi(text.substr(0, text.find(':')));
        const int i = std::stoi(text.substr(text.find(':') + 1));
        EXPECT_EQ(i, next[static_cast<std::size_t>(t)]) << text;
        next[static_cast<std::size_t>(t)] = i + 1;
    }
    Engine::Reset();
    Engine::Console::SetEcho(true);
}

}  // namespace
}  // namespace EngineTest
