#pragma once

#include "platform/http/HttpClient.h"

#include "framework/base/Completion.h"
#include "framework/base/Routine.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <utility>
#include <vector>

namespace Engine {

enum class WebRequestResult : std::uint8_t { InProgress, Success, ConnectionError, ProtocolError, DataProcessingError };

// Fields of a form POST, sent URL-encoded in the order added.
class WebForm {
public:
    void AddField(std::string name, std::string value);
    bool Empty() const noexcept { return mFields.empty(); }
    std::string Encoded() const;

private:
    std::vector<std::pair<std::string, std::string>> mFields;
};

// The engine's web request over the process's HTTP worker. As a step object
// a routine waits on it until it is done; its results are read on the
// thread that polls it. Dispose (or destruction) drops a transfer in flight.
class WebRequest final : public Framework::IRoutine {
    struct Key {
        explicit Key() = default;
    };

public:
    // Only Get and Post can make the key.
    WebRequest(Key, std::string url, std::string method);
    static std::unique_ptr<WebRequest> Get(std::string url);
    // "application/x-www-form-urlencoded".
    static std::unique_ptr<WebRequest> Post(std::string url, const WebForm& form);

    WebRequest(const WebRequest&) = delete;
    WebRequest& operator=(const WebRequest&) = delete;
    ~WebRequest() override;

    // Replaces what is uploaded: the bytes as they are,
    // "application/octet-stream".
    void SetUploadRaw(std::vector<std::uint8_t> bytes);
    // Whole seconds; 0 (the default) or less means none.
    int Timeout() const noexcept { return mTimeoutSeconds; }
    void SetTimeout(int seconds) noexcept { mTimeoutSeconds = seconds; }

    // Starts the transfer; later calls do nothing.
    void SendWebRequest();
    bool IsDone() const;
    // Success for every answer below 400, ProtocolError from 400 on.
    WebRequestResult Result() const;
    // Empty unless Result is an error; "HTTP/1.1 404 Not Found" for a
    // ProtocolError.
    const std::string& Error() const;
    int ResponseCode() const;
    // Empty until done, and after an error other than ProtocolError.
    std::span<const std::uint8_t> DownloadedBytes() const;
    std::string DownloadedText() const;
    void Dispose();

    // Pending from creation until done or disposed.
    bool MoveNext() override;

private:
    // The response once done; none before.
    const Http::HttpResponse* Response() const;

    Http::HttpRequest mRequest;
    int mTimeoutSeconds = 0;
    bool mSent = false;
    bool mDisposed = false;
    std::stop_source mStop;
    std::optional<Framework::Completion<Http::HttpOutcome>> mOutcome;
    // Read from mOutcome once it is done.
    mutable Http::HttpOutcome mResponse;
    mutable std::string mError;
};

}  // namespace Engine
