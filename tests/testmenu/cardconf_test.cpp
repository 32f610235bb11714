// The debug card file's key reader over record images: every bad key, bad value or
// over-long list is reported and leaves the record as it was; good keys land at their
// field in their width. The commands that read "card.conf" exist in debug builds only.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/config.h"
#include "card/pdata.h"
#include "customize/cstm_table.h"
#include "customize/custom_data.h"
#include "score/score.h"
#include "testmenu/cardconf.h"

namespace {

// One expected field: a byte offset into the record, a width in bits (8, 16 or 32) and the value
// that must stand there, low byte first.
struct Write {
    int at, width;
    uint32_t value;
};

// One row of the table test: a piece of configuration text, the kind of record it is applied to,
// and everything that may come of it. A row without writes expects the record to stay as it was; a
// row without problems expects silence, as for a clamped rank.
struct Case {
    const char* what;
    const char* text;
    // Picks the save record layout when true and the card record layout when false; the same key
    // lands at different offsets, so Point is at 1208 in one and 1040 in the other.
    bool save;
    std::vector<Write> writes;     // the only bytes allowed to change
    std::vector<std::string> problems;  // each must appear in one reported line
};

// Reads width / 8 bytes, low byte first: bytes 2A 01 at width 16 give 298. The caller keeps the
// offset and width inside the record.
uint32_t get(const std::vector<uint8_t>& b, int at, int width) {
    uint32_t v = 0;
    for (int i = 0; i < width / 8; ++i) v |= uint32_t(b[at + i]) << (8 * i);
    return v;
}

// The counterpart of get. Bits of the value above the width are dropped.
void put(std::vector<uint8_t>& b, int at, int width, uint32_t v) {
    for (int i = 0; i < width / 8; ++i) b[at + i] = uint8_t(v >> (8 * i));
}

// A record filled with a pattern, so "unchanged" means something.
std::vector<uint8_t> patterned(bool save) {
    std::vector<uint8_t> b(save ? 2260 : 1920);
    // The byte wraps at 256: offset 36 holds 255 and offset 37 holds 6. Some cases lean on the
    // pattern: offset 1914 of a save record holds 89, and being nonzero it counts as a running
    // advanced-ace round.
    for (size_t i = 0; i < b.size(); ++i) b[i] = uint8_t(i * 7 + 3);
    return b;
}

}  // namespace

