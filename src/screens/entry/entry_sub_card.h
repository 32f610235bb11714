// The check-card step's sub screen (entry mode 0): a panel by the card's state (insert,
// loading, new, old, application pending, unusable, the pilot's data), the pilot's class
// standings with their details window, the boost tickets held, the version, and the three
// choice buttons of the step (use the card, play without it, update it).
#pragma once
#include <cstdint>

struct EntryStatus;

// The panel kind 0..7 of a status ("card_info_insert", "card_info_base", "card_info_new",
// "card_info_app", "card_info_old", "card_dataload_sta", "card_dataload_sta2",
// "card_info_unuse"); balloon gets the frame's balloon index (1 for an unusable card).
int entry_check_card_panel_kind(const EntryStatus& s, bool info_window_second, int* balloon);
const char* entry_check_card_panel_comp(int kind);

// The "use the card" button's compositions by card state 0..7 (others: row 0).
struct CardUseRow {
    const char* body;
    const char* second;  // null: none
    const char* cover;
    const char* to_act;
    const char* text;
};
const CardUseRow& card_use_button_row(int card_state);

// A boost ticket's line: kind 5 tickets "name＋count個", others "name×rate倍".
void entry_ticket_line(int kind, const char* name, int value, char* out, int size);

void entry_sub_card_register();
