/*
 * Turns update events and launch failures into terminal lines. OnUpdate only queues stages and
 * stores the download numbers; Frame later drains the queue, prints a line for each change of
 * stage and, while the shown stage is Updating, redraws the bar. Stage and failure lines first end
 * an open bar, so they do not run on behind it. Stage texts are read from the live update screen
 * at print time, which is why Frame has to follow the engine's frame. Close undoes both
 * registrations and can be repeated.
 */
#include "TerminalView.h"

#include "framework/event/IEventManager.h"
#include "framework/module/FrameworkManager.h"
#include "launch/flow/LaunchFailures.h"
#include "launch/update/UpdateEventArgs.h"
#include "launch/update/UpdateUI.h"

#include <algorithm>
#include <utility>

namespace CorvelClient {

using Corvel::UpdateStage;
using Framework::FrameworkManager;

namespace {

// The text the screen shows under its bar, or none without a screen.
std::string ScreenText() {
    Corvel::UpdateUI* screen = Corvel::UpdateUI::Instance();
    if (screen == nullptr) return {};
    const Engine::UI::Label* label = screen->mTipsLabel.Get();
    return label ? label->Text() : std::string();
}

// Returns null unless the label still exists, is active in the hierarchy and has text, so
// PanelText can skip it with a plain test.
const Engine::UI::Label* ShownLabel(const Engine::WeakRef<Engine::UI::Label>& label) {
    const Engine::UI::Label* shown = label.Get();
    return shown && shown->GetSceneObject().ActiveInHierarchy() && !shown->Text().empty() ? shown : nullptr;
}

// What the screen's tip panel shows: "title: message (countdown) [left] [right]";
// empty when it is hidden or absent.
std::string PanelText() {
    Corvel::UpdateUI* screen = Corvel::UpdateUI::Instance();
    const Corvel::UpdateUITipPanel* panel = screen ? screen->tipPanel.Get() : nullptr;
    if (panel == nullptr || !panel->GetSceneObject().ActiveInHierarchy()) return {};
    std::string text;
    // The separator goes in front of a part, and only when something already stands there, so
    // hidden labels leave no stray marks: no title, message "Retry?" and left button "OK" give
    // "Retry? [OK]".
    const auto add = [&text](const std::string& part, const char* separator) {
        if (!text.empty()) text += separator;
        text += part;
    };
    if (const auto* title = ShownLabel(panel->titleText)) add(title->Text(), ": ");
    if (const auto* message = ShownLabel(panel->messageText)) add(message->Text(), ": ");
    if (const auto* timer = ShownLabel(panel->timerText)) add("(" + timer->Text() + ")", " ");
    if (const auto* left = ShownLabel(panel->leftBtnText)) add("[" + left->Text() + "]", " ");
    if (const auto* right = ShownLabel(panel->rightBtnText)) add("[" + right->Text() + "]", " ");
    return text;
}

}  // namespace

TerminalView::TerminalView(std::ostream& out, bool inPlace) : mOut(out), mInPlace(inPlace) {
    // Failures are heard from construction on, without waiting for the registry. The callback
    // captures this, so Close has to give the token back before the object goes.
    mFailureToken = Corvel::LaunchFailures::Add(
        [this](std::string_view step, std::string_view reason, bool retrying) { OnFailure(step, reason, retrying); });
}

TerminalView::~TerminalView() { Close(); }

void TerminalView::OnFailure(std::string_view step, std::string_view reason, bool retrying) {
    // Besides closing the line, this forgets the last drawn bar, so the next Frame draws it again
    // below the failure even if no number changed.
    EndBar();
    mOut << "[update] failed: " << step << ": " << reason << (retrying ? "; retrying" : "") << std::endl;
}

const char* TerminalView::StageName(UpdateStage stage) {
    // Indexed by the stage's numeric value, so the names must stay in the order of the enum; a
    // value outside the table gives "Unknown".
    static const char* const names[] = {"CheckResources",      "CheckResourcesDone", "Updating",         "StartGame",
                                        "Logining",            "LoginWaitAccept",    "LoginAcceptContinue",
                                        "ForceSetProgress",    "LoadingResources",   "ForceUpdatePanel",
                                        "UnderMaintain",       "SDKInitEnd"};
    const auto index = static_cast<std::size_t>(stage);
    return index < std::size(names) ? names[index] : "Unknown";
}

// Multiplies before dividing, since done / total alone would be 0 until the end: 1 of 3 gives 100
// / 3 = 33. The clamp holds 120 of 100 at 100.
std::int64_t TerminalView::Percent(std::int64_t done, std::int64_t total) {
    return total <= 0 ? 100 : std::clamp<std::int64_t>(done * 100 / total, 0, 100);
}

// Expects a percent from 0 to 100, otherwise a repeat count would go negative. 7 percent of 30
// cells fills 210 / 100 = 2, and the number is padded to three places so the text behind it keeps
// its column.
std::string TerminalView::Bar(std::int64_t percent, int width) {
    const auto filled = static_cast<int>(percent * width / 100);
    std::string bar = "[" + std::string(static_cast<std::size_t>(filled), '#') +
                      std::string(static_cast<std::size_t>(width - filled), '-') + "] ";
    const std::string number = std::to_string(percent);
    bar += std::string(3 - std::min<std::size_t>(3, number.size()), ' ') + number + "%";
    return bar;
}

void TerminalView::OnUpdate(Framework::Object*, Framework::Event::IEventArgs& e) {
    const auto* update = dynamic_cast<const Corvel::UpdateEventArgs*>(&e);
    if (update == nullptr) return;
    // Each stage once, in order; progress only moves the bar.
    if (mPending.empty() || mPending.back() != update->Stage()) mPending.push_back(update->Stage());
    // Other stages leave the numbers alone, so Frame can still draw the final bar after a later
    // stage has been queued.
    if (update->Stage() == UpdateStage::Updating) {
        mDone = update->DownloadedSize();
        mTotal = update->TotalDownloadSize();
        // What the screen writes under its bar for this event.
        mSizeText = !update->Tips().empty()
                        ? update->Tips()
                        : Corvel::UpdateUI::BuildDownloadSize(update->DownloadedSize()) + "/" +
                              Corvel::UpdateUI::BuildDownloadSize(update->TotalDownloadSize()) + " (" +
                              std::to_string(update->DownloadedCount()) + "/" +
                              std::to_string(update->TotalDownloadCount()) + ")";
    }
}

void TerminalView::EndBar() {
    if (!mBarOpen) return;
    // Only a bar drawn in place leaves its line unfinished; plain lines already end in a newline.
    if (mInPlace) mOut << '\n';
    mOut.flush();
    mBarOpen = false;
    mLastBar.clear();
    mLastPercent = -1;
}

void TerminalView::Frame() {
    // Tried again each frame until the event manager exists, because the view may be built before
    // the first frame starts the registry.
    if (!mSubscribed && FrameworkManager::IsValid()) {
        if (auto* events = FrameworkManager::GetManager<Framework::Event::IEventManager>()) {
            events->Subscribe(Corvel::UpdateEventArgs::EventId(), Framework::MakeDelegate<&TerminalView::OnUpdate>(this));
            mSubscribed = true;
        }
    }
    // Read after the frame, when the screen has taken the events; of several
    // stages in one frame the last shows the screen's text.
    while (!mPending.empty()) {
        const UpdateStage stage = mPending.front();
        mPending.pop_front();
        // mShown is empty at first, so the first stage differs from it; a stage queued again in a
        // later frame prints nothing.
        if (stage != mShown) {
            // The bar's last numbers are shown before the next stage.
            if (mShown == UpdateStage::Updating) DrawBar();
            EndBar();
            mOut << "[update] " << StageName(stage);
            // These two stages speak through the tip panel, so their text comes from there instead
            // of the label under the bar.
            const bool panel = stage == UpdateStage::ForceUpdatePanel || stage == UpdateStage::UnderMaintain;
            const std::string text = panel ? PanelText() : ScreenText();
            // Updating gets no text here because the bar that follows carries the size text.
            if (mPending.empty() && !text.empty() && stage != UpdateStage::Updating) mOut << ": " << text;
            mOut << std::endl;
            mShown = stage;
        }
    }
    if (mShown == UpdateStage::Updating) DrawBar();
}

void TerminalView::DrawBar() {
    const std::int64_t percent = Percent(mDone, mTotal);
    const std::string line = Bar(percent, 30) + "  " + mSizeText;
    if (line == mLastBar) return;
    if (mInPlace) {
        // Returns to the line's start and, after writing, erases to its end, so a shorter text
        // leaves no tail of a longer one. No newline follows; EndBar adds it.
        mOut << "\r" << line << "\x1b[K" << std::flush;
    } else if (percent != mLastPercent) {
        // One line per new percentage; the size text alone changes too often.
        mOut << line << '\n' << std::flush;
    }
    mLastBar = line;
    mLastPercent = percent;
    mBarOpen = true;
}

void TerminalView::Close() {
    EndBar();
    // The exchange leaves 0 behind, so the destructor's second call does not remove the token
    // again.
    if (mFailureToken != 0) Corvel::LaunchFailures::Remove(std::exchange(mFailureToken, 0));
    // The registry may already be gone when the destructor gets here, and then there is nothing to
    // unsubscribe from.
    if (mSubscribed && FrameworkManager::IsValid()) {
        if (auto* events = FrameworkManager::GetManager<Framework::Event::IEventManager>()) {
            events->Unsubscribe(Corvel::UpdateEventArgs::EventId(), Framework::MakeDelegate<&TerminalView::OnUpdate>(this));
        }
    }
    mSubscribed = false;
}

}  // namespace CorvelClient
