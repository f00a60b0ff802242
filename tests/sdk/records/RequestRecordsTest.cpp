/*
 * Builds request records through their builders and checks the JSON they turn into, the records
 * the builders hand out and the names given to enumeration values. The main test dumps a table of
 * records into one file, lets a Python script parse it independently, and compares the script's
 * output with hand-written member lists that go through Expected. The remaining tests need no
 * outside process: they look at empty records, at when a builder keeps or replaces its record, at
 * refused report parameters and at values without a name.
 */
#include "sdk/records/BindEventBuilder.h"
#include "sdk/records/EmptyEventBuilders.h"
#include "sdk/records/InitEventBuilder.h"
#include "sdk/records/LoginEventBuilder.h"
#include "sdk/records/PayEventBuilder.h"
#include "sdk/records/RecordJson.h"
#include "sdk/records/ServerLanguage.h"
#include "sdk/records/crash/FirebaseCrashCustomKeyBuilder.h"
#include "sdk/records/crash/FirebaseCrashExceptionTypeBuilder.h"
#include "sdk/records/crash/FirebaseCrashLogBuilder.h"
#include "sdk/records/crash/FirebaseCrashUserIdentifierBuilder.h"
#include "sdk/records/report/ReportEventBuilder.h"
#include "sdk/records/support/AIHelpSetLoginUserInfoTypeBuilder.h"
#include "sdk/records/support/AIHelpShowTypeBuilder.h"
#include "sdk/records/support/AiHelpEventType.h"

#include "framework/base/Exceptions.h"
#include "support/Command.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <optional>
#include <sstream>
#include <string>
#include <typeinfo>
#include <vector>