// Applies each row's text to a fresh patterned record and compares the whole record with a copy in
// which only the expected fields were changed, so a stray write anywhere fails the row. The
// reports are checked by number and by content.
TEST(CardConf, KeysByTable) {
    // Item codes end in the id that is stored, so AM_00025 writes 25. List entries step by the
    // size of their element: honour entry 169 is at 1128 + 2 * 169 = 1466, and card soldiers are
    // 24 bytes apart, at 1780, 1804, 1828 and 1852. A packed date holds the year from 2000 and the
    // month counted from 0, so March 2021 gives 21 and 2. Ranks are held within 0 to 45.
    const Case cases[] = {
        {"plain integer, card", "Point = 1234", false, {{1040, 32, 1234}}, {}},
        {"plain integer, save", "Point = 0x10", true, {{1208, 32, 16}}, {}},
        {"8-bit counter in its group", "Stats.count_support_leader = 9", false, {{1636, 8, 9}}, {}},
        {"card-only key on the save record is not written", "Stats.team_scrm_battle_round = 5", true, {}, {}},
        {"unknown key", "Pointz = 5", false, {}, {"Pointz: unknown key"}},
        {"value too wide for an 8-bit field", "QuitCount = 300", false, {}, {"QuitCount: 300 out of range"}},
        {"bad integer syntax", "Point = 12abc", false, {}, {"Point: bad integer"}},
        {"octal digit 8 is bad", "Point = 018", false, {}, {"Point: bad integer"}},
        {"rank clamped high", "Rank = 50", false, {{1609, 8, 45}}, {}},
        {"rank clamped low", "Rank = -3", false, {{1609, 8, 0}}, {}},
        {"save rank 36 keeps a running advanced-ace round", "Rank = 36", true, {{1813, 8, 36}}, {}},
        {"save rank 35 turns it off", "Rank = 35", true, {{1813, 8, 35}, {1914, 8, 0}}, {}},
        {"bit 32 changes nothing", "SetCondFlag = { 32 }", false, {}, {"SetCondFlag: bit \"32\""}},
        {"soldiers beyond four are reported, not written",
         "Stats.soldier = { {1,2,3}, {4,5,6}, {7,8,9}, {10,11,12}, {13,14,15} }", false,
         {{1780, 32, 1}, {1784, 32, 2}, {1788, 32, 3}, {1804, 32, 4}, {1808, 32, 5}, {1812, 32, 6},
          {1828, 32, 7}, {1832, 32, 8}, {1836, 32, 9}, {1852, 32, 10}, {1856, 32, 11}, {1860, 32, 12}},
         {"5 soldiers, room for 4"}},
        {"card soldier values beyond three", "Stats.soldier = { {1,2,3,4} }", false,
         {{1780, 32, 1}, {1784, 32, 2}, {1788, 32, 3}}, {"room for 3"}},
        {"save soldier with @ and the 8-bit seventh value", "Stats.soldier = { {@,2,3,4,5,6,7} }", true,
         {{2068, 32, 2}, {2072, 32, 3}, {2076, 32, 4}, {2080, 32, 5}, {2084, 32, 6}, {2088, 8, 7}}, {}},
        {"card event records beyond three", "Stats.event.record = { {1}, {2}, {3}, {4} }", false,
         {{1724, 16, 1}, {1740, 16, 2}, {1756, 16, 3}}, {"4 records, room for 3"}},
        {"save holds six event records", "Stats.event.record = { {1}, {2}, {3}, {4}, {5}, {6}, {7} }", true,
         {{1960, 16, 1}, {1976, 16, 2}, {1992, 16, 3}, {2008, 16, 4}, {2024, 16, 5}, {2040, 16, 6}},
         {"7 records, room for 6"}},
        {"flat list longer than its room", "Stats.prize = { 1, 2, 3 }", false, {{1638, 8, 1}, {1639, 8, 2}},
         {"Stats.prize: 3 entries, room for 2"}},
        {"honor index at the card limit is ignored", "Stats.honor = { {169, 5}, {170, 6}, {3, -1} }", false,
         {{1128 + 2 * 169, 16, 5}}, {"pair 170, 6 out of range", "pair 3, -1 out of range"}},
        {"materials skip negatives", "Stats.materials = { 7, -1, 9 }", false, {{1048, 16, 7}, {1052, 16, 9}}, {}},
        {"bad date stores 0", "Stats.material_bonus_start = \"2021-13-01T00:00:00\"", false, {{1672, 32, 0}},
         {"bad date"}},
        {"date packed", "Stats.material_bonus_start = \"2021-03-04T05:06:07\"", false,
         {{1672, 32, 21u << 26 | 2u << 22 | 4u << 17 | 5u << 12 | 6u << 6 | 7u}}, {}},
        // Item codes name customise rows (full or without "CSTM_ITEM_"); a code naming no row
        // is reported and leaves robot units and chip-development items, else stores 0.
        {"robot units keep theirs for an unknown code", "CustomRobot.unit = { AM_00025, NOPE }", false,
         {{268, 16, 25}}, {"\"NOPE\" names no item"}},
        {"two avatar codes clear parts 2..5", "CustomAvatar = { CSTM_ITEM_AM_00025, AM_00036 }", false,
         {{284, 16, 25}, {286, 16, 36}, {288, 16, 0}, {290, 16, 0}, {292, 16, 0}, {294, 16, 0}}, {}},
        {"arms: @ keeps a weapon, unknown stores 0", "CustomArms = { {@, AM_00036}, {NOPE} }", true,
         {{306, 16, 36}, {312, 16, 0}}, {"\"NOPE\" names no item"}},
        {"emblem parts must be (item, colour)", "CustomEmblem = { { {AM_00025, 3}, {AM_00036} } }", false,
         {{360, 16, 25}, {362, 8, 3}}, {"unit 0 part 1 is not (item, colour)"}},
        {"name parts and the requested arms", "CustomName = { AM_00025, AM_00036 }\nCustomReqArms = { AM_REQ_09712 }",
         false, {{424, 16, 25}, {426, 16, 36}, {428, 16, 9712}}, {}},
        {"chip slots beyond sixteen", "CustomChipSlot = { AM_00025, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17 }",
         false, {{328, 16, 25}, {330, 16, 0}, {332, 16, 0}, {334, 16, 0}, {336, 16, 0}, {338, 16, 0}, {340, 16, 0},
                 {342, 16, 0}, {344, 16, 0}, {346, 16, 0}, {348, 16, 0}, {350, 16, 0}, {352, 16, 0}, {354, 16, 0},
                 {356, 16, 0}, {358, 16, 0}},
         {"17 entries, room for 16", "\"2\" names no item", "\"3\" names", "\"4\" names", "\"5\" names",
          "\"6\" names", "\"7\" names", "\"8\" names", "\"9\" names", "\"10\" names", "\"11\" names",
          "\"12\" names", "\"13\" names", "\"14\" names", "\"15\" names", "\"16\" names"}},
        {"chip development items", "Stats.chipdev = { 1, 2, 3, AM_00025, NOPE }", false,
         {{1876, 32, 1}, {1880, 32, 2}, {1884, 16, 3}, {1886, 16, 25}}, {"\"NOPE\" names no item"}},
        {"rank points clamped to the rank written later in the file", "RankPoint = 999\nRank = 12", false,
         {{1609, 8, 12}, {1044, 32, 150}}, {}},
        {"rank points not below the rank's lowest", "RankPoint = -500\nRank = 3", true,
         {{1813, 8, 3}, {1914, 8, 0}, {1212, 32, 0}}, {}},
        {"avatar character clamped", "CustomItemInfo.avatar = 25", false, {{1032, 8, 20}}, {}},
        {"the rank mission goes through the player data: the mission's time, no points yet",
         "Stats.rank_mission = 5", false, {{1608, 8, 5}, {1604, 16, 240}, {1606, 16, 0}}, {}},
    };
    score_tables_reset();
    // The rows with item codes need this table to turn a code into an id, so the test stops here
    // if it cannot be installed.
    ASSERT_TRUE(cstm_table_install(cstm_table_demo()));
    MissionRow missions[MISSION_COUNT];
    // Missions count from 1 and rows from 0. The rank mission case writes mission 5 and expects
    // these 240 seconds at offset 1604.
    missions[4].seconds = 240;  // mission 5's
    cardimpl::mission_table_install(missions);
    for (const Case& c : cases) {
        ConfigStore* st = nullptr;
        // A new store for each row keeps the keys of one case from being applied again in the
        // next.
        config_store_reset(&st);
        config_parse_text(c.text, st, std::strlen(c.text));
        // Both records start from the same pattern; the expected writes go into one and the parsed
        // text into the other.
        std::vector<uint8_t> rec = patterned(c.save), want = rec;
        for (const Write& w : c.writes) put(want, w.at, w.width, w.value);
        std::vector<std::string> problems;
        const int n = cardconf_apply_store(st, rec.data(), rec.size(), c.save, &problems);
        config_store_destroy(&st);
        // The return value must agree with the number of reports collected.
        EXPECT_EQ(n, int(problems.size())) << c.what;
        // Checked field by field first, so a failure names the offset; the whole comparison below
        // only tells that some byte differs.
        for (const Write& w : c.writes) EXPECT_EQ(get(rec, w.at, w.width), w.value) << c.what << " @" << w.at;
        EXPECT_TRUE(rec == want) << c.what << ": bytes other than the expected fields changed";
        // The exact number catches a report that no case expects. In the chip slot row it is 16:
        // one for the over-long list and one for each of the 15 codes from "2" to "16"; entry 17
        // has no slot and is not looked up.
        EXPECT_EQ(problems.size(), c.problems.size()) << c.what;
        for (const std::string& p : c.problems) {
            bool found = false;
            // The expected text may stand anywhere in a line, and the order of the reports does
            // not matter.
            for (const std::string& line : problems) found |= line.find(p) != std::string::npos;
            EXPECT_TRUE(found) << c.what << ": no report containing \"" << p << "\"";
        }
    }
    // The mission table, the player without a card and the item table outlive this test, so each
    // is reset or released before the next one runs.
    cardimpl::mission_table_install(nullptr);
    cardimpl::pdata_guest_reset();  // the player without a card took the mission
    cstm_table_release();
}

