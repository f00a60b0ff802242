/*
 * Keeps a window's open state and passes changes on to its group and the UI manager, tracing steps
 * as it goes. Open takes an id and a group, Close gives the id up again, and an animated close
 * with a clip waits in between for FinishCloseClip. Each trace line carries the id held at that
 * moment.
 */
#include "support/ui/FakeUIWindow.h"

#include "framework/module/FrameworkManager.h"
#include "ui/UIManager.h"

namespace Framework::Testing {

namespace {
UI::UIManager* Manager() {
    return dynamic_cast<UI::UIManager*>(FrameworkManager::GetManager<UI::IUIManager>());
}
std::string DataText(const std::any& data) {
    // A string shows as itself, the int 7 as "7", an empty any as "-" and other types as "?".
    if (const auto* text = std::any_cast<std::string>(&data)) return *text;
    if (const auto* number = std::any_cast<int>(&data)) return std::to_string(*number);
    return data.has_value() ? "?" : "-";
}
}  // namespace

FakeUIWindow::FakeUIWindow(std::string packageName, std::string assetName, WindowFlags windowFlags,
                           std::vector<std::string>* trace)
    : flags(windowFlags), mPackageName(std::move(packageName)), mAssetName(std::move(assetName)), mTrace(trace) {}

void FakeUIWindow::Record(const std::string& what) {
    if (mTrace != nullptr) mTrace->push_back(mAssetName + "#" + std::to_string(mId) + " " + what);
}

void FakeUIWindow::Open(int id, UI::IUIGroup* group, std::any userData) {
    if (mOpened) return;
    mId = id;
    mGroup = group;
    mOpened = true;
    mMarkClose = false;
    lastData = std::move(userData);
    SetActive(true);
    Record("open " + DataText(lastData));
    mInOnOpenBlock = true;
    // The block flag is up only around this call, so whatever CloseSelf reaches can tell through
    // InOnOpenBlock that opening is still under way.
    if (flags.closeInOpenHook) CloseSelf();
    mInOnOpenBlock = false;
    if (mGroup != nullptr) mGroup->RefreshStatus();
}

void FakeUIWindow::ReOpen(std::any userData) {
    lastData = std::move(userData);
    Record("reopen " + DataText(lastData));
}

void FakeUIWindow::Close(bool playAudio, bool playAnimation) {
    Record(std::string("close(") + (playAudio ? "sound" : "-") + "," + (playAnimation ? "clip" : "-") + ")");
    if (playAnimation && flags.hasCloseClip) return;
    Close();
}

void FakeUIWindow::FinishCloseClip() { Close(); }

void FakeUIWindow::Close() {
    if (!mOpened) return;
    // Recorded before the id is reset, so window 4 logs "#4 closed", while a release after that
    // logs "#-1 release".
    Record("closed");
    mOpened = false;
    mCovered = false;
    mId = -1;
    if (mGroup != nullptr) mGroup->RefreshStatus();
    // Told last, when IsOpened() is already false and Id() is -1. The check at the top keeps a
    // repeated close from telling it twice.
    if (auto* manager = Manager()) manager->OnWindowClosed(this);
}

void FakeUIWindow::Release() {
    released = true;
    Record("release");
}

void FakeUIWindow::SetActive(bool value) { active = value; }

void FakeUIWindow::Reveal(std::any userData) { Record("reveal " + DataText(userData)); }

void FakeUIWindow::DepthChanged(int depth, int depthInUIGroup) {
    groupDepth = depth;
    depthInGroup = depthInUIGroup;
    ++depthChanges;
}

// These three use the manager unchecked, so one of type UI::UIManager must be registered.
void FakeUIWindow::Lock() { Manager()->Lock(); }
void FakeUIWindow::UnLock() { Manager()->UnLock(); }
bool FakeUIWindow::IsLocked() const { return Manager()->IsLocked(); }

void FakeUIWindow::CloseSelf() {
    if (auto* manager = Manager()) manager->CloseWindow(Id());
}

}  // namespace Framework::Testing
