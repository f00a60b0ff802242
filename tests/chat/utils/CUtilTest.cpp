/*
 * Checks the chat helper functions: private channel ids and their way back to a user id, mentions
 * in a text, MD5 digests, time labels and the current time. Most tests run a table of inputs and
 * print the failing one. MD5 is also compared with the system's md5sum command, and the time tests
 * install a manual clock and set the time zone, so their results do not depend on the machine.
 */
#include "chat/utils/CUtil.h"

#include "framework/base/Clock.h"
#include "support/Command.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace Lumenbay::Chat::Utils {
namespace {

// The smaller user id is written first, so both partners arrive at one channel. Going back, the
// caller passes their own id and gets the other one.
TEST(CUtilTest, PrivateIdsAreTheSameFromEitherSide) {
    EXPECT_EQ(CUtil::ConvertUidToChannelId(7, 30, 12), "P7_12_30");
    EXPECT_EQ(CUtil::ConvertUidToChannelId(7, 12, 30), "P7_12_30");
    // Signed comparison: a negative id is the smaller.
    EXPECT_EQ(CUtil::ConvertUidToChannelId(7, 5, -3), "P7_-3_5");
    EXPECT_EQ(CUtil::ConvertChannelIdToUid(7, 12, CUtil::ConvertUidToChannelId(7, 30, 12)), 30);
    EXPECT_EQ(CUtil::ConvertChannelIdToUid(7, 30, CUtil::ConvertUidToChannelId(7, 30, 12)), 12);
}

// The own id must be one of the two in the channel id, or there is no partner: 99 gets none from
// P7_12_30. The prefix must carry the same app number, and both numbers must be present and fit 64
// bits, without a plus sign or blanks. Text after a further underscore is tolerated, as in
// P7_12_30_more.
TEST(CUtilTest, ChannelIdToUidRefusesWhatIsNotAWholePrivateId) {
    struct Case {
        const char* id;
        std::int64_t own;
        std::optional<std::int64_t> partner;
    };
    const Case cases[] = {
        {"P7_12_30", 12, 30},
        {"P7_12_30", 99, std::nullopt},
        {"P7_12_12", 12, 12},
        {"P7_12_30_more", 30, 12},
        {"P7_-5_9", 9, -5},
        {"G7_5", 5, std::nullopt},
        {"P8_12_30", 12, std::nullopt},
        {"P7_x_1", 1, std::nullopt},
        {"P7_12", 12, std::nullopt},
        {"P7_12_", 12, std::nullopt},
        {"P7__30", 30, std::nullopt},
        {"P7_12_99999999999999999999", 12, std::nullopt},
        {"P7_+12_30", 30, std::nullopt},
        {"P7_12 _30", 30, std::nullopt},
        {"P7_", 0, std::nullopt},
        {"", 0, std::nullopt},
        {"P7_9223372036854775807_-9223372036854775808", 9223372036854775807, INT64_MIN},
    };
    for (const auto& c : cases) EXPECT_EQ(CUtil::ConvertChannelIdToUid(7, c.own, c.id), c.partner) << c.id;
}

// A name starts at an @ and keeps that sign. A second @ inside it does not end it, so "@a@b" is
// one name, and punctuation such as "!" stays attached. A lone @ yields nothing. The ideographic
// and no-break spaces end a name too, and bytes that are not valid UTF-8 are passed through
// unchanged.
TEST(CUtilTest, MentionsRunToTheNextWhiteSpace) {
    struct Case {
        const char* text;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {"hi @ann and @bob!", {"@ann", "@bob!"}},
        {"@ann\u3000@bob\u00a0x", {"@ann", "@bob"}},
        {"@ann\t@bob\n", {"@ann", "@bob"}},
        {"@ @ x@y", {"@y"}},
        {"@a@b", {"@a@b"}},
        {"mail a@b.c", {"@b.c"}},
        {"@张三 好", {"@张三"}},
        {"@", {}},
        {"", {}},
        {"@\xff\xfe next", {"@\xff\xfe"}},
    };
    for (const auto& c : cases) EXPECT_EQ(CUtil::ExtractUserNames(c.text), c.names) << c.text;
}

std::string Md5sum(const std::string& bytes) {
    Testing::TempFolder folder;
    const auto path = folder.Path() / "input";
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the command reads the file. Binary mode keeps the bytes as given.
    std::ofstream(path, std::ios::binary) << bytes;
    const auto result = Framework::Testing::RunCommand("md5sum '" + path.string() + "'");
    // The command prints the digest first and the path after it; the first 32 characters are the
    // hex digits.
    return result.output.substr(0, 32);
}

TEST(CUtilTest, Md5MatchesTheStandardVectorsAndMd5sum) {
    const std::pair<const char*, const char*> rfc1321[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& [text, digest] : rfc1321) EXPECT_EQ(CUtil::MD5String(text), digest) << text;
    // The second text has characters of several bytes, which shows that the digest covers the
    // UTF-8 bytes.
    for (const std::string text : {"app7uid9time1000", "聊天 \U0001F44D emoji"}) {
        EXPECT_EQ(CUtil::MD5String(text), Md5sum(text)) << text;
    }
}

// Sets TZ for the test and puts it back.
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* zone) {
        // The value is copied because the pointer from getenv may become invalid once setenv
        // changes the variable.
        if (const char* old = std::getenv("TZ")) mOld = old;
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    ~ScopedTimeZone() {
        if (mOld) ::setenv("TZ", mOld->c_str(), 1);
        else ::unsetenv("TZ");
        ::tzset();
    }

private:
    // Empty when TZ was not set at all, which must be undone by unsetting it, not by setting an
    // empty value.
    std::optional<std::string> mOld;
};

