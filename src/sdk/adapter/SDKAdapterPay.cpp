// Payment and the store's product list.
#include "sdk/adapter/PayHandle.h"
#include "sdk/adapter/SDKAdapter.h"

#include "framework/log/Log.h"
#include "sdk/adapter/RecordFields.h"
#include "sdk/adapter/ReplyReading.h"
#include "sdk/SecretMask.h"
#include "sdk/operations/NativeInterface.h"
#include "sdk/records/PayEventBuilder.h"

#include <string>
#include <utility>

namespace Framework::Extensions {

namespace {

namespace Sdk = EngineSdkConverter::SDK;
using namespace ReplyReading;

// Each return path makes one Complete call: -999 for a blank reply, -998 for one without a
// readable code, 0 for success, and for a refusal the number found in the error text, or else
// -1001.
void CompleteFromReply(SDKAdapter::PayHandle& handle, std::string_view text) {
    if (IsBlank(text)) return handle.Complete(-999, "none callback msg!");
    const auto reply = ParseObject(text);
    if (!reply || !reply->contains("code")) return handle.Complete(-998, "respJson deserialization error!");
    const std::string code = MemberText(*reply, "code");
    if (code == "0") {
        if (!reply->contains("result")) {
            Log::Error("Pay call back resp has none field: 'result'");
            return handle.Complete(0, std::nullopt);
        }
        std::string result = MemberText(*reply, "result");
        const auto block = ParseObject(result);
        // A missing inner result is logged but does not undo the success; the handle still gets
        // the text.
        if (!block || !block->contains("result")) Log::Error("Pay call back resp.result block has none field: 'result'");
        return handle.Complete(0, std::move(result));
    }
    const std::optional<std::string> error =
        reply->contains("error") ? std::optional<std::string>(MemberText(*reply, "error")) : std::nullopt;
    // The SDK's number travels in the error text. A failure never reads as
    // success, so a failure whose number is 0 gets -1001 too.
    std::int32_t failure = -1001;
    // With code "5" and error "-3" the failure is -3; with error "cancelled" it stays -1001. The
    // code's own number is not passed on.
    if (!IsBlank(code) && error) {
        if (const auto number = ParseInt32(*error); number && *number != 0) failure = *number;
    }
    handle.Complete(failure, error.value_or("#N/A"));
}

}  // namespace

std::shared_ptr<SDKAdapter::IPayHandle> SDKAdapter::Pay(Text prodId, Text prodName, std::int32_t prodCount,
                                                        Text orderId, Text payType, PayCallback callback) {
    auto handle = std::make_shared<PayHandle>();
    // Attached before the native call, so a reply that comes during that call already finds the
    // callback.
    handle->AddCompleted(std::move(callback));
    Sdk::PayEventBuilder builder;
    builder.SetProductId(Owned(prodId))
        .SetProductName(Owned(prodName))
        .SetProductCount(std::to_string(prodCount))
        .SetGameOrderId(Owned(orderId))
        .SetChargeService(Owned(payType));
    // The SDK now answers only the new purchase (the call took over its reply
    // slot even when it failed): the older one must not wait forever.
    const auto previous = std::exchange(_pendingPay, handle).lock();
    // _pendingPay does not own its handle, so previous is empty when nothing keeps the older
    // purchase alive; otherwise this local pointer holds it until it is completed.
    const auto supersede = [&previous] {
        if (previous) previous->Complete(-1002, "Pay superseded by a newer Pay.");
    };
    try {
        // The reply lambda owns the handle, so the purchase can complete even if the caller drops
        // the returned pointer.
        Sdk::NativeInterface::Pay(builder.Build(),
                                  [handle](std::string_view text) { CompleteFromReply(*handle, text); });
    } catch (...) {
        try {
            supersede();
        } catch (const std::exception& e) {
            // The call's own failure is what reaches the caller.
            Log::Exception(e);
        }
        throw;
    }
    supersede();
    return handle;
}

// The list is emptied before the request, so it stays empty until a good reply and after a failed
// one. The callback carries no status; its owner has to look at LocalProductInfos.
void SDKAdapter::InitLocalProductInfo(std::function<void()> callback) {
    LocalProductInfos.clear();
    Sdk::NativeInterface::GetLocalProductInfo([callback = std::move(callback)](std::string_view text) {
        Log::Info("InitLocalProductInfo, retString:{0}", Sdk::SecretMask::Mask(text));
        try {
            const nlohmann::json reply = nlohmann::json::parse(text);
            if (MemberText(reply, "code") == "0") {
                const nlohmann::json list = nlohmann::json::parse(MemberText(reply, "result"));
                if (!list.is_array()) throw FormatException("The product list is not a JSON array.");
                // Filled aside and moved in at the end, so an item that throws leaves no half-read
                // list behind.
                std::vector<LocalProductInfo> products;
                for (const nlohmann::json& item : list) products.push_back(RecordFields::FromJson<LocalProductInfo>(item));
                LocalProductInfos = std::move(products);
            } else {
                Log::Error("errorMsg:{0}", Sdk::SecretMask::Mask(MemberText(reply, "error")));
            }
        } catch (const std::exception& e) {
            LogReadError(e);
        }
        // Outside the try, so it also runs after a refusal or an unreadable reply.
        if (callback) callback();
    });
}

}  // namespace Framework::Extensions
