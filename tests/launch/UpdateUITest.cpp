// The update screen driven by events on the real event manager, with frames
// stepped on the engine stand-in.
#include "launch/LaunchFixture.h"

#include "launch/update/UpdateEventArgs.h"
#include "launch/update/UpdateUI.h"
#include "launch/update/UpdateUITipPanel.h"
#include "platform/engine/services/app/UrlOpener.h"
#include "platform/java/FakeJavaBridge.h"
#include "platform/java/JavaBridge.h"
#include "platform/ui/events/PointerEventData.h"
#include "sdk/JavaBridgeUtils.h"
#include "sdk/JavaMessageRoute.h"
#include "sdk/SdkTypes.h"
#include "sdk/adapter/SDKAdapter.h"
#include "sdk/operations/NativeInterface.h"
#include "ui/engine/input/PointerEventListener.h"

#include "support/ScopedLocale.h"

namespace {

using Corvel::UpdateEventArgs;
using Corvel::UpdateStage;
using Corvel::UpdateUI;
using Corvel::UpdateUITipPanel;

// Gives each component a scene object of its own, so that one can be shown or hidden without
// affecting the others.
template <class T>
T& Add(const char* name) {
    return Engine::SceneObject::Create(name).AddComponent<T>();
}

// The pointers below are filled by MakeScreen. The optional ones, `panel` included, stay null
// after MakeScreen(false), so tests of the bare screen must not touch them.
class UpdateUITest : public LaunchTesting::LaunchFixture {
protected:
    // The screen with every reference, or only the required ones.
    UpdateUI& MakeScreen(bool optional = true) {
        auto& object = Engine::SceneObject::Create("UpdateUI");
        // The object stays inactive while its references are filled in, so that it is activated,
        // and then initialised, with all of them in place. MakePanel follows the same order.
        object.SetActive(false);
        auto& ui = object.AddComponent<UpdateUI>();
        tips = &Add<Engine::UI::Label>("tips");
        bar = &Add<Engine::UI::Slider>("bar");
        version = &Add<Engine::UI::Label>("version");
        scaler = &Add<Engine::UI::CanvasScaler>("scaler");
        ui.mTipsLabel = tips;
        ui.mProgress = bar;
        ui.versionText = version;
        ui.baseCanvasScaler = scaler;
        if (optional) {
            consent = &Engine::SceneObject::Create("consent");
            consent->SetActive(false);
            ui.continueLogin = consent;
            for (auto* label : {&consentButton, &consentText, &termsText, &privacyText}) {
                *label = &Add<Engine::UI::Label>("consent text");
            }
            ui.continueBtnText = consentButton;
            ui.desContent = consentText;
            ui.termsLink = termsText;
            ui.privacyLink = privacyText;
            support = &Engine::SceneObject::Create("support");
            ui.sdkSupportBtn = support;
            ui.tipPanel = &MakePanel();
        }
        object.SetActive(true);
        ui.Init();
        return ui;
    }

    UpdateUITipPanel& MakePanel() {
        auto& object = Engine::SceneObject::Create("tipPanel");
        object.SetActive(false);
        auto& p = object.AddComponent<UpdateUITipPanel>();
        p.titleText = &Add<Engine::UI::Label>("title");
        p.messageText = &Add<Engine::UI::Label>("message");
        p.timerText = &Add<Engine::UI::Label>("timer");
        p.timerNode = &Engine::SceneObject::Create("timerNode");
        p.buttonLayout = &Engine::SceneObject::Create("layout");
        p.leftButton = &Add<Engine::UI::Image>("left");
        p.rightButton = &Add<Engine::UI::Image>("right");
        p.leftBtnText = &Add<Engine::UI::Label>("leftText");
        p.rightBtnText = &Add<Engine::UI::Label>("rightText");
        object.SetActive(true);
        panel = &p;
        return p;
    }

