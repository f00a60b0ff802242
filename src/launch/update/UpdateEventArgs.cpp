/*
 * Builds the pooled records that tell the update screen what to show. Each factory takes a record
 * from the reference pool, sets the stage and fills the fields that stage needs, leaving the
 * others as the pool delivered them. Clear puts every field back to its default, so nothing of one
 * event shows up in the next. The texts and callbacks are moved into the record, which owns them
 * until it is cleared.
 */
#include "launch/update/UpdateEventArgs.h"

#include "framework/log/Log.h"
#include "framework/reference/ReferencePool.h"
#include "platform/engine/services/app/UrlOpener.h"

#include <limits>

namespace Corvel {

UpdateEventArgs* UpdateEventArgs::Acquire(UpdateStage stage) {
    auto* e = Framework::ReferencePool::Acquire<UpdateEventArgs>();
    e->stage = stage;
    // The screen takes over a speed only when it is above 0, so -1 leaves its current speed alone
    // for factories that set none.
    e->speed = -1;
    return e;
}

UpdateEventArgs* UpdateEventArgs::Create(UpdateStage stage) { return Acquire(stage); }

UpdateEventArgs* UpdateEventArgs::Create(UpdateStage stage, float progress, std::string tips, float speed) {
    auto* e = Acquire(stage);
    e->progress = progress;
    e->tips = std::move(tips);
    e->speed = speed;
    return e;
}

// Progress is not set here, because for the Updating stage the screen works out the bar from the
// two sizes.
UpdateEventArgs* UpdateEventArgs::Create(UpdateStage stage, std::string tips, std::int32_t downloadedSize,
                                         std::int32_t totalDownloadSize, std::int32_t downloadedCount,
                                         std::int32_t totalDownloadCount) {
    auto* e = Acquire(stage);
    e->tips = std::move(tips);
    e->downloadedSize = downloadedSize;
    e->totalDownloadSize = totalDownloadSize;
    e->downloadedCount = downloadedCount;
    e->totalDownloadCount = totalDownloadCount;
    return e;
}

UpdateEventArgs* UpdateEventArgs::CreateWaitAccept(Action continueAct, Action jumpTerms, Action jumpPrivacy,
                                                   std::string continueBtnStr, std::string termsTip,
                                                   std::string termStr, std::string privacyStr) {
    auto* e = Acquire(UpdateStage::LoginWaitAccept);
    e->continueAction = std::move(continueAct);
    e->jumpTerms = std::move(jumpTerms);
    e->jumpPrivacy = std::move(jumpPrivacy);
    e->continueBtnStr = std::move(continueBtnStr);
    e->termsTip = std::move(termsTip);
    e->termStr = std::move(termStr);
    e->privacyStr = std::move(privacyStr);
    return e;
}

bool UpdateEventArgs::IsOpenableUpdateUrl(std::string_view url) noexcept {
    auto startsWith = [url](std::string_view prefix) {
        if (url.size() < prefix.size()) return false;
        for (std::size_t i = 0; i < prefix.size(); ++i) {
            char c = url[i];
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
            if (c != prefix[i]) return false;
        }
        return true;
    };
    return (startsWith("https://") && url.size() > 8) || (startsWith("market:") && url.size() > 7);
}

// Sets only the right button's action. The screen shows a button only when its action is set, so
// this panel gets no left button.
UpdateEventArgs* UpdateEventArgs::CreateForceUpdatePanel(std::string jumpUrl, std::string message, std::string btnText) {
    auto* e = Acquire(UpdateStage::ForceUpdatePanel);
    e->tips = std::move(message);
    e->rightBtnText = std::move(btnText);
    // The closure holds its own copy of the URL, so it still works in a copy of the action after
    // the record is cleared. The URL is checked at the click, and a refused one leaves the panel
    // as it is.
    e->rightBtnAction = [url = std::move(jumpUrl)] {
        if (!IsOpenableUpdateUrl(url)) {
            Framework::Log::Error("UpdateEventArgs: the update URL {0} is neither https nor the store's; not opened.", url);
            return;
        }
        Engine::UrlOpener::OpenURL(url);
    };
    return e;
}

// Without an end time the screen shows the title and text but sets no remaining time.
UpdateEventArgs* UpdateEventArgs::CreateMaintain(std::string title, std::string content,
                                                 std::optional<std::int64_t> endTimeMs) {
    auto* e = Acquire(UpdateStage::UnderMaintain);
    e->title = std::move(title);
    e->tips = std::move(content);
    e->endTimeMs = endTimeMs;
    return e;
}

UpdateEventArgs* UpdateEventArgs::CreateSdkInitEnd() { return Acquire(UpdateStage::SDKInitEnd); }

UpdateEventArgs* UpdateEventArgs::Build(UpdateStage stage, float progress, std::int32_t totalDownloadSize,
                                        std::int32_t downloadedSize, std::int32_t totalDownloadCount,
                                        std::int32_t downloadedCount, std::string title, std::string tips, float speed,
                                        std::string termsTip, std::string termStr, std::string privacyStr,
                                        std::string continueBtnStr, Action continueAction, Action jumpTerms,
                                        Action jumpPrivacy, std::string leftBtnText, Action leftBtnAction,
                                        std::string rightBtnText, Action rightBtnAction,
                                        std::optional<std::int64_t> endTimeMs) {
    // Taken straight from the pool, since speed, like the other fields, comes from the caller. A
    // caller that wants the screen to keep its speed passes 0 or less.
    auto* e = Framework::ReferencePool::Acquire<UpdateEventArgs>();
    e->stage = stage;
    e->progress = progress;
    e->totalDownloadSize = totalDownloadSize;
    e->downloadedSize = downloadedSize;
    e->totalDownloadCount = totalDownloadCount;
    e->downloadedCount = downloadedCount;
    e->title = std::move(title);
    e->tips = std::move(tips);
    e->speed = speed;
    e->termsTip = std::move(termsTip);
    e->termStr = std::move(termStr);
    e->privacyStr = std::move(privacyStr);
    e->continueBtnStr = std::move(continueBtnStr);
    e->continueAction = std::move(continueAction);
    e->jumpTerms = std::move(jumpTerms);
    e->jumpPrivacy = std::move(jumpPrivacy);
    e->leftBtnText = std::move(leftBtnText);
    e->leftBtnAction = std::move(leftBtnAction);
    e->rightBtnText = std::move(rightBtnText);
    e->rightBtnAction = std::move(rightBtnAction);
    e->endTimeMs = endTimeMs;
    return e;
}

// Both limits are compared in 64 bits before the narrowing cast. A size of 3221225472 gives
// 2147483647, where a bare cast would wrap to -1073741824.
std::int32_t UpdateEventArgs::Saturate(std::int64_t value) noexcept {
    if (value < 0) return 0;
    if (value > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(value);
}

// A field added to the class must be reset here as well, or its value would carry over to the next
// user of the pooled record.
void UpdateEventArgs::Clear() {
    stage = UpdateStage::CheckResources;
    progress = 0;
    totalDownloadSize = downloadedSize = totalDownloadCount = downloadedCount = 0;
    title.clear();
    tips.clear();
    speed = 0;
    termsTip.clear();
    termStr.clear();
    privacyStr.clear();
    continueBtnStr.clear();
    // Emptying the functions also frees what they captured, which would otherwise live as long as
    // the record stays in the pool.
    continueAction = nullptr;
    jumpTerms = nullptr;
    jumpPrivacy = nullptr;
    leftBtnText.clear();
    leftBtnAction = nullptr;
    rightBtnText.clear();
    rightBtnAction = nullptr;
    endTimeMs.reset();
}

}  // namespace Corvel
