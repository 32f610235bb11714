// The message table's lookups: serial numbers, chat rows, variant choice, exact ids,
// chat notices, speakers' sets and voice names.
#include "hud/msg_db.h"

#include <gtest/gtest.h>

#include <set>

#include "base/rand.h"

namespace {

// Checks the message table through its public lookups, mostly by comparing the address or number
// they return with the row read straight from the table. SetUp builds the index that turns line
// ids into serials and back, and TearDown drops it, so each test starts with a fresh one. Serial
// and chat-row lookups depend on that index. Picks may return any line of a row, so tests of them
// check membership or coverage instead of one fixed line.
class MsgDb : public ::testing::Test {
protected:
    void SetUp() override { msgdb_build_index(); }
    void TearDown() override { msgdb_clear_index(); }
};

// Takes the set first and the row second, while msgdb_pick_chat_line takes the row first. It
// returns a reference into the table itself, so tests can compare addresses.
const MsgRow& chat_row(int set, int row) { return msgdb_chat_group().sets[set][row]; }

TEST_F(MsgDb, SerialNumbersFollowTheIndexOrder) {
    // A serial is 10000 plus the position in the index: 0x42014200 sits at position 0 and gives
    // 10000, 0x42014201 at position 1 gives 10001.
    EXPECT_EQ(msgdb_id_to_serial(0x42014201), 10001);  // row 0 id at 0, its first line at 1
    EXPECT_EQ(msgdb_serial_to_id(10000), 0x42014200);
    EXPECT_EQ(msgdb_serial_to_id(10001), 0x42014201);
    EXPECT_EQ(msgdb_serial_to_id(9999), -1);
    EXPECT_EQ(msgdb_id_to_serial(0x41014101), -1);  // operator ids have no serial
    // Past the list.
    int last = 10000;
    while (msgdb_serial_to_id(last + 1) != -1) ++last;
    EXPECT_GT(last, 10000);
    EXPECT_EQ(msgdb_serial_to_id(last + 1), -1);
    EXPECT_EQ(msgdb_serial_to_id(65535), -1);
    // "CHAT_CH06" speaks the rows of "CHAT_CH03": its ids resolve to the earlier positions.
    const MsgLine& l = chat_row(5, 40).lines[0];
    EXPECT_EQ(&l, &chat_row(2, 40).lines[0]);
    const int serial = msgdb_id_to_serial(l.id);
    EXPECT_EQ(msgdb_serial_to_id(serial), int32_t(l.id));
    // Without the index every serial lookup fails.
    msgdb_clear_index();
    // Ids and serials that resolved above now give -1. TearDown clears the index a second time
    // after this test, so clearing must tolerate an index that is already gone.
    EXPECT_EQ(msgdb_serial_to_id(10001), -1);
    EXPECT_EQ(msgdb_id_to_serial(0x42014201), -1);
    EXPECT_EQ(msgdb_chat_row(10001), -1);
}

TEST_F(MsgDb, ChatRowOfAnyLineInAnySet) {
    // 42 lies below the first serial, 10000, and comes back as the row itself.
    EXPECT_EQ(msgdb_chat_row(42), 42);
    const int cases[][2] = {{0, 0}, {0, 26}, {3, 217}, {7, 218}, {10, 300}, {13, 292}, {14, 24}, {21, 0}};
    for (auto [set, row] : cases) {
        const MsgRow& r = chat_row(set, row);
        // Without this an empty row would skip the loop and pass unchecked.
        ASSERT_GT(r.count, 0) << set << " " << row;
        for (int i = 0; i < r.count; ++i)
            EXPECT_EQ(msgdb_chat_row(msgdb_id_to_serial(r.lines[i].id)), row) << set << " " << row << " " << i;
        // The row's own id has a serial too, one that leads to the same row as its lines.
        EXPECT_EQ(msgdb_chat_row(msgdb_id_to_serial(r.id)), row);
    }
}

TEST_F(MsgDb, EmptyRowsAndSetsGiveNoLine) {
    ASSERT_EQ(chat_row(0, 346).count, 0);
    EXPECT_EQ(msgdb_pick_chat_line(346, 0), nullptr);
    EXPECT_EQ(msgdb_find_chat_line(chat_row(0, 346).id), nullptr);
    // Row or set numbers with nothing behind them, a negative row included, give null, so callers
    // must test the pointer before use.
    EXPECT_EQ(msgdb_pick_chat_line(418, 0), nullptr);
    EXPECT_EQ(msgdb_pick_chat_line(10, 22), nullptr);
    EXPECT_EQ(msgdb_pick_chat_line(-1, 0), nullptr);
    const MsgLine* l = msgdb_pick_chat_line(26, 4);
    ASSERT_NE(l, nullptr);
    // The pick may be any line of the row, so the low byte, which tells the lines apart, is masked
    // off: 0x42014201 and 0x42014200 both become 0x42014200.
    EXPECT_EQ(l->id & ~0xFFu, chat_row(4, 26).id & ~0xFFu);
}

// Which line of a row a cabinet voices is its own: picking lines never moves the game's
// generator, which cabinets sharing a seed must walk alike; a row of several lines still
// gives each of them.
TEST_F(MsgDb, LinePicksLeaveTheGamesGeneratorAlone) {
    game_srand(1234);
    const uint32_t before = game_rand_state();
    int set = -1, row = -1;
    for (int s = 0; s < msgdb_chat_group().set_count && row < 0; ++s)
        for (int r = 0; r < msgdb_chat_group().row_count && row < 0; ++r)
            if (msgdb_chat_group().sets[s][r].count > 1) set = s, row = r;
    // The search stops at the first row with more than one line; a single-line row could not show
    // that the picks vary.
    ASSERT_GE(row, 0);
    std::set<const MsgLine*> seen;
    for (int i = 0; i < 200; ++i) {
        // The set keeps addresses, so repeated picks count once and its final size is the number
        // of different lines seen.
        seen.insert(msgdb_pick_chat_line(row, set));
        msgdb_pick_operator_line(0, 4);
        msgdb_pick_system_line(4);
    }
    EXPECT_EQ(game_rand_state(), before);
    EXPECT_EQ(int(seen.size()), msgdb_chat_group().sets[set][row].count);
}

TEST_F(MsgDb, OperatorVariantByDigit) {
    const MsgRow& r = msgdb_operator_group().sets[0][2];
    ASSERT_EQ(r.count, 3);
    EXPECT_EQ(msgdb_pick_operator_line(0, int32_t(r.id + 7)), &r.lines[2]);  // digit 7 on three lines: the last
    // Digits count from one: 2 picks lines[1], and digits beyond the count stay on the last line.
    EXPECT_EQ(msgdb_pick_operator_line(0, int32_t(r.id + 2)), &r.lines[1]);
    // The id of team A's row names the same row in team B's set.
    const MsgRow& b = msgdb_operator_group().sets[1][2];
    EXPECT_EQ(msgdb_pick_operator_line(1, int32_t(r.id + 1)), &b.lines[0]);
    // The second argument may also be a bare row number. A team without a set and a row equal to
    // the row count both give null.
    EXPECT_EQ(msgdb_pick_operator_line(2, 2), nullptr);
    EXPECT_EQ(msgdb_pick_operator_line(0, MSGDB_OPERATOR_ROWS), nullptr);
    const MsgLine* any = msgdb_pick_system_line(5);
    ASSERT_NE(any, nullptr);
    EXPECT_EQ(msgdb_find_line(any->id), any);
}

TEST_F(MsgDb, ExactIdsAcrossGroups) {
    EXPECT_EQ(msgdb_find_line(0x45000000), nullptr);
    EXPECT_EQ(msgdb_find_line(0x40FFFFFF), nullptr);
    for (const MsgGroup* g : {&msgdb_operator_group(), &msgdb_system_group(), &msgdb_mechanic_group(),
                              &msgdb_loader_group()})
        for (int s = 0; s < g->set_count; ++s)
            for (int k = 0; k < g->row_count; k += 7) {
                const MsgRow& r = g->sets[s][k];
                // Comparing addresses demands the table's own entry, so an id shared with another
                // line found earlier would fail here.
                for (int i = 0; i < r.count; ++i) EXPECT_EQ(msgdb_find_line(r.lines[i].id), &r.lines[i]);
            }
    const MsgLine& c = chat_row(8, 230).lines[0];
    EXPECT_EQ(msgdb_find_line(c.id), &c);
}

TEST_F(MsgDb, ChatNoticesAndTheirEnemyVariant) {
    ChatNotice plain{}, alt{};
    ASSERT_TRUE(msgdb_get_chat_notice(219, &plain));
    ASSERT_TRUE(msgdb_get_chat_notice_alt(219, &alt));
    EXPECT_EQ(alt.row, 219);
    EXPECT_EQ(alt.text_id, plain.text_id + 1);  // the record right after the plain one
    ASSERT_TRUE(msgdb_get_chat_notice(221, &plain));
    ASSERT_TRUE(msgdb_get_chat_notice_alt(221, &alt));
    // Row 221 has no separate enemy record, so the alternative falls back to the plain text.
    EXPECT_EQ(alt.text_id, plain.text_id);
    EXPECT_FALSE(msgdb_get_chat_notice(350, &plain));
    EXPECT_FALSE(msgdb_get_chat_notice(100, &plain));
}

TEST_F(MsgDb, SpeakersChooseTheirSet) {
    const struct {
        MsgSpeaker sp;
        int set;
    } cases[] = {
        {{true, -1, 0}, 0},   {{true, -1, 13}, 13}, {{true, -1, 14}, 14}, {{true, -1, 15}, 21},
        {{true, -1, 16}, 20}, {{true, -1, 17}, 15}, {{true, -1, 20}, 19}, {{true, -1, 21}, 21},
        {{true, -1, 22}, -1}, {{true, -1, 255}, -1}, {{false, -1, 9}, 0}, {{true, 2, 0}, 15},
        {{true, 12, 0}, 20},  {{true, 17, 0}, 19},  {{true, 18, 0}, -1},
    };
    // With -1 in the second field the third one chooses: 13 gives set 13, 15 gives set 21. A
    // marker of 2 gives set 15 although the third field is 0. A false first field gives set 0 even
    // with 9 behind it.
    for (const auto& c : cases) EXPECT_EQ(msgdb_speaker_chat_set(c.sp), c.set) << c.sp.voice << " " << c.sp.enemy_marker;
    EXPECT_EQ(msgdb_pick_speaker_chat_line({true, -1, 255}, 26), nullptr);
}

TEST_F(MsgDb, VoiceNamesOnlyFromLettersAndDigits) {
    char name[16];
    // Bytes alternate between a letter and a three-digit decimal number: 0x42, 0x01 gives "B001".
    // The name takes eight characters and a terminator.
    EXPECT_TRUE(msgdb_voice_name(0x42014201, name));
    EXPECT_STREQ(name, "B001B001");
    EXPECT_TRUE(msgdb_voice_name(0x5AFF41FF, name));
    EXPECT_STREQ(name, "Z255A255");
    // 0x40 and 0x5B lie just outside 'A' to 'Z', and 0xC1 is 'A' with the high bit set.
    for (uint32_t bad : {0x00010203u, 0x42014001u, 0x5B014201u, 0x4201C101u, 0xFFFFFFFFu}) {
        EXPECT_FALSE(msgdb_voice_name(bad, name)) << std::hex << bad;
        // The buffer still held "Z255A255" before the first bad id, so a failure must empty it.
        EXPECT_STREQ(name, "");
    }
}

TEST_F(MsgDb, TextIdsRunWithoutGapsAndFitTheTable) {
    const auto texts = msgdb_demo_texts();
    ASSERT_LE(texts.size(), 17762u);
    EXPECT_EQ(chat_row(0, 0).lines[0].text_id, 0x06000000u);
    const MsgRow& last = msgdb_loader_group().sets[7][4];
    ChatNotice first{};
    ASSERT_TRUE(msgdb_get_chat_notice(218, &first));
    // Notice texts follow directly after the last loader line, so adding lines before them shifts
    // their ids.
    EXPECT_EQ(first.text_id, last.lines[last.count - 1].text_id + 1);
    for (const auto& t : texts) EXPECT_FALSE(t.empty());
    EXPECT_EQ(msgdb_get_row_priority(5, 0), msgdb_operator_group().sets[0][5].priority);
    EXPECT_EQ(msgdb_get_row_priority(MSGDB_SYSTEM_ROWS, 2), 0);
}

}  // namespace