namespace EngineSdkConverter::SDK {
namespace {

// Reads each line of a file as one JSON document with Python's own reader,
// strictly as UTF-8, and prints it back with objects as [name, value] pairs
// in document order and texts as lists of code points.
constexpr const char* kReadBack = R"PY(
import json, sys
def enc(v):
    if v is None: return None
    if isinstance(v, str): return [ord(c) for c in v]
    if isinstance(v, list): return [[k, enc(x)] for k, x in v]
    raise SystemExit('not a record value: %r' % (v,))
with open(sys.argv[1], encoding='utf-8', errors='strict', newline='') as f:
    for line in f.read().split('\n')[:-1]:
        print(json.dumps(enc(json.loads(line, object_pairs_hook=lambda pairs: pairs))))
)PY";

// What a standard reader must find: members in order, texts as code points.
struct Member {
    // UTF-8, unlike the text below, because the script prints names as plain strings and only
    // values as code points.
    std::string name;
    // Without a value, and with isObject false, the member stands for JSON null. An empty text is
    // a different case and must be given as U"".
    std::optional<std::u32string> text;
    std::vector<Member> object;  // for a member holding a map
    // Decides whether object is read at all. It is what tells an empty map, as in a fresh report's
    // reportEvent, from a null member, since both have no text and no nested members.
    bool isObject = false;
};

Member Text(std::string name, std::u32string text) { return {std::move(name), std::move(text), {}, false}; }
Member Null(std::string name) { return {std::move(name), std::nullopt, {}, false}; }
Member Object(std::string name, std::vector<Member> members) {
    return {std::move(name), std::nullopt, std::move(members), true};
}

// Builds the same shape the script prints, so both sides can be compared as JSON values. Members
// become [name, value] arrays and not a JSON object, because nlohmann::json sorts object keys and
// a wrong member order would go unnoticed. For example, a message member with text U"m" gives
// [["message",[109]]]. Starting from array() makes an empty list come out as [] and not null.
nlohmann::json Expected(const std::vector<Member>& members) {
    nlohmann::json pairs = nlohmann::json::array();
    for (const Member& m : members) {
        nlohmann::json value;
        if (m.isObject) {
            // A nested map is encoded by the same rules, so its member order is checked too.
            value = Expected(m.object);
        } else if (m.text) {
            // Set before the loop so that an empty text gives [], which is what the script prints
            // for "". A member without text skips this branch and stays null.
            value = nlohmann::json::array();
            // One number for each code point, not for each byte: U+4E2D is three bytes in UTF-8
            // but the single number 20013 here.
            for (const char32_t c : *m.text) value.push_back(static_cast<std::uint32_t>(c));
        }
        pairs.push_back({m.name, value});
    }
    return pairs;
}

// Dumped text is judged by a reader other than the library that wrote it, so an error shared by
// writing and parsing in one library cannot hide. To add a case, append a row; the script's output
// is matched to the rows by position.
TEST(RequestRecordsTest, EveryRecordWritesJsonThatAStandardReaderReadsInFieldOrder) {
    struct Case {
        const char* name;
        // The ordered variant keeps members as ToJson inserted them; the plain json type would
        // sort them before the dump.
        nlohmann::ordered_json json;
        std::vector<Member> members;
    };

    InitEventBuilder initWithCallback;
    initWithCallback.SetServerURL("https://127.0.0.1:8443/sdk");
    // Set directly on the record Build returns. The row that uses it still expects null for
    // autoLogoutCallback, so a set callback must not change what is written.
    initWithCallback.Build()->autoLogoutCallback = [](std::string_view) {};

    // Kept in a variable because two rows read it, once as the whole record and once as its
    // parameters alone. The keys are added out of alphabetical order, so sorted output would fail,
    // and the values cover a text, none and an empty text.
    const auto report = ReportEventBuilder()
                            .setTypeName("track")
                            .setEventName("level_up")
                            .addReportEvent("zeta", "3")
                            .addReportEvent("alpha", std::nullopt)
                            .addReportEvent("mid", "")
                            .Build();

    // Covers quotes, backslash, control characters, DEL and characters of two lengths in UTF-8.
    // The NUL is appended as a single char because a string built from a literal ends at its first
    // NUL.
    const std::string awkward = std::string("\"q\" \\ / \n\t\r\b\f \x01\x1f\x7f ") + '\0' +
                                " \xF0\x9F\x98\x80 \xE4\xB8\xAD\xE6\x96\x87 \xE2\x80\xA8";
    // The same text as code points, with the NUL added separately for the same reason. The two
    // must be changed together.
    const std::u32string awkwardRead = U"\"q\" \\ / \n\t\r\b\f \x01\x1f\x7f " + std::u32string(1, U'\0') +
                                       U" \U0001F600 \u4E2D\u6587 \u2028";

    // Several rows call setters in another order than the expected members: bind sets userId
    // first, yet loginType must come first, so the record decides the order and not the caller. In
    // the ill-formed rows each broken piece becomes U+FFFD: the cut-off sequence E4 B8 gives one,
    // C0 AF gives two, and the encoded surrogate ED A0 80 gives three. The literal "a\xFF" "b" is
    // split because the b would otherwise be read as another hex digit.
    const Case cases[] = {
        {"init, fresh", InitEventBuilder().Build()->ToJson(), {Null("serverURL"), Null("autoLogoutCallback")}},
        {"init, callback set", initWithCallback.Build()->ToJson(),
         {Text("serverURL", U"https://127.0.0.1:8443/sdk"), Null("autoLogoutCallback")}},
        {"login", LoginEventBuilder().SetLoginType("hwGuest").Build()->ToJson(), {Text("loginType", U"hwGuest")}},
        {"login by phone code", LoginEventBuilder().SetLoginType("phoneCode").Build()->ToJson(),
         {Text("loginType", U"phoneCode")}},
        {"bind", BindEventBuilder().SetUserId("u-1").SetLoginType("hwGoogle").Build()->ToJson(),
         {Text("loginType", U"hwGoogle"), Text("userId", U"u-1"), Null("phoneNumber")}},
        {"pay",
         PayEventBuilder()
             .SetGameOrderId("o-9")
             .SetChargeService("auto")
             .SetProductCount("2")
             .SetProductName("60 Gold")
             .SetProductId("p.gold.60")
             .Build()
             ->ToJson(),
         {Text("productId", U"p.gold.60"), Text("productName", U"60 Gold"), Text("productCount", U"2"),
          Text("chargeService", U"auto"), Text("gameOrderId", U"o-9")}},
        {"pay, fresh", PayEventBuilder().Build()->ToJson(),
         {Null("productId"), Null("productName"), Null("productCount"), Null("chargeService"), Null("gameOrderId")}},
        {"report", report->ToJson(),
         {Text("typeName", U"track"), Text("eventName", U"level_up"),
          Object("reportEvent", {Text("zeta", U"3"), Null("alpha"), Text("mid", U"")})}},
        {"report parameters, in the order added", report->ParametersToJson(),
         {Text("zeta", U"3"), Null("alpha"), Text("mid", U"")}},
        {"report, fresh", ReportEventBuilder().Build()->ToJson(),
         {Null("typeName"), Null("eventName"), Object("reportEvent", {})}},
        {"support, entrance only", AIHelpShowTypeBuilder().SetEntranceId("E001").Build()->ToJson(),
         {Text("entranceId", U"E001"), Null("welcomeMsg")}},
        {"support user",
         AIHelpSetLoginUserInfoTypeBuilder()
             .SetTag("vip")
             .SetCustomData("{\"level\":3}")
             .SetUserName("Ana")
             .SetServerId("s1")
             .SetUserId("u-2")
             .Build()
             ->ToJson(),
         {Text("userId", U"u-2"), Text("serverId", U"s1"), Text("userName", U"Ana"),
          Text("customData", U"{\"level\":3}"), Text("tag", U"vip")}},
        {"crash key, base fields", FirebaseCrashCustomKeyBuilder().SetValue("v").SetKey("k").Build()->ToJson(),
         {Text("key", U"k"), Text("value", U"v")}},
        {"crash log", FirebaseCrashLogBuilder().SetMessage("m").Build()->ToJson(), {Text("message", U"m")}},
        {"crash user", FirebaseCrashUserIdentifierBuilder().Build()->ToJson(), {Null("identifier")}},
        {"crash exception",
         FirebaseCrashExceptionTypeBuilder().SetStackTrace("at A()\nat B()").SetName("E").Build()->ToJson(),
         {Text("name", U"E"), Null("message"), Text("stackTrace", U"at A()\nat B()")}},
        {"escapes and characters outside ASCII", AIHelpShowTypeBuilder().SetWelcomeMsg(awkward).Build()->ToJson(),
         {Null("entranceId"), Text("welcomeMsg", awkwardRead)}},
        {"ill-formed UTF-8 replaced",
         PayEventBuilder()
             .SetProductId("a\xFF" "b")
             .SetProductName("\xE4\xB8")
             .SetProductCount("\xC0\xAF")
             .SetChargeService("\xED\xA0\x80")
             .SetGameOrderId("ok")
             .Build()
             ->ToJson(),
         {Text("productId", U"a\uFFFDb"), Text("productName", U"\uFFFD"), Text("productCount", U"\uFFFD\uFFFD"),
          Text("chargeService", U"\uFFFD\uFFFD\uFFFD"), Text("gameOrderId", U"ok")}},
        {"ill-formed UTF-8 in a parameter name",
         ReportEventBuilder().addReportEvent("k\xFF", "v\x80").Build()->ParametersToJson(),
         {Text("k\xEF\xBF\xBD", U"v\uFFFD")}},
    };

    Testing::TempFolder folder;
    std::string lines;
    // One document to a line, which works only if Dump writes line breaks inside texts as escapes,
    // as in the stack trace row. The script drops the empty piece after the last line break, so
    // every dump needs its own.
    for (const Case& c : cases) lines += RecordJson::Dump(c.json) + "\n";
    const auto file = folder.Write("records.jsonl", lines);
    const auto script = folder.Write("read_back.py", kReadBack);
    // The single quotes keep a path with spaces together as one argument.
    const auto result =
        Framework::Testing::RunCommand("/usr/bin/python3 '" + script.string() + "' '" + file.string() + "'");
    // Python exits with an error on bytes that are not UTF-8, on malformed JSON and on values
    // other than null, text or object. Stopping here avoids comparing partial output with the
    // rows.
    ASSERT_EQ(result.status, 0) << result.output;

    std::istringstream read(result.output);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string line;
        // Output lines and rows advance together, so the test stops if the output runs short;
        // later rows would have nothing to compare.
        ASSERT_TRUE(std::getline(read, line));
        EXPECT_EQ(nlohmann::json::parse(line), Expected(c.members)) << RecordJson::Dump(c.json);
    }
}