    // Delivery happens in the frame, not in the publish call. By the time this returns the screen
    // has handled the event and has also run one engine frame, so a moving bar has already eased
    // one step.
    void Publish(UpdateEventArgs* e) {
        events->Publish(nullptr, e);
        Frame();
    }

    // Goes through the pointer listener on the button's object, so the click also proves that the
    // panel attached its handler. Needs a screen made with its tip panel.
    void ClickRight() {
        Engine::UI::PointerEventData data;
        EngineFramework::PointerEventListener::Get(panel->rightButton->GetSceneObject()).OnPointerClick(data);
    }

    Engine::UI::Label* tips = nullptr;
    Engine::UI::Slider* bar = nullptr;
    Engine::UI::Label* version = nullptr;
    Engine::UI::CanvasScaler* scaler = nullptr;
    Engine::SceneObject* consent = nullptr;
    Engine::UI::Label* consentButton = nullptr;
    Engine::UI::Label* consentText = nullptr;
    Engine::UI::Label* termsText = nullptr;
    Engine::UI::Label* privacyText = nullptr;
    Engine::SceneObject* support = nullptr;
    UpdateUITipPanel* panel = nullptr;
};

TEST_F(UpdateUITest, WakingAndInitSetTheScreenUp) {
    UpdateUI& ui = MakeScreen();
    EXPECT_EQ(UpdateUI::Instance(), &ui);
    EXPECT_EQ(scaler->ReferenceResolution().x, 720);
    EXPECT_EQ(scaler->ReferenceResolution().y, 1280);
    // The tip panel and the support button both start hidden; the first waits for an event that
    // uses it, the second for the end of the SDK's start-up.
    EXPECT_FALSE(panel->GetSceneObject().ActiveSelf());
    EXPECT_FALSE(support->ActiveSelf());
    // No Java bridge: version code 0; no asset component and no asset manager.
    EXPECT_EQ(version->Text(), "3.2.1 (0) N/A\nN/A");
    Publish(UpdateEventArgs::CreateSdkInitEnd());
    EXPECT_TRUE(support->ActiveSelf());
    UpdateUI::TryDestroyInstance();
    // The instance is checked after a further frame, which gives the destruction time to take
    // effect.
    Frames();
    EXPECT_EQ(UpdateUI::Instance(), nullptr);
}

// The stages in a row, each with what the screen shows after it; the bar
// eases at mSpeed per second of scaled frame time (0.1 s a frame).
TEST_F(UpdateUITest, EveryStageShowsWhatItSays) {
    // The German locale writes a decimal comma, so the second pass shows that the sizes keep their
    // point whatever the locale.
    for (const char* localeName : {"C", "de_DE.utf8"}) {
        SCOPED_TRACE(localeName);
        Framework::Testing::ScopedLocale locale(localeName);
        UpdateUI& ui = MakeScreen();
        Publish(UpdateEventArgs::Create(UpdateStage::CheckResources));
        EXPECT_EQ(tips->Text(), "Initializing resources...");
        EXPECT_FLOAT_EQ(ui.TargetProgress(), 1);

        // Published and stepped by hand, without an engine frame, so that the progress can be read
        // before easing: 500000 / 2000000 = 0.25.
        events->Publish(nullptr, UpdateEventArgs::Create(UpdateStage::Updating, "", 500000, 2000000, 3, 10));
        driver.Step();
        // 500000 / 1024 = 488.28 and 2000000 / 1048576 = 1.907, shown as 1.91.
        EXPECT_EQ(tips->Text(), "488.28 KB/1.91 MB (3/10)");
        EXPECT_FLOAT_EQ(ui.CurrentProgress(), 0.25f);
        Frames();
        // One frame of 0.1 s at speed 1 adds 0.1. Ten more would pass 1, where the bar has to
        // stop.
        EXPECT_NEAR(bar->Value(), 0.35f, 1e-5);
        Frames(10);
        EXPECT_FLOAT_EQ(bar->Value(), 1);

        // A total of 0 must not be divided by; the progress restarts from 0 instead.
        Publish(UpdateEventArgs::Create(UpdateStage::Updating, "", 5, 0, 0, 0));
        EXPECT_FLOAT_EQ(ui.CurrentProgress(), 0.1f);  // 0, then one frame's easing
        EXPECT_EQ(tips->Text(), "5 Bytes/0 Bytes (0/0)");
        // A text supplied with the event replaces the one built from the sizes.
        Publish(UpdateEventArgs::Create(UpdateStage::Updating, "given", 1, 2, 0, 0));
        EXPECT_EQ(tips->Text(), "given");

        Publish(UpdateEventArgs::Create(UpdateStage::CheckResourcesDone));
        EXPECT_EQ(tips->Text(), "Resource check complete");
        Publish(UpdateEventArgs::Create(UpdateStage::ForceSetProgress, 0.4f, "", -1));
        EXPECT_EQ(tips->Text(), "");
        // A forced value is there at once: the bar drops to 0.4 without easing, and the frame that
        // has passed does not move it on.
        EXPECT_FLOAT_EQ(bar->Value(), 0.4f);

        Publish(UpdateEventArgs::Create(UpdateStage::LoadingResources, 0.9f, "", 2));
        EXPECT_FLOAT_EQ(ui.mSpeed, 2);
        // The new speed applies in the same frame: 0.4 + 2 × 0.1 = 0.6, still short of the target
        // 0.9.
        EXPECT_NEAR(bar->Value(), 0.6f, 1e-5);
        Publish(UpdateEventArgs::Create(UpdateStage::LoadingResources, 1.0f, "loading", -1));
        EXPECT_FLOAT_EQ(ui.mSpeed, 2);  // -1 keeps the speed
        EXPECT_EQ(tips->Text(), "loading");

        // The empty text leaves the earlier tip standing, unlike in the forced stage above. The
        // bar has gone 0.4, 0.6, 0.8, 1 in three frames, and the 0 carried by this event does not
        // pull it back.
        Publish(UpdateEventArgs::Create(UpdateStage::Logining, 0, "", -1));
        EXPECT_EQ(tips->Text(), "loading");
        EXPECT_FLOAT_EQ(bar->Value(), 1);
        Publish(UpdateEventArgs::Create(UpdateStage::StartGame));
        EXPECT_EQ(tips->Text(), "Starting the game...");

        // The screen is a single instance, so it has to be gone before the next locale's pass
        // makes another.
        UpdateUI::TryDestroyInstance();
        Frames();
    }
}

TEST_F(UpdateUITest, SizesAreWrittenInTheirUnit) {
    Framework::Testing::ScopedLocale locale("de_DE.utf8");
    struct Case { std::int32_t bytes; const char* text; };
    // A unit changes just above its limit, not at it: 1024 is still written in bytes and 1048576
    // still in KB. The largest value is 2047.999999 MB, which rounds to 2048.00.
    for (const Case c : {Case{0, "0 Bytes"}, Case{1024, "1024 Bytes"}, Case{1025, "1.00 KB"},
                         Case{1048576, "1024.00 KB"}, Case{1048577, "1.00 MB"}, Case{500000, "488.28 KB"},
                         Case{2147483647, "2048.00 MB"}}) {
        EXPECT_EQ(UpdateUI::BuildDownloadSize(c.bytes), c.text);
    }
    // Sizes past 32 bits saturate rather than wrap.
    EXPECT_EQ(UpdateEventArgs::Saturate(std::int64_t{5} << 32), 2147483647);
    // Negative sizes become 0, and values that fit are passed through unchanged.
    EXPECT_EQ(UpdateEventArgs::Saturate(-3), 0);
    EXPECT_EQ(UpdateEventArgs::Saturate(77), 77);
}

TEST_F(UpdateUITest, TheConsentPanelRunsContinueOnce) {
    UpdateUI& ui = MakeScreen();
    int continued = 0;
    int terms = 0;
    Publish(UpdateEventArgs::CreateWaitAccept([&] { ++continued; }, [&] { ++terms; }, nullptr, "Go", "Read these",
                                              "Terms", "Privacy"));
    EXPECT_TRUE(consent->ActiveSelf());
    // The bar and the tips give way to the consent panel, and the accept event further down brings
    // the bar back.
    EXPECT_FALSE(bar->GetSceneObject().ActiveSelf());
    EXPECT_FALSE(tips->GetSceneObject().ActiveSelf());
    EXPECT_EQ(consentButton->Text(), "Go");
    EXPECT_EQ(consentText->Text(), "Read these");
    EXPECT_EQ(termsText->Text(), "Terms");
    EXPECT_EQ(privacyText->Text(), "Privacy");
    ui.OnClickContinue();
    // The second click must do nothing, since continuing is a one-time action. The terms link, in
    // contrast, works on each click while the panel is open.
    ui.OnClickContinue();
    ui.OnClickJumpTerms();
    ui.OnClickJumpTerms();
    // The privacy callback was passed as null, so this click must be ignored rather than call it.
    ui.OnClickJumpPrivacy();  // none given
    EXPECT_EQ(continued, 1);
    EXPECT_EQ(terms, 2);

    Publish(UpdateEventArgs::Create(UpdateStage::LoginAcceptContinue));
    EXPECT_FALSE(consent->ActiveSelf());
    EXPECT_TRUE(bar->GetSceneObject().ActiveSelf());
    ui.OnClickJumpTerms();
    // Accepting also lets go of the link callbacks, so a late click no longer counts.
    EXPECT_EQ(terms, 2);
}

TEST_F(UpdateUITest, AbsentOptionalPartsMakeTheirStagesDoNothing) {
    UpdateUI& ui = MakeScreen(false);
    int continued = 0;
    Publish(UpdateEventArgs::CreateWaitAccept([&] { ++continued; }, nullptr, nullptr, "Go", "", "", ""));
    // Without the consent panel the event is dropped whole, so its callback was never kept and the
    // click finds nothing to run.
    ui.OnClickContinue();
    EXPECT_EQ(continued, 0);
    Publish(UpdateEventArgs::CreateForceUpdatePanel("https://store.example/app", "Update", "OK"));
    Publish(UpdateEventArgs::CreateMaintain("Down", "Back soon", 1));
    Publish(UpdateEventArgs::CreateSdkInitEnd());
    Publish(UpdateEventArgs::Create(UpdateStage::LoginAcceptContinue));
    // The wait-for-consent stage hides the bar when its panel exists. Here it must leave the bar
    // alone, or the player would face an empty screen.
    EXPECT_TRUE(bar->GetSceneObject().ActiveSelf());
    EXPECT_TRUE(Engine::UrlOpener::TakeOpened().empty());
}

TEST_F(UpdateUITest, TheMaintenanceCountdownRunsAndHidesOncePast) {
    MakeScreen();
    const std::int64_t now = clock.UnixMilliseconds();
    // One frame passes before the screen hears of it.
    Publish(UpdateEventArgs::CreateMaintain("Down", "Back soon", now + 3725000 + 100 + 500));
    EXPECT_TRUE(panel->GetSceneObject().ActiveSelf());
    EXPECT_EQ(panel->titleText->Text(), "Down");
    EXPECT_EQ(panel->messageText->Text(), "Back soon");
    EXPECT_TRUE(panel->timerNode->ActiveSelf());
    // 3725000 ms is 1 h 2 min 5 s. The extra 100 covers the frame that passes during delivery, and
    // the 500 keeps the remainder at 5.5 s, well inside the second that is rounded down to 05.
    EXPECT_EQ(panel->timerText->Text(), "01:02:05");
    EXPECT_FALSE(panel->buttonLayout->ActiveSelf());

    // One millisecond past the end time given above. The countdown then hides and its end time is
    // cleared, but the panel and its message stay.
    clock.SetUnixMilliseconds(now + 3725000 + 100 + 501);
    Frames();
    EXPECT_FALSE(panel->timerNode->ActiveSelf());
    EXPECT_FALSE(panel->EndTime());
    EXPECT_TRUE(panel->GetSceneObject().ActiveSelf());
    EXPECT_EQ(panel->messageText->Text(), "Back soon");

    // Hours are not capped at 99.
    panel->SetLeftTime(clock.UnixMilliseconds() + 100LL * 3600000 + 1000);
    // The call above takes an end time, not a duration: 100 hours and 1000 ms from now reads as
    // 100:00:01.
    EXPECT_EQ(panel->timerText->Text(), "100:00:01");
}

TEST_F(UpdateUITest, TheForceUpdateButtonOpensOnlyHttpsAndStoreUrls) {
    MakeScreen();
    struct Case { const char* url; bool opened; };
    // Two schemes may open, https and market. The last case shows that the https prefix alone,
    // with no host after it, is not enough.
    for (const Case c : {Case{"https://store.example/app", true}, Case{"market://details?id=com.corvel", true},
                         Case{"http://store.example/app", false}, Case{"file:///etc/passwd", false},
                         Case{"javascript:alert(1)", false}, Case{"https://", false}}) {
        SCOPED_TRACE(c.url);
        Publish(UpdateEventArgs::CreateForceUpdatePanel(c.url, "A new version", "Update"));
        EXPECT_TRUE(panel->buttonLayout->ActiveSelf());
        EXPECT_EQ(panel->rightBtnText->Text(), "Update");
        // The panel offers a single choice, so the left button is hidden.
        EXPECT_FALSE(panel->leftButton->GetSceneObject().ActiveSelf());
        ClickRight();
        // Taking the list also empties it, so each case sees the result of its own click.
        const auto opened = Engine::UrlOpener::TakeOpened();
        if (c.opened) {
            EXPECT_EQ(opened, std::vector<std::string>{c.url});
        } else {
            EXPECT_TRUE(opened.empty());
            // A refused address must leave an error as the newest log entry. The list is asserted
            // to be non-empty first because back() needs an element.
            ASSERT_FALSE(recording.Sink().Entries().empty());
            EXPECT_EQ(recording.Sink().Entries().back().level, Framework::LogLevel::Error);
        }
    }
}

TEST_F(UpdateUITest, TheSupportButtonOpensTheE001Page) {
    namespace Sdk = EngineSdkConverter::SDK;
    Java::FakeJavaBridge java;
    // The current bridge is a global pointer to this local object, so it is set back to null
    // before the test ends.
    Java::JavaBridge::SetCurrent(&java);
    Sdk::RegisterSdkTypes();
    Sdk::JavaMessageRoute::Connect(java);
    Sdk::NativeInterface::Reset();
    Sdk::NativeInterface::Init();
    UpdateUI& ui = MakeScreen();
    // Discards the calls made during start-up, so that the list read below begins with the click.
    java.TakeCalls();
    ui.OnClickSupportBtn();
    std::vector<std::string> records;
    for (const auto& call : java.TakeCalls()) {
        // The argument count and the presence of a text are tested before the dereference in the
        // body.
        if (call.className == Sdk::JavaBridgeUtils::sdkMidLayerPath && call.method == "showAIHelp" && !call.args.empty() &&
            call.args[0].Text()) {
            records.push_back(*call.args[0].Text());
        }
    }
    ASSERT_EQ(records.size(), 1u);
    // Both sides are parsed, so spacing and key order do not matter. The null "welcomeMsg" does:
    // leaving it out would make the objects unequal.
    EXPECT_EQ(nlohmann::json::parse(records[0]), nlohmann::json::parse(R"({"entranceId":"E001","welcomeMsg":null})"));
    // The SDK objects are static and would carry over into later tests, so they are reset while
    // the bridge is still set.
    Framework::Extensions::SDKAdapter::ResetForTesting();
    Sdk::NativeInterface::Reset();
    Java::JavaBridge::SetCurrent(nullptr);
}

}  // namespace
