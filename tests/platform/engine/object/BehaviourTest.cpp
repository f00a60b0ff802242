/*
 * Pins down when behaviours get their callbacks, mostly by comparing the probes' shared log with
 * exact lists. Awake, OnEnable and OnDisable are logged as soon as a test activates or switches
 * something, while Start and the update callbacks come from running frames. That is why many
 * expected lists begin before the first frame mark. Further tests count the fixed steps per frame,
 * let callbacks throw and add components by their registered type.
 */
#include "platform/engine/EngineFixture.h"

#include "platform/engine/object/Transform.h"

#include "framework/base/Exceptions.h"

namespace EngineTest {
namespace {

using Engine::SceneObject;

const std::string F = "-- frame";

class BehaviourTest : public EngineFixture {};

TEST_F(BehaviourTest, CallbackOrder) {
    struct Case {
        const char* name;
        std::function<void()> run;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"a component made during a frame first updates in the next one",
         [&] {
             Probe& a = NewProbe("A");
             // B wakes at once inside A's Update but gets no LateUpdate or OnEndOfFrame in that
             // frame. In the next one its Start comes before all updates, even A's.
             a.once["Update"] = [&](Probe&) { NewProbe("B"); };
             Frames(2);
         },
         {"A.Awake", "A.OnEnable",
          F, "A.Start", "A.Update", "B.Awake", "B.OnEnable", "A.LateUpdate", "A.OnEndOfFrame",
          F, "B.Start", "A.Update", "B.Update", "A.LateUpdate", "B.LateUpdate", "A.OnEndOfFrame", "B.OnEndOfFrame"}},
        {"an object destroyed during a frame goes at its end",
         [&] {
             Probe& a = NewProbe("A");
             Probe& b = NewProbe("B");
             // Destroy only takes effect at the end of the frame, so B still gets its Update,
             // LateUpdate and OnEndOfFrame before OnDisable and OnDestroy.
             a.once["Update"] = [&](Probe&) { Engine::Destroy(&b.GetSceneObject()); };
             Frames(2);
         },
         {"A.Awake", "A.OnEnable", "B.Awake", "B.OnEnable",
          F, "A.Start", "B.Start", "A.Update", "B.Update", "A.LateUpdate", "B.LateUpdate", "A.OnEndOfFrame",
          "B.OnEndOfFrame", "B.OnDisable", "B.OnDestroy",
          F, "A.Update", "A.LateUpdate", "A.OnEndOfFrame"}},
        {"deactivating a parent disables, reactivating enables without a second wake or start",
         [&] {
             auto& parent = SceneObject::Create("P");
             Probe& c = NewProbe("C");
             // Both objects are active, so changing the parent causes no callback.
             c.GetTransform().SetParent(&parent.GetTransform());
             Frames(1);
             // The child's OnDisable is logged right here, which puts it after the first frame's
             // entries and before the second mark.
             parent.SetActive(false);
             Frames(1);
             parent.SetActive(true);
             Frames(1);
         },
         {"C.Awake", "C.OnEnable",
          F, "C.Start", "C.Update", "C.LateUpdate", "C.OnEndOfFrame", "C.OnDisable",
          F, "C.OnEnable",
          F, "C.Update", "C.LateUpdate", "C.OnEndOfFrame"}},
        {"an object wakes on its first activation, not before",
         [&] {
             Probe& z = NewProbe("Z", false);
             Frames(1);
             z.GetSceneObject().SetActive(true);
             Frames(1);
         },
         {F, "Z.Awake", "Z.OnEnable", F, "Z.Start", "Z.Update", "Z.LateUpdate", "Z.OnEndOfFrame"}},
        {"a disabled component wakes with its object and starts once enabled",
         [&] {
             Probe& d = NewProbe("D", false);
             // Nothing is logged, since the probe has not woken yet. Activating the object then
             // gives Awake without OnEnable, which waits for SetEnabled(true).
             d.SetEnabled(false);
             d.GetSceneObject().SetActive(true);
             Frames(1);
             d.SetEnabled(true);
             Frames(1);
         },
         {"D.Awake", F, "D.OnEnable", F, "D.Start", "D.Update", "D.LateUpdate", "D.OnEndOfFrame"}},
        {"a component disabled before its first frame starts after it is enabled again",
         [&] {
             Probe& e = NewProbe("E");
             // The probe has already woken, so OnDisable follows at once. Its Start is not lost:
             // it comes in the first frame that finds the probe enabled.
             e.SetEnabled(false);
             Frames(1);
             e.SetEnabled(true);
             Frames(1);
         },
         {"E.Awake", "E.OnEnable", "E.OnDisable", F, "E.OnEnable", F, "E.Start", "E.Update", "E.LateUpdate",
          "E.OnEndOfFrame"}},
        {"destroying one component keeps its object",
         [&] {
             Probe& g = NewProbe("G");
             auto& object = g.GetSceneObject();
             // Called between frames, this still waits for the end of the next one, so G goes
             // through a whole frame, Start included, before it is removed.
             Engine::Destroy(&g);
             Frames(2);
             EXPECT_EQ(object.GetComponent<Probe>(), nullptr);
             EXPECT_TRUE(object.ActiveInHierarchy());
         },
         {"G.Awake", "G.OnEnable", F, "G.Start", "G.Update", "G.LateUpdate", "G.OnEndOfFrame", "G.OnDisable",
          "G.OnDestroy", F}},
        {"an object that never woke is destroyed without callbacks",
         [&] {
             Probe& h = NewProbe("H", false);
             // Without an Awake there is no OnDisable or OnDestroy to match it.
             Engine::Destroy(&h.GetSceneObject());
             Frames(1);
         },
         {F}},
        {"a disabled component gets no frame callbacks but is destroyed with its object",
         [&] {
             Probe& k = NewProbe("K");
             Frames(1);
             k.SetEnabled(false);
             Frames(1);
             // The probe is already disabled, so its destruction logs OnDestroy alone and no
             // second OnDisable.
             Engine::Destroy(&k.GetSceneObject());
             Frames(1);
         },
         {"K.Awake", "K.OnEnable", F, "K.Start", "K.Update", "K.LateUpdate", "K.OnEndOfFrame", "K.OnDisable", F, F,
          "K.OnDestroy"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The log is cleared after the reset, so nothing recorded while the previous case is torn
        // down gets into this one. The long fixed step is set again to keep FixedUpdate out of the
        // lists.
        Engine::Reset();
        Engine::Time::SetFixedDeltaTime(1000);
        log.clear();
        c.run();
        EXPECT_EQ(log, c.expected);
    }
}

TEST_F(BehaviourTest, FixedUpdatesFollowTheFixedStep) {
    // Raised above the 0.625 s frames used here, so that the cap does not cut them.
    Engine::Time::SetMaximumDeltaTime(1);
    Engine::Time::SetFixedDeltaTime(0.25f);
    NewProbe("A");
    std::vector<int> perFrame;
    for (int i = 0; i < 4; ++i) {
        log.clear();
        clock.Advance(std::chrono::milliseconds(625));
        Engine::RunFrame();
        perFrame.push_back(static_cast<int>(std::count(log.begin(), log.end(), "A.FixedUpdate")));
    }
    // The remainder carries over: 0.625 holds two steps of 0.25 and leaves 0.125, then 0.75 holds
    // three and leaves nothing. These values are exact in binary, so the pattern repeats without
    // drift.
    EXPECT_EQ(perFrame, (std::vector<int>{2, 3, 2, 3}));

    // Stopped time runs no fixed step; a short frame may run none.
    Engine::Time::SetTimeScale(0);
    log.clear();
    Frames(3);
    EXPECT_EQ(std::count(log.begin(), log.end(), "A.FixedUpdate"), 0);
}

class Thrower : public Engine::Behaviour {
public:
    std::vector<std::string>* log = nullptr;

protected:
    void Awake() override { throw Framework::FrameworkException("awake failed"); }
    // Logged to show that a component is still enabled after its Awake has thrown.
    void OnEnable() override {
        if (log) log->push_back("Thrower.OnEnable");
    }
    void Update() override { throw std::runtime_error("update failed"); }
};

TEST_F(BehaviourTest, AnExceptionIsReportedAndTheFrameGoesOn) {
    auto& bad = SceneObject::Create("Bad");
    bad.SetActive(false);
    // The log has to be set while the object is off, because Awake and OnEnable run inside the
    // SetActive(true) that follows.
    bad.AddComponent<Thrower>().log = &log;
    bad.SetActive(true);
    NewProbe("A");
    Frames(2);

    EXPECT_EQ(log, (std::vector<std::string>{"Thrower.OnEnable", "A.Awake", "A.OnEnable", F, "A.Start", "A.Update",
                                             "A.LateUpdate", "A.OnEndOfFrame", F, "A.Update", "A.LateUpdate",
                                             "A.OnEndOfFrame"}));
    // One message comes from Awake and one from Update in each of the two frames, so a component
    // that throws is not switched off.
    ASSERT_EQ(console.size(), 3u);
    EXPECT_EQ(console[0], (Message{"Framework.FrameworkException: awake failed", Engine::LogType::Exception}));
    EXPECT_EQ(console[1].type, Engine::LogType::Exception);
    // Only the message text is checked here, not the type name reported for a standard exception.
    EXPECT_NE(console[1].condition.find("update failed"), std::string::npos);
    EXPECT_EQ(console[2], console[1]);
}

TEST_F(BehaviourTest, ComponentsByRegisteredTypeAndTheirErrors) {
    auto& object = SceneObject::Create("Holder");
    auto& camera = object.AddComponent(*Framework::TypeRegistry::Instance().CoreAssembly().GetType("Engine.Camera"));
    // Asking for a base type finds the camera, although it was added under its own registered
    // name.
    EXPECT_EQ(object.GetComponent<Engine::Behaviour>(), &camera);
    EXPECT_EQ(camera.Name(), "Holder");
    EXPECT_EQ(&camera.GetTransform(), &object.GetTransform());

    // A second Transform and a type that is not a component are both refused, and the Transform an
    // object has cannot be destroyed alone.
    EXPECT_THROW(object.AddComponent(Framework::TypeOf<Engine::Transform>()), Framework::ArgumentException);
    EXPECT_THROW(object.AddComponent(Framework::TypeOf<Engine::SceneObject>()), Framework::ArgumentException);
    EXPECT_THROW(Engine::Destroy(&object.GetTransform()), Framework::InvalidOperationException);
    // The Transform and the camera: the refused calls have neither added nor removed anything.
    EXPECT_EQ(object.GetComponents<Engine::Component>().size(), 2u);
}

}  // namespace
}  // namespace EngineTest
