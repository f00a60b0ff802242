/*
 * Takes windows through opening, closing and release with the real UI manager, and checks the
 * sounds, locks, animations and callbacks along the way. Windows derived from Logged write their
 * callbacks to the fixture's log through a global pointer, and the fixture adds the manager's
 * close events to the same log, so their relative order can be compared. Time moves only when a
 * test steps or runs the pump, which lets it look at a window in the middle of a clip or a
 * scale-in.
 */
#include "framework/module/FrameworkManager.h"
#include "platform/engine/scene/Instantiation.h"
#include "platform/ui/graphics/Graphic.h"
#include "ui/engine/windows/UIWindow.h"
#include "ui/engine/WindowFixture.h"
#include "ui/events/CloseWindowEventArgs.h"
#include "ui/events/WindowOpenAnimationCompleteEventArgs.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace EngineFramework {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Framework::UI::UILoadMode;

// Points at the running test's log and is null between tests, when Log drops its entries. Windows
// are created by the framework, so they have no direct way to reach the fixture.
std::vector<std::string>* gLog = nullptr;

// Replaces the three callbacks of whichever window class it wraps without calling the Base
// versions, so one logger serves plain, pop and full windows.
template <class Base>
class Logged : public Base {
protected:
    void OnOpen(const std::any&) override { Log("open"); }
    void OnClose() override { Log("close"); }
    void OnRelease() override { Log("release"); }
    void Log(const std::string& what) {
        if (gLog) gLog->push_back(this->AssetName() + " " + what);
    }
};

class Plain : public Logged<UIWindow> {};
// Opening its asset a second time reuses the open window instead of creating another.
class Unique : public Logged<UIWindow> {
public:
    bool IsUnique() const override { return true; }
};
class Pop : public Logged<PopWindow> {};
class Full : public Logged<FullWindow> {};

class WindowRoadTest : public Testing::WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        static const bool registered = [] {
            Framework::RegisterType<Plain, UIWindow>("WindowRoadTest.Plain");
            Framework::RegisterType<Unique, UIWindow>("WindowRoadTest.Unique");
            Framework::RegisterType<Pop, PopWindow>("WindowRoadTest.Pop");
            Framework::RegisterType<Full, FullWindow>("WindowRoadTest.Full");
            return true;
        }();
        (void)registered;
        gLog = &log;
        events->Subscribe(Framework::UI::WindowOpenAnimationCompleteEventArgs::EventId(),
                          Framework::MakeDelegate<&WindowRoadTest::OnOpened>(this));
        events->Subscribe(Framework::UI::CloseWindowEventArgs::EventId(),
                          Framework::MakeDelegate<&WindowRoadTest::OnClosed>(this));
    }
    // The base teardown runs first so that windows released during it can still log; the log is a
    // member and outlives this call.
    void TearDown() override {
        WindowFixture::TearDown();
        gLog = nullptr;
    }
    void OnOpened(Framework::Object*, Framework::Event::IEventArgs&) { ++opened; }
    // Writes to the same log as the window callbacks, which is how a test sees that the event
    // falls between close and release.
    void OnClosed(Framework::Object* sender, Framework::Event::IEventArgs& e) {
        EXPECT_EQ(sender, manager);
        log.push_back("event close #" +
                      std::to_string(static_cast<Framework::UI::CloseWindowEventArgs&>(e).WindowId()));
    }
    template <class T>
    T* Window(int id) {
        return dynamic_cast<T*>(ui->GetWindow(id));
    }
    // Empties the log in place, so gLog stays valid and later entries start a fresh list.
    std::vector<std::string> TakeLog() { return std::exchange(log, {}); }

    std::vector<std::string> log;
    int opened = 0;
};

