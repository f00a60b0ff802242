#pragma once

#include "framework/event/IEventArgs.h"
#include "launch/update/UpdateStage.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace Corvel {

// The one record that drives the update screen, pooled: the factories take
// it from the reference pool and the caller hands it over by publishing it.
// Download sizes are 32-bit for the script modules; publishers saturate them.
class UpdateEventArgs final : public Framework::Event::IEventArgs {
public:
    using Action = std::function<void()>;

    static int EventId() { return Framework::Event::EventIdOf<UpdateEventArgs>(); }
    int Id() const override { return EventId(); }

    static UpdateEventArgs* Create(UpdateStage stage);
    static UpdateEventArgs* Create(UpdateStage stage, float progress, std::string tips, float speed);
    static UpdateEventArgs* Create(UpdateStage stage, std::string tips, std::int32_t downloadedSize,
                                   std::int32_t totalDownloadSize, std::int32_t downloadedCount,
                                   std::int32_t totalDownloadCount);
    static UpdateEventArgs* CreateWaitAccept(Action continueAct, Action jumpTerms, Action jumpPrivacy,
                                             std::string continueBtnStr, std::string termsTip, std::string termStr,
                                             std::string privacyStr);
    // The button opens `jumpUrl` only when it is an https URL or the store's
    // own "market:" scheme: the URL comes from the server, and any other one
    // is refused and logged as an error.
    static UpdateEventArgs* CreateForceUpdatePanel(std::string jumpUrl, std::string message, std::string btnText);
    static UpdateEventArgs* CreateMaintain(std::string title, std::string content, std::optional<std::int64_t> endTimeMs);
    static UpdateEventArgs* CreateSdkInitEnd();
    static UpdateEventArgs* Build(UpdateStage stage, float progress, std::int32_t totalDownloadSize,
                                  std::int32_t downloadedSize, std::int32_t totalDownloadCount,
                                  std::int32_t downloadedCount, std::string title, std::string tips, float speed,
                                  std::string termsTip, std::string termStr, std::string privacyStr,
                                  std::string continueBtnStr, Action continueAction, Action jumpTerms,
                                  Action jumpPrivacy, std::string leftBtnText, Action leftBtnAction,
                                  std::string rightBtnText, Action rightBtnAction,
                                  std::optional<std::int64_t> endTimeMs);

    // A 64-bit count as the record's 32-bit field: negative values as 0,
    // values above 2147483647 as 2147483647, so no text or bar goes negative.
    static std::int32_t Saturate(std::int64_t value) noexcept;
    // Whether the force-update button may open `url`.
    static bool IsOpenableUpdateUrl(std::string_view url) noexcept;

    UpdateStage Stage() const noexcept { return stage; }
    float Progress() const noexcept { return progress; }
    std::int32_t TotalDownloadSize() const noexcept { return totalDownloadSize; }
    std::int32_t DownloadedSize() const noexcept { return downloadedSize; }
    std::int32_t TotalDownloadCount() const noexcept { return totalDownloadCount; }
    std::int32_t DownloadedCount() const noexcept { return downloadedCount; }
    const std::string& Title() const noexcept { return title; }
    const std::string& Tips() const noexcept { return tips; }
    float Speed() const noexcept { return speed; }
    const std::string& TermsTip() const noexcept { return termsTip; }
    const std::string& TermStr() const noexcept { return termStr; }
    const std::string& PrivacyStr() const noexcept { return privacyStr; }
    const std::string& ContinueBtnStr() const noexcept { return continueBtnStr; }
    const Action& ContinueAction() const noexcept { return continueAction; }
    const Action& JumpTerms() const noexcept { return jumpTerms; }
    const Action& JumpPrivacy() const noexcept { return jumpPrivacy; }
    const std::string& LeftBtnText() const noexcept { return leftBtnText; }
    const Action& LeftBtnAction() const noexcept { return leftBtnAction; }
    const std::string& RightBtnText() const noexcept { return rightBtnText; }
    const Action& RightBtnAction() const noexcept { return rightBtnAction; }
    const std::optional<std::int64_t>& EndTimeMs() const noexcept { return endTimeMs; }

    void Clear() override;

private:
    static UpdateEventArgs* Acquire(UpdateStage stage);

    UpdateStage stage = UpdateStage::CheckResources;
    float progress = 0;
    std::int32_t totalDownloadSize = 0;
    std::int32_t downloadedSize = 0;
    std::int32_t totalDownloadCount = 0;
    std::int32_t downloadedCount = 0;
    std::string title;
    std::string tips;
    float speed = 0;
    std::string termsTip;
    std::string termStr;
    std::string privacyStr;
    std::string continueBtnStr;
    Action continueAction;
    Action jumpTerms;
    Action jumpPrivacy;
    std::string leftBtnText;
    Action leftBtnAction;
    std::string rightBtnText;
    Action rightBtnAction;
    std::optional<std::int64_t> endTimeMs;
};

}  // namespace Corvel
