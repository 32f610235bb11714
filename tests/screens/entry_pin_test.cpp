// The PIN mode (entry mode 6) by key scripts: right and wrong PINs, the card item's try
// count across insertions and its lock-out, a card without a PIN, cancel, time-out, the
// correction key and enter with too few digits. Whatever happens, no entered digit stays
// in the status block.
#include <gtest/gtest.h>

#include <string>

#include "card/card_services.h"
#include "card/cardkey.h"
#include "card/cardpin.h"
#include "card/cardrec.h"
#include "card/pdata.h"
#include "kulib/kulib.h"

#include "screens/entry/card_entry.h"
#include "screens/entry/entry_pin.h"
#include "screens/entry_fixture.h"

namespace {

constexpr uint32_t kCardId = 4711;
constexpr int kPin = 1234;

// The card module's PIN: the digest in save slot 0's record of the card, the wrong tries
// counted in the board's SRAM.
class EntryPin : public EntryTest {
protected:
    TmpRoot sram_root;
    ScreenTouch press;
    CardEntryWork* w = nullptr;

    void SetUp() override {
        ku_test_reset_all();
        card_keys_reset();
        ASSERT_EQ(kuSramInit(), KU_OK);
        EntryTest::SetUp();
        card.loaded = true;
        card.card_present = true;
        ASSERT_TRUE(card_entry_task_open());
        run_tasks();
        w = card_entry_work();
        ASSERT_NE(w, nullptr);
    }
    void TearDown() override {
        save_record_init(save_slot_record());
        EntryTest::TearDown();
        card_keys_reset();
        ku_test_reset_all();
    }
    // The inserted card: its PIN (0 none) and the wrong tries left from its last insertion.
    static void insert_card(int pin, int tries_before) {
        PlayerSaveRecord& slot = save_slot_record();
        save_record_init(slot);
        save_rec_set_u32(slot, cardofs::CARD_ID, kCardId);
        card_pin_unlock(kCardId);
        ASSERT_TRUE(card_store_pin(slot, kCardId, pin));
        for (int i = 0; i < tries_before; ++i) {
            int wrong[4] = {9, 9, 9, 9};
            card_check_pin(slot, kCardId, wrong);
        }
        ASSERT_EQ(card_pin_tries(kCardId), tries_before);
    }
    void enter_mode() {
        card.card_present = true;
        w->after_pin_mode = ENTRY_REGIST;
        w->after_pin_check_state = 7;
        w->pending_mode = ENTRY_PASSWORD;
        w->closing = 0;
        for (int i = 0; i < 5 && w->current_mode != ENTRY_PASSWORD; ++i) run_tasks();
        ASSERT_EQ(w->current_mode, ENTRY_PASSWORD);
        run_tasks();  // phase 0 -> 1
    }
    EntryModePassword* mode() { return static_cast<EntryModePassword*>(w->mode); }
    void key(int index) {
        press = mode()->regions[index];
        run_tasks();
        press = nullptr;
        // A wrong-PIN notice without a popup task passes in a few frames.
        for (int i = 0; i < 6 && mode() && mode()->phase >= 2 && mode()->phase <= 4; ++i) run_tasks();
    }
    // '0'..'9' digits, E enter, C cancel, X correct, T the time runs out.
    void play(const std::string& script) {
        static const int kIndexOfDigit[10] = {12, 9, 10, 11, 6, 7, 8, 3, 4, 5};
        for (char c : script) {
            if (!mode() || w->current_mode != ENTRY_PASSWORD || mode()->phase >= 5) break;
            if (c >= '0' && c <= '9')
                key(PIN_KEY_DIGIT0 + kIndexOfDigit[c - '0'] - 3);
            else if (c == 'E')
                key(PIN_KEY_ENTER);
            else if (c == 'C')
                key(PIN_KEY_CANCEL);
            else if (c == 'X')
                key(PIN_KEY_CORRECT);
            else if (c == 'T') {
                w->time_left = 0;
                run_tasks();
            }
        }
    }
    bool digits_left() const {
        for (int32_t d : w->status.digits_entered)
            if (d != -1) return true;
        return w->status.four_digits != 0;
    }
};

TEST_F(EntryPin, KeyScripts) {
    struct Case {
        const char* name;
        bool has_pin;
        int tries_before;
        std::string script;
        bool verified;
        int tries_after;
    };
    const Case cases[] = {
        {"right", true, 0, "1234E", true, 0},
        {"wrong once, then right", true, 0, "1111E1234E", true, 0},
        {"wrong three times, then right", true, 0, "0000E0000E0000E1234E", true, 0},
        {"wrong four times: locked", true, 0, "0000E0000E0000E0000E", false, PIN_MAX_TRIES},
        {"tries kept from the last insertion", true, 2, "0000E0000E", false, PIN_MAX_TRIES},
        {"locked card re-inserted", true, PIN_MAX_TRIES, "1234E", false, PIN_MAX_TRIES},
        {"no PIN on the card", false, 0, "1234E", false, 0},
        {"cancel", true, 0, "12C", false, 0},
        {"time-out", true, 0, "12T", false, 0},
        {"correct clears", true, 0, "99X1234E", true, 0},
        {"three digits and enter", true, 0, "123E4E", true, 0},
        {"a fifth digit is ignored", true, 0, "12345E", true, 0},
    };
    for (const Case& c : cases) {
        insert_card(c.has_pin ? kPin : 0, c.tries_before);
        const int ejects_before = card.ejects();
        enter_mode();
        play(c.script);
        run_tasks();
        EXPECT_EQ(bool(w->pin_verified), c.verified) << c.name;
        EXPECT_EQ(card_pin_tries(kCardId), c.tries_after) << c.name;
        card.settle();
        const bool returned = card.ejects() > ejects_before;
        EXPECT_EQ(returned, !c.verified) << c.name;
        EXPECT_EQ(w->pending_mode == ENTRY_REGIST || w->current_mode == ENTRY_REGIST ||
                      w->resume_state == 7,
                  c.verified)
            << c.name;
        EXPECT_FALSE(digits_left()) << c.name;
        EXPECT_EQ(w->card_pin, 0) << c.name;
        // Back to the card check for the next case.
        w->pending_mode = ENTRY_CHECK_CARD;
        for (int i = 0; i < 5 && w->current_mode != ENTRY_CHECK_CARD; ++i) run_tasks();
        EXPECT_FALSE(digits_left()) << c.name;
    }
}

TEST_F(EntryPin, CuesAndTheShortEnter) {
    insert_card(kPin, 0);
    enter_mode();
    play("12");
    EXPECT_EQ(rec.count(0x101CF), 2);
    EXPECT_EQ(w->status.digits_entered[0], 1);
    EXPECT_EQ(w->status.digits_entered[1], 2);
    play("E");
    EXPECT_EQ(rec.count(0x100BF), 1);
    EXPECT_EQ(card_pin_tries(kCardId), 0);  // nothing checked
    EXPECT_EQ(mode()->phase, 1);
    play("X");
    EXPECT_EQ(rec.count(0x101D0), 1);
    EXPECT_FALSE(digits_left());
    play("C");
    EXPECT_EQ(rec.count(0x100C0), 1);
}

TEST(EntryPinText, WrongPinLines) {
    char t[256];
    entry_wrong_pin_lines(3, t, sizeof t);
    EXPECT_NE(std::string(t).find("あと3回まで入力できます。"), std::string::npos);
    entry_wrong_pin_lines(0, t, sizeof t);
    EXPECT_NE(std::string(t).find("このカードを使用することはできません。"), std::string::npos);
}

}  // namespace
