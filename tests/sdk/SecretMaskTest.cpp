#include "sdk/SecretMask.h"

#include <gtest/gtest.h>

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
        {"{\"token\": ", "{\"token\": "},  // broken JSON is shown as it is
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
        {"  {\"pin\":\"0000\"}", "{\"pin\":\"***\"}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(SecretMask::Mask(c.in), c.out);
    }
}

}  // namespace
}  // namespace EngineSdkConverter::SDK