// The records are created directly, without a builder. The result has to be an object even with
// nothing in it, since an untouched nlohmann value would dump as null. The last text shows that
// eventName stays out of the parameters.
TEST(RequestRecordsTest, RecordsWithoutFieldsAndEmptyParametersSendTheEmptyObject) {
    const std::string texts[] = {
        RecordJson::Dump(CertificationEventBuilder::CertificationEvent().ToJson()),
        RecordJson::Dump(YiDunEventBuilder::YiDunEvent().ToJson()),
        RecordJson::Dump(ShareEventBuilder::ShareEvent().ToJson()),
        RecordJson::Dump(DYTrackEventBuilder::DYTrackEvent().ToJson()),
        RecordJson::Dump(ConfigEventBuilder::ConfigEvent().ToJson()),
        RecordJson::Dump(TxAdSDKReportEventBuilder::TxAdSDKReportEvent().ToJson()),
        RecordJson::Dump(SetWxUserInfoEventBuilder::SetWxUserInfoEvent().ToJson()),
        RecordJson::Dump(ReportEventBuilder().setEventName("e").Build()->ParametersToJson()),
    };
    for (const std::string& text : texts) EXPECT_EQ(text, "{}");
}

TEST(RequestRecordsTest, LoginBuilderMakesANewRecordOfTheTypesKindOnEveryCall) {
    LoginEventBuilder builder;
    // Until a login type is set there is no record at all, unlike a fresh InitEventBuilder or
    // PayEventBuilder, whose Build result can be used at once.
    EXPECT_EQ(builder.Build(), nullptr);

    using Login = LoginEventBuilder;
    // The type is matched exactly: "PhoneCode" with a capital and "yidun " with a trailing space
    // both fall back to the plain LoginEvent, as does no type.
    struct Case {
        std::optional<std::string> type;
        // A reference, because type_info cannot be copied; the object it names lasts for the whole
        // program.
        const std::type_info& kind;
    };
    const Case cases[] = {
        {"phoneCode", typeid(Login::PhoneCodeLogin)}, {"emailCode", typeid(Login::EmailCodeLogin)},
        {"yidun", typeid(Login::YiDunLogin)},         {"PhoneCode", typeid(Login::LoginEvent)},
        {"yidun ", typeid(Login::LoginEvent)},        {"auto", typeid(Login::LoginEvent)},
        {std::nullopt, typeid(Login::LoginEvent)},
    };
    // Holding the earlier record keeps its memory in use, so a new record cannot land at the same
    // address and make the inequality below fail by chance.
    std::shared_ptr<Login::LoginEvent> previous;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type.value_or("(none)"));
        const auto record = builder.SetLoginType(c.type).Build();
        ASSERT_NE(record, nullptr);
        // Compares the exact kind behind the base pointer; a cast check would also accept a
        // derived kind where a plain LoginEvent is expected. It dereferences the record, hence the
        // null check before it.
        EXPECT_TRUE(typeid(*record) == c.kind) << typeid(*record).name();
        EXPECT_EQ(record->loginType, c.type);
        // Build alone creates nothing; SetLoginType is what replaces the record.
        EXPECT_EQ(builder.Build(), record);
        EXPECT_NE(record, previous);
        // Skipped in the first round, when there is no earlier record. Neighbouring rows must have
        // different types, or this check would fail even with a correct builder.
        if (previous) {
            EXPECT_NE(previous->loginType, c.type);  // the earlier record is left as it was
        }
        previous = record;
    }
}

