// The card check's evaluation by card state: what each kind of card in the reader leads to
// (card state, notice, card given back, version-up, transfer offered) and which buttons
// it enables.
#include <gtest/gtest.h>

#include <string>

#include "base/bytes.h"
#include "base/version.h"
#include "card/cardfile.h"
#include "card/cardrec.h"
#include "support/test_card.h"
#include "screens/entry/card_check.h"
#include "screens/entry/card_entry.h"
#include "customize/cstm_table.h"
#include "screens/entry_fixture.h"

namespace {

struct Case {
    const char* what;
    bool present, blank, sealed;
    int blocks;
    int current;         // the chosen block with two blocks (-1 none)
    uint32_t status;     // the first block's record flags
    const char* version; // the card's game version
    bool old_format, decodes, needs_up;
    // expected
    bool accepted;
    int32_t card_state;
    int32_t notice;
    bool returned, version_up, update_possible, two_card_error;
    int items = 0;  // customise items added after the card's version
    uint32_t decoded_condition = 0;
};

const Case kCases[] = {
    {"no card", false, false, false, 0, -1, 0x80000000u, "5.9.0", false, false, false, false, 0, 3, true, false, false, false},
    {"blank", true, true, false, 1, -1, 0, "0.0.0", false, false, false, true, 2, -1, false, false, false, false},
    {"registered", true, false, false, 1, 0, 0, "5.9.0", false, false, false, true, 1, -1, false, false, false, false},
    {"registration unfinished", true, false, false, 1, 0, 0x4, "5.9.0", false, false, false, true, 3, -1, false, false, false, false},
    {"exactly 5.7.0", true, false, false, 1, 0, 0, "5.7.0", false, false, false, true, 1, -1, false, false, false, false},
    {"5.6 goes to the version-up", true, false, false, 1, 0, 0, "5.6", false, false, false, false, 7, -1, false, true, false, false},
    {"older with new items", true, false, false, 1, 0, 0, "5.8.0", false, false, false, true, 7, -1, false, true, false, false, 2},
    {"same version, items counted", true, false, false, 1, 0, 0, "5.9.3", false, false, false, true, 1, -1, false, false, false, false, 2},
    {"below 4.7: the card module asks a version-up", true, false, false, 1, 0, 0, "4.6.0", false, false, true, false, 7, -1, false, true, false, false},
    {"stacked, one chosen", true, false, false, 2, 0, 0, "5.9.0", false, false, false, true, 1, -1, false, false, true, false},
    {"stacked, none chosen", true, false, false, 2, -1, 0, "5.9.0", false, false, false, false, 0, 8, true, false, false, true},
    {"stacked, old generation", true, false, false, 2, 0, 0, "5.6.0", false, false, false, false, 7, -1, false, true, false, true},
    {"sealed", true, false, true, 1, 0, 0x8, "5.9.0", false, false, false, false, 0, 3, true, false, false, false},
    {"broken data", true, false, false, 1, 0, 0x00200000u, "5.9.0", false, false, false, false, 0, 7, true, false, false, false},
    {"other format version", true, false, false, 1, 0, 0x01000000u, "5.9.0", false, false, false, false, 0, 6, true, false, false, false},
    {"unrecognised", true, false, false, 1, 0, 0x00400000u, "5.9.0", false, false, false, false, 0, 1, true, false, false, false},
    // An old block that passes as old format and still does not decode (a real card's old
    // block always decodes when it passes: the cards of the old format are below).
    {"old format, unreadable", true, false, false, 1, 0, 0x00080000u, "5.0.0", true, false, false, false, 0, 3, true, false, false, false},
};

// The card task's slot as the reader left it for the case: the blocks read, the chosen one,
// the first block's status and record (and its image, which a decode reads again).
void fill_slot(TestCard& card, const Case& c) {
    CardSlot& s = card.slot;
    for (CardBlock& b : s.block) b = CardBlock();
    s.state = CS_IDLE;
    s.queued = CQ_NONE;
    s.error = 0;
    s.flags = cardflag::TAKE_CARDS;
    s.record_count = 0;
    s.current = -1;
    CardRecord& rec = s.current_record;
    rec = CardRecord{};
    bytes::put_u32le(rec.b + cardofs::GAME_VERSION, uint32_t(version_to_int(c.version)));
    bytes::put_u16le(rec.b + cardofs::SYS_VERSION, c.old_format ? 1 : 10000);
    if (!c.present) return;
    s.flags |= cardflag::DETECTED | cardflag::CARD_IN | cardflag::ACCEPTED | (c.sealed ? cardflag::SEALED : 0);
    s.record_count = c.blocks;
    s.current = c.blank ? 0 : c.current;
    for (int i = 0; i < c.blocks; ++i) {
        CardBlock& b = s.block[i];
        b.card_id = TestCard::kCardId;
        b.status = c.blank ? cardstat::BLANK : (c.status | cardstat::VALID | (c.old_format ? cardstat::OLD_FORMAT : 0));
        b.record = rec;
        if (c.decodes) b.image = card_image_valid(TestCard::kCardId, "ELDER", c.decoded_condition);
    }
}

class CardCheck : public ::testing::Test {
protected:
    // The running game is 5.9.0 (its title version too, which bounds the customise table's
    // rows), read from the version file.
    void SetUp() override {
        entry_use_root();
        entry_write_rom("rom/version.txt", version_file("NET_GAME_VERSION = 5.9.0\nTITLE_VERSION = 5.9.0.0\n"));
        version_reset();
        ASSERT_STREQ(version_game_text(), "5.9.0");
    }
    void TearDown() override {
        cstm_table_install(CustomTableImage{});
        entry_write_rom("rom/version.txt", {});
        version_reset();
    }
    static std::vector<uint8_t> version_file(const std::string& text) { return {text.begin(), text.end()}; }
    // The customise table: `n` items supplied to everyone at 5.9.0.
    static void supply_items(int n) {
        CustomTableImage t;
        for (int i = 0; i < n; ++i) {
            CustomItem it;
            it.id = uint32_t(100 + i);
            it.own_index = uint16_t(i);
            it.unlock_index = uint16_t(i);
            t.items.push_back(it);
            CustomUnlockRow u;
            u.item = uint16_t(it.id);
            u.flags = 0x1;
            u.version = uint32_t(version_to_int("5.9.0"));
            t.unlocks.push_back(u);
        }
        ASSERT_TRUE(cstm_table_install(t));
    }
    TestCard card;
    CardEntryWork w{};
};

TEST_F(CardCheck, EvaluationByCardState) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        supply_items(c.items);
        fill_slot(card, c);
        EntryModeCheckCard m;
        w.notice_code = 99;
        EXPECT_EQ(entry_card_evaluate(&m, &w), c.accepted);
        EXPECT_EQ(m.card_state, c.card_state);
        EXPECT_EQ(w.notice_code, c.notice);
        EXPECT_EQ(m.return_card != 0, c.returned);
        EXPECT_EQ(m.version_up_pending != 0, c.version_up);
        EXPECT_EQ(m.update_possible != 0, c.update_possible);
        EXPECT_EQ(m.two_card_error != 0, c.two_card_error);
        EXPECT_EQ(w.keep_old_record != 0, c.needs_up);
    }
}

