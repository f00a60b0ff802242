#pragma once

#include "framework/http/HttpRequestParam.h"
#include "framework/http/IHttpHandle.h"
#include "framework/http/IHttpHelper.h"

#include <any>
#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Framework::Testing {

// A transport of the HTTP manager that the test drives. Each request is
// recorded with what its description held; it completes inside Request
// with the answer given to AnswerAtOnce, or waits until the test calls
// Complete (as often as it likes, to play a transport that misbehaves).
class ScriptedHttpHelper : public Http::IHttpHelper {
public:
    struct Answer {
        std::any result;
        std::string error;
    };

    struct Call {
        std::string url;
        Http::IHttpHandle* handle = nullptr;
        // Back in the pool once the request completed.
        Http::HttpRequestParam* requestParam = nullptr;
        std::string method;
        std::string responseType;
        Http::HttpCompleteCallback complete;
    };

    // Requests from now on complete before Request returns.
    void AnswerAtOnce(Answer answer) { mAtOnce = std::move(answer); }
    // Requests from now on wait for Complete.
    void Hold() { mAtOnce.reset(); }

    void Request(std::string_view url, Http::IHttpHandle* handle, Http::HttpRequestParam* requestParam,
                 Http::HttpCompleteCallback complete) override {
        mCalls.push_back({std::string(url), handle, requestParam, requestParam->Method(),
                          requestParam->ResponseType(), std::move(complete)});
        if (mAtOnce) Complete(mCalls.size() - 1, mAtOnce->result, mAtOnce->error);
    }

    const std::vector<Call>& Calls() const noexcept { return mCalls; }

    void Complete(std::size_t index, std::any result, std::string error = {}) {
        // A copy: a completion may issue further requests.
        const Call call = mCalls.at(index);
        call.complete(call.handle, call.requestParam, std::move(result), error);
    }

    // Destroys the completion unrun, as a transport torn down mid-request does.
    void Drop(std::size_t index) { mCalls.at(index).complete = nullptr; }

private:
    std::optional<Answer> mAtOnce;
    std::vector<Call> mCalls;
};

}  // namespace Framework::Testing