TEST(RequestRecordsTest, BuildersHandOutTheirOneRecordAndSettersStoreAsGiven) {
    PayEventBuilder pay;
    // Taken before the setters run, so the checks below also show that the setters write into a
    // record already handed out.
    const auto record = pay.Build();
    // The second call must clear "p" again, and the empty text must stay empty and not turn into
    // none.
    pay.SetProductId("p").SetProductId(std::nullopt).SetChargeService("");
    EXPECT_EQ(pay.Build(), record);
    EXPECT_EQ(record->productId, std::nullopt);
    EXPECT_EQ(record->chargeService, "");

    BindEventBuilder bind;
    // A value written straight into the record has to survive a later setter, which may touch only
    // its own field.
    bind.Build()->phoneNumber = "+86 100";
    EXPECT_EQ(bind.SetUserId("u").Build()->phoneNumber, "+86 100");
}

TEST(RequestRecordsTest, ReportParametersRefuseDuplicateAndNoneKeys) {
    ReportEventBuilder builder;
    builder.addReportEvent("level", "3");
    // Written out by hand because EXPECT_THROW also accepts derived exceptions and could not tell
    // a duplicate's error from a null key's. The narrower type must be caught first, or the
    // general handler would take it.
    try {
        builder.addReportEvent("level", "4");
        ADD_FAILURE() << "no exception";
    } catch (const Framework::ArgumentNullException&) {
        ADD_FAILURE() << "a null-argument error for a duplicate";
    } catch (const Framework::ArgumentException&) {
    }
    EXPECT_THROW(builder.addReportEvent(std::nullopt, "5"), Framework::ArgumentNullException);

    // Neither refused call may leave a trace: one entry remains, and "level" still holds "3" and
    // not "4".
    const auto& parameters = builder.Build()->reportEvent;
    ASSERT_EQ(parameters.Count(), 1);
    EXPECT_EQ(parameters.At("level"), "3");
}

