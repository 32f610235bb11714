// Entry mode 1: the game-point purchase.
#include "screens/entry/entry_gp.h"

#include "card/card_services.h"
#include "card/prices.h"
#include "ui2d/touch_panel.h"
#include "input/input.h"
#include "screens/screens_env.h"
#include "sound/sound.h"
#include "sound/stream.h"
#include "screens/screens_imports.h"
#include "ui2d/touch.h"

namespace {

constexpr int32_t kCueBought = 0x100CB, kCueRefused = 0x100CC;
// Rows are the price modes and columns the sizes S, M, L. The values are cost entries, the same
// numbers that gp_cost_affordable and pdata_buy_game_points are given.
constexpr int kCostTable[3][3] = {{0, 1, 3}, {0, 1, 2}, {0, 2, 3}};
const char* const kRegions[3] = {"t_circle_gp_btn_s", "t_circle_gp_btn_m", "t_circle_gp_btn_l"};

}  // namespace

EntryModeBase* entry_gp_make() { return new EntryModeGamePoint; }

int entry_gp_cost_entry(int price_mode, int size) {
    // A mode or size out of range falls back to 0 instead of indexing past the table: mode 5 with
    // size 1 reads row 0 and gives 1.
    if (price_mode < 0 || price_mode > 2) price_mode = 0;
    if (size < 0 || size > 2) size = 0;
    return kCostTable[price_mode][size];
}

void EntryModeGamePoint::begin(CardEntryWork* w) {
    selected = 0;
    phase = 1;
    // -1 - (-1200) gives 1199. It is kept in a member so that update can restore the full time
    // when a credit arrives.
    limit = -1 - int32_t(60.0 * -20.0);
    w->time_left = limit;
    w->input_lock = int32_t(60.0 * 4.0);
    countdown = int32_t(60.0);
    for (int i = 0; i < 3; ++i) touch_region_create(&sizes[i], ENTRY_GP_LAYOUT, kRegions[i]);
    w->status.balloon = 6;
    // No voice chosen in update is 0, so the first pass through the choice there speaks its line.
    last_voice = 0;
}

bool EntryModeGamePoint::update(CardEntryWork* w) {
    bool pressed = false, refused = false, done = false;
    int cost = 0;
    if (phase == 1) {
        if (input_event_word() & 1u) w->time_left = limit;   // a coin or credit arrived
        screens_imports().unused_gp_mark_purchase();
        if (screens_imports().unused_gp_start_requested()) {
            // Points already waiting end the mode at once: this return skips the paying phase and
            // the status writes at the bottom.
            pdata_take_unused_gp();
            scr_se(kCueBought);
            return true;
        }
        // The loop has no break, so with two sizes pressed in one update the larger one wins.
        for (int i = 0; i < 3; ++i)
            if (scr_region_pressed(sizes[i])) {
                selected = i;
                pressed = true;
            }
        const int mode = gp_price_mode();
        if (pressed) {
            cost = entry_gp_cost_entry(mode, selected);
            if (gp_cost_affordable(cost)) {
                phase = 2;
                buying = cost;
                scr_se(kCueBought);
            } else {
                refused = true;
                scr_se(kCueRefused);
            }
        } else {
            // The time-out is looked at only when no size was pressed, so a press on the last
            // update is still served.
            done = w->time_left <= 0;
            if (tpdev_get_status() != 0 && w->input_lock <= 0) w->snap_time = 1;
        }
        // The operator's line follows what the credits can buy.
        int balloon = 7, voice = 0x4401570C;
        // The order of the tests matters: L affordable gives 9, no credits 6, at least S 8, and
        // credits that do not reach S keep 7.
        if (gp_cost_affordable(entry_gp_cost_entry(mode, 2))) {
            balloon = 9;
            voice = 0x4401570E;
        } else if (input_current_credits() == 0) {
            balloon = 6;
            voice = 0x4401570B;
        } else if (gp_cost_affordable(entry_gp_cost_entry(mode, 0))) {
            balloon = 8;
            voice = 0x4401570D;
        }
        // Speaking only on a change keeps the line from restarting at each update.
        if (voice != last_voice) {
            snd_play_voice_exclusive(voice);
            w->status.talk_time = float(adx_get_voice_length(voice));
            w->status.balloon = balloon;
            last_voice = voice;
        }
    } else if (phase == 2) {
        w->hold_time = 1;
        // The count starts at 60, so the purchase is made on the 60th update of this phase, and
        // the mode ends with it.
        if (--countdown <= 0) {
            pdata_buy_game_points(buying);
            w->closing = 1;
            done = true;
        }
    }
    w->status.selected = selected;
    w->status.pressed = pressed;
    w->status.cost_kind = cost;
    w->status.purchase_refused = refused;
    return done;
}

void EntryModeGamePoint::end(CardEntryWork*) {
    for (TouchRegion*& r : sizes) touch_region_destroy(&r);
    adx_stop_voices();
}
