/*
 * Checks the engine-style request object that sits on top of the HTTP client, and the form encoder
 * that fills its uploads. A request is created, sent and then polled with MoveNext() until that
 * returns false; result, response code, error and downloaded data are read afterwards. Run() does
 * the sending and polling for the tests, except where one disposes of a request in mid-transfer.
 */
#include "platform/http/WebRequest.h"
#include "support/http/HttpPeerSuite.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace HttpTest {
namespace {

using Engine::WebForm;
using Engine::WebRequest;
using Engine::WebRequestResult;
using Testing::Hex;

// "b" before "a" shows that fields are not sorted. A space becomes %20 and not a plus sign, the
// two bytes of the UTF-8 letter are escaped one by one, the characters . - _ ~ stay as they are,
// and an empty value keeps its equals sign.
TEST(WebFormTest, FieldsAreUrlEncodedInTheOrderAdded) {
    WebForm form;
    EXPECT_TRUE(form.Empty());
    form.AddField("b", "2");
    form.AddField("a", "x y&z=\xC3\xAB");
    form.AddField("a.b-c_d~", "");
    EXPECT_FALSE(form.Empty());
    EXPECT_EQ(form.Encoded(), "b=2&a=x%20y%26z%3D%C3%AB&a.b-c_d~=");
}

class WebRequestIntegrationThreads : public Testing::PythonPeerSuite {
protected:
    // Polls the request as a routine would, once a millisecond.
    static void Run(WebRequest& request) {
        // Sending has to come first: a request not yet sent also reports that it is still going
        // on, so the polling below would only run out of time.
        request.SendWebRequest();
        EXPECT_TRUE(Testing::WaitUntil([&] { return !request.MoveNext(); }, [] {}));
    }
};

TEST_F(WebRequestIntegrationThreads, IsAStepObjectUntilDone) {
    auto request = WebRequest::Get(Url("/echo"));
    // Nothing has been sent yet, and the request still counts as in progress, not as finished or
    // failed.
    EXPECT_TRUE(request->MoveNext());
    EXPECT_EQ(request->Result(), WebRequestResult::InProgress);
    Run(*request);
    EXPECT_TRUE(request->IsDone());
    EXPECT_EQ(request->Result(), WebRequestResult::Success);
    EXPECT_EQ(request->ResponseCode(), 200);
    EXPECT_EQ(request->Error(), "");
    const nlohmann::json echo = nlohmann::json::parse(request->DownloadedText());
    EXPECT_EQ(echo["method"], "GET");
    EXPECT_EQ(std::string(request->DownloadedBytes().begin(), request->DownloadedBytes().end()),
              request->DownloadedText());
}

TEST_F(WebRequestIntegrationThreads, UploadsAFormOrRawBytes) {
    WebForm form;
    form.AddField("a", "1");
    form.AddField("b", "x y");
    auto formPost = WebRequest::Post(Url("/echo"), form);
    auto rawPost = WebRequest::Post(Url("/echo"), WebForm());
    // Raw bytes take the place of the form's body and also change the content type from the form's
    // to application/octet-stream.
    rawPost->SetUploadRaw({0x00, 0xFF, 0x10});
    struct Case {
        const char* name;
        // Borrowed from the owners above, which outlive the loop.
        WebRequest* request;
        std::string body;
        std::string contentType;
    };
    for (const Case& c : {Case{"form", formPost.get(), "a=1&b=x%20y", "application/x-www-form-urlencoded"},
                          Case{"raw", rawPost.get(), std::string("\x00\xFF\x10", 3), "application/octet-stream"}}) {
        SCOPED_TRACE(c.name);
        Run(*c.request);
        ASSERT_EQ(c.request->Result(), WebRequestResult::Success) << c.request->Error();
        const nlohmann::json echo = nlohmann::json::parse(c.request->DownloadedText());
        EXPECT_EQ(echo["method"], "POST");
        EXPECT_EQ(echo["body"], Hex(c.body));
        EXPECT_EQ(echo["headers"].value("content-type", ""), c.contentType);
    }
}

TEST_F(WebRequestIntegrationThreads, ResultKindsAndErrorTexts) {
    struct Case {
        const char* name;
        std::string url;
        int timeoutSeconds;
        WebRequestResult result;
        std::string error;
        int code;
    };
    // An answer with an error status is a ProtocolError and keeps its code; without any answer it
    // is a ConnectionError with code 0. A 302 that names no target is handed back as a success.
    // With no phrase known, the text for 599 ends right after the number. The time-out is given in
    // seconds but reported in milliseconds, so 1 reads as 1000 ms.
    const std::vector<Case> cases = {
        {"not found", Url("/status/404"), 0, WebRequestResult::ProtocolError, "HTTP/1.1 404 Not Found", 404},
        {"server error", Url("/status/500"), 0, WebRequestResult::ProtocolError,
         "HTTP/1.1 500 Internal Server Error", 500},
        {"no reason phrase", Url("/status/599"), 0, WebRequestResult::ProtocolError, "HTTP/1.1 599", 599},
        {"a redirect without a target", Url("/status/302"), 0, WebRequestResult::Success, "", 302},
        {"timed out", Url("/slow?ms=2500"), 1, WebRequestResult::ConnectionError,
         "The request timed out after 1000 ms.", 0},
        {"not http", "file:///etc/hostname", 0, WebRequestResult::ConnectionError,
         "Only http and https URLs are supported.", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto request = WebRequest::Get(c.url);
        request->SetTimeout(c.timeoutSeconds);
        Run(*request);
        EXPECT_EQ(request->Result(), c.result);
        EXPECT_EQ(request->Error(), c.error);
        EXPECT_EQ(request->ResponseCode(), c.code);
    }
}

TEST_F(WebRequestIntegrationThreads, DisposeDropsATransferInFlight) {
    const int dropped = Stats().value("dropped", -1);
    const int started = Stats().value("slow_started", -1);
    auto request = WebRequest::Get(Url("/slow?ms=5000"));
    request->SendWebRequest();
    // Disposing must wait until the peer has the request, or there might be no connection for it
    // to count as dropped.
    ASSERT_TRUE(StatReaches("slow_started", started + 1));
    request->Dispose();
    // A routine polling the request is released, yet the result stays InProgress: whoever disposes
    // of a request gets no outcome from it.
    EXPECT_FALSE(request->MoveNext());
    EXPECT_EQ(request->Result(), WebRequestResult::InProgress);
    EXPECT_TRUE(StatReaches("dropped", dropped + 1));
}

}  // namespace
}  // namespace HttpTest