TEST(CUtilTest, ShowTimeIsTheClockTimeOnlyAfterLocalMidnight) {
    // 2024-03-10 00:00:00 local time in each zone, as Unix milliseconds.
    struct Zone {
        const char* tz;
        std::int64_t midnightMs;
    };
    // Shanghai is 8 hours ahead of UTC, so its midnight comes 28,800,000 ms earlier.
    const Zone zones[] = {{"Asia/Shanghai", 1710000000000}, {"UTC", 1710028800000}};
    for (const auto& zone : zones) {
        SCOPED_TRACE(zone.tz);
        ScopedTimeZone tz(zone.tz);
        Framework::ManualClock clock(zone.midnightMs + 15 * 3600000);  // 15:00 local
        Framework::ScopedClock installed(clock);
        const std::tm midnight = CUtil::TimeStampMsToDateTime(zone.midnightMs);
        ASSERT_EQ(midnight.tm_hour, 0);
        ASSERT_EQ(midnight.tm_min, 0);
        EXPECT_EQ(midnight.tm_mday, 10);

        // Exactly midnight still shows the date; one millisecond later the label becomes a time.
        // The comparison is strict.
        EXPECT_EQ(CUtil::TimeStampMsToShowTime(zone.midnightMs), "03-10");
        EXPECT_EQ(CUtil::TimeStampMsToShowTime(zone.midnightMs + 1), "00:00");
        EXPECT_EQ(CUtil::TimeStampMsToShowTime(zone.midnightMs + 60000), "00:01");
        EXPECT_EQ(CUtil::TimeStampMsToShowTime(zone.midnightMs + 13 * 3600000 + 5 * 60000), "13:05");
        EXPECT_EQ(CUtil::TimeStampMsToShowTime(zone.midnightMs - 1), "03-09");
        // Forty days before March 10 is January 30, as 2024 has a February 29. The LL is needed
        // because the product, 3,456,000,000, does not fit a 32-bit int.
        EXPECT_EQ(CUtil::TimeStampMsToShowTime(zone.midnightMs - 40LL * 86400000), "01-30");
    }
}

TEST(CUtilTest, NowIsTheProcessClock) {
    Framework::ManualClock clock(1234567);
    Framework::ScopedClock installed(clock);
    EXPECT_EQ(CUtil::GetCurrentTimeStampMs(), 1234567);
    // The constants are compared with the UTF-8 bytes of U+1F44D and U+1F44E.
    EXPECT_EQ(CUtil::EmojiLike, "\xF0\x9F\x91\x8D");
    EXPECT_EQ(CUtil::EmojiDislike, "\xF0\x9F\x91\x8E");
}

}  // namespace
}  // namespace Lumenbay::Chat::Utils
