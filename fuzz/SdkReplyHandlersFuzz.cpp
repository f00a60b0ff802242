/*
 * Turns one input into the reply text of six adapter requests and aborts when an answer breaks its
 * contract. A harness built once per process connects a fake Java bridge to the message route.
 * Each step starts a request, sends the text back through that bridge under the reply's name, runs
 * an engine frame, and then checks the callback counter or the payment handle. The first start is
 * tested on its own; the second one opens the adapter state that device id, login, bind, payment
 * and product list share, so those steps depend on their order.
 */
#include "framework/base/Type.h"
#include "platform/engine/Engine.h"
#include "platform/engine/services/Console.h"
#include "platform/java/FakeJavaBridge.h"
#include "platform/java/JavaBridge.h"
#include "sdk/JavaMessageRoute.h"
#include "sdk/SdkTypes.h"
#include "sdk/adapter/SDKAdapter.h"
#include "sdk/operations/NativeInterface.h"
#include "support/TestJsonHelper.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

// One SDK reply text, given to the adapter's start, device-id, login, bind,
// payment and product-list handlers through the receiver. Every handler
// answers its caller exactly once, and a payment is never a success unless
// the reply's code is "0".
namespace {

using Framework::Extensions::SDKAdapter;
using Framework::Extensions::SDKLoginInfo;
namespace Sdk = EngineSdkConverter::SDK;

struct Harness {
    Java::FakeJavaBridge java;
    std::shared_ptr<Framework::Testing::TestJsonHelper> json = std::make_shared<Framework::Testing::TestJsonHelper>();

    Harness() {
        Sdk::RegisterSdkTypes();
        Engine::Console::SetEcho(false);
        // The bridge is handed over by address, so the harness must stay in place while the engine
        // runs; the entry point keeps it in a static.
        Java::JavaBridge::SetCurrent(&java);
        Sdk::JavaMessageRoute::Connect(java);
        Sdk::NativeInterface::Init();
    }

    // Called before both starts, so that adapter state from an earlier input or step cannot decide
    // the result. The JSON helper is installed after the reset, not before it.
    void Fresh() {
        SDKAdapter::ResetForTesting();
        SDKAdapter::SetJsonHelper(json);
    }
    void Reply(std::string_view name, std::string_view text) {
        java.SendMessage("NativeCallBack", name, text);
        // The frame lets work queued by the message run before the caller looks at its counter.
        Engine::RunFrame();
        java.TakeCalls();
    }
};

void Require(bool condition) {
    if (!condition) std::abort();
}

bool CodeIsZero(std::string_view text) {
    // With exceptions turned off, bad JSON gives a discarded value instead of throwing. Both "0"
    // as a string and 0 as a number count as zero, while 0.0 dumps as "0.0" and does not.
    const auto reply = nlohmann::json::parse(text, nullptr, false);
    if (reply.is_discarded() || !reply.is_object() || !reply.contains("code")) return false;
    const auto& code = reply["code"];
    return code.is_string() ? code.get<std::string>() == "0" : code.dump() == "0";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Harness harness;
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    harness.Fresh();
    int answers = 0;
    SDKAdapter::InitSdk(1, "http://127.0.0.1:9/sdk", [&](std::int32_t, std::string_view, std::int32_t index) {
        Require(index == 1);
        ++answers;
    });
    harness.Reply("InitResult", text);
    Require(answers == 1);

    harness.Fresh();
    // No callback is passed, so this start has no answer to count.
    SDKAdapter::InitSdk(2, "http://127.0.0.1:9/sdk", nullptr);
    harness.Reply("InitResult", "");
    harness.Reply("GetDeviceIdResult", text);

    answers = 0;
    SDKAdapter::SDKLoginGuest([&](std::int32_t code, const SDKLoginInfo& info, std::string_view) {
        Require(info.Valid == (code == 0));
        ++answers;
    });
    harness.Reply("LoginResult", text);
    Require(answers == 1);

    answers = 0;
    SDKAdapter::BindAccount("u", "hwGuest", [&](const std::string&, std::int32_t) { ++answers; }, "d");
    harness.Reply("onNativeCallback", "Bind;" + std::string(text));
    Require(answers == 1);

    const auto handle = SDKAdapter::Pay("p", "n", 1, "o", "auto");
    harness.Reply("PayResult", text);
    Require(handle->IsComplete());
    // The check runs one way: a handle code of 0 needs a zero reply code, but a zero reply code
    // may still end in a failed payment.
    Require(handle->Code() != 0 || CodeIsZero(text));

    answers = 0;
    SDKAdapter::InitLocalProductInfo([&] { ++answers; });
    harness.Reply("GetLocalProductInfoResult", text);
    Require(answers == 1);
    return 0;
}
