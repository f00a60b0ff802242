// extra.proto: the extras of a chat message and of a user.

#include "WireFixture.h"

#include <gtest/gtest.h>

namespace Lumenbay::Chat::Schema {
namespace {

namespace Pb = Lumenbay::Chat::Protobuf;
using namespace Testing;

// Pins the bytes and the presence rules of the extras on a message and on a user. Byte tests feed
// tables of filled messages and hand-written hex to ExpectBothWays, presence tests parse bytes and
// ask the has_ methods, and the list test supplies numbers in unpacked form. Many expectations
// turn on whether a field is optional: set to 0, false or empty it is still written, while a plain
// scalar at its default is dropped. A message field is written once it is touched, even with
// nothing inside.
TEST(ExtraProtoTest, MessageExtraBytes) {
    const WireCase cases[] = {
        Case<Pb::MessageExtraInfo>("no extra at all is empty", "", [](auto&) {}),
        Case<Pb::MessageExtraInfo>("a reply to an unknown message writes both ids as 0", "2a 03 0a 01 71 50 00 68 00",
                                   [](auto& m) {
                                       // 2a 03 opens the title in field 5, and 0a 01 71 inside it
                                       // is the text. The zeros that follow, 50 00 and 68 00, are
                                       // fields 10 and 13.
                                       m.mutable_titleinfo()->set_text("q");
                                       m.set_replyrootmessageid(0);
                                       m.set_originsender(0);
                                   }),
        Case<Pb::MessageExtraInfo>("an empty voteId is written", "62 00", [](auto& m) { m.set_voteid(""); }),
        Case<Pb::MessageExtraInfo>("a mention",
                                   "22 05 08 2a 12 01 62 3a 0f 2a 0d 0a 03 5b 40 5d 10 01 20 01 2a 02 34 32",
                                   [](auto& m) {
                                       auto* user = m.add_atusers();
                                       // The id is a varint here, 2a for 42, while clickparam
                                       // below carries the same number as the text 34 32.
                                       user->set_userid(42);
                                       user->set_username("b");
                                       // Two lengths nest: the word takes 0d, 13 bytes, and its
                                       // own tag and length add two, so the content around it is
                                       // 0f, 15 bytes.
                                       auto* word = m.mutable_contentinfo()->add_replacewords();
                                       word->set_text("[@]");
                                       word->set_texttype(1);
                                       word->set_canclick(true);
                                       word->set_clickparam("42");
                                   }),
        Case<Pb::MessageExtraInfo>("optional messages set empty are written", "12 00 1a 00 32 00 42 00 72 00",
                                   [](auto& m) {
                                       // Calling the mutable accessor is enough to set a message
                                       // field, so these five tags go out with length 0.
                                       m.mutable_voiceextrainfo();
                                       m.mutable_photoextrainfo();
                                       m.mutable_endtimeinfo();
                                       m.mutable_invitemessage();
                                       m.mutable_mergeforward();
                                   }),
        Case<Pb::MessageExtraInfo>("topics are one field each", "4a 01 61 4a 00 4a 01 62", [](auto& m) {
            m.add_topiclist("a");
            // Strings are not packed, so the empty topic keeps its place as 4a 00 between the
            // other two.
            m.add_topiclist("");
            m.add_topiclist("b");
        }),
        Case<Pb::MessageExtraInfo>("the remaining optional numbers", "08 00 58 00", [](auto& m) {
            m.set_fromserverid(0);
            m.set_replymessagid(0);
        }),
        Case<Pb::ExtraVoiceMessageInfo>("volumes are packed under tag 26", "08 03 1a 04 01 02 ac 02", [](auto& m) {
            m.set_voiceduration(3);
            m.add_volumelist(1);
            m.add_volumelist(2);
            // 300 needs two bytes, so three volumes give a payload length of 04.
            m.add_volumelist(300);
        }),
        Case<Pb::MergeForwardInfo>("message ids are packed under tag 34", "10 fe ff ff ff ff ff ff ff ff 01 22 02 05 06",
                                   [](auto& m) {
                                       // -2 is sign-extended to 64 bits and takes the full ten
                                       // varint bytes, from fe to 01.
                                       m.set_channeltype(-2);
                                       m.add_msgidlist(5);
                                       m.add_msgidlist(6);
                                   }),
        Case<Pb::InviteMessageInfo>("an implicit message field set empty is written too", "0a 00 12 00",
                                    [](auto& m) {
                                        // Message fields have presence even without the optional
                                        // keyword, so both tags appear with length 0.
                                        m.mutable_backgroundimage();
                                        m.mutable_title();
                                    }),
    };
    for (const auto& c : cases) ExpectBothWays(c);
}

// An absent string reads as empty, so voteid() alone cannot tell a missing id from an empty one;
// has_voteid() can.
TEST(ExtraProtoTest, PresenceOfTheExtraParts) {
    const auto none = Parse<Pb::MessageExtraInfo>("");
    EXPECT_FALSE(none.has_replyrootmessageid());
    EXPECT_FALSE(none.has_originsender());
    EXPECT_FALSE(none.has_voteid());
    EXPECT_EQ(none.voteid(), "");
    EXPECT_FALSE(none.has_titleinfo());
    EXPECT_FALSE(none.has_contentinfo());
    EXPECT_EQ(none.atusers_size(), 0);

    // Fields 10, 12 and 13 are present at their defaults. Field 11 is missing between them, so
    // has_replymessagid() must stay false.
    const auto reply = Parse<Pb::MessageExtraInfo>(Hex("50 00 62 00 68 00"));
    EXPECT_TRUE(reply.has_replyrootmessageid());
    EXPECT_TRUE(reply.has_voteid());
    EXPECT_TRUE(reply.has_originsender());
    EXPECT_FALSE(reply.has_replymessagid());
}

TEST(ExtraProtoTest, PackedListsAlsoReadUnpacked) {
    Pb::ExtraVoiceMessageInfo voice;
    voice.add_volumelist(1);
    voice.add_volumelist(300);
    ExpectDecodes("18 01 18 ac 02", voice, "1a 03 01 ac 02");

    Pb::MergeForwardInfo forward;
    forward.add_msgidlist(5);
    forward.add_msgidlist(6);
    forward.add_msgidlist(7);
    // 5 comes plain, 6 in a packed run of one and 7 plain again. The pieces join in that order and
    // are written as one packed list.
    ExpectDecodes("20 05 22 01 06 20 07", forward, "22 03 05 06 07");
}

// The first case leaves out fields 4, 5 and 11: two lists and a message, which have cases of their
// own below.
TEST(ExtraProtoTest, UserExtraBytes) {
    const WireCase cases[] = {
        Case<Pb::UserExtraInfo>("every optional scalar at its default is written",
                                "08 00 10 00 18 00 30 00 38 00 40 00 48 00 52 00 60 00", [](auto& m) {
                                    m.set_headboximageid(0);
                                    m.set_messagebubbleid(0);
                                    m.set_iscustomheadpic(false);
                                    m.set_power(0);
                                    m.set_showvip(false);
                                    m.set_gender(0);
                                    m.set_showlocation(false);
                                    m.set_gameextra("");
                                    m.set_warmessagenotify(0);
                                }),
        Case<Pb::UserExtraInfo>("an empty levelLimit is written", "5a 00", [](auto& m) { m.mutable_levellimit(); }),
        Case<Pb::UserExtraInfo>("badges each under their own tag, empty ones kept in place",
                                "22 00 22 03 1a 01 61 2a 00", [](auto& m) {
                                    // The first badge stays empty and is still written as 22 00.
                                    // Dropping it would shift the second one to index 0.
                                    m.add_photobadges();
                                    m.add_photobadges()->set_text("a");
                                    m.add_namebadges();
                                }),
        Case<Pb::LevelLimit>("limitStatus 0 is written, the implicit ones are not", "20 00", [](auto& m) {
            // The first three setters store defaults in fields without presence and leave no
            // bytes. limitstatus is optional, so 20 00 is all that remains.
            m.set_friendapplylimit(0);
            m.set_useprivatechatlimit(false);
            m.set_privatechatlimit(0);
            m.set_limitstatus(0);
        }),
        Case<Pb::UserBadge>("a badge", "0a 01 67 10 02 1a 01 74 20 80 08 2a 01 63 32 01 62", [](auto& m) {
            m.set_gravity("g");
            m.set_type(2);
            m.set_text("t");
            // 1024 is 8 * 128, so the varint is 80 08: seven zero bits with the continuation bit,
            // then 8.
            m.set_size(1024);
            m.set_color("c");
            m.set_background("b");
        }),
    };
    for (const auto& c : cases) ExpectBothWays(c);
}

TEST(ExtraProtoTest, UserExtraPresence) {
    const auto none = Parse<Pb::UserExtraInfo>("");
    EXPECT_FALSE(none.has_headboximageid());
    EXPECT_FALSE(none.has_gameextra());
    EXPECT_FALSE(none.has_levellimit());
    EXPECT_FALSE(none.has_warmessagenotify());

    // The nine scalars of the byte test at their defaults, plus 5a 00 for an empty levelLimit.
    const auto defaults = Parse<Pb::UserExtraInfo>(Hex("08 00 10 00 18 00 30 00 38 00 40 00 48 00 52 00 5a 00 60 00"));
    EXPECT_TRUE(defaults.has_headboximageid());
    EXPECT_TRUE(defaults.has_messagebubbleid());
    EXPECT_TRUE(defaults.has_iscustomheadpic());
    EXPECT_TRUE(defaults.has_power());
    EXPECT_TRUE(defaults.has_showvip());
    EXPECT_TRUE(defaults.has_gender());
    EXPECT_TRUE(defaults.has_showlocation());
    EXPECT_TRUE(defaults.has_gameextra());
    EXPECT_TRUE(defaults.has_levellimit());
    // Presence does not reach inward: 5a 00 sets the outer message but no field in it.
    EXPECT_FALSE(defaults.levellimit().has_limitstatus());
    EXPECT_TRUE(defaults.has_warmessagenotify());

    const auto badges = Parse<Pb::UserExtraInfo>(Hex("22 00 22 03 1a 01 61 2a 00"));
    // Ends the test on a wrong count, since the indexed reads below need two badges.
    ASSERT_EQ(badges.photobadges_size(), 2);
    EXPECT_EQ(badges.photobadges(0).text(), "");
    EXPECT_EQ(badges.photobadges(1).text(), "a");
    EXPECT_EQ(badges.namebadges_size(), 1);
}

}  // namespace
}  // namespace Lumenbay::Chat::Schema
