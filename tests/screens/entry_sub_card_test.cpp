// The check-card sub screen: the panel by the card's state, the "use" button's rows, the
// ticket lines, and a run of the screen through the card's states without a fault.
#include <gtest/gtest.h>

#include "render/render_core.h"

#include <cstring>
#include <string>
#include <vector>

#include "screens/entry/entry_sub.h"
#include "result/entry_sub_card.h"
#include "screens/entry_fixture.h"
#include "screens/gameseq/free_info.h"
#include "customize/robot_preview.h"

namespace {

// Needs no fixture: the panel kind is worked out from a plain EntryStatus and compared through the
// composition name it maps to.
TEST(EntryCheckCard, PanelByTheCardsState) {
    struct Case {
        const char* name;
        uint8_t busy, watch, update, detected;
        int32_t state;
        const char* comp;
        int balloon;
    };
    // The state number alone does not settle the panel: state 1 gives the loading panel while busy
    // is set, but the base panel once watch is set.
    const Case cases[] = {
        {"no card, no flags", 0, 0, 0, 0, 0, "card_info_unuse", 1},
        {"a card being read", 1, 0, 0, 1, 1, "card_dataload_sta", 0},
        {"checked, application held", 0, 1, 0, 1, 5, "card_info_app", 0},
        {"checked, blank card", 0, 1, 0, 1, 2, "card_info_new", 0},
        {"checked, ready", 0, 1, 0, 1, 1, "card_info_base", 0},
        {"update possible", 0, 0, 1, 1, 0, "card_info_base", 0},
        {"old card", 0, 0, 0, 1, 7, "card_info_old", 0},
        {"card in the reader", 0, 0, 0, 1, 3, "card_info_insert", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EntryStatus s{};
        s.card_busy = c.busy;
        s.card_watch_copy = c.watch;
        s.update_possible = c.update;
        s.card_detected = c.detected;
        s.card_state = c.state;
        // Starts at -1, which no row expects, so a call that leaves the balloon unwritten fails.
        int balloon = -1;
        EXPECT_STREQ(entry_check_card_panel_comp(entry_check_card_panel_kind(s, false, &balloon)), c.comp);
        EXPECT_EQ(balloon, c.balloon);
    }
    // Busy alone is enough here, without a detected card. The second argument switches to the
    // other loading composition, and a null balloon pointer is accepted.
    EntryStatus busy{};
    busy.card_busy = 1;
    EXPECT_STREQ(entry_check_card_panel_comp(entry_check_card_panel_kind(busy, true, nullptr)), "card_dataload_sta2");
}

TEST(EntryCheckCard, UseButtonRowsAndTicketLines) {
    EXPECT_STREQ(card_use_button_row(1).second, "first_win");
    EXPECT_STREQ(card_use_button_row(4).text, "card_btn_txt_use_net");
    for (int state : {6, -1, 8, 99}) EXPECT_STREQ(card_use_button_row(state).body, "card_use") << state;
    char line[64];
    entry_ticket_line(5, "Seed", 3, line, sizeof line);
    EXPECT_STREQ(line, "Seed＋3個");
    // Kind 1 takes the number as a percentage on top of one, so 50 prints as 1.50, while kind 5
    // prints its count unchanged.
    entry_ticket_line(1, "EXP", 50, line, sizeof line);
    EXPECT_STREQ(line, "EXP×1.50倍");
}

class EntrySubCard : public EntryTest {
protected:
    // The window, the information entry and the registered sub screens outlive a test, so they are
    // put back here before the base fixture goes down.
    void TearDown() override {
        info_window_release();
        free_info_set_entry(FreeInfoEntry{});
        entry_sub_modes_reset();
        EntryTest::TearDown();
    }
};

TEST_F(EntrySubCard, RunsThroughTheCardsStatesOnModeZero) {
    // The render state's preview mode, one entry per change: its colour while on, -1 off.
    std::vector<float> modes;
    game_display = GameDisplayValues{};
    // Adds an entry only when the value changes, and skips a leading "off": 50, 50, off gives {50,
    // -1}.
    auto note = [&modes] {
        const float now = game_display.preview_mode ? game_display.preview_colour[0] : -1.0f;
        if (modes.empty() ? now != -1.0f : modes.back() != now) modes.push_back(now);
    };
    entry_sub_card_register();
    EntryStatus st{};
    EntrySubMonitor* sub = nullptr;
    entry_sub_create(&st, &sub);
    ASSERT_NE(sub, nullptr);
    // The last step repeats the first, so the balloon checked after the loop is the one for no
    // card.
    const struct {
        uint8_t busy, watch, update, detected, settled, to_return;
        int32_t state;
    } steps[] = {{0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 1, 0, 0, 0}, {1, 0, 0, 1, 0, 0, 1}, {0, 1, 0, 1, 1, 0, 1},
                 {0, 1, 1, 1, 1, 0, 7}, {0, 0, 0, 1, 0, 1, 6},  {0, 0, 0, 0, 0, 0, 0}};
    bool asked_open = false;
    for (const auto& s : steps)
        for (int f = 0; f < 30; ++f) {
            sub->status.mode = 0;
            sub->status.card_busy = s.busy;
            sub->status.card_watch_copy = s.watch;
            sub->status.update_possible = s.update;
            sub->status.card_detected = s.detected;
            sub->status.card_settled = s.settled;
            sub->status.card_to_return = s.to_return;
            sub->status.card_state = s.state;
            entry_sub_update(sub);
            note();
            const FreeInfoWindow& info = free_info_window();
            // Either flag counts, because the request is cleared once the window opens.
            if (s.busy && (info.open_request || info.open)) asked_open = true;
        }
    EXPECT_TRUE(asked_open) << "the information window comes up while the card is read";
    EXPECT_NE(sub->screen, nullptr);
    EXPECT_EQ(sub->status.balloon, 1) << "no card: the unusable card's balloon";
    // Noted between exit and destroy: the preview mode has to be off after the exit already, or
    // the closing -1 would be missing from the list.
    entry_sub_exit(sub);
    note();
    entry_sub_destroy(sub);
    // The exact match also fails if the preview flickers or changes colour between two card
    // states.
    EXPECT_EQ(modes, (std::vector<float>{50.0f, -1.0f})) << "the preview mode is on while the screen stands";
}

}  // namespace
