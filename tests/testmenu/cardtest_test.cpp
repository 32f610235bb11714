// CAD TEST: the command list's step machines without a card task, and the block view over
// the card task's slot filled by hand (PIN never shown, the current record on SHOT2,
// damaged blocks without their fields, FIX only for one block with a broken record).
#include <gtest/gtest.h>

#include <string>

#include "base/debugflags.h"
#include "base/bytes.h"
#include "ui2d/debug_console.h"
#include "card/card_services.h"
#include "card/cardtask.h"
#include "fake_card_reader.h"
#include "input/pad_state.h"
#include "ui2d/txt.h"
#include "testmenu/cardtest.h"
#include "ui2d/fonts/fit_cache.h"

namespace {

constexpr uint32_t kUp = 0x20, kDown = 0x10, kShot0 = 0x100, kD2 = 0x1000000, kShot2 = 0x400;

struct ConsoleRig {
    ConsoleRig() {
        con_init();
        debug_flag_set(1);  // the console prints
    }
    ~ConsoleRig() {
        debug_flag_clear(1);
        con_free();
        // The NAME line opened a font under a file root without fonts: forget the font and
        // the failed files so a later test's root is searched afresh.
        txt_font_release_all();
        fit_font_reset_failures();
    }
    // What the screen printed this frame.
    std::string draw(CardTestWork& w) {
        cardtest_draw(&w);
        std::string out;
        const int b = (con_get_index() + 1) % 2;  // the buffer being filled
        uint32_t pos = 0;
        ConRecordView r{};
        while (con_next_record(b, &pos, &r)) out += r.text;
        con_reset_buffer(b);
        return out;
    }
};

PadState pad(uint32_t repeat = 0, uint32_t pressed = 0, uint32_t held = 0) {
    PadState p{};
    p.repeat = repeat;
    p.pressed = pressed;
    p.held = held;
    return p;
}

// The card task's slot, filled by hand: the block states these tests need are not ones a
// card can be brought into through the reader.
CardSlot& hand_slot() { return *card_slot_edit(0); }

void fill_block(CardBlock& b, uint32_t status, uint32_t card_id, uint16_t pin) {
    b.status = status;
    b.card_id = card_id;
    bytes::put_u32le(b.record.b + 60, card_id);
    b.record.b[248] = uint8_t(pin);
    b.record.b[249] = uint8_t(pin >> 8);
}

size_t count(const std::string& s, const std::string& what) {
    size_t n = 0;
    for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + 1)) ++n;
    return n;
}

}  // namespace

TEST(CardTest, CommandsWithoutCardTaskEndAtOnceAndTheCursorWraps) {
    CardTestWork w{};
    cardtest_init(&w);
    cardtest_step(w, pad(kUp));
    EXPECT_EQ(w.cursor, 26) << "up from CHKREAD selects EXIT";
    cardtest_step(w, pad(kDown));
    EXPECT_EQ(w.cursor, 0) << "down from EXIT selects CHKREAD";
    // Every command but EXIT: started by SHOT0, back at step 0 within three frames, never busy.
    for (int item = 0; item < 26; ++item) {
        SCOPED_TRACE(item);
        w.cursor = item;
        w.step = 0;
        bool busy = cardtest_step(w, pad(0, kShot0));
        for (int f = 0; f < 3; ++f) busy |= cardtest_step(w, pad());
        EXPECT_FALSE(busy);
        if (item != 20) {
            EXPECT_EQ(w.step, 0);
        }
    }
}

TEST(CardTest, DumpKindStartsAtZeroEachTimeTheItemIsSelected) {
    CardTestWork w{};
    w.cursor = 19;
    cardtest_step(w, pad(kDown));
    cardtest_step(w, pad(0, kD2));
    cardtest_step(w, pad(0, kD2));
    cardtest_step(w, pad(0, kD2));
    EXPECT_EQ(w.dump_kind, 2) << "held at 2";
    cardtest_step(w, pad(kDown));
    cardtest_step(w, pad(kUp));
    EXPECT_EQ(w.dump_kind, 0);
}

TEST(CardTest, BlockViewMasksThePinAndShowsTheCurrentRecordOnShot2) {
    CardReaderRig rig;
    CardSlot& slot = hand_slot();
    ConsoleRig con;
    slot.record_count = 2;
    slot.current = 0;
    fill_block(slot.block[0], cardstat::VALID, 11, 0);
    fill_block(slot.block[1], cardstat::VALID, 22, 0x1234);
    bytes::put_u32le(slot.current_record.b + 60, 777);
    CardTestWork w{};
    cardtest_step(w, pad());
    std::string text = con.draw(w);
    EXPECT_NE(text.find("CARD[0]: 00000040"), std::string::npos) << text;
    EXPECT_NE(text.find("CARD[1]"), std::string::npos);
    EXPECT_NE(text.find("STS: VALID"), std::string::npos);
    EXPECT_NE(text.find("PWD: 0000"), std::string::npos) << "no code: zeros";
    EXPECT_NE(text.find("PWD: ****"), std::string::npos) << "a code is masked";
    EXPECT_EQ(text.find("1234"), std::string::npos);
    EXPECT_EQ(text.find("4660"), std::string::npos) << "nor its decimal form";
    EXPECT_EQ(text.find("BACKUP SAVE FORM"), std::string::npos);

    cardtest_step(w, pad(0, 0, kShot2));
    text = con.draw(w);
    EXPECT_EQ(count(text, "CARD["), 1u) << "one column";
    EXPECT_NE(text.find("(ACC)"), std::string::npos);
    EXPECT_NE(text.find("CID: 777"), std::string::npos) << "the current record's fields";

    // A damaged block shows its status but none of its fields.
    slot.record_count = 1;
    fill_block(slot.block[0], cardstat::RECORD_CRC, 11, 0);
    cardtest_step(w, pad());
    text = con.draw(w);
    EXPECT_NE(text.find("ERR_FORM_CRC"), std::string::npos);
    EXPECT_EQ(text.find("CNT:"), std::string::npos);
    EXPECT_EQ(text.find("NAME:"), std::string::npos);
}

TEST(CardTest, FixOnlyForOneBlockWithABrokenRecord) {
    struct Case {
        const char* name;
        int blocks;
        uint32_t status;
        int stores;
    } cases[] = {
        {"one block, record checksum broken", 1, cardstat::RECORD_CRC, 1},
        {"two blocks", 2, cardstat::RECORD_CRC, 0},
        {"one sound block", 1, cardstat::VALID, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CardReaderRig rig;
        CardSlot& slot = hand_slot();
        slot.current = 0;
        slot.record_count = c.blocks;
        fill_block(slot.block[0], c.status, 5, 0);
        fill_block(slot.block[1], c.status, 6, 0);
        CardTestWork w{};
        w.cursor = 12;
        cardtest_step(w, pad(0, kShot0));
        for (int f = 0; f < 3; ++f) cardtest_step(w, pad());
        // A store makes block 0's record the current one (card 5).
        EXPECT_EQ(bytes::get_u32le(slot.current_record.b + 60), c.stores ? 5u : 0u);
        EXPECT_EQ(w.step, 0);
    }
}
