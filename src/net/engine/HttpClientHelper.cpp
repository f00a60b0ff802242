/*
 * Turns a request description into a call on the shared HTTP client and its response into a body
 * or an error text. Prepare validates and fills the client's request, Interpret reduces the
 * response to a Result, and one deliver function passes either a refusal or that Result to the
 * callback. The handle and parameter pointers are kept until delivery, so both must live that
 * long. The issuing thread is noted before sending, because it decides where the callback runs.
 */
#include "net/engine/HttpClientHelper.h"

#include "net/engine/TransportUtility.h"

#include "framework/http/HttpRequestParam.h"
#include "framework/http/HttpResponseType.h"
#include "framework/http/IHttpHandle.h"
#include "framework/utility/Text.h"
#include "platform/engine/Engine.h"
#include "platform/http/HttpClient.h"
#include "platform/http/HttpHeaders.h"
#include "platform/http/HttpStatus.h"

#include <chrono>
#include <cmath>
#include <optional>
#include <thread>
#include <utility>

namespace EngineFramework {

namespace {

using Framework::Http::HttpRequestParam;
using Framework::Utility::Text;

// The longest time-out the client takes: 2^31 - 1 ms.
constexpr double kMaxTimeoutSeconds = 2147483.647;

// Upper-casing both sides makes "content-type" match the prefix "Content-"; the length test comes
// first, so a shorter name fails without a comparison.
bool StartsWithIgnoreCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && UpperCaseMethod(text.substr(0, prefix.size())) == UpperCaseMethod(prefix);
}

// The request as the client sends it, or the error that stops it here.
std::optional<std::string> Prepare(std::string_view url, const HttpRequestParam& requestParam,
                                   Http::HttpRequest& request) {
    // An error returned from here may leave the request half filled, so the caller must not send
    // it. An empty optional means it is ready.
    const double timeout = requestParam.Timeout();
    if (!std::isfinite(timeout) || timeout <= 0 || timeout > kMaxTimeoutSeconds) {
        return Text::Format("The time-out of {0} seconds is not valid.", requestParam.Timeout());
    }
    // Rounds to whole milliseconds but keeps at least one: 1.5 s gives 1500, while 0.0004 s would
    // round to 0 and becomes 1.
    request.timeout = std::chrono::milliseconds(std::max<long long>(std::llround(timeout * 1000), 1));
    request.url = url;
    if (requestParam.SecureOrLoopbackOnly()) request.urlRule = Http::UrlRule::SecureOrLoopback;
    if (const auto& headers = requestParam.Headers()) {
        for (const auto& [name, value] : *headers) {
            const Http::HeaderProblem problem = Http::CheckHeader(name, value);
            if (problem == Http::HeaderProblem::ForbiddenCharacter) return Http::HeaderError(name, problem);
            // Not accepted on a request, so dropped as the client drops them.
            if (problem == Http::HeaderProblem::InvalidName || StartsWithIgnoreCase(name, "Content-")) continue;
            request.headers.emplace_back(name, value);
        }
    }
    if (UpperCaseMethod(requestParam.Method()) == "POST") {
        request.method = "POST";
        request.body = BodyOf(requestParam);
        // A binary body gets no content type here, and one given in the header map has been
        // dropped by the loop above.
        if (!requestParam.IsBinary()) request.contentType = "application/json; charset=utf-8";
    } else {
        request.method = "GET";
    }
    return std::nullopt;
}

// What the callback receives: a body with an empty error on success, or an empty body with the
// error text.
struct Result {
    std::any body;
    std::string error;
};

Result Interpret(Http::HttpResponse& response, bool asText) {
    // Failure is tested before the status, since a request that broke off has no server answer to
    // judge. Only a success status lets the body through; for others it is discarded and the
    // status becomes the error.
    if (response.failure != Http::HttpFailure::None) return {{}, std::move(response.error)};
    if (!Http::IsSuccessStatus(response.status)) {
        const std::string_view name = Http::StatusCodeName(response.status);
        return {{},
                name.empty() ? Text::Format("The server answered {0}.", response.status)
                             : Text::Format("The server answered {0} ({1}).", response.status, name)};
    }
    if (asText) return {Http::BodyText(response.body), {}};
    return {std::move(response.body), {}};
}

}  // namespace

void HttpClientHelper::Request(std::string_view url, Framework::Http::IHttpHandle* handle,
                               HttpRequestParam* requestParam, Framework::Http::HttpCompleteCallback complete) {
    // Owns the callback and is moved along the chain, from here into the continuation and perhaps
    // on into the posted task.
    auto deliver = [handle, requestParam, complete = std::move(complete)](Result& result) {
        if (complete) complete(handle, requestParam, std::move(result.body), result.error);
    };
    Http::HttpRequest request;
    if (std::optional<std::string> error = Prepare(url, *requestParam, request)) {
        Result refused{{}, std::move(*error)};
        deliver(refused);
        return;
    }
    // Read before sending, so the continuation can interpret the response without looking into the
    // parameter object.
    const bool asText = Framework::Http::HttpResponseType::IsText(requestParam->ResponseType());
    const bool fromMainThread = Engine::IsMainThread();
    const std::thread::id issuer = std::this_thread::get_id();
    // Without a handle an empty stop token is passed, which can never ask for a stop, so such a
    // request cannot be cancelled from here.
    Http::HttpClient::Shared()
        .Send(std::move(request), handle != nullptr ? handle->Token() : std::stop_token())
        .OnCompleted([deliver = std::move(deliver), asText, fromMainThread,
                      issuer](const Framework::Completion<Http::HttpOutcome>& outcome) mutable {
            Result result = Interpret(*outcome.Result(), asText);
            // Only a request issued on the main thread is brought back to it, and only when the
            // continuation runs elsewhere. One issued on another thread is delivered on whichever
            // thread completes it.
            if (fromMainThread && std::this_thread::get_id() != issuer) {
                Engine::PostToMainThread(
                    [deliver = std::move(deliver), result = std::move(result)]() mutable { deliver(result); });
                return;
            }
            deliver(result);
        });
}

}  // namespace EngineFramework