// The save record's item-info block: CustomItemInfo clears it and owns what it names; the
// switch pairs own or disown single items.
TEST(CardConf, ItemInfoOwnership) {
    ASSERT_TRUE(cstm_table_install(cstm_table_demo()));
    // The first key owns 25 and 36. The pairs then disown 36, own 9712 and leave 25 alone, and the
    // last entry has no switch value and must be reported.
    const char text[] = "CustomItemInfo = { AM_00025, AM_00036 }\n"
                        "CustomItemInfoSwitch = { {AM_00036, 0}, {AM_REQ_09712, 1}, {AM_00025, -1}, {AM_00025} }\n";
    ConfigStore* st = nullptr;
    config_store_reset(&st);
    // The array's size counts the closing null, which is not part of the text.
    config_parse_text(text, st, sizeof text - 1);
    std::vector<uint8_t> rec = patterned(true);
    std::vector<std::string> problems;
    cardconf_apply_store(st, rec.data(), rec.size(), true, &problems);
    config_store_destroy(&st);
    // The block runs for 752 bytes from offset 448, up to 1200.
    const uint8_t* info = rec.data() + 448;
    EXPECT_TRUE(cstm_item_is_owned(25, info));  // a negative switch value changes nothing
    EXPECT_FALSE(cstm_item_is_owned(36, info));
    EXPECT_TRUE(cstm_item_is_owned(9712, info));
    int set_bytes = 0;
    // Items 25 and 9712 stay owned, so at most two bytes may be nonzero. If the block had not been
    // cleared, nearly all of its 752 patterned bytes would be counted.
    for (int i = 0; i < 752; ++i) set_bytes += info[i] != 0;
    EXPECT_LE(set_bytes, 2) << "the block was cleared before the items were owned";
    // Stops the test on a wrong count, since the next check reads the first report.
    ASSERT_EQ(problems.size(), 1u);
    // Entries are numbered from 0, so the fourth pair is entry 3.
    EXPECT_NE(problems[0].find("entry 3 is not a pair"), std::string::npos);
    // The card record has no item-info block: nothing changes there.
    config_store_reset(&st);
    config_parse_text(text, st, sizeof text - 1);
    std::vector<uint8_t> card = patterned(false), before = card;
    // With a null list no reports are collected; only the bytes matter here.
    cardconf_apply_store(st, card.data(), card.size(), false, nullptr);
    config_store_destroy(&st);
    EXPECT_TRUE(card == before);
    cstm_table_release();
}

