// Record dumps and the block comparison: credentials never show, identical blocks
// print only the frame, and the dump kinds read the layouts they name.
#include <gtest/gtest.h>

#include <string>

#include "base/log.h"
#include "card/card_services.h"
#include "card/cardrec.h"
#include "card/cardtask.h"
#include "support/test_card.h"
#include "testmenu/cardtest_dump.h"

namespace {


struct DumpFixture : ::testing::Test {
    void SetUp() override { dbg_recent_clear(); }
};

void put16(uint8_t* b, size_t o, uint32_t v) {
    b[o] = uint8_t(v);
    b[o + 1] = uint8_t(v >> 8);
}

// A sealed card holding a name, a PIN of 4821 and a card id.
CardRecord demo_card() {
    CardRecord r;
    card_seal(r, false, false);
    card_record_set_name(r, "PILOT");
    put16(r.b, 248, 4821);
    card_rec_set_u32(r, 60, 0x00c0ffee);
    return r;
}

size_t count(const std::string& s, const std::string& what) {
    size_t n = 0;
    for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + 1)) ++n;
    return n;
}

}  // namespace

TEST_F(DumpFixture, DumpsAndComparisonNeverShowThePin) {
    CardRecord a = demo_card(), b = demo_card();
    put16(b.b, 248, 1357);
    card_form_dump(a);
    EXPECT_NE(dbg_recent_text().find("user.security_code       = **** \n"), std::string::npos) << dbg_recent_text();
    card_record_compare(a, b);
    EXPECT_NE(dbg_recent_text().find("user.security_code   = **** <=> ****\n"), std::string::npos) << dbg_recent_text();

    PlayerSaveRecord s;
    save_record_init(s);
    save_record_from_card(a, s);
    put16(s.b, 256, 4821);
    save_form_dump(s);
    EXPECT_NE(dbg_recent_text().find("user.security_code = ****\n"), std::string::npos);
    // Neither the decimal nor the hexadecimal form of either PIN appears anywhere.
    for (const char* pin : {"4821", "12d5", "1357", "054d"})
        EXPECT_EQ(dbg_recent_text().find(pin), std::string::npos) << pin;
    // An unset PIN is masked too: the log's rewrite cannot tell it from a PIN of 0000.
    dbg_recent_clear();
    put16(s.b, 256, 0);
    save_form_dump(s);
    EXPECT_NE(dbg_recent_text().find("user.security_code = ****\n"), std::string::npos);
}

TEST_F(DumpFixture, IdenticalRecordsPrintOnlyTheFrame) {
    CardRecord a = demo_card();
    card_record_compare(a, a);
    EXPECT_EQ(dbg_recent_text(),
              "COMPARE CARD : 0\nL => PILOT (PILOT)\nR => PILOT (PILOT)\n"
              "---------------------------------\n---------------------------------\n"
              "---------------------------------\n"
              "------------------------------------------------------------------\ncustom.info\n"
              "------------------------------------------------------------------\n");
}

TEST_F(DumpFixture, ComparisonSignAndDifferingFields) {
    CardRecord a = demo_card(), b = demo_card();
    card_rec_set_u32(b, 1040, 250);   // stats.point
    put16(b.b, 1128 + 2 * 169, 7);    // last honour entry
    b.b[1610] = 3;                    // stats.kill_close
    card_record_compare(a, b);
    EXPECT_NE(dbg_recent_text().find("COMPARE CARD : -1\n"), std::string::npos);
    EXPECT_NE(dbg_recent_text().find("stats.point          = 0 <=> 250\n"), std::string::npos) << dbg_recent_text();
    EXPECT_NE(dbg_recent_text().find("stats.honor[169] = 0 <=> 7\n"), std::string::npos);
    EXPECT_NE(dbg_recent_text().find("stats.kill_close     = 0 <=> 3\n"), std::string::npos);
    dbg_recent_clear();
    card_record_compare(b, a);
    EXPECT_NE(dbg_recent_text().find("COMPARE CARD : 1\n"), std::string::npos);
}

TEST_F(DumpFixture, CardFormLinesAndVersionOneLayout) {
    CardRecord a = demo_card();
    card_form_dump(a);
    // 44 name bytes: two continuation lines indented by 27 spaces.
    EXPECT_NE(dbg_recent_text().find("user.name                = 50 49 4c 4f 54 00"), std::string::npos) << dbg_recent_text();
    EXPECT_EQ(count(dbg_recent_text(), "\n" + std::string(27, ' ')), 2u + 2u + 1u);  // name, nickname, slot.chip
    EXPECT_NE(dbg_recent_text().find("sys.cid                  = 00c0ffee \n"), std::string::npos);
    EXPECT_EQ(count(dbg_recent_text(), std::string(74, '-') + "\n"), 5u);
    dbg_recent_clear();
    card_form_v1_dump(a);
    // The version-1 layout has no game-version word: the card id reads as sys.uid.
    EXPECT_EQ(dbg_recent_text().rfind("<CardForm_V1>\n", 0), 0u);
    EXPECT_NE(dbg_recent_text().find("sys.uid                  = 00c0ffee \n"), std::string::npos) << dbg_recent_text();
}

TEST_F(DumpFixture, BlockCommandsNeedACardTask) {
    ASSERT_FALSE(card_task_alive());
    EXPECT_FALSE(cardtest_dump_block(0));
    EXPECT_FALSE(cardtest_compare_blocks());
    EXPECT_TRUE(dbg_recent_text().empty());
}

// Blocks read by the card task: the dump reads block 0, the comparison needs exactly two.
TEST_F(DumpFixture, BlockCommandsByBlocksRead) {
    TestCard fake;
    fake.slot.block[0].record = demo_card();
    fake.slot.block[1].record = demo_card();
    struct Case {
        int blocks;
        bool compares;
    };
    for (Case c : {Case{0, false}, Case{1, false}, Case{2, true}}) {
        fake.slot.record_count = c.blocks;
        dbg_recent_clear();
        EXPECT_EQ(cardtest_compare_blocks(), c.compares) << c.blocks;
        if (c.compares) {
            EXPECT_EQ(dbg_recent_text().rfind("-- compare 2 cards --\nCOMPARE CARD : 0\n", 0), 0u);
            EXPECT_NE(dbg_recent_text().find("-- compare done --\n"), std::string::npos);
        } else {
            EXPECT_TRUE(dbg_recent_text().empty());
        }
        dbg_recent_clear();
        EXPECT_EQ(cardtest_dump_block(0), c.blocks > 0);
        std::string kind0 = dbg_recent_text();
        dbg_recent_clear();
        cardtest_dump_block(2);
        EXPECT_EQ(dbg_recent_text(), kind0);
        EXPECT_EQ(kind0.find("4821"), std::string::npos);
    }
}

TEST(CardTimeText, PacksFieldsByBits) {
    char t[24];
    uint32_t w = (26u << 26) | (11u << 22) | (31u << 17) | (23u << 12) | (59u << 6) | 58u;
    card_time_text(w, t);
    EXPECT_STREQ(t, "26/12/31-23:59:58");
}
