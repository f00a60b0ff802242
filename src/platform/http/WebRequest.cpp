/*
 * Wraps one HTTP exchange as an object that is polled. A request is built by Get or Post,
 * adjusted, then handed to the shared client by SendWebRequest, which moves its contents out. From
 * then on the accessors go through Response, which fetches the outcome once it is done and keeps
 * it together with the error text. Dispose cancels and forgets all of that.
 */
#include "platform/http/WebRequest.h"

#include "platform/http/HttpStatus.h"

#include "framework/utility/Text.h"

#include <chrono>
#include <cstdio>
#include <limits>

namespace Engine {

namespace {

bool IsUnreserved(unsigned char c) noexcept {
    return (c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') || c == '-' || c == '.' || c == '_' ||
           c == '~';
}

// Percent-encodes byte by byte, a space included: "a b&c" becomes "a%20b%26c".
void AppendEscaped(std::string& out, std::string_view text) {
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (IsUnreserved(c)) {
            out.push_back(ch);
            continue;
        }
        char escaped[4];
        std::snprintf(escaped, sizeof escaped, "%%%02X", c);
        out += escaped;
    }
}

std::vector<std::uint8_t> ToBytes(std::string_view text) { return {text.begin(), text.end()}; }

}  // namespace

void WebForm::AddField(std::string name, std::string value) { mFields.emplace_back(std::move(name), std::move(value)); }

std::string WebForm::Encoded() const {
    std::string out;
    for (const auto& [name, value] : mFields) {
        // Each field writes at least its '=', so the text is empty only before the first one, even
        // when names and values are empty.
        if (!out.empty()) out.push_back('&');
        AppendEscaped(out, name);
        out.push_back('=');
        AppendEscaped(out, value);
    }
    return out;
}

WebRequest::WebRequest(Key, std::string url, std::string method) {
    mRequest.url = std::move(url);
    mRequest.method = std::move(method);
}

WebRequest::~WebRequest() { Dispose(); }

std::unique_ptr<WebRequest> WebRequest::Get(std::string url) {
    return std::make_unique<WebRequest>(Key{}, std::move(url), "GET");
}

std::unique_ptr<WebRequest> WebRequest::Post(std::string url, const WebForm& form) {
    auto request = std::make_unique<WebRequest>(Key{}, std::move(url), "POST");
    // The form is encoded here, so fields added to it afterwards do not reach this request.
    request->mRequest.body = ToBytes(form.Encoded());
    request->mRequest.contentType = "application/x-www-form-urlencoded";
    return request;
}

void WebRequest::SetUploadRaw(std::vector<std::uint8_t> bytes) {
    mRequest.body = std::move(bytes);
    mRequest.contentType = "application/octet-stream";
}

void WebRequest::SendWebRequest() {
    // The first send leaves mRequest moved from, so a second one must not get through.
    if (mSent || mDisposed) return;
    mSent = true;
    if (mTimeoutSeconds > 0) mRequest.timeout = std::chrono::seconds(mTimeoutSeconds);
    mOutcome = Http::HttpClient::Shared().Send(std::move(mRequest), mStop.get_token());
}

// False before sending and again after Dispose, as mOutcome is empty both times.
bool WebRequest::IsDone() const { return mOutcome && mOutcome->IsDone(); }

// The disposed flag needs its own test: IsDone is false after Dispose, and a waiting routine would
// never go on.
bool WebRequest::MoveNext() { return !mDisposed && !IsDone(); }

// Fills mResponse and mError together on the first call after completion. It writes these mutable
// members without a lock, although const.
const Http::HttpResponse* WebRequest::Response() const {
    if (!mResponse) {
        if (!IsDone()) return nullptr;
        mResponse = mOutcome->Result();
        // The transport counts an answer such as 404 as no failure and leaves its error empty, so
        // the text is made here.
        if (mResponse->failure == Http::HttpFailure::None && mResponse->status >= 400) {
            const std::string_view name = Http::StatusCodeName(mResponse->status);
            mError = name.empty() ? Framework::Utility::Text::Format("HTTP/1.1 {0}", mResponse->status)
                                  : Framework::Utility::Text::Format("HTTP/1.1 {0} {1}", mResponse->status, name);
        } else {
            mError = mResponse->error;
        }
    }
    return mResponse.get();
}

WebRequestResult WebRequest::Result() const {
    const Http::HttpResponse* response = Response();
    if (response == nullptr) return WebRequestResult::InProgress;
    switch (response->failure) {
        case Http::HttpFailure::None:
            return response->status >= 400 ? WebRequestResult::ProtocolError : WebRequestResult::Success;
        case Http::HttpFailure::TooLarge:
            return WebRequestResult::DataProcessingError;
        default:
            return WebRequestResult::ConnectionError;
    }
}

const std::string& WebRequest::Error() const {
    // Called for its effect: it fills mError if the outcome has arrived.
    Response();
    return mError;
}

int WebRequest::ResponseCode() const {
    const Http::HttpResponse* response = Response();
    return response ? response->status : 0;
}

// The span points into the stored response, which Dispose lets go of, so it must not be kept
// beyond that.
std::span<const std::uint8_t> WebRequest::DownloadedBytes() const {
    const Http::HttpResponse* response = Response();
    if (response == nullptr) return {};
    return response->body;
}

std::string WebRequest::DownloadedText() const { return Http::BodyText(DownloadedBytes()); }

void WebRequest::Dispose() {
    if (mDisposed) return;
    mDisposed = true;
    mStop.request_stop();
    mOutcome.reset();
    mResponse.reset();
    mError.clear();
}

}  // namespace Engine
