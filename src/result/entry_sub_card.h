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

// Where the pilot's robot stands: the pilot panel's right part, beside its rows (design
// units of the entry art). The preview's framing was made for a 640 x 480 sub-view; here the
// sub-view is scaled and moved so the whole robot stands about this tall in that part.
constexpr float ENTRY_CARD_PREVIEW_X = 150, ENTRY_CARD_PREVIEW_Y = 96, ENTRY_CARD_PREVIEW_W = 68, ENTRY_CARD_PREVIEW_H = 78;
// The sub-view's viewport (pixels, from the lower left) that puts the preview camera's centre
// at the middle of that part, the camera's aspect kept (screen_h: the target's height).
struct ViewportOverride;
ViewportOverride entry_card_preview_viewport(float camera_aspect, float screen_h);

void entry_sub_card_register();