// Cards of the old record format written by our own writer and read by the reader.
TEST_F(CardCheck, OldFormatCardsByTheirRecord) {
    const struct {
        const char* what;
        uint32_t condition;
        uint16_t record_version;
        int32_t card_state, notice;
        bool version_up, needs_up, returned;
    } cases[] = {
        // Decodes and not sealed: the card module takes it up to this version (the old record kept).
        {"decodes", 2, 8000, CARD_VERSION_UP, -1, true, true, false},
        {"decodes sealed", 2 | 0x8, 8000, CARD_NONE, 3, false, false, true},
        {"record version of the 10xxx form: not the old format", 2, 10000, CARD_NONE, 6, false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        card.card_present = false;
        CardRecord rec;
        card_record_set_name(rec, "ELDER");
        bytes::put_u32le(rec.b + cardofs::CARD_ID, TestCard::kCardId);
        bytes::put_u32le(rec.b + cardofs::GAME_VERSION, uint32_t(version_to_int("5.0.0")));
        bytes::put_u32le(rec.b + cardofs::CONDITION, c.condition);
        ASSERT_TRUE(TestCard::put_in(TestCard::old_format_card(rec, c.record_version)));
        EXPECT_FALSE(card_is_usable(0));
        EntryModeCheckCard m;
        w.notice_code = 99;
        EXPECT_FALSE(entry_card_evaluate(&m, &w));
        EXPECT_EQ(m.card_state, c.card_state);
        EXPECT_EQ(w.notice_code, c.notice);
        EXPECT_EQ(m.version_up_pending != 0, c.version_up);
        EXPECT_EQ(w.keep_old_record != 0, c.needs_up);
        EXPECT_EQ(m.return_card != 0, c.returned);
        EXPECT_EQ(card.writes(), 0);
    }
}

TEST_F(CardCheck, ButtonsFollowTheCardAndTheStackedTransfer) {
    EntryModeCheckCard m;
    fill_slot(card, kCases[2]);  // registered
    m.card_state = CARD_REGISTERED;
    EXPECT_TRUE(entry_card_button_enabled(0, &m, false));
    EXPECT_FALSE(entry_card_button_enabled(1, &m, false));
    EXPECT_FALSE(entry_card_button_enabled(2, &m, false));
    // Two cards stacked: only the transfer.
    EXPECT_FALSE(entry_card_button_enabled(0, &m, true));
    EXPECT_TRUE(entry_card_button_enabled(2, &m, true));
    // An unusable card waiting for its version-up still takes the use button.
    card.slot.flags |= cardflag::SEALED;
    m.card_state = CARD_VERSION_UP;
    EXPECT_TRUE(entry_card_button_enabled(0, &m, false));
    m.card_state = CARD_REFUSED;
    EXPECT_FALSE(entry_card_button_enabled(0, &m, false));
    // No card: play without one.
    fill_slot(card, kCases[0]);  // no card
    m.card_state = CARD_NONE;
    EXPECT_FALSE(entry_card_button_enabled(0, &m, false));
    EXPECT_TRUE(entry_card_button_enabled(1, &m, false));
    EXPECT_FALSE(entry_card_button_enabled(3, &m, false));
}

}  // namespace
