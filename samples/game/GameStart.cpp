// The sample game's script module: "Corvel.GameStart", whose `Start` the
// launch chain calls once the module is verified and loaded. It greets in
// the current language, finishes the loading bar, chats when the host
// offers a chat service, and then quits. It resolves the core's symbols
// (the chat library's too) in the program that loads it.
#include "chat/controller/ChatSDKController.h"
#include "chat/models/CError.h"
#include "chat/net/ChatWebSocket.h"
#include "chat/utils/CUtil.h"
#include "framework/base/Object.h"
#include "framework/base/Type.h"
#include "framework/event/IEventManager.h"
#include "framework/module/FrameworkManager.h"
#include "framework/timer/ITimerManager.h"
#include "launch/update/UpdateEventArgs.h"
#include "media/localization/ILocalizationManager.h"
#include "platform/engine/services/app/Application.h"
#include "platform/engine/services/Console.h"
#include "platform/script/ScriptHost.h"
#include "platform/script/ScriptRuntime.h"
#include "framework/timer/FrameSpan.h"

#include <any>
#include <exception>
#include <chrono>
#include <functional>
#include <memory>
#include <span>

namespace Corvel {

namespace ChatApi = Lumenbay::Chat::Api;
namespace ChatPb = Lumenbay::Chat::Protobuf;

// The game's chat client: a sample user who sends one world message once
// logged in, with the socket, world key and settings the host offers.
class SampleChat final : public Lumenbay::Chat::Controller::ChatSDKController {
public:
    explicit SampleChat(Engine::ScriptHost::ChatSettings settings) : mSettings(std::move(settings)) {}

    // Called once the outcome is known: an empty text is success.
    std::function<void(const std::string& failure)> finished;

    // Init comes before Connect. The outcome arrives later through `finished`, which must be set
    // before this call so that an early error is not lost.
    void Start() {
        Init();
        ChatPb::UserInfo user;
        user.set_userid(1001);
        user.set_username("keeper");
        Connect(std::move(user));
    }

    ChatApi::IFriendApi* GetFriendApi() override { return nullptr; }
    std::int64_t GetCurrentTimestamp() override { return Lumenbay::Chat::Utils::CUtil::GetCurrentTimeStampMs(); }

protected:
    void DealChatData(const Lumenbay::Chat::Models::CMessagePtr& message) override {
        // Keeps the id of the latest message sent by this user, for the log line after a
        // successful send. It stays 0 until such a message has come through here.
        if (message && message->MessageInfo() && IsSelfMessage(message->MessageInfo()->commonpart().senderuserid()))
            mLastOwnId = message->MessageID();
    }
    std::string GetWorldChannelKey() override { return "w1"; }
    Lumenbay::Chat::Setting::SettingInfo GetSettingInfo() override {
        return Lumenbay::Chat::Setting::SettingInfo(mSettings.appId, mSettings.serverId, mSettings.url, std::nullopt,
                                                    std::nullopt, false, mSettings.secret, "2.1.0");
    }
    ChatPb::AppInfo GetAppInfo() override {
        ChatPb::AppInfo info;
        info.set_appname("HarborKeeper");
        return info;
    }
    std::shared_ptr<Lumenbay::Chat::Net::IWebSocket> CreateWebSocket(
        const std::string& url, const Lumenbay::Chat::Net::Websocket::Headers& headers) override {
        return std::make_shared<Lumenbay::Chat::Net::ChatWebSocket>(url, headers);
    }
    void OnInitialized() override {
        std::string joined;
        for (const auto& channel : GetAllChannels()) joined += (joined.empty() ? "" : ", ") + channel.ChannelId();
        Engine::Console::Log("chat: initialized, channels " + joined);
        // Initialization may be reported more than once; the channels are logged again, but the
        // message goes out a single time.
        if (mSent) return;
        mSent = true;
        // Both callbacks hold a bare `this`, so the client must outlive the request. The stop
        // function returned by GameStart::Start holds a shared pointer to it.
        ReqSendChatMsgToWorld(
            "The harbour lights are on.", 1,
            [this](bool ok) {
                if (!ok) return Finish("the send was not accepted");
                Engine::Console::Log("chat: sent, message id " + std::to_string(mLastOwnId));
                Finish("");
            },
            [this](const Lumenbay::Chat::Models::CError& error) { Finish(error.ToString()); });
    }
    void OnError(std::int32_t code, const std::string& msg) override {
        // The base class handles the error first, because Finish may stop the timers that drive
        // this client.
        ChatSDKController::OnError(code, msg);
        Finish(Lumenbay::Chat::Models::CError(code, msg).ToString());
    }

private:
    void Finish(const std::string& failure) {
        // The callback is taken out before it runs, so a second call to Finish, say an error after
        // a completed send, finds it empty and does nothing.
        if (auto done = std::exchange(finished, nullptr)) done(failure);
    }

    Engine::ScriptHost::ChatSettings mSettings;
    std::int64_t mLastOwnId = 0;
    bool mSent = false;
};

class GameStart final : public Framework::Object {
public:
    static constexpr const char* PackageName = "HarborKeeper";
    static constexpr const char* Dictionary = "Lang/Sample";
    // Frames between the finished bar and the quit, so the bar is seen full.
    static constexpr int QuitAfterFrames = 5;

