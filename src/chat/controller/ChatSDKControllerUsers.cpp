/*
 * Reads and updates game user profiles and reports chat messages, on top of the request and
 * sender-lookup methods of the class. Delayed profile updates collapse into the newest one: the
 * timer and the generation counter are shared by all calls to UpdateUserInfo, and both routes end
 * in SendUserInfo. Accepted updates are broadcast as an event, while report answers refresh the
 * remaining report count.
 */
#include "chat/controller/ChatSDKController.h"

#include "chat/common/dispatcher/MainThreadDispatcher.h"
#include "chat/common/event/EventManager.h"

#include <utility>

namespace Lumenbay::Chat::Controller {

ChatSDKController::~ChatSDKController() { mUpdateUserTimer.Cancel(); }

// Looks only at what TryGetSenderInfo has at hand. An unknown user gives nullopt; a known user
// without extra text gives an empty string.
std::optional<std::string> ChatSDKController::TryGetGameUserExtra(std::int64_t id) {
    const auto sender = TryGetSenderInfo(id);
    if (!sender || !sender->has_userinfo()) return std::nullopt;
    return sender->userinfo().userextra();
}

void ChatSDKController::GetGameUserExtra(std::int64_t id, Api::Success<const std::optional<std::string>&> onSuccess) {
    GetSenderInfo(id, [onSuccess](const std::optional<Protobuf::UserInfo>& user) {
        if (!onSuccess) return;
        onSuccess(user ? std::optional<std::string>(user->userextra()) : std::nullopt);
    });
}

// Two delayed calls within UpdateDelay send only the second, and the first one's onSuccess is not
// called. An immediate call also withdraws a waiting one.
void ChatSDKController::UpdateUserInfo(const Protobuf::UserInfo& userInfo, bool immediate,
                                       Api::Success<const Protobuf::UserInfo&> onSuccess) {
    mUpdateUserTimer.Cancel();
    mUpdateUserTimer = {};
    // An expiry may already have queued its send; a newer call withdraws it.
    const std::uint64_t generation = ++mUpdateUserGeneration;
    if (immediate) return SendUserInfo(userInfo, std::move(onSuccess));
    // The expiry only hands the send to the main thread, where requests live.
    auto& dispatcher = Common::Dispatcher::MainThreadDispatcher::Instance();
    mUpdateUserTimer = Engine::OneShotTimer::Start(
        UpdateDelay, [this, alive = std::weak_ptr<int>(mControllerAlive), generation, userInfo, onSuccess, &dispatcher] {
            dispatcher.Enqueue([this, alive, generation, userInfo, onSuccess] {
                // The alive check must come first, since the generation is a member and can be
                // read only while the controller exists. If a send queued with generation 1 runs
                // after a newer call made it 2, it is dropped.
                if (alive.lock() && generation == mUpdateUserGeneration) SendUserInfo(userInfo, onSuccess);
            });
        });
}

void ChatSDKController::SendUserInfo(const Protobuf::UserInfo& userInfo,
                                     Api::Success<const Protobuf::UserInfo&> onSuccess) {
    ReqUpdateUserInfo(
        userInfo,
        [onSuccess](const Protobuf::UserInfo& accepted) {
            // Listeners get the profile as the server accepted it, not as it was submitted, and
            // before the caller's onSuccess.
            Common::Event::EventManager::SendEvent(
                Common::Event::UpdateUserEvent(std::make_shared<const Protobuf::UserInfo>(accepted)));
            if (onSuccess) onSuccess(accepted);
        },
        {});
}

void ChatSDKController::Report(const Models::CMessage& message, const std::vector<std::int32_t>& reasons,
                               const std::string& language, Api::Success<bool> onSuccess, Api::Error onError) {
    const auto sender = TryGetSenderInfo(message.Uid());
    const bool known = sender && sender->has_userinfo();
    // Without wire info the shared default instance stands in, so the reference stays valid and
    // the channel fields go out with their defaults.
    const auto& common = message.MessageInfo() ? message.MessageInfo()->commonpart()
                                               : Protobuf::MessageInfoCommonPart::default_instance();
    ReqReport(
        message.MessageID(), message.Uid(), known ? sender->userinfo().username() : std::string(),
        known ? sender->userinfo().headpic() : std::string(), common.channeltype(), common.channelid(), reasons,
        [this, onSuccess](const Protobuf::MessageReportRet& ret) {
            // Stored before the callback, so onSuccess can already read the new count.
            mReportRemainingTimes = static_cast<std::int32_t>(ret.remaintimes());
            if (onSuccess) onSuccess(true);
        },
        [this, onError](const Models::CError& error) {
            // Other errors leave the last known count as it was.
            if (error.Code() == Protobuf::NoReportRemaining) mReportRemainingTimes = 0;
            if (onError) onError(error);
        },
        language);
}

}  // namespace Lumenbay::Chat::Controller
