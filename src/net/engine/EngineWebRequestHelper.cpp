/*
 * Sends one HTTP request through the engine's web request inside a coroutine and reports the
 * outcome through the completion callback. Request only starts the routine; RequestInternal checks
 * the method, builds the request, suspends until it has finished and then passes on an error, a
 * text or bytes. The handle and the parameter object are held as plain pointers across that wait,
 * so both must outlive it.
 */
#include "net/engine/EngineWebRequestHelper.h"

#include "net/engine/TransportUtility.h"

#include "framework/base/Exceptions.h"
#include "framework/http/HttpRequestParam.h"
#include "framework/http/HttpResponseType.h"
#include "platform/http/WebRequest.h"

#include <cmath>
#include <limits>
#include <memory>
#include <utility>

namespace EngineFramework {

namespace {

using Framework::Http::HttpRequestParam;

constexpr std::string_view kUnsupported = "Request is unsupported.";

// The engine counts whole seconds and takes 0 as none, so a positive
// time-out below one second becomes one second rather than none.
int WholeSeconds(float timeout) {
    // Written as a negation so that NaN ends here too. The next test keeps the cast within int's
    // range; after that 0.4 becomes 1 and 2.9 becomes 2.
    if (!(timeout > 0)) return 0;
    if (timeout >= static_cast<float>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    return std::max(static_cast<int>(timeout), 1);
}

std::unique_ptr<Engine::WebRequest> MakeRequest(const std::string& url, const HttpRequestParam& requestParam,
                                                const std::string& method) {
    // RequestInternal has already refused other methods, so what is not GET here is POST.
    if (method == "GET") return Engine::WebRequest::Get(url);
    Engine::WebForm form;
    if (const auto& headers = requestParam.Headers()) {
        for (const auto& [name, value] : *headers) form.AddField(name, value);
    }
    auto request = Engine::WebRequest::Post(url, form);
    if (form.Empty()) request->SetUploadRaw(BodyOf(requestParam));
    return request;
}

}  // namespace

void EngineWebRequestHelper::Request(std::string_view url, Framework::Http::IHttpHandle* handle,
                                     HttpRequestParam* requestParam, Framework::Http::HttpCompleteCallback complete) {
    // The view is copied because the routine may still need the address after the caller's text is
    // gone.
    StartRoutine(RequestInternal(std::string(url), handle, requestParam, std::move(complete)));
}

Engine::Routine EngineWebRequestHelper::RequestInternal(std::string url, Framework::Http::IHttpHandle* handle,
                                                        HttpRequestParam* requestParam,
                                                        Framework::Http::HttpCompleteCallback complete) {
    const std::string method = UpperCaseMethod(requestParam->Method());
    if (method != "GET" && method != "POST") {
        // The callback hears of the refusal before the exception ends the routine, so a waiter on
        // the handle is not left pending.
        if (complete) complete(handle, requestParam, {}, kUnsupported);
        throw Framework::FrameworkException(std::string(kUnsupported));
    }
    std::unique_ptr<Engine::WebRequest> request = MakeRequest(url, *requestParam, method);
    request->SetTimeout(WholeSeconds(requestParam->Timeout()));
    request->SendWebRequest();
    co_await *request;

    if (request->Result() != Engine::WebRequestResult::Success) {
        if (complete) complete(handle, requestParam, {}, request->Error());
    } else if (Framework::Http::HttpResponseType::IsText(requestParam->ResponseType())) {
        if (complete) complete(handle, requestParam, request->DownloadedText(), {});
    } else {
        // The bytes are copied into a vector of their own, which stays usable after the request is
        // disposed of below.
        const auto bytes = request->DownloadedBytes();
        if (complete) complete(handle, requestParam, std::vector<std::uint8_t>(bytes.begin(), bytes.end()), {});
    }
    request->Dispose();
}

}  // namespace EngineFramework
