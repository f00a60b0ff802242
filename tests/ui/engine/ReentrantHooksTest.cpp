/*
 * Lets window hooks open and close windows while the UI manager is still busy with another open,
 * cover or close, then checks the group, the reported events and the scene balance. Hooked routes
 * a window's overrides through gHooks to the functions set for its asset name, so a test shapes
 * behaviour by filling the fixture's map. The fixture's event handlers write the log, and List
 * reads the group back. The fixture is rebuilt after each case, so window ids start again at 1.
 */
#include "framework/module/FrameworkManager.h"
#include "ui/IUIGroup.h"
#include "ui/engine/WindowFixture.h"
#include "ui/engine/windows/UIWindow.h"
#include "ui/events/CloseWindowEventArgs.h"
#include "ui/events/OpenWindowEventArgs.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace EngineFramework {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// What game code does from a window's hooks, per asset name.
struct Hooks {
    std::function<void(UIWindow&)> onOpen;
    std::function<void(UIWindow&)> onClose;
    std::function<void(UIWindow&)> onCover;
};
// Windows are made from registered types and get no pointer to the fixture, so their hooks reach
// it through this global. It is null once the fixture is torn down.
std::map<std::string, Hooks>* gHooks = nullptr;

template <class Base>
class Hooked : public Base {
protected:
    void OnOpen(const std::any&) override { Run(&Hooks::onOpen); }
    void OnClose() override { Run(&Hooks::onClose); }
    void OnCover() override { Run(&Hooks::onCover); }

private:
    // The member pointer picks one of the three functions. A window whose asset has no entry, or
    // an empty function there, does nothing; find is used so that a lookup adds no entry.
    void Run(std::function<void(UIWindow&)> Hooks::*hook) {
        if (gHooks == nullptr) return;
        auto it = gHooks->find(this->AssetName());
        // Called in place, not from a copy, so a mutable lambda keeps its count from one window to
        // the next.
        if (it != gHooks->end() && it->second.*hook) (it->second.*hook)(*this);
    }
};

class Plain : public Hooked<UIWindow> {};
class Full : public Hooked<FullWindow> {};

class ReentrantHooksTest : public Testing::WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        static const bool registered = [] {
            Framework::RegisterType<Plain, UIWindow>("ReentrantHooksTest.Plain");
            Framework::RegisterType<Full, FullWindow>("ReentrantHooksTest.Full");
            return true;
        }();
        (void)registered;
        hooks.clear();
        log.clear();
        gHooks = &hooks;
        // Closed windows wait in the pool and are taken again.
        ui->SetCapacity(8);
        for (const char* asset : {"A", "B", "C", "D", "N", "P"}) Template<Plain>(asset);
        Template<Full>("F");
        events->Subscribe(Framework::UI::OpenWindowEventArgs::EventId(),
                          Framework::MakeDelegate<&ReentrantHooksTest::OnOpened>(this));
        events->Subscribe(Framework::UI::CloseWindowEventArgs::EventId(),
                          Framework::MakeDelegate<&ReentrantHooksTest::OnClosed>(this));
    }
    // gHooks is cleared last, so a window closed by the base class can still look up its hooks in
    // a live map.
    void TearDown() override {
        WindowFixture::TearDown();
        gHooks = nullptr;
    }
    void OnOpened(Framework::Object*, Framework::Event::IEventArgs& e) {
        auto* window = static_cast<Framework::UI::OpenWindowEventArgs&>(e).Window();
        log.push_back("open " + window->AssetName() + "#" + std::to_string(window->Id()));
    }
    void OnClosed(Framework::Object*, Framework::Event::IEventArgs& e) {
        auto& close = static_cast<Framework::UI::CloseWindowEventArgs&>(e);
        log.push_back("close " + close.AssetName() + "#" + std::to_string(close.WindowId()));
    }

    int Open(const std::string& asset, bool closeOthers = false) {
        if (asset == "F") return ui->OpenWindow<Full>("main", asset, "Main", closeOthers);
        return ui->OpenWindow<Plain>("main", asset, "Main", closeOthers);
    }
    // The group's windows front to back, as "<asset>#<id>", each still
    // reachable by its id.
    std::vector<std::string> List() {
        std::vector<std::string> names;
        for (Framework::UI::IUIWindow* window : ui->GetGroup("Main")->GetAllWindows()) {
            names.push_back(window->AssetName() + "#" + std::to_string(window->Id()));
            EXPECT_EQ(ui->GetWindow(window->Id()), window);
            EXPECT_TRUE(window->IsOpened()) << names.back();
        }
        return names;
    }

    std::map<std::string, Hooks> hooks;
    std::vector<std::string> log;
};