// A play is recorded as a slash, the sound, a slash and the group, so Ding in UI gives /Ding/UI.
// An empty sound name skips that one sound, while an empty group silences both even though they
// are named.
TEST_F(WindowRoadTest, SoundsPlayThroughTheAudioManagerWhenNamed) {
    struct Case {
        std::string open, close, group;
        std::vector<std::string> plays;
    };
    const std::vector<Case> cases = {
        {"Ding", "Dong", "UI", {"/Ding/UI", "/Dong/UI"}},
        {"Ding", "", "UI", {"/Ding/UI"}},
        {"Ding", "Dong", "", {}},
    };
    Template<Plain>("Shop");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.open + c.close + c.group);
        // Each case compares the whole list, so plays from the case before must go first.
        plays.clear();
        helper->openSound = c.open;
        helper->closeSound = c.close;
        helper->soundGroup = c.group;
        const int id = ui->OpenWindow<Plain>("main", "Shop", "Main");
        ui->CloseWindow(id);
        pump.Step();
        EXPECT_EQ(plays, c.plays);
    }
}

TEST_F(WindowRoadTest, AUniqueWindowOpenedAgainPlaysItsOpeningAgain) {
    Template<Unique>("Bag", {{"A_UI_Bag_Open", 0.2f}});
    helper->openSound = "Ding";
    helper->soundGroup = "UI";
    const int id = ui->OpenWindow<Unique>("main", "Bag", "Main");
    // The run of 300 ms outlasts the 0.2 s opening clip, so the first completion is counted before
    // the window is opened again.
    pump.Run(300ms);
    EXPECT_EQ(opened, 1);
    ui->OpenWindow<Unique>("main", "Bag", "Main", std::any(4));
    // The id from the first call still finds the window, which shows that the second call reused
    // it. It also has to replay the clip under a lock, play the sound again and take the new data,
    // 4.
    Unique* window = Window<Unique>(id);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(ui->IsLocked());
    pump.Run(300ms);
    EXPECT_EQ(opened, 2);
    EXPECT_FALSE(ui->IsLocked());
    EXPECT_THAT(plays, ElementsAre("/Ding/UI", "/Ding/UI"));
    EXPECT_EQ(std::any_cast<int>(window->Data()), 4);
}

// The close clip keeps the window out of the pool until its final close;
// with no room in the pool it is freed only then.
TEST_F(WindowRoadTest, AClosingClipEndsWithTheLockBackAndTheWindowFreedAfterItsClose) {
    ui->SetCapacity(0);
    ui->SetUILoadMode(UILoadMode::Lock);
    Template<Plain>("Shop", {{"A_UI_Shop_Close", 0.3f}});
    ui->Lock();  // a count held elsewhere: it must be the only one left
    const int id = ui->OpenWindow<Plain>("main", "Shop", "Main");
    // Throws away the opening entry so that the later checks see only what closing adds.
    TakeLog();
    ui->CloseWindow(id);
    // The clip lasts 0.3 s, yet nothing may be logged after 500 ms. The next 200 ms must bring the
    // final close, which puts it between 500 and 700 ms after CloseWindow.
    pump.Run(500ms);
    EXPECT_THAT(TakeLog(), IsEmpty());
    pump.Run(200ms);
    EXPECT_THAT(TakeLog(), ElementsAre("Shop close", "event close #" + std::to_string(id), "Shop release"));
    // Still locked by the count taken above. A single UnLock then frees it, so the open and the
    // close have each returned what they took.
    EXPECT_TRUE(ui->IsLocked());
    ui->UnLock();
    EXPECT_FALSE(ui->IsLocked());
    pump.Step();
}

TEST_F(WindowRoadTest, AShutdownDuringTheClosingClipGivesItsLockBack) {
    Template<Plain>("Shop", {{"A_UI_Shop_Close", 0.3f}});
    const int id = ui->OpenWindow<Plain>("main", "Shop", "Main");
    ui->CloseWindow(id);
    ASSERT_TRUE(ui->IsLocked());
    Framework::FrameworkManager::Shutdown();
    // One second goes well past the 0.3 s clip, so anything still waiting on it would run here,
    // after the shutdown.
    pump.Run(1000ms);
    EXPECT_THAT(TakeLog(), ::testing::Contains("Shop release"));
}

