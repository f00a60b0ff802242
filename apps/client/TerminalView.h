#pragma once

#include "framework/base/Object.h"
#include "framework/event/IEventArgs.h"
#include "launch/update/UpdateStage.h"

#include <cstdint>
#include <deque>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

namespace CorvelClient {

// Shows the update screen on a terminal: a line per stage with the screen's
// text, and while the content downloads a progress bar with its percentage
// and the screen's size text of the download, redrawn in place on a terminal and written as
// plain lines (one per new percentage) otherwise; a line per failed attempt
// of a launch step with its reason, and the tip panel's title, message,
// countdown and buttons when a stage shows it. Main thread.
class TerminalView final : public Framework::Object {
public:
    TerminalView(std::ostream& out, bool inPlace);
    ~TerminalView() override;

    // Once per frame, after the frame ran.
    void Frame();
    // Ends a bar drawn in place and stops listening.
    void Close();

    static const char* StageName(Corvel::UpdateStage stage);
    // Rounded down; 100 when nothing is to be done.
    static std::int64_t Percent(std::int64_t done, std::int64_t total);
    // "[#####-----]  50%": `width` cells.
    static std::string Bar(std::int64_t percent, int width);

private:
    void OnUpdate(Framework::Object* sender, Framework::Event::IEventArgs& e);
    void OnFailure(std::string_view step, std::string_view reason, bool retrying);
    void EndBar();
    void DrawBar();

    std::ostream& mOut;
    bool mInPlace;
    bool mSubscribed = false;
    int mFailureToken = 0;
    std::deque<Corvel::UpdateStage> mPending;
    std::optional<Corvel::UpdateStage> mShown;
    std::int64_t mDone = 0;
    std::int64_t mTotal = 0;
    std::string mSizeText;
    std::string mLastBar;
    std::int64_t mLastPercent = -1;
    bool mBarOpen = false;
};

}  // namespace CorvelClient
