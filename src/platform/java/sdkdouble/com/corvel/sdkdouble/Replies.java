package com.corvel.sdkdouble;

/**
 * The double's default answers, in the envelope the game reads: "code" (0 is
 * success), "error", and "result" carrying its record as JSON text inside a
 * JSON string. The values are made up; tests know them by these names.
 */
public final class Replies {
    public static final String USER_ID = "double-user-1001";
    public static final String USER_NAME = "Double Tester";
    public static final String TOKEN = "double-token-7f3a";
    public static final String PASSWORD = "double-pass-42";
    public static final String AUTHOR_CODE = "double-author-9";
    public static final String AVATAR_URL = "http://127.0.0.1/double/avatar.png";
    public static final String TRACK = "double-track";

    public static final String GA_DEVICE_ID = "double-ga-device-id";
    public static final String GOOGLE_ID = "double-google-id";
    public static final String OAID = "double-oaid";
    public static final String APPS_FLYER_ID = "1700000000000-4242424242";
    public static final String SDK_ORDER_ID = "double-order-1";

    /** Success with an empty result. */
    public static final String SUCCESS = "{\"code\":0,\"error\":\"\",\"result\":\"\"}";

    private Replies() {}

    /** Success carrying {@code result} as text. */
    public static String success(String result) {
        return "{\"code\":0,\"error\":\"\",\"result\":" + Json.quote(result) + "}";
    }

    /** A login answer: a LoginRet for the given login channel (null allowed). */
    public static String login(String channel) {
        return success(loginRet(channel));
    }

    /** A purchase: the SDK's own record, with its "result". */
    public static String pay() {
        return success("{\"result\":\"paid\",\"sdkOrderId\":" + Json.quote(SDK_ORDER_ID) + "}");
    }

    public static String deviceInfo() {
        return success("{\"gaDeviceId\":" + Json.quote(GA_DEVICE_ID) + ",\"googleId\":" + Json.quote(GOOGLE_ID)
            + ",\"oaid\":" + Json.quote(OAID) + "}");
    }

    /** Two store products; the second's price does not fit 32 bits in micros. */
    public static String products() {
        return success("["
            + product("A small pouch of gems", "gems_small", "\u20ac0.99", 990000L, "EUR",
                "com.corvel.double.gems_small", "Gems (small)", "inapp")
            + ","
            + product("A chest of gems", "gems_chest", "\u00a52,200", 2200000000L, "JPY",
                "com.corvel.double.gems_chest", "Gems (chest)", "inapp")
            + "]");
    }

    public static String appsFlyerId() {
        return success(APPS_FLYER_ID);
    }

    public static String push(String kind) {
        return success("{\"messageId\":\"double-push-1\",\"kind\":" + Json.quote(kind) + "}");
    }

    /** The LoginRet record: its track and the 28 fields of its LoginResult, in order. */
    static String loginRet(String channel) {
        return "{\"track\":" + Json.quote(TRACK) + ",\"result\":{"
            + "\"token\":" + Json.quote(TOKEN)
            + ",\"loginTips\":\"\""
            + ",\"code\":0"
            + ",\"userId\":" + Json.quote(USER_ID)
            + ",\"appId\":1001"
            + ",\"purl\":" + Json.quote(AVATAR_URL)
            + ",\"authorCode\":" + Json.quote(AUTHOR_CODE)
            + ",\"userName\":" + Json.quote(USER_NAME)
            + ",\"userEmail\":\"double-user@example.invalid\""
            + ",\"isCreate\":0"
            + ",\"userType\":1"
            + ",\"userPwd\":" + Json.quote(PASSWORD)
            + ",\"mobile\":\"\""
            + ",\"changePwdCount\":0"
            + ",\"log_report\":0"
            + ",\"exception_report\":1"
            + ",\"connectTimeOut\":10"
            + ",\"heartBeat\":30"
            + ",\"tcpsrv\":{\"ip\":\"127.0.0.1\",\"port\":7001,\"wsport\":7002}"
            + ",\"usercode\":\"double-usercode-5\""
            + ",\"authInfo\":\"double-auth-info\""
            + ",\"jwttoken\":\"double-jwt-token\""
            + ",\"channel_userInfo\":{\"channel_purl\":\"\",\"channel_userName\":" + Json.quote(USER_NAME) + "}"
            + ",\"loginChannelTypeC\":" + Json.quote(channel)
            + ",\"loginChannelTypeS\":\"double\""
            + ",\"role_user_type\":\"player\""
            + ",\"partition\":\"1\""
            + ",\"userList\":[" + Json.quote(USER_ID) + "]"
            + "}}";
    }

    private static String product(String description, String ourProductId, String price, long micros,
        String currency, String productId, String title, String type) {
        return "{\"description\":" + Json.quote(description)
            + ",\"ourProductId\":" + Json.quote(ourProductId)
            + ",\"price\":" + Json.quote(price)
            + ",\"price_amount_micros\":" + micros
            + ",\"price_currency_code\":" + Json.quote(currency)
            + ",\"productId\":" + Json.quote(productId)
            + ",\"title\":" + Json.quote(title)
            + ",\"type\":" + Json.quote(type) + "}";
    }
}
