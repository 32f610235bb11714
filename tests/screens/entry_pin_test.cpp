// The PIN mode (entry mode 6) by key scripts: right and wrong PINs, the card item's try
// count across insertions and its lock-out, a card without a PIN, cancel, time-out, the
// correction key and enter with too few digits. Whatever happens, no entered digit stays
// in the status block.
#include <gtest/gtest.h>

#include <string>

#include "screens/entry/card_entry.h"
#include "screens/entry/entry_pin.h"
#include "screens/entry_fixture.h"

namespace {

// The card item's PIN as the card module keeps it: the check, the try count, the lock-out.
struct FakePinItem {
    bool has_pin = true;
    int pin = 1234;
    int tries = 0;
    int checks = 0;
    static constexpr int kMax = 5;
    int check(int (&d)[4]) {
        ++checks;
        const int v = d[0] * 1000 + d[1] * 100 + d[2] * 10 + d[3];
        for (int& x : d) x = 0;
        if (!has_pin) return 3;
        if (tries >= kMax) return 2;
        if (v == pin) {
            tries = 0;
            return 0;
        }
        return ++tries >= kMax ? 2 : 1;
    }
};

class EntryPin : public EntryTest {
protected:
    FakePinItem item;
    const TouchRegion* press = nullptr;
    CardEntryWork* w = nullptr;

    void SetUp() override {
        EntryTest::SetUp();
        card.loaded = true;
        card.card_present = true;
        ScreensEnv& e = screens_env();
        e.pin_check = [this](int (&d)[4]) { return item.check(d); };
        e.pin_tries_left = [this] { return FakePinItem::kMax - item.tries; };
        e.region_pressed = [this](const TouchRegion* r) { return r && r == press; };
        ASSERT_TRUE(card_entry_task_open());
        run_tasks();
        w = card_entry_work();
        ASSERT_NE(w, nullptr);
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
        {"wrong four times, then right", true, 0, "0000E0000E0000E0000E1234E", true, 0},
        {"wrong five times: locked", true, 0, "0000E0000E0000E0000E0000E", false, 5},
        {"tries kept from the last insertion", true, 3, "0000E0000E", false, 5},
        {"locked card re-inserted", true, 5, "1234E", false, 5},
        {"no PIN on the card", false, 0, "1234E", false, 0},
        {"cancel", true, 0, "12C", false, 0},
        {"time-out", true, 0, "12T", false, 0},
        {"correct clears", true, 0, "99X1234E", true, 0},
        {"three digits and enter", true, 0, "123E4E", true, 0},
        {"a fifth digit is ignored", true, 0, "12345E", true, 0},
    };
    for (const Case& c : cases) {
        item.has_pin = c.has_pin;
        item.tries = c.tries_before;
        card.calls.clear();
        enter_mode();
        play(c.script);
        run_tasks();
        EXPECT_EQ(bool(w->pin_verified), c.verified) << c.name;
        EXPECT_EQ(item.tries, c.tries_after) << c.name;
        const bool returned = card.count("card_request_eject") > 0;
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
    enter_mode();
    play("12");
    EXPECT_EQ(rec.count(0x101CF), 2);
    EXPECT_EQ(w->status.digits_entered[0], 1);
    EXPECT_EQ(w->status.digits_entered[1], 2);
    play("E");
    EXPECT_EQ(rec.count(0x100BF), 1);
    EXPECT_EQ(item.checks, 0);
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