    // Longest wait for the chat's outcome.
    static constexpr std::chrono::seconds ChatTimeout{10};

    // Returns the stop step as a function. Without chat it only writes a log line; with chat it
    // stops the timers, exits the client, and also owns the client until the caller lets go of it.
    static std::function<void()> Start() {
        Engine::Console::Log("Corvel.GameStart started");
        Engine::Console::Log(Greeting());
        using Framework::FrameworkManager;
        // Without an event manager the bar update is skipped and the start goes on.
        if (auto* events = FrameworkManager::GetManager<Framework::Event::IEventManager>()) {
            events->Publish(nullptr, UpdateEventArgs::Create(UpdateStage::LoadingResources, 1.0f, "", 0.0f));
        }
        auto* timers = FrameworkManager::GetManager<Framework::ITimerManager>();
        const auto& settings = Engine::ScriptHost::Chat();
        // Chat needs the timer manager as much as the settings: one timer drives the client's
        // Update, the other limits the wait.
        if (!settings || timers == nullptr) {
            Engine::Console::Log("chat: not configured");
            QuitSoon();
            return [] { Engine::Console::Log("Corvel.GameStart stopped"); };
        }
        auto chat = std::make_shared<SampleChat>(*settings);
        // Timer handles, with -1 for none. They live in a shared object because the closures that
        // remove the timers are made before the timers exist.
        struct Pump {
            int every = -1;
            int deadline = -1;
        };
        auto pump = std::make_shared<Pump>();
        const auto stopTimers = [pump] {
            if (auto* t = Framework::FrameworkManager::GetManager<Framework::ITimerManager>()) {
                for (int* handle : {&pump->every, &pump->deadline}) {
                    // The handle is set back to -1 as it is removed, so stopTimers can run both at
                    // the chat's outcome and again in the stop function.
                    if (*handle != -1) t->RemoveTimer(std::exchange(*handle, -1));
                }
            }
        };
        // Captures stopTimers but not the client, since a shared pointer to the client stored in
        // its own member would keep it alive for good.
        chat->finished = [stopTimers](const std::string& failure) {
            if (!failure.empty()) Engine::Console::Log("chat: failed: " + failure);
            stopTimers();
            QuitSoon();
        };
        // Drives the client from the frame loop. The weak pointer keeps the timer from extending
        // the client's life.
        pump->every = timers->CreateTimer([weak = std::weak_ptr<SampleChat>(chat)] {
            if (auto c = weak.lock()) c->Update();
        }, Framework::FrameSpan::Create(Framework::FrameSpan::LOOP, 1, 0, Framework::TimerGroup::Update));
        // The timeout is given in milliseconds, so 10 s becomes 10000. An emptied `finished` means
        // the outcome is already known and the timeout has nothing to report.
        pump->deadline = timers->CreateTimeout([weak = std::weak_ptr<SampleChat>(chat)] {
            if (auto c = weak.lock(); c && c->finished) c->finished("timed out");
        }, static_cast<float>(std::chrono::milliseconds(ChatTimeout).count()));
        // Comes last, when the callback and both timers are in place.
        chat->Start();
        return [chat, stopTimers] {
            // The timers go first, so no further Update is driven while the client exits.
            stopTimers();
            chat->Exit();
            Engine::Console::Log("Corvel.GameStart stopped");
        };
    }

private:
    static void QuitSoon() {
        // The delay is counted in frames by the timer manager; without one the application quits
        // at once.
        if (auto* timers = Framework::FrameworkManager::GetManager<Framework::ITimerManager>()) {
            timers->CreateFrameTimeout([] { Engine::Application::Quit(0); }, QuitAfterFrames);
        } else {
            Engine::Application::Quit(0);
        }
    }

    static std::string Greeting() {
        auto* localization =
            Framework::FrameworkManager::GetManager<Framework::Localization::ILocalizationManager>();
        if (localization == nullptr) return "no localisation manager";
        try {
            localization->LoadBasicConfig(PackageName, Dictionary);
        } catch (const std::exception& e) {
            // A dictionary that fails to load is logged and does not stop the start; the greeting
            // is still looked up afterwards.
            Engine::Console::LogException(e);
        }
        return localization->GetString("greeting", "Corvel");
    }
};

}  // namespace Corvel

// C linkage and default visibility keep the exported name plain and findable in the loaded
// library. The static_assert ties the signature to the type the loader uses, so a change on one
// side fails to compile.
extern "C" __attribute__((visibility("default"))) void CorvelRegisterScriptModule(Framework::Assembly* assembly) {
    static_assert(std::is_same_v<decltype(&CorvelRegisterScriptModule), CorvelScriptModuleRegister>);
    // Start's arguments are ignored, and its result travels as a std::any holding
    // std::function<void()>, the exact type a caller must cast to.
    Framework::RegisterType<Corvel::GameStart>("Corvel.GameStart", assembly)
        .AddStaticMethod("Start", [](std::span<const std::any>) -> std::any { return std::any(Corvel::GameStart::Start()); });
}
