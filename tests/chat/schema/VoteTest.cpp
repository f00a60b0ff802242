// vote.proto: votes in chat channels.

#include "WireFixture.h"

#include <gtest/gtest.h>

#include <memory>

namespace Lumenbay::Chat::Schema {
namespace {

namespace Pb = Lumenbay::Chat::Protobuf;
using namespace Testing;

// Every field set; choices come last on the wire although declared seventh.
Pb::VoteBase FullVote() {
    // Most strings are one byte long, so their length prefix in kFullVote is 01 and a wrong tag or
    // length is easy to spot. The empty middle choice checks that an empty element of a repeated
    // field still takes its place.
    Pb::VoteBase vote;
    vote.set_voteid("v");
    // mutable_creator() creates the nested message on the first call and returns the same one on
    // the second. Its five bytes are 08 2a for the id 42 and 12 01 62 for the name, hence the
    // prefix 12 05.
    vote.mutable_creator()->set_userid(42);
    vote.mutable_creator()->set_username("b");
    vote.set_channelid("w");
    vote.set_channeltype(3);
    vote.set_appid(7);
    vote.set_title("t");
    vote.add_choices("x");
    vote.add_choices("");
    vote.add_choices("y");
    // A value wider than 32 bits, so a field narrowed to int32 would not survive. As a varint it
    // takes six bytes, 80 d0 95 ff bc 31, low seven bits first.
    vote.set_endtime(1700000000000);
    vote.set_limit(1);
    vote.set_anonymous(true);
    vote.set_createtime(5);
    vote.set_toptime(6);
    vote.set_votecount(2);
    vote.set_votestatus(1);
    vote.set_shutdowntime(7);
    vote.set_countdown(8);
    vote.set_hasmailed(true);
    vote.set_allianceid("a");
    vote.set_totaluser(9);
    return vote;
}

// A tag is field number * 8 + wire type, itself a varint. Up to field 15 it fits in one byte;
// field 16 gives 128, written 80 01. The choices have a2 06, which is 0x22 + 6 * 128 = 802 = 100 *
// 8 + 2, so field 100, and that puts them after field 18. The tag is repeated for each choice.
constexpr auto kFullVote =
    "0a 01 76 12 05 08 2a 12 01 62 1a 01 77 20 03 28 07 32 01 74 38 80 d0 95 ff bc 31 40 01 48 01 50 05 "
    "58 06 60 02 68 01 70 07 78 08 80 01 01 8a 01 01 61 90 01 09 "
    "a2 06 01 78 a2 06 00 a2 06 01 79";

TEST(VoteProtoTest, VoteBaseBytes) {
    const WireCase cases[] = {
        {"every field, choices after field 18", std::make_shared<Pb::VoteBase>(FullVote()), kFullVote},
        Case<Pb::VoteBase>("fields 11 to 18 at their defaults are written",
                           "58 00 60 00 68 00 70 00 78 00 80 01 00 8a 01 00 90 01 00", [](auto& m) {
                               // These fields track presence, so setting one to its default still
                               // marks it as present and writes its tag with a zero value or a
                               // zero length.
                               m.set_toptime(0);
                               m.set_votecount(0);
                               m.set_votestatus(0);
                               m.set_shutdowntime(0);
                               m.set_countdown(0);
                               m.set_hasmailed(false);
                               m.set_allianceid("");
                               m.set_totaluser(0);
                           }),
        Case<Pb::VoteBase>("cleared ones are absent", "", [](auto& m) {
            // Clearing takes away the presence that the setter gave, so the bytes are the same as
            // for a message never touched.
            m.set_hasmailed(false);
            m.set_allianceid("");
            m.clear_hasmailed();
            m.clear_allianceid();
        }),
        Case<Pb::VoteBase>("fields 1 to 10 at their defaults are not", "", [](auto& m) {
            // A field without presence is written only when it differs from its default, so a
            // reader can't tell a zero that was set from one that was not. The creator differs
            // because it is a message, and messages track presence.
            m.set_voteid("");
            m.set_channeltype(0);
            m.set_endtime(0);
            m.set_anonymous(false);
        }),
        Case<Pb::VoteBase>("an empty creator is written", "12 00", [](auto& m) { m.mutable_creator(); }),
        Case<Pb::VoteBase>("an empty list of choices is not", "", [](auto& m) { m.mutable_choices(); }),
        Case<Pb::VoteBase>("choices alone", "a2 06 00", [](auto& m) { m.add_choices(""); }),
    };
    // A failed ASSERT inside the helper returns from the helper only, so the later rows still run,
    // and its trace names the row that failed.
    for (const auto& c : cases) ExpectBothWays(c);
}

TEST(VoteProtoTest, ChoicesAreReadInAnyPlace) {
    Pb::VoteBase vote;
    vote.set_voteid("v");
    vote.add_choices("x");
    vote.add_choices("y");
    vote.set_totaluser(9);
    // Fields in ascending number: 1, then 18 (90 01), then 100 (a2 06) once per choice.
    const char* canonical = "0a 01 76 90 01 09 a2 06 01 78 a2 06 01 79";
    // Between elements of a repeated field only their own order counts. Here both choices come
    // first; in the next input totaluser stands between them. Either way x stays before y.
    ExpectDecodes("a2 06 01 78 a2 06 01 79 0a 01 76 90 01 09", vote, canonical);
    ExpectDecodes("0a 01 76 a2 06 01 78 90 01 09 a2 06 01 79", vote, canonical);
    ExpectDecodes(canonical, vote, canonical);

    // The whole record read back from its canonical bytes, fields shuffled.
    ExpectDecodes(
        "a2 06 01 78 90 01 09 0a 01 76 a2 06 00 12 05 08 2a 12 01 62 1a 01 77 20 03 28 07 32 01 74 38 80 d0 95 ff bc "
        "31 40 01 48 01 50 05 58 06 60 02 68 01 70 07 78 08 80 01 01 8a 01 01 61 a2 06 01 79",
        FullVote(), kFullVote);
}

TEST(VoteProtoTest, TheOptionalFieldsOfAVoteKeepTheirPresence) {
    // Empty input is a valid message with nothing set. A getter then returns the default, so only
    // the has_ methods can tell an absent field from an empty one.
    const auto absent = Parse<Pb::VoteBase>("");
    EXPECT_FALSE(absent.has_toptime());
    EXPECT_FALSE(absent.has_hasmailed());
    EXPECT_FALSE(absent.has_allianceid());
    EXPECT_FALSE(absent.has_totaluser());
    EXPECT_FALSE(absent.has_creator());
    EXPECT_EQ(absent.allianceid(), "");

    // 80 01 00 is field 16 with the value false and 8a 01 00 is field 17 with length 0: both
    // present, both at their defaults.
    const auto present = Parse<Pb::VoteBase>(Hex("80 01 00 8a 01 00"));
    EXPECT_TRUE(present.has_hasmailed());
    EXPECT_FALSE(present.hasmailed());
    EXPECT_TRUE(present.has_allianceid());
    EXPECT_FALSE(present.has_totaluser());
}

TEST(VoteProtoTest, VoteRequestBytes) {
    const WireCase cases[] = {
        Case<Pb::CreateVoteReq>("a vote to create", "0a 07 0a 01 76 a2 06 01 78", [](auto& m) {
            // The nested vote takes 3 bytes for its id and 4 for its choice, which gives the outer
            // length 07.
            m.mutable_votebase()->set_voteid("v");
            m.mutable_votebase()->add_choices("x");
        }),
        Case<Pb::SetVoteTotalUserReq>("total users, implicit here", "0a 01 76 1a 01 77", [](auto& m) {
            m.set_voteid("v");
            // Leaves no bytes, since totaluser has no presence in this message. In VoteBase and
            // SetVoteMailSendStatusReq the same zero is written.
            m.set_totaluser(0);
            m.set_channelid("w");
        }),
        Case<Pb::VoteListReq>("status 0 is written", "0a 01 77 18 14 20 00", [](auto& m) {
            m.set_channelid("w");
            m.set_size(20);
            m.set_status(0);
        }),
        Case<Pb::VoteListReq>("no status", "0a 01 77 18 14", [](auto& m) {
            m.set_channelid("w");
            m.set_size(20);
        }),
        Case<Pb::DoVoteReq>("added and taken back, an empty choice too", "0a 01 76 12 01 78 12 00 1a 01 79",
                            [](auto& m) {
                                m.set_voteid("v");
                                m.add_added("x");
                                m.add_added("");
                                // The generated accessor ends in an underscore because the field's
                                // name, delete, is a C++ keyword.
                                m.add_delete_("y");
                            }),
        Case<Pb::DoVoteReq>("both lists empty: the id alone", "0a 01 76", [](auto& m) { m.set_voteid("v"); }),
        Case<Pb::ChoiceDetailReq>("one choice", "0a 01 76 12 01 78", [](auto& m) {
            m.set_voteid("v");
            m.set_choice("x");
        }),
        Case<Pb::SetVoteInvalidReq>("each id its own entry", "0a 01 77 12 01 76 12 00", [](auto& m) {
            m.set_channelid("w");
            m.add_voteids("v");
            m.add_voteids("");
        }),
        Case<Pb::VoteFinishReq>("in a private chat", "0a 01 76 12 01 77 18 ff ff ff ff ff ff ff ff ff 01",
                                [](auto& m) {
                                    m.set_voteid("v");
                                    m.set_channelid("w");
                                    // A negative int32 is sign-extended to 64 bits before it is
                                    // written as a varint, so -1 takes ten bytes: nine ff and a
                                    // final 01.
                                    m.set_channeltype(-1);
                                }),
        Case<Pb::SetVoteMailSendStatusReq>("totalUser 0 is written", "0a 01 76 10 00", [](auto& m) {
            m.set_voteid("v");
            m.set_totaluser(0);
        }),
        Case<Pb::SetVoteMailSendStatusReq>("no totalUser", "0a 01 76", [](auto& m) { m.set_voteid("v"); }),
        Case<Pb::DeleteVoteReq>("by id", "0a 01 76", [](auto& m) { m.set_voteid("v"); }),
        Case<Pb::VoteDetailReq>("by id", "0a 01 76", [](auto& m) { m.set_voteid("v"); }),
        Case<Pb::GetVotersPerOptionReq>("by id", "0a 01 76", [](auto& m) { m.set_voteid("v"); }),
    };
    for (const auto& c : cases) ExpectBothWays(c);
}

TEST(VoteProtoTest, VoteResponseBytes) {
    const WireCase cases[] = {
        Case<Pb::CreateVoteRet>("created", "0a 02 08 01 12 01 76", [](auto& m) {
            m.mutable_result()->set_success(true);
            m.set_voteid("v");
        }),
        Case<Pb::DoVoteRet>("refused: mail already sent", "0a 0b 10 e8 f8 ff ff ff ff ff ff ff 01 12 01 76",
                            [](auto& m) {
                                // A negative enum value is sign-extended too. The ten bytes after
                                // tag 10 decode to -920, and with the tag they make the length 0b.
                                // The success flag stays false and is therefore not written.
                                m.mutable_result()->set_opcode(Pb::OtherHasSendVoteMail);
                                m.set_voteid("v");
                            }),
        Case<Pb::VoteListRet>("two votes", "0a 02 08 01 12 03 0a 01 76 12 03 0a 01 75", [](auto& m) {
            m.mutable_result()->set_success(true);
            m.add_votelist()->set_voteid("v");
            m.add_votelist()->set_voteid("u");
        }),
        Case<Pb::VoteDetailRet>("stats under tag 82", "0a 02 08 01 12 03 0a 01 76 1a 01 78 1a 00 52 05 0a 01 78 10 03",
                                [](auto& m) {
                                    m.mutable_result()->set_success(true);
                                    m.mutable_votebase()->set_voteid("v");
                                    // Tag 82 is 0x52, field 10 with a length. A map entry travels
                                    // as a small message with the key in field 1 and the value in
                                    // field 2, so x = 3 becomes 0a 01 78 10 03.
                                    m.add_historychoices("x");
                                    m.add_historychoices("");
                                    (*m.mutable_stats())["x"] = 3;
                                }),
        Case<Pb::ChoiceDetailRet>("voters twice over", "0a 02 08 01 12 01 76 1a 01 78 22 02 08 2a 2a 02 08 2a",
                                  [](auto& m) {
                                      m.mutable_result()->set_success(true);
                                      m.set_voteid("v");
                                      m.set_choice("x");
                                      // Two separate fields, 4 (tag 22) and 5 (tag 2a), hold the
                                      // same user. In the last four bytes the first 2a is the tag
                                      // and the final one is the id 42.
                                      m.add_users()->set_userid(42);
                                      m.add_userinfos()->set_userid(42);
                                  }),
        Case<Pb::SimpleUserInfo>("a short user record", "08 2a 12 01 62 1a 01 70", [](auto& m) {
            m.set_userid(42);
            m.set_username("b");
            m.set_headpic("p");
        }),
        Case<Pb::GetVotersPerOptionRet>("voters per choice", "0a 02 08 01 12 06 0a 01 78 12 01 2a 1a 03 0a 01 76",
                                        [](auto& m) {
                                            m.mutable_result()->set_success(true);
                                            // The message owns the new entry, and the pointer is
                                            // only for filling it in place.
                                            auto* option = m.add_votersperoptionlist();
                                            option->set_option("x");
                                            option->add_userids(42);
                                            m.mutable_votebase()->set_voteid("v");
                                        }),
        Case<Pb::CommonVotersPerOption>("user ids packed under tag 18", "0a 01 78 12 02 2a 2b", [](auto& m) {
            m.set_option("x");
            // Numbers in a packed list share one tag and one length: 12 02, then 2a and 2b. Tag 18
            // is 0x12, field 2 with a length.
            m.add_userids(42);
            m.add_userids(43);
        }),
        Case<Pb::VoteFinishPush>("a finished vote", "0a 01 76 10 80 d0 95 ff bc 31", [](auto& m) {
            m.set_voteid("v");
            m.set_shutdowntime(1700000000000);
        }),
        Case<Pb::DeleteVoteRet>("deleted", "0a 02 08 01 12 01 76", [](auto& m) {
            m.mutable_result()->set_success(true);
            m.set_voteid("v");
        }),
        Case<Pb::SetVoteTotalUserRet>("result only", "0a 02 08 01", [](auto& m) { m.mutable_result()->set_success(true); }),
        Case<Pb::SetVoteInvalidRet>("result only", "0a 02 08 01", [](auto& m) { m.mutable_result()->set_success(true); }),
        Case<Pb::VoteFinishRet>("result only", "0a 02 08 01", [](auto& m) { m.mutable_result()->set_success(true); }),
        Case<Pb::SetVoteMailSendStatusRet>("result only", "0a 02 08 01",
                                           [](auto& m) { m.mutable_result()->set_success(true); }),
    };
    for (const auto& c : cases) ExpectBothWays(c);
}

// Tag 10 is the same field 2 as a plain varint, one tag per number. A parser must take both forms,
// even mixed in one message, and appends in order of arrival; the encoder writes the packed form
// again.
TEST(VoteProtoTest, VoterIdsAlsoReadUnpacked) {
    Pb::CommonVotersPerOption option;
    option.add_userids(42);
    option.add_userids(43);
    ExpectDecodes("10 2a 10 2b", option, "12 02 2a 2b");
    ExpectDecodes("10 2a 12 01 2b", option, "12 02 2a 2b");
}

// Entries are parsed as small messages, so a missing key or value falls back to its default, their
// order is free, and a repeated key replaces the earlier value. On writing, both parts are put out
// even at their defaults, which is why 52 03 grows to 52 05.
TEST(VoteProtoTest, StatsEntriesTakeDefaultsAndTheLaterValue) {
    struct Row {
        const char* name;
        const char* input;
        const char* key;
        int value;
        const char* canonical;
    };
    const Row rows[] = {
        {"no value", "52 03 0a 01 78", "x", 0, "52 05 0a 01 78 10 00"},
        {"no key", "52 02 10 03", "", 3, "52 04 0a 00 10 03"},
        {"a key twice", "52 05 0a 01 78 10 03 52 05 0a 01 78 10 04", "x", 4, "52 05 0a 01 78 10 04"},
        {"value before key", "52 05 10 03 0a 01 78", "x", 3, "52 05 0a 01 78 10 03"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // operator[] inserts the key even when the value is 0, so the row without a value expects
        // an entry x = 0 and not an empty map.
        Pb::VoteDetailRet expected;
        (*expected.mutable_stats())[row.key] = row.value;
        ExpectDecodes(row.input, expected, row.canonical);
    }
}

// Declared fields go first whatever the numbers are: field 99 is written after the choices, though
// 99 is below 100. The tag 98 01 is 152 = 19 * 8, and 9a 06 is 794 = 99 * 8 + 2.
TEST(VoteProtoTest, NumbersOutsideTheSchemaAreKeptAsUndeclared) {
    const UndeclaredCase cases[] = {
        Undeclared<Pb::VoteDetailRet>("VoteDetailRet fields 4 and 9", "20 01 0a 00 4a 01 61", "0a 00 20 01 4a 01 61"),
        // After the choices, which are the last declared field on the wire.
        Undeclared<Pb::VoteBase>("VoteBase field 19", "98 01 01 a2 06 01 78 0a 01 76", "0a 01 76 a2 06 01 78 98 01 01"),
        Undeclared<Pb::VoteBase>("VoteBase field 99", "9a 06 01 7a a2 06 01 78", "a2 06 01 78 9a 06 01 7a"),
    };
    // This helper parses without ASSERT_NO_THROW, so an input that the parser rejects by throwing
    // ends the whole test, and the rows after it don't run.
    for (const auto& c : cases) ExpectKeptAsUndeclared(c);
}

}  // namespace
}  // namespace Lumenbay::Chat::Schema
