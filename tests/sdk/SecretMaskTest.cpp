#include "sdk/SecretMask.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>

namespace EngineSdkConverter::SDK {
namespace {

TEST(SecretMaskTest, MasksSecretMembersAndLeavesEverythingElseAsWritten) {
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        // Not JSON, or JSON without secrets: byte for byte as given.
        {"", ""},
        {"InitResult", "InitResult"},
        {"https://127.0.0.1/x?token=abc", "https://127.0.0.1/x?token=abc"},
        {"{ \"serverURL\" : \"u\",  \"autoLogoutCallback\": null }", "{ \"serverURL\" : \"u\",  \"autoLogoutCallback\": null }"},
        {"{\"countryCode\":\"86\",\"productCode\":\"p\"}", "{\"countryCode\":\"86\",\"productCode\":\"p\"}"},
        {"[1,2]", "[1,2]"},
        // Secrets, by name in any spelling and at any depth; order kept.
        {"{\"loginType\":\"phone\",\"token\":\"t\"}", "{\"loginType\":\"phone\",\"token\":\"***\"}"},
        {"{\"access_token\":\"a\",\"refreshToken\":\"r\",\"Password\":\"p\"}",
         "{\"access_token\":\"***\",\"refreshToken\":\"***\",\"Password\":\"***\"}"},
        {"{\"code\":1234,\"smsCode\":\"5678\",\"verify_code\":\"9\",\"appSecret\":\"s\"}",
         "{\"code\":\"***\",\"smsCode\":\"***\",\"verify_code\":\"***\",\"appSecret\":\"***\"}"},
        {"{\"user\":{\"name\":\"n\",\"passwd\":\"p\"},\"list\":[{\"idToken\":\"i\"}]}",
         "{\"user\":{\"name\":\"n\",\"passwd\":\"***\"},\"list\":[{\"idToken\":\"***\"}]}"},
        {"{\"token\":null,\"name\":\"\xE4\xB8\xAD\"}", "{\"token\":null,\"name\":\"\xE4\xB8\xAD\"}"},
        {"  {\"pin\":\"0000\"}", "  {\"pin\":\"***\"}"},
        // The login record's own secrets; its counters are none.
        {"{\"userPwd\":\"p\",\"authorCode\":\"a\",\"authInfo\":\"i\",\"usercode\":\"u\",\"changePwdCount\":2}",
         "{\"userPwd\":\"***\",\"authorCode\":\"***\",\"authInfo\":\"***\",\"usercode\":\"***\",\"changePwdCount\":2}"},
        // JSON carried in strings is masked in place and stays a string.
        {R"({"error":"","result":"{\"jwttoken\":\"j\",\"userId\":\"u\"}"})",
         R"({"error":"","result":"{\"jwttoken\":\"***\",\"userId\":\"u\"}"})"},
        {R"({"list":["{\"pin\":\"1\"}","x",["{\"a\":1}"]]})", R"({"list":["{\"pin\":\"***\"}","x",["{\"a\":1}"]]})"},
        {R"({"result":"{\"a\":1}","note":"{\"not json"})", R"({"result":"{\"a\":1}","note":"***"})"},
        {R"({"result":"{not json","note":"failed: {\"token\":\"t\"} at login"})",
         R"({"result":"{not json","note":"failed: {\"token\":\"***\"} at login"})"},
        // A broken or cut-off document may hold a secret: hidden whole.
        {"{\"token\": ", "***"},
        {"{\"userId\":\"u\",\"token\":\"tk-1\",\"name\":", "***"},
        {"[\"a\"", "***"},
        // Ill-formed UTF-8 does not keep secrets readable.
        {"{\"token\":\"t\",\"name\":\"\xFF\"}", "{\"token\":\"***\",\"name\":\"\xEF\xBF\xBD\"}"},
        {"{\"name\":\"\xFF\"}", "{\"name\":\"\xFF\"}"},
        // A member named twice is shown as a reader keeps it, the last one.
        {R"({"token":"tk-1","token":null})", R"({"token":null})"},
        {R"({"a":{"result":"{\"pin\":\"1\"}","result":"x"}})", R"({"a":{"result":"x"}})"},
        {R"({"a":{"k":1},"b":{"k":2}})", R"({"a":{"k":1},"b":{"k":2}})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(SecretMask::Mask(c.in), c.out);
    }
}