TEST(RequestRecordsTest, EnumerationsCrossAsTheirMemberNames) {
    EXPECT_EQ(EnumName(ServerLanguage::zh_CN), "zh_CN");
    EXPECT_EQ(EnumName(ServerLanguage::en_US), "en_US");
    EXPECT_EQ(EnumName(ServerLanguage::ar), "ar");
    EXPECT_EQ(EnumName(ServerLanguage::in_ID), "in_ID");
    EXPECT_EQ(EnumName(ServerLanguage::km_KH), "km_KH");
    // A number that matches no member gives an empty name, with no exception, both above the range
    // and below zero.
    EXPECT_EQ(EnumName(static_cast<ServerLanguage>(34)), "");
    EXPECT_EQ(EnumName(static_cast<ServerLanguage>(-1)), "");

    EXPECT_EQ(EnumName(AiHelpEventType::INITIALIZATION), "INITIALIZATION");
    EXPECT_EQ(EnumName(AiHelpEventType::MESSAGE_ARRIVAL), "MESSAGE_ARRIVAL");
    EXPECT_EQ(EnumName(AiHelpEventType::URL_CLICK), "URL_CLICK");
    EXPECT_EQ(EnumName(static_cast<AiHelpEventType>(8)), "");
}

}  // namespace
}  // namespace EngineSdkConverter::SDK