TEST_F(WindowRoadTest, APopWindowScalesInOnlyWhenOpenedByItself) {
    Engine::SceneObject& templ = Template<Pop>("Tip");
    Engine::SceneObject& mask = Engine::SceneObject::CreateTemplate("Mask");
    // The mask child goes into the template before any window is made from it, so both the managed
    // window and the direct copy carry one.
    mask.GetTransform().SetParent(&templ.GetTransform(), false);
    mask.AddComponent<Engine::UI::RectTransform>();
    mask.AddComponent<Engine::UI::Image>().SetColor({0, 0, 0, 0.6f});

    const int id = ui->OpenWindow<Pop>("main", "Tip", "Main");
    Pop* pop = Window<Pop>(id);
    ASSERT_NE(pop, nullptr);
    auto* image = pop->GetTransform().Find("Mask")->GetSceneObject().GetComponent<Engine::UI::Image>();
    EXPECT_FALSE(ui->IsLocked());
    EXPECT_FLOAT_EQ(pop->GetTransform().LocalScale().x, 1);
    EXPECT_GT(image->Color().a, 0.5f);  // no fade started
    ui->CloseWindow(id);
    pump.Step();

    // This copy bypasses the manager: the test calls Init, Open, Close and Release itself, and
    // only this route starts the scale-in.
    Engine::SceneObject& object = Engine::Instantiate(templ);
    Pop& direct = *object.GetComponent<Pop>();
    direct.Init(object, "main", "Tip");
    Engine::UI::Image* directMask = object.GetTransform().Find("Mask")->GetSceneObject().GetComponent<Engine::UI::Image>();
    // Sets the alpha that the fade must return to: Open drops it to 0 and the finished animation
    // ends at 0.6.
    directMask->SetColor({0, 0, 0, 0.6f});
    direct.Open();
    EXPECT_TRUE(ui->IsLocked());
    EXPECT_FLOAT_EQ(object.GetTransform().LocalScale().x, 0.95f);
    EXPECT_FLOAT_EQ(object.GetTransform().Find("Mask")->LocalScale().z, 1.06f);
    EXPECT_FLOAT_EQ(directMask->Color().a, 0);
    pump.Step();  // 0.1 s of 0.12 s
    EXPECT_TRUE(ui->IsLocked());
    EXPECT_GT(directMask->Color().a, 0);
    EXPECT_LT(directMask->Color().a, 0.6f);
    // The second step brings the total to 0.2 s, past the 0.12 s of the animation, so the lock is
    // gone and scale and alpha have reached their end values.
    pump.Step();
    EXPECT_FALSE(ui->IsLocked());
    EXPECT_FLOAT_EQ(object.GetTransform().LocalScale().x, 1);
    EXPECT_FLOAT_EQ(directMask->Color().a, 0.6f);

    // Closed during its scale-in: the lock goes back and the scale stays.
    direct.Close();
    // The Close before this ends the finished opening, so that a new scale-in starts from 0.95 and
    // can be interrupted.
    direct.Open();
    ASSERT_TRUE(ui->IsLocked());
    direct.Close();
    EXPECT_FALSE(ui->IsLocked());
    // Runs far beyond the 0.12 s to show that the interrupted animation is dead: it neither moves
    // the scale on from 0.95 nor touches the lock again.
    pump.Run(500ms);
    EXPECT_FALSE(ui->IsLocked());
    EXPECT_FLOAT_EQ(object.GetTransform().LocalScale().x, 0.95f);
    direct.Release();
}

TEST_F(WindowRoadTest, AFullWindowHidesTheWindowsBehindAndTheScene) {
    Template<Plain>("Shop");
    Template<Full>("Map");
    const int shop = ui->OpenWindow<Plain>("main", "Shop", "Main");
    const int map = ui->OpenWindow<Full>("main", "Map", "Main");
    // No pump step comes between the calls and the checks, so hiding and restoring must happen
    // inside OpenWindow and CloseWindow themselves.
    EXPECT_FALSE(Window<Plain>(shop)->GetSceneObject().ActiveSelf());
    EXPECT_TRUE(Window<Full>(map)->GetSceneObject().ActiveSelf());
    // The scene is hidden through the helper by a push that the close must match with exactly one
    // pop.
    EXPECT_EQ(helper->pushNoScene, 1);
    ui->CloseWindow(map);
    EXPECT_TRUE(Window<Plain>(shop)->GetSceneObject().ActiveSelf());
    EXPECT_EQ(helper->popNoScene, 1);
}

}  // namespace
}  // namespace EngineFramework