// Covers results that depend on what the record held before: text cut to its field, a flag set and
// then cleared, and a round that starts from stopped.
TEST(CardConf, NamesAreCutAndTerminated) {
    ConfigStore* st = nullptr;
    config_store_reset(&st);
    const std::string nick(60, 'n');
    // The name has 14 characters and the nickname 60, both longer than what is kept.
    const std::string text = "Name = ABCDEFGHIJKLMN\nNickName = " + nick + "\nSetCondFlag = {3}\nClrCondFlag = {3}\n";
    config_parse_text(text.data(), st, text.size());
    std::vector<uint8_t> rec = patterned(false);
    // The flag word must start at zero: patterned bits other than flag 3 would survive the clear
    // and hide the result.
    put(rec, 56, 32, 0);
    cardconf_apply_store(st, rec.data(), rec.size(), false, nullptr);
    config_store_destroy(&st);
    // Building the string stops at the first null. The pattern byte after the tenth letter is
    // nonzero, so a missing terminator would make the string longer and fail the check.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(rec.data() + 116)), "ABCDEFGHIJ");
    // The 43 characters and their terminator fill 44 bytes, offsets 160 to 203.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(rec.data() + 160)), std::string(43, 'n'));
    EXPECT_EQ(get(rec, 56, 32), 0u);  // set then cleared: the clear wins

    // A save rank above 35 turns a stopped advanced-ace round on.
    config_store_reset(&st);
    config_parse_text("Rank = 36", st, 9);
    std::vector<uint8_t> save = patterned(true);
    // The pattern would already read as a running round, so the byte is cleared to show that the
    // rank itself turns it on.
    put(save, 1914, 8, 0);
    cardconf_apply_store(st, save.data(), save.size(), true, nullptr);
    config_store_destroy(&st);
    EXPECT_EQ(get(save, 1914, 8), 1u);
}

// The branch is chosen at run time, so the same test holds in both kinds of build.
TEST(CardConf, CommandsExistOnlyInDebugBuilds) {
    // Without the debug screens nothing reads the file; with them and no card task,
    // CUSTOM reports that nothing happened.
    if (!cardconf_available()) {
        EXPECT_FALSE(cardconf_apply_to_card());
        EXPECT_FALSE(cardconf_apply_to_save());
        EXPECT_FALSE(cardconf_apply_errors());
    } else {
        EXPECT_FALSE(cardconf_apply_to_card());
    }
}