TEST_F(ReentrantHooksTest, HooksThatOpenAndCloseWindowsLeaveTheGroupWhole) {
    struct Case {
        std::string name;
        std::function<void()> run;
        std::vector<std::string> list;
        std::vector<std::string> events;
        // Pushes less pops of "no scene needed".
        int sceneOff = 0;
    };
    const std::vector<Case> cases = {
        {"the closing of C closes B while D closes the others",
         [this] {
             Open("A");
             const int b = Open("B");
             hooks["C"].onClose = [this, b](UIWindow&) { ui->CloseWindow(b); };
             Open("C");
             // C is in front and closes first. Its hook closes B before C's own close is reported,
             // hence B, C, A in the log, and B must not be closed a second time.
             Open("D", true);
         },
         {"D#4"},
         {"open A#1", "open B#2", "open C#3", "close B#2", "close C#3", "close A#1", "open D#4"}},
        {"A closes itself when covered",
         [this] {
             // Opening B covers A, so A is gone before B's opening is reported. B still gets id 2.
             hooks["A"].onCover = [](UIWindow& self) { self.CloseSelf(); };
             Open("A");
             Open("B");
             Open("C");
         },
         {"C#3", "B#2"},
         {"open A#1", "close A#1", "open B#2", "open C#3"}},
        {"the closing of A opens N while the group closes",
         [this] {
             hooks["A"].onClose = [this](UIWindow&) { Open("N"); };
             Open("A");
             Open("B");
             // B closes first, then A, whose hook opens N before A's close is reported. N joins
             // during the closing and outlives it.
             ui->CloseGroup("Main");
         },
         {"N#3"},
         {"open A#1", "open B#2", "close B#2", "open N#3", "close A#1"}},
        {"a pooled window closes itself from its first opening only",
         [this] {
             int opens = 0;
             // The count lives inside the stored lambda: 0 on the first opening, which closes the
             // window, and 1 on the second, which stays. The open event is still reported before
             // the close.
             hooks["P"].onOpen = [opens](UIWindow& self) mutable {
                 if (opens++ == 0) self.CloseSelf();
             };
             Open("P");
             Open("P");
         },
         {"P#2"},
         {"open P#1", "close P#1", "open P#2"}},
        {"a full window closes itself from its first opening only",
         [this] {
             int opens = 0;
             // The first F must undo its own push when it closes; the second stays open, which
             // leaves pushes less pops at 1.
             hooks["F"].onOpen = [opens](UIWindow& self) mutable {
                 if (opens++ == 0) self.CloseSelf();
             };
             Open("F");
             Open("F");
         },
         {"F#2"},
         {"open F#1", "close F#1", "open F#2"},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.run();
        EXPECT_THAT(List(), ElementsAreArray(c.list));
        EXPECT_THAT(log, ElementsAreArray(c.events));
        EXPECT_EQ(helper->pushNoScene - helper->popNoScene, c.sceneOff);
        EXPECT_FALSE(ui->IsLocked());
        // Whatever is left closes by the ordinary road and gives everything back.
        hooks.clear();
        // No hook is left to open another window from a close, so the group has to end empty.
        ui->CloseAllWindows();
        EXPECT_THAT(List(), ElementsAre());
        EXPECT_EQ(helper->pushNoScene, helper->popNoScene);
        EXPECT_FALSE(ui->IsLocked());
        // Empties the log and restarts the ids for the next case. The last SetUp is matched by the
        // TearDown that gtest calls itself.
        TearDown();
        SetUp();
    }
}

}  // namespace
}  // namespace EngineFramework