// The forms every real path writes: exception texts, log lines with their
// time and level, the SDK call layer's reply lines.
TEST(SecretMaskTest, DocumentsInsidePrefixedTextsAreMaskedAndTheRestStaysReadable) {
    struct Case {
        std::string in;
        std::string out;
    };
    const Case cases[] = {
        {R"(std::runtime_error: {"token":"tk-1","password":"pw-1","userId":"u"})",
         R"(std::runtime_error: {"token":"***","password":"***","userId":"u"})"},
        {R"(Framework.FrameworkException: login failed {"token":"tk-1"} after 3 tries)",
         R"(Framework.FrameworkException: login failed {"token":"***"} after 3 tries)"},
        {"[12:34:56][Error]:boom", "[12:34:56][Error]:boom"},
        {"[12:34:56][Info]:GameEntry.Awake [step 2]", "[12:34:56][Info]:GameEntry.Awake [step 2]"},
        {R"([12:34:56][Info]:{"status":0,"result":"{\"jwtToken\":\"j\",\"userId\":\"u\"}"})",
         R"([12:34:56][Info]:{"status":0,"result":"{\"jwtToken\":\"***\",\"userId\":\"u\"}"})"},
        {R"([12:34:56][Error]:reply {"a":1} then {"pin":"1"} and [1,2])",
         R"([12:34:56][Error]:reply {"a":1} then {"pin":"***"} and [1,2])"},
        {R"(PayResult------>in! result={"status":0,"receipt":"r-1","signature":"s-1","purchaseData":"{\"orderId\":\"o\"}"})",
         R"(PayResult------>in! result={"status":0,"receipt":"***","signature":"***","purchaseData":"***"})"},
        {R"(LoginResult------>in! result=[{"token":"t"}])", R"(LoginResult------>in! result=[{"token":"***"}])"},
        // Cut off, or broken with a quote in it: what follows the prefix is hidden.
        {R"(std::runtime_error: {"token":"tk-1","name":)", "std::runtime_error: ***"},
        {R"(reply [{"token" "tk-1"}] ignored)", "reply *** ignored"},
        // Brackets without quotes name no member.
        {"Format {0} failed [x", "Format {0} failed [x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(SecretMask::Mask(c.in), c.out);
    }
}

TEST(SecretMaskTest, PaymentProofsAndCardNumbersAreSecrets) {
    for (const char* name : {"receipt", "originalReceipt", "signature", "purchaseSignature", "purchaseData",
                             "purchase_data", "cardNumber", "card-number"}) {
        EXPECT_TRUE(SecretMask::IsSecretName(name)) << name;
    }
    for (const char* name : {"productId", "orderId", "price", "currency"}) {
        EXPECT_FALSE(SecretMask::IsSecretName(name)) << name;
    }
}

// A login record `levels` strings down: each level's "result" holds the next
// level as JSON text.
std::string Carried(int levels) {
    std::string text = R"({"token":"tk-Secret","userId":"u"})";
    for (int i = 0; i < levels; ++i) text = nlohmann::ordered_json({{"result", text}}).dump();
    return text;
}

// The innermost "result" after `levels` levels.
std::string Unwrapped(std::string text, int levels) {
    for (int i = 0; i < levels; ++i) text = nlohmann::json::parse(text).at("result").get<std::string>();
    return text;
}

TEST(SecretMaskTest, DocumentsCarriedInStringsAreReadToACap) {
    for (int levels = 0; levels <= 4; ++levels) {
        SCOPED_TRACE(levels);
        EXPECT_EQ(Unwrapped(SecretMask::Mask(Carried(levels)), levels), R"({"token":"***","userId":"u"})");
    }
    EXPECT_EQ(Unwrapped(SecretMask::Mask(Carried(5)), 4), R"({"result":"***"})");
}

TEST(SecretMaskTest, DocumentsNestedTooDeeplyAreHiddenWhole) {
    const auto nested = [](int depth) {
        return std::string(static_cast<std::size_t>(depth - 1), '[') + R"({"token":"t","s":"x[[{"})" +
               std::string(static_cast<std::size_t>(depth - 1), ']');
    };
    EXPECT_EQ(SecretMask::Mask(nested(64)),
              std::string(63, '[') + R"({"token":"***","s":"x[[{"})" + std::string(63, ']'));
    EXPECT_EQ(SecretMask::Mask(nested(65)), "***");
    EXPECT_EQ(SecretMask::Mask(std::string(100000, '[')), "***");
}

}  // namespace
}  // namespace EngineSdkConverter::SDK
