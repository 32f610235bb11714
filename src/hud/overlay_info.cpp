// The information overlay: coin lockout and lamps, credit and GP panel, volume window.
#include "hud/overlay_info.h"
#include "hud/overlay_entries.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/task.h"
#include "card/card_services.h"
#include "card/opsetting.h"
#include "card/pdata.h"
#include "card/prices.h"
#include "core/gameflow.h"
#include "core/modes.h"
#include "hud/battle_hud.h"
#include "hud/hud_imports.h"
#include "hud/wipe.h"
#include "kulib/credit.h"
#include "kulib/sysdata.h"
#include "sound/sound.h"
#include "hud/closing_notice.h"
#include "base/version.h"
#include "hud/lifecycle.h"
#include "render/screen.h"
#include "hud/overlay_env.h"
#include "hud/overlay_board.h"
#include "ui2d/touch_panel.h"
#include "input/input.h"
#include "ui2d/txt.h"
#include "render/spr_queue.h"
#include "ui2d/touch.h"
#include "ui2d/aet_obj.h"

namespace {

// A lamp programme, picked by index in info_lamp_request. With frames_per_step above 0 the colour
// is steps[elapsed / frames_per_step % step_count]; otherwise the colour stored with the request
// is shown. Colours are three-bit masks in the column order of kLampBits: 1 blue, 2 green, 4 red,
// so 6 lights green and red together.
struct Pattern {
    int channel;
    int frames_per_step;  // 0 steady
    int steps[7];
    int step_count;
    int colour;           // default colour
};
// Pattern 2, for example, shows red (4) while elapsed is 0 to 19, green (2) from 20 to 39, then
// red again. Pattern 0 is dark whatever colour is asked for. Requests clamp the index to 0..16, so
// the table size and that clamp must change together.
const Pattern kPatterns[17] = {
    {3, 0, {}, 0, 0},  {3, 0, {}, 0, 0},  {0, 20, {4, 2}, 2, 0},  {1, 20, {1, 2}, 2, 0},
    {2, 0, {}, 0, 6},  {2, 15, {6, 6, 0}, 3, 0},  {2, 0, {}, 0, 4},  {4, 0, {}, 0, 2},
    {3, 0, {}, 0, 2},  {2, 15, {4, 2, 1, 6, 3, 5, 7}, 7, 0},  {3, 0, {}, 0, 7},  {3, 0, {}, 0, 2},
    {3, 0, {}, 0, 2},  {3, 15, {4, 2, 1, 6, 3, 5, 7}, 7, 0},  {3, 30, {2, 3}, 2, 0},  {3, 0, {}, 0, 2},
    {4, 0, {}, 0, 2},
};
// Colour bit (blue, green, red) to output bits, per lamp.
const uint32_t kLampBits[3][3] = {{INFO_OUT_LEFT_BLUE, INFO_OUT_LEFT_GREEN, INFO_OUT_LEFT_RED},
                                  {INFO_OUT_RIGHT_BLUE, INFO_OUT_RIGHT_GREEN, INFO_OUT_RIGHT_RED},
                                  {INFO_OUT_GRIP_BLUE, INFO_OUT_GRIP_GREEN, INFO_OUT_GRIP_RED}};

// One request on one lamp. frames is the value of elapsed at which the request ends, not the time
// left; 0 or less means the channel is idle.
struct Channel {
    int colour, frames, elapsed, pattern;
};
// The channels of one lamp in priority order: a running channel hides those with a higher index.
struct Sequencer {
    Channel ch[5];
};

}  // namespace

// The overlay's work (opaque to callers, who only test it for null).
struct InfoOverlayWork {
    bool open = false;
    InfoMessageEntry messages[INFO_MESSAGE_ENTRIES];
    InfoEntryRecord records[INFO_ENTRY_BANKS][INFO_ENTRY_RECORDS];
    int mode = 0;
    uint32_t ticks = 0;
    // out_bits is gathered afresh in each update. published remembers what was last merged into
    // the cabinet word, so that only the overlay's own bits are ever cleared there.
    uint32_t out_bits = 0, published = 0;
    uint32_t lamp_state = 0;  // bit 0 lamp 1, bit 1 lamp 2 as last sent (bit 7: sent at all)
    Sequencer seq[3] = {};
    int flash_colour = 0, flash_timer = 0;
    uint8_t display = 1;  // the first display-mode byte: 0 hides the credit block
    // panel must be non-zero, as must display, for the credit block to show. bonus_request is
    // raised by a touch on the base or by info_overlay_show_bonus.
    uint8_t panel = 1, bonus = 0, bonus_request = 0, mark = 0;
    // A posted request is moved to current_request by the next update and stays there for that one
    // update.
    int request = 0, current_request = 0;
    int gp_warning = -1;  // loop handle
    // warning_on follows the sound loop, warning_shown the animation segment last set on the base.
    bool warning_on = false, warning_shown = false;
    AetObj* credit[14] = {};
    TouchRegion* regions[2] = {};  // "t_base", "t_gp_button"
    char credit_text[32] = {};
    // The address of this buffer is bound to a layout node as callback data, as with the other
    // texts here, so the storage has to stay in place while the slot lives.
    char gp_text[16] = {};
    char bonus_text[8] = {};
    // The figures the texts above and the volume's were last written from (formatted again
    // only when one changes; the panel asks for them every frame).
    int gp_figure = -1, credit_figures[3] = {-1, -1, -1}, bonus_figure = -1, vol_figure = -1;
    char bonus_value[16] = {};
    bool purchase = false;  // the panel takes GP presses
    bool gp_pressed = false;  // a GP press passed the checks; taken by the purchase screen
    // Meter panel.
    AetObj* meter[4] = {};
    // meter_up is a waiting request: it stays set until the "up" animation reaches the frame where
    // the pending amount is added.
    bool meter_show = false, meter_up = false;
    uint8_t caution = 0;
    bool meter_full = false, meter_added = false;
    // Hundreds, tens and units as one-character strings; a blanked leading zero is an empty
    // string.
    char digits[9][2] = {};
    float own_meter = 0, own_pending = 0;
    int meter_max = 0;
    // Ticker.
    AetObj* ticker_slot = nullptr;
    // ticker_src keeps the text as it was offered, so a new offer can be told from a repeated one;
    // ticker is the flattened and expanded form that is drawn.
    std::string ticker_src, ticker;
    float ticker_x = 0;
    // Status icons.
    uint32_t icons[3] = {};
    // Volume window.
    AetObj* vol[5] = {};  // btn_volume, opt_win_volume2, btn_plus, btn_minus, btn_volume_filter
    TouchRegion* vol_regions[3] = {};
    char vol_text[8] = {};
    // Debug lines.
    int dbg_hold = 0, dbg_b_hold = 0, dbg_c_hold = 0, dbg_show = 0;
    bool dbg_toggled = false, dbg_net = false;
    // Background layouts.
    AetObj* backs[2] = {};
    // Volume.
    int credit_txt_mode = -1, button_on = -1;
    // volume_changed stays set until info_volume_changed reads it, so a change made between two
    // reads is not lost.
    bool volume_open = false, volume_changed = false;
    // The volume runs from 0 to 70. idle counts the updates since plus or minus was last held.
    int volume = 30, idle = 0;
    // hold_frames is the age of the current press, 0 when nothing is held; next_repeat is a point
    // on that same count.
    int hold_frames = 0, repeat_interval = 0, next_repeat = 0;
};
namespace {
// The single instance, also handed out by pointer. It is reset by assignment in info_overlay_init,
// so whatever it owns has to be released before that.
InfoOverlayWork g;
// What the overlay reads of the cabinet, the card and the network each update.
KuCreditState kulib_credit() {
    KuCreditState c{};
    c.coins_per_credit = 1;
    c.limit = 99;
    ku_credit_refresh(&c);  // untouched while the credit module is not set up
    return c;
}
int credits() { return ku_credit_current(); }
bool volume_allowed() { return (op_setting_flags() & 0x4u) != 0; }
bool price_set_option() { return (op_setting_flags() & 0x10u) != 0; }
// The current player's game points: a credit without a card holds the points it bought in
// the default record.
int game_points() { return hud_game_points(); }
uint32_t stick_buttons() { return input_left_pad().held & 0x700u; }
uint32_t grip_buttons() { return input_right_pad().held & 0xF00u; }
// The current player's volume from the customise block's HUD settings; 255 unset.
int stored_volume() {
    CustomData c;
    return pdata_get_custom(c) ? int(c.b[kCustomSettingOffset + 1]) : 255;
}
// Volume control is not possible during a play, a wipe or the sortie screen.
bool volume_blocked() { return pdata_session_open() || wipe_is_active() || game_sortie_screen_open(); }
// The touch panel's idle count: the frames its device has gone untouched (0 without the
// device's task).
int touch_idle_frames() {
    const TouchPanelWork* t = tpdev_work();
    return t ? t->release_frames : 0;
}
// No module keeps these yet: no bonus count of the current player, no closing-time credit
// limit, no output suppression, no debug screen count or user mode, no download status page,
// no meter maximum.
int bonus_count() { return 0; }
int purchase_limit_credits() { return 0; }
bool outputs_suppressed() { return false; }
int debug_screen_count() { return 0; }
int user_mode() { return 0; }

// The floor of one frame keeps the flash and the repeat gaps from shrinking to nothing when a
// short time rounds down to zero frames.
int frames_of(float s) { return std::max(1, hud_frames(s)); }

// One lamp's sequencer: the first running channel decides the colour, turned into the
// lamp's output bits (blue, green, red).
uint32_t info_lamp_sequencer(Sequencer& s, const uint32_t bits[3], int ticks) {
    int colour = 0;
    bool decided = false;
    for (Channel& c : s.ch) {
        // Expiry is tested before the choice, so a channel that has run out gives way to the next
        // one in the same update.
        if (c.frames > 0 && c.elapsed >= c.frames) c.frames = 0;
        // The loop goes on after the colour is decided because the later channels still need their
        // expiry test.
        if (c.frames <= 0 || decided) continue;
        decided = true;
        const Pattern& p = kPatterns[c.pattern];
        if (c.pattern == 0)
            colour = 0;
        else if (p.frames_per_step > 0 && p.step_count > 0)
            colour = p.steps[(c.elapsed / p.frames_per_step) % p.step_count];
        else
            colour = c.colour;
    }
    // Hidden channels age as well, so a covered request ends on time instead of resuming later.
    // Ageing after the choice lets a new request show its first step.
    for (Channel& c : s.ch)
        if (c.frames > 0) c.elapsed += ticks;
    uint32_t out = 0;
    for (int b = 0; b < 3; ++b)
        if (colour & (1 << b)) out |= bits[b];
    return out;
}

// Renews the short requests that hold the grip lamp, then runs the three sequencers and adds their
// bits to out_bits. The requests last one frame, so they must be made again in each update and
// before the sequencers run.
void info_lamp_requests(int ticks) {
    info_lamp_request(-1, 16, 4, 1);  // the grip lamp held green
    const uint32_t b = stick_buttons();
    // A new flash starts only once the last has run out, so a held button flashes again and again.
    // Bits 0x100 and 0x200 give white (7); 0x400 alone gives blue (1).
    if (g.flash_timer <= 0 && (b & 0x700)) {
        g.flash_colour = (b & 0x300) ? 7 : 1;
        g.flash_timer = frames_of(0.4f);
    }
    if (g.flash_timer > 0) {
        g.flash_timer -= ticks;
        // Pattern 1 sits on channel 3 and the steady green on channel 4, so the flash covers the
        // green and the green returns when it ends.
        info_lamp_request(g.flash_colour, 1, 4, 1);
    }
    for (int l = 0; l < 3; ++l) g.out_bits |= info_lamp_sequencer(g.seq[l], kLampBits[l], ticks);
}

// Drives the two board lamps by command, apart from the output word, and sends a command only when
// a lamp changes state.
void board_lamps() {
    const uint32_t fps = uint32_t(hud_frame_rate());
    // At 60 frames a second the period is 12 and the lit part 6: lamp 2 is on for ticks 0 to 5 and
    // off for 6 to 11. The minimum of 1 keeps the modulo from dividing by zero at very low rates.
    const uint32_t period2 = std::max(1u, uint32_t(fps * 0.2f)), on2 = uint32_t(fps * 0.1f);
    const bool lamp2 = g.ticks % period2 < on2;
    bool lamp1 = false;
    // Lamp 1 blinks only after the panel has gone untouched for more than a second. At 60 frames a
    // second a step is 7 frames, so it is lit for 14 frames and dark for 14.
    if (touch_idle_frames() > int(fps)) {
        static const char kPattern[] = "1100110011001100";
        const uint32_t step = std::max(1u, uint32_t(fps * 0.125f));
        lamp1 = kPattern[(g.ticks / step) % 16] == '1';
    }
    auto send = [](uint32_t cmd) { board_led_set(cmd); };
    // Bit 7 is clear after init, so both lamps are sent once whatever their state, which brings
    // the board into line with lamp_state.
    const bool first = !(g.lamp_state & 0x80);
    // Commands 1 and 2 switch lamp 1 on and off, 4 and 8 do the same for lamp 2.
    if (first || lamp1 != bool(g.lamp_state & 1)) send(lamp1 ? 1 : 2);
    if (first || lamp2 != bool(g.lamp_state & 2)) send(lamp2 ? 4 : 8);
    g.lamp_state = 0x80 | (lamp1 ? 1u : 0u) | (lamp2 ? 2u : 0u);
}

// The credit panel's slots, in the order of the layout's table.
enum {
    // These values index g.credit and are also the bit numbers reported by
    // info_overlay_credit_slots, so moving an entry changes what callers of that function see.
    CS_FRAME, CS_STOP, CS_BONUS, CS_BONUS_GET, CS_LIMIT, CS_NO_CREDIT, CS_ADD_STOP, CS_NO_BUY, CS_BASE, CS_TXT,
    CS_BASE_BLACK, CS_BUTTON, CS_BUTTON_EF, CS_BUTTON_BLACK
};

bool play_possible() { return closing_notice_allows_play() && !hud_error_pending(); }

// Set up and not played to its end.
bool up(AetObj* const* slot) { return aet_obj_is_active(slot) && !aet_obj_is_finished(slot); }

// A steady slot: looped in while `on`, stopped when not.
void steady(AetObj** slot, uint32_t layout, const char* comp, bool on, float priority) {
    // Starting only a slot that is not up keeps the loop from being rewound in every update. A
    // slot that has played to its end counts as not up and is started again.
    const bool up = ::up(slot);
    if (on && !up) hud_loop_in(slot, layout, comp, priority);
    if (!on && up) aet_obj_stop(slot);
}

// Keeps the two touch regions in step with the panel. A region that could not be created stays
// null and is tried again in the next update; group and attributes are set only at creation.
void credit_regions(bool on) {
    static const char* const kNames[2] = {"t_base", "t_gp_button"};
    for (int i = 0; i < 2; ++i) {
        if (on && !g.regions[i]) {
            if (touch_region_create(&g.regions[i], INFO_CREDIT_LAYOUT, kNames[i]) && g.regions[i]) {
                g.regions[i]->group = 0x8000;
                g.regions[i]->attr |= 0x80;
            }
        } else if (!on && g.regions[i]) {
            touch_region_destroy(&g.regions[i]);
        }
    }
}

// Works from the current figures each time and acts on differences from what was last set. Texts
// are refreshed even while the panel is hidden; touches and the smaller slots are handled only
// while it is shown.
void credit_panel() {
    const int points = game_points();
    // In mode 7 the panel appears only if the player still holds points; in mode 8 it appears even
    // at zero.
    bool shown = g.mode == 8 || (g.mode == 7 && points > 0);
    if (!g.panel || !g.display) shown = false;
    // The panel is drawn over the screens outside the battle: in a battle the top bar's gap
    // is the battle HUD's clock.
    if (find_task_by_uid(kBattleHudTaskId)) shown = false;  // remembered until the task list changes
    // This flag also gates info_overlay_press, so a GP press counts only while purchases are open.
    g.purchase = shown && g.mode == 8 && hud_gp_purchase_allowed() && play_possible();
    // The GP warning: its loop runs while 0 < points <= 30.
    const bool warn = shown && points > 0 && points <= 30;
    // The loop is started and stopped on the change of state only; starting it in each update
    // would overwrite the handle needed to stop it.
    if (warn && !g.warning_on) g.gp_warning = hud_cue_loop_start(INFO_GP_WARNING_CUE);
    if (!warn && g.warning_on) hud_cue_loop_stop(g.gp_warning);
    g.warning_on = warn;
    // The frame slot stands for the whole panel: while it is active the rest counts as built. The
    // base and the text get their callbacks again after each setup, and the remembered states are
    // reset so that the code below applies them to the new objects.
    if (shown && !aet_obj_is_active(&g.credit[CS_FRAME])) {
        hud_loop_in(&g.credit[CS_FRAME], INFO_CREDIT_LAYOUT, "st_credit", 24.0f);
        aet_obj_setup_segment(INFO_CREDIT_LAYOUT, 0, &g.credit[CS_BASE], "base", nullptr, "loop_st", 24.0f);
        aet_node_set_callback("gp_DM", &g.credit[CS_BASE], aet_node_text_callback, uintptr_t(g.gp_text));
        aet_obj_setup_comp(INFO_CREDIT_LAYOUT, 0, &g.credit[CS_TXT], "txt", 24.0f);
        aet_node_set_callback("credit_DM", &g.credit[CS_TXT], aet_node_text_callback, uintptr_t(g.credit_text));
        g.credit_txt_mode = -1;
        g.button_on = -1;
        g.warning_shown = false;
    } else if (!shown && aet_obj_is_active(&g.credit[CS_FRAME])) {
        for (AetObj*& o : g.credit) aet_obj_stop(&o);
    }
    credit_regions(shown);
    // Clamping to 9999 keeps the text at four digits; 250 points read "0250".
    const int gp = std::clamp(points, 0, 9999);
    if (gp != g.gp_figure) {
        std::snprintf(g.gp_text, sizeof g.gp_text, "%04d", gp);
        g.gp_figure = gp;
    }
    const KuCreditState cr = kulib_credit();
    const int credits = std::clamp(::credits(), 0, 99);
    const int cpc = cr.coins_per_credit;
    // Coins and the rate show only when a credit takes more than one coin.
    const int figures[3] = {credits, cpc == 1 ? -1 : std::clamp(int(cr.coins), 0, 99), cpc == 1 ? -1 : std::clamp(cpc, 0, 99)};
    // With 3 credits, 1 coin and 2 coins a credit the text is "3 1:2"; at one coin a credit it is
    // just "3". The -1 entries then keep the coin count from causing a rewrite.
    if (std::memcmp(figures, g.credit_figures, sizeof figures) != 0) {
        if (cpc == 1)
            std::snprintf(g.credit_text, sizeof g.credit_text, "%d", credits);
        else
            std::snprintf(g.credit_text, sizeof g.credit_text, "%d %d:%d", figures[0], figures[1], figures[2]);
        std::memcpy(g.credit_figures, figures, sizeof figures);
    }
    if (!shown) {
        g.warning_shown = false;
        return;
    }
    // Touches: the base raises the bonus request, the GP button is a press.
    if (hud_region_completed(g.regions[0])) info_overlay_press(0);
    if (hud_region_completed(g.regions[1])) info_overlay_press(1);
    // The base stands at "loop_st"; while the warning runs it plays on to the end.
    if (warn != g.warning_shown) {
        if (warn)
            aet_obj_set_segment(&g.credit[CS_BASE], "loop_st", nullptr);
        else
            aet_obj_set_segment(&g.credit[CS_BASE], nullptr, "loop_st");
    }
    g.warning_shown = warn;
    // "stop" loops while purchases are closed and plays out when they open.
    if (!g.purchase && !up(&g.credit[CS_STOP])) hud_loop_in(&g.credit[CS_STOP], INFO_CREDIT_LAYOUT, "stop", 24.0f);
    // Only a slot that still loops is told to play out. If purchases close again meanwhile, the
    // loop starts anew once that play-out has finished.
    if (g.purchase && up(&g.credit[CS_STOP]) && (g.credit[CS_STOP]->flags & AET_OBJ_LOOP))
        hud_play_out(&g.credit[CS_STOP]);
    // The bonus shows only when the cabinet's price option is set as well; without it the request
    // stays stored and nothing appears.
    const bool bonus = price_set_option() && g.bonus_request;
    const int bonus_figure = std::clamp(bonus_count(), 0, 9);
    if (bonus_figure != g.bonus_figure) {
        std::snprintf(g.bonus_text, sizeof g.bonus_text, "%d", bonus_figure);
        g.bonus_figure = bonus_figure;
    }
    // The callback is bound again after each start because the setup gives the slot a new
    // composition.
    if (bonus && !up(&g.credit[CS_BONUS])) {
        hud_loop_in(&g.credit[CS_BONUS], INFO_CREDIT_LAYOUT, "bonus", 24.0f);
        aet_node_set_callback("01_DM", &g.credit[CS_BONUS], aet_node_text_callback, uintptr_t(g.bonus_text));
    } else if (!bonus) {
        aet_obj_stop(&g.credit[CS_BONUS]);
    }
    steady(&g.credit[CS_ADD_STOP], INFO_CREDIT_LAYOUT, "add_stop", !hud_gp_purchase_allowed(), 24.0f);
    steady(&g.credit[CS_NO_BUY], INFO_CREDIT_LAYOUT, "no_buy", !play_possible(), 24.0f);
    // The credit text: rewound while the credit system's mode byte is 1, else held on "credit".
    const int txt_mode = cr.mode == 1 ? 1 : 0;
    if (txt_mode != g.credit_txt_mode) {
        g.credit_txt_mode = txt_mode;
        if (txt_mode)
            aet_obj_restart(&g.credit[CS_TXT]);
        else
            aet_obj_set_segment_loop(&g.credit[CS_TXT], "credit", nullptr, "credit", nullptr);
    }
    steady(&g.credit[CS_BASE_BLACK], INFO_CREDIT_LAYOUT, "base_black", !g.purchase, 24.0f);
    // The button is swapped only when affordability changes. The lit button loops, while the unlit
    // one is set up to play once.
    const int on = gp_cost_affordable(4) ? 1 : 0;
    if (on != g.button_on) {
        g.button_on = on;
        if (on)
            hud_loop_in(&g.credit[CS_BUTTON], INFO_CREDIT_LAYOUT, "button_on", 24.0f);
        else
            aet_obj_setup_comp(INFO_CREDIT_LAYOUT, 0, &g.credit[CS_BUTTON], "button_off", 24.0f);
    }
    // The dark cover is lifted only when purchases are open and the cost can be met; either one
    // alone leaves it on.
    steady(&g.credit[CS_BUTTON_BLACK], INFO_CREDIT_LAYOUT, "button_black", !(g.purchase && on), 24.0f);
}

// The current player's meter: no player-data field holds it yet, the overlay keeps it.
float& meter_value() { return g.own_meter; }
float& meter_pending() { return g.own_pending; }
int meter_max() { return g.meter_max; }

// place is the digit's index, 0 for hundreds to 2 for units. Anything else returns false without
// touching g.digits.
bool digit_cb(SprDraw* sprite, uintptr_t place) {
    return place < 3 && aet_node_text_callback(sprite, uintptr_t(g.digits[place]));
}

// The nine nodes are three sets of the same three digits, so i % 3 gives each node its place: node
// 4, "NM_B2_DM", shows the tens.
void meter_bind(AetObj** slot) {
    static const char* const kNodes[9] = {"NM_A_DM", "NM_B_DM", "NM_C_DM", "NM_A2_DM", "NM_B2_DM",
                                          "NM_C2_DM", "NM_AF_DM", "NM_BF_DM", "NM_CF_DM"};
    for (int i = 0; i < 9; ++i) aet_node_set_callback(kNodes[i], slot, digit_cb, uintptr_t(i % 3));
}

// Turns the meter value into digits, chooses the animations and carries out a waiting raise. It
// updates its own slots at the end, unlike the credit slots. While the panel is off a waiting
// raise is kept, not dropped.
void meter_panel() {
    float& m = meter_value();
    float& pending = meter_pending();
    const float max = float(meter_max());
    const bool on = g.mode == 8 && g.meter_show;
    if (!on) {
        for (AetObj*& o : g.meter) aet_obj_stop(&o);
        return;
    }
    // Hundreds, tens and units of min(m, 999), leading zeros blank.
    const int v = std::clamp(int(m), 0, 999);
    // 47 gives 0, 4, 7 and shows as blank, 4, 7; 305 keeps its middle zero because the hundreds
    // are not zero. The units are never blanked, so an empty meter reads 0.
    const int d[3] = {v / 100, v / 10 % 10, v % 10};
    for (int i = 0; i < 3; ++i) {
        const bool blank = (i == 0 && d[0] == 0) || (i == 1 && d[0] == 0 && d[1] == 0);
        g.digits[i][0] = blank ? '\0' : char('0' + d[i]);
        g.digits[i][1] = '\0';
    }
    // A maximum of 0 means none is set, and the meter then never counts as full.
    const bool full = max > 0 && m >= max;
    // The base is set up again only when it is missing or fullness changes: below full it plays up
    // to "loop_st", at full it plays from there on. The digits must be bound after each setup.
    if (!aet_obj_is_active(&g.meter[0]) || full != g.meter_full) {
        g.meter_full = full;
        aet_obj_setup_segment(INFO_METER_LAYOUT, 0, &g.meter[0], "base", full ? "loop_st" : nullptr, full ? nullptr : "loop_st", 20.0f);
        meter_bind(&g.meter[0]);
    }
    // If an earlier "up" is still playing, the new request waits for it to finish, because
    // meter_added is still set from the earlier raise.
    if (g.meter_up && !up(&g.meter[1])) {
        aet_obj_setup_comp(INFO_METER_LAYOUT, 0, &g.meter[1], "up", 20.0f);
        meter_bind(&g.meter[1]);
        g.meter_added = false;
    }
    // The amount is added when the animation reaches frame 50, not when it is asked for. With 90
    // on the meter, 20 pending and a maximum of 100 the result is 100 and the surplus is dropped.
    // The digits were built above, so the new value shows from the next update.
    if (g.meter_up && !g.meter_added && g.meter[1] && g.meter[1]->head >= 50.0f) {
        m = max > 0 ? std::min(m + pending, max) : m + pending;
        pending = 0;
        g.meter_added = true;
        g.meter_up = false;
        hud_cue(INFO_METER_UP_CUE);
    }
    // The caution covers values above 0 up to 10 and the filter takes over at 0 or less, so the
    // two never run together.
    steady(&g.meter[2], INFO_METER_LAYOUT, "caution", g.caution && m > 0 && m <= 10, 20.0f);
    steady(&g.meter[3], INFO_METER_LAYOUT, "filter", m <= 0, 20.0f);
    for (AetObj* o : g.meter) aet_obj_update(o);
}

// Counts the bytes that are not continuation bytes (10xxxxxx), which is one per character: a
// two-byte letter counts once.
int utf8_chars(const std::string& s) {
    int n = 0;
    for (unsigned char c : s) n += (c & 0xC0) != 0x80;
    return n;
}

void ticker_update(int ticks) {
    const char* news = hud_imports().news_text();
    const std::string offer = news ? news : "";
    // Empty news leaves the last text scrolling, and an unchanged text is not taken again, which
    // would send it back to the right edge.
    if (!offer.empty() && offer != g.ticker_src) {
        g.ticker_src = offer;
        std::string flat;
        for (char c : offer)
            if (c != '\n' && c != '\r') flat += c;
        // The cap is in bytes and comes after line breaks are removed, so those do not use up
        // room. It also bounds what goes into the expansion buffer; if the expansion reports
        // failure, the flat text is used.
        if (flat.size() > 395) flat.resize(395);
        char out[1024];
        g.ticker = txt_expand_codes(flat.c_str(), out, int(sizeof out)) == 0 ? out : flat;
        g.ticker_x = screen_width();
    }
    if (g.ticker.empty()) return;
    // Scaling by the elapsed frames keeps the speed at two pixels a frame when an update covers
    // several frames.
    g.ticker_x -= 2.0f * float(ticks);
    // Passed: its whole width (20-pixel cells) has left the screen's left edge.
    if (g.ticker_x < -20.0f * float(utf8_chars(g.ticker))) g.ticker_x = screen_width();
}

void status_icons_update() {
    // Modes 7 and 8 count as possible even when a new play could not be started.
    const bool possible = play_possible() || g.mode == 7 || g.mode == 8;
    g.icons[0] = hud_imports().net_linked() ? 0x200DB : 0x200D8;
    g.icons[1] = hud_imports().net_battle_possible() && possible && !(game_flow().flags & cflag::NET_ABORT)
                     ? 0x200D7
                     : 0x200D6;
    const int level = hud_imports().title_link_level();
    // The closing notice is tested again here because modes 7 and 8 pass the test above without
    // it.
    g.icons[2] = level >= 1 && level <= 3 && possible && closing_notice_allows_play() ? 0x200D5 : 0x200D4;
}

void status_icons_draw() {
    if (debug_screen_count() > 0) return;
    static const float kPos[3][2] = {{984, 6}, {984, 31}, {955, 6}};
    for (int i = 0; i < 3; ++i) {
        SprDraw d;
        spr_draw_init(&d);
        d.sprite_id = g.icons[i];
        d.pos[0] = kPos[i][0];
        d.pos[1] = kPos[i][1];
        d.priority = 24.0f;
        spr_draw(&d);
    }
}

// The volume window's icon: four steps by volume.
int volume_icon(int v) { return v < 1 ? 0 : v < 15 ? 1 : v < 30 ? 2 : 3; }

bool volume_visible() {
    return volume_allowed() && ((g.mode >= 3 && g.mode <= 8) || g.mode == 17);
}

// Visibility and blocking are separate: blocking takes the touch regions away but leaves the
// button on screen under its filter, while an invisible window is closed outright.
void volume_window() {
    const bool visible = volume_visible();
    const bool blocked = volume_blocked();
    static const char* const kRegions[3] = {"t_volume", "t_volume_plus", "t_volume_minus"};
    for (int i = 0; i < 3; ++i) {
        // The button's region exists whenever the button can be used; plus and minus get theirs
        // only while the window is open.
        const bool want = visible && !blocked && (i == 0 || g.volume_open);
        if (want && !g.vol_regions[i]) {
            if (touch_region_create(&g.vol_regions[i], INFO_VOLUME_LAYOUT, kRegions[i]) && g.vol_regions[i])
                g.vol_regions[i]->group = 0x8000;
        } else if (!want && g.vol_regions[i]) {
            touch_region_destroy(&g.vol_regions[i]);
        }
    }
    if (!visible && g.volume_open) info_volume_close();
    if (hud_region_completed(g.vol_regions[0])) {
        if (g.volume_open) {
            info_volume_close();
            // Opening plays this cue inside info_volume_open, so only the closing branch needs to
            // play it here.
            hud_cue(0x100CE);
        } else {
            info_volume_open();
        }
    }
    if (g.volume_open) {
        // These follow the held state, not a completed touch, so that keeping a finger on the
        // button repeats the step.
        const bool plus = g.vol_regions[1] && (g.vol_regions[1]->state & TOUCH_HELD_INSIDE);
        const bool minus = g.vol_regions[2] && (g.vol_regions[2]->state & TOUCH_HELD_INSIDE);
        if (plus || minus) info_volume_buttons(plus, minus);
        else info_volume_buttons(false, false);
        // idle is set back to 0 while plus or minus is held, so the five seconds run from the last
        // press. The call with both false above ends the current hold.
        if (++g.idle >= hud_frames(5.0f)) info_volume_close();
    }
    // Volume 0 reads "OFF" and 7 reads "007".
    if (g.volume != g.vol_figure) {
        if (g.volume == 0)
            std::snprintf(g.vol_text, sizeof g.vol_text, "OFF");
        else
            std::snprintf(g.vol_text, sizeof g.vol_text, "%03d", g.volume);
        g.vol_figure = g.volume;
    }
    steady(&g.vol[0], INFO_VOLUME_LAYOUT, "btn_volume", visible, 24.0f);
    // The icon's steps lie ten frames apart: a volume of 20 is step 2 and holds the node at frame
    // 20.
    if (visible) aet_node_set_frame(&g.vol[0], "icon_DM", float(volume_icon(g.volume)) * 10.0f);
    const bool open = visible && g.volume_open;
    if (open && !up(&g.vol[1])) {
        hud_loop_in(&g.vol[1], INFO_VOLUME_LAYOUT, "opt_win_volume2", 24.0f);
        aet_node_set_callback("vol_level_DM", &g.vol[1], aet_node_text_callback, uintptr_t(g.vol_text));
    } else if (!open) {
        aet_obj_stop(&g.vol[1]);
    }
    steady(&g.vol[2], INFO_VOLUME_LAYOUT, "btn_plus", open, 24.0f);
    steady(&g.vol[3], INFO_VOLUME_LAYOUT, "btn_minus", open, 24.0f);
    steady(&g.vol[4], INFO_VOLUME_LAYOUT, "btn_volume_filter", visible && blocked, 24.0f);
    for (AetObj* o : g.vol) aet_obj_update(o);
}

// Times how long certain button combinations are held and turns that into the display flags that
// debug_draw reads.
void debug_flags(int ticks) {
    const uint32_t grip = grip_buttons();
    const uint32_t stick = stick_buttons();
    const bool combo = (grip & 0x400) && (stick & 0x200) && (stick & 0x400) && !(stick & 0x100);
    const int three = hud_frames(3.0f);
    g.dbg_hold = combo ? g.dbg_hold + ticks : 0;
    // From 3 to 30 seconds of holding, the timer is topped up to three seconds. After release, or
    // past 30 seconds, it runs down, so the lines stay a little longer.
    if (combo && g.dbg_hold >= three && g.dbg_hold < hud_frames(30.0f))
        g.dbg_show = three;
    else if (g.dbg_show > 0)
        g.dbg_show -= ticks;
    // dbg_toggled lets the step happen once per hold; releasing any of the buttons clears it
    // together with the count.
    if (combo && g.dbg_hold >= three && (grip & 0x200)) {
        g.dbg_b_hold += ticks;
        if (g.dbg_b_hold >= hud_frames(2.0f) && !g.dbg_toggled) {
            g.dbg_toggled = true;  // no download status page to toggle yet
        }
    } else {
        g.dbg_b_hold = 0;
        g.dbg_toggled = false;
    }
    g.dbg_c_hold = (grip & 0x400) ? g.dbg_c_hold + ticks : 0;
    const int um = user_mode();
    g.dbg_net = (um == 1 || um == 2) && g.dbg_c_hold > hud_frames(10.0f) && g.mode >= 3 && g.mode <= 6 &&
                (grip & 0x800) && (stick & 0x200) && (stick & 0x400);
}

void debug_draw() {
    const bool modes = (g.mode >= 1 && g.mode <= 6) || g.mode == 14;
    if (g.dbg_show <= 0 || !modes) return;
    const int um = user_mode();
    const uint32_t colour = (um == 1 || um == 2)                    ? 0xFFFF0000u
                                                       : 0xFFCCCCCCu;
    const VersionInfo& v = version_info();
    txt_reset(1);
    txt_set_priority(24.0f);
    txt_locate(8, 8);
    txt_set_color(colour);
    txt_printf("%X\n", unsigned(um) & 0xF);
    txt_set_color(0xFFCCCCCCu);
    txt_printf("%s.%d(%d) [%s]\n", "5.7.1", int(v.build_number), int(v.revision), "2017-11-06 11:43:49");
    if (g.dbg_net) txt_printf("NET %d\n", hud_imports().net_linked() ? 1 : 0);
}

void task_init(void*) { info_overlay_init(); }
void task_update(void*) { info_overlay_update(); }
void task_exit(void*) { info_overlay_exit(); }
void task_draw(void*) { info_overlay_draw(); }

}  // namespace


void info_overlay_open() {
    hud_task_open_now(INFO_OVERLAY_TASK, 7, task_init, task_update, task_exit, task_draw);
}
void info_overlay_task_open() { info_overlay_open(); }
void info_overlay_close() {
    if (g.open) info_overlay_exit();
}

// Leaving first releases the objects of an earlier run; assigning a fresh struct over them would
// lose the only pointers to them.
void info_overlay_init() {
    info_overlay_exit();
    g = InfoOverlayWork{};
    g.open = true;
    for (AetObj*& o : g.credit) o = aet_obj_create();
    for (AetObj*& o : g.meter) o = aet_obj_create();
    for (AetObj*& o : g.vol) o = aet_obj_create();
    for (AetObj*& o : g.backs) o = aet_obj_create();
    g.ticker_slot = aet_obj_create();
    const uint32_t backs[2] = {INFO_BACK_LAYOUT_1, INFO_BACK_LAYOUT_2};
    for (int i = 0; i < 2; ++i)
        if (aet_obj_setup_id(&g.backs[i], backs[i], 24.0f)) g.backs[i]->flags |= AET_OBJ_LOOP;
    info_board_init();
}

// Does nothing when the overlay is not open, so it can be called twice. The slots and regions are
// released before open is cleared.
void info_overlay_exit() {
    if (!g.open) return;
    hud_cue_loop_stop(g.gp_warning);
    for (AetObj*& o : g.credit) aet_obj_release(&o);
    for (AetObj*& o : g.meter) aet_obj_release(&o);
    for (AetObj*& o : g.vol) aet_obj_release(&o);
    for (AetObj*& o : g.backs) aet_obj_release(&o);
    aet_obj_release(&g.ticker_slot);
    for (TouchRegion*& r : g.regions) touch_region_destroy(&r);
    for (TouchRegion*& r : g.vol_regions) touch_region_destroy(&r);
    info_board_exit();
    // Lamps and the coin acceptance the overlay set are taken back.
    uint32_t& w = cabinet_output_word();
    // Only bits the overlay itself published are cleared; bits set by others in the shared word
    // stay.
    w &= ~g.published;
    g.published = 0;
    g.open = false;
}

// Reads the mode once, decides on coins, runs each panel and lamp, and only then merges out_bits
// into the cabinet word. Whatever adds to out_bits has to run between its reset and that merge.
void info_overlay_update() {
    if (!g.open) return;
    g.mode = sysmode_state().mode;
    const int ticks = hud_frames_elapsed();
    g.ticks += uint32_t(ticks);
    g.current_request = g.request;
    g.request = 0;
    g.mark = 0;
    g.out_bits = 0;
    // Coins start from the closing notice's answer and each later test can only withdraw them.
    // With a limit of 99, for example, coins are refused from 99 credits on.
    bool coin = closing_notice_allows_play();
    const int credits = ::credits();
    const KuCreditState cr = kulib_credit();
    if (hud_error_pending()) coin = false;
    if (credits >= int(cr.limit)) coin = false;
    if (cr.mode == 1) coin = false;
    if (g.mode == 8 && !hud_gp_purchase_allowed()) coin = false;
    if (g.mode != 8) {
        // A limit of 0 means that no such limit applies.
        const int limit = purchase_limit_credits();
        if (limit > 0 && credits >= limit) coin = false;
    }
    if (coin) g.out_bits |= INFO_OUT_COIN;
    board_lamps();
    credit_panel();
    // The slots are advanced after credit_panel, so one started in this update already moves in
    // it.
    for (AetObj* o : g.credit) aet_obj_update(o);
    meter_panel();
    info_lamp_requests(ticks);
    volume_window();
    ticker_update(ticks);
    debug_flags(ticks);
    status_icons_update();
    info_board_update(g.mode, ticks, float(ticks) / hud_frame_rate());
    // Zeroing the bits here, before the merge, makes it clear everything published earlier, coin
    // acceptance included.
    if (g.mode == 13 || outputs_suppressed()) g.out_bits = 0;
    uint32_t& w = cabinet_output_word();
    // Drops the bits published last time but not wanted now, then sets the wanted ones. With
    // published 0110 and out_bits 0011, bit 0100 is cleared and 0011 is set; bits never published
    // are untouched.
    w = (w & ~(g.published & ~g.out_bits)) | g.out_bits;
    g.published = g.out_bits;
    for (AetObj* o : g.backs) aet_obj_update(o);
}

void info_overlay_draw() {
    if (!g.open) return;
    // Modes 3 to 6 show the icons and, while no play session is open, the ticker and board too.
    // The other modes listed below get the icons alone.
    if (g.mode >= 3 && g.mode <= 6) {
        status_icons_draw();
        if (!pdata_session_open()) {
            if (!g.ticker.empty()) {
                // An outline font: a news line reads as set text, not as a row of cells.
                txt_reset(INFO_TICKER_FONT);
                txt_set_size(INFO_TICKER_SIZE, INFO_TICKER_SIZE);
                txt_set_priority(21.0f);
                txt_set_color(0xFFFFFFFFu);
                txt_locate(g.ticker_x, screen_height() - float(INFO_TICKER_FROM_BOTTOM));
                txt_print(g.ticker.c_str());
            }
            info_board_draw();
            if (play_possible() && !info_overlay_is_busy() && g.backs[0] && g.backs[0]->flags) aet_obj_draw(g.backs[0]);
        }
    } else if ((g.mode >= 7 && g.mode <= 10) || g.mode == 17) {
        status_icons_draw();
    }
    // Both flags are tested again here because their setters can run after the update; hiding then
    // works without waiting for the slots to be stopped.
    if (g.panel && g.display && debug_screen_count() == 0)
        for (AetObj* o : g.credit)
            if (o && o->flags) aet_obj_draw(o);
    for (AetObj* o : g.meter)
        if (o && o->flags) aet_obj_draw(o);
    for (AetObj* o : g.vol)
        if (o && o->flags) aet_obj_draw(o);
    debug_draw();
}

void info_meter_show(bool on) { g.meter_show = on; }
// Clearing the caution also cancels a waiting raise, but the pending amount is kept.
void info_meter_set_caution(uint8_t b) {
    g.caution = b;
    if (!b) g.meter_up = false;
}
// Refuses when the meter has reached its maximum or nothing is pending. The amount itself is added
// later, by meter_panel.
bool info_meter_request_up() {
    const float max = float(meter_max());
    if (!(meter_value() < max) || !(meter_pending() > 0)) return false;
    g.meter_up = true;
    return true;
}

void version_banner_draw() {
    txt_reset(0);
    txt_set_size(12, 12);
    txt_set_color(0xFFE0E0E0u);
    txt_printf("[ %s ]\n", "STEEL HARROW");
    txt_printf("VERSION  %s\n", version_title_text());
    txt_set_color(0xFF404040u);
    txt_printf("ZARN %s\n", version_game_text());
}

// Only modes 0 and 1 print the number, with at least two digits, so 5 reads "05". A null name
// prints as an empty one.
void option_user_draw(const char* name, int mode, int number) {
    if (!name) name = "";
    if (mode == 0 || mode == 1)
        txt_printf("%s: %02d ", name, number);
    else
        txt_printf("%s ", name);
}

// Handles a touch on the base (0) or on the GP button (any other value). For the button the points
// limit is tested first, then the credit; only when both pass is the press stored.
void info_overlay_press(int region) {
    if (!g.open) return;
    if (region == 0) {
        g.bonus_request = 1;
        return;
    }
    if (!g.purchase) return;
    const int points = game_points();
    const int limit = closing_notice_gp_limit();
    // 3000 points is the fixed ceiling, and a closing limit above 0 can lower it: with a limit of
    // 1000, a player holding 1200 gets the "limit" notice.
    if (points >= 3000 || (limit > 0 && points >= limit))
        aet_obj_setup_comp(INFO_CREDIT_LAYOUT, 0, &g.credit[CS_LIMIT], "limit", 24.0f);
    else if (hud_gp_credit_state() != 2)
        aet_obj_setup_comp(INFO_CREDIT_LAYOUT, 0, &g.credit[CS_NO_CREDIT], "no_credit", 24.0f);
    else
        g.gp_pressed = true;
}

// The values are stored as given; limits are applied only when the meter is shown or raised.
void info_meter_set(float value, float pending, int maximum) {
    g.own_meter = value;
    g.own_pending = pending;
    g.meter_max = maximum;
}
float info_meter_value() { return g.own_meter; }
float info_meter_pending() { return g.own_pending; }

// Reading clears the press, so it is taken once; several presses before a read count as one.
bool info_overlay_take_gp_press() {
    const bool pressed = g.gp_pressed;
    g.gp_pressed = false;
    return pressed;
}

// Bit i stands for slot i of the credit enum: frame (0) and base (8) alone give 0x101.
uint32_t info_overlay_credit_slots() {
    uint32_t bits = 0;
    for (int i = 0; i < 14; ++i)
        if (up(&g.credit[i])) bits |= 1u << i;
    return bits;
}
uint32_t info_overlay_meter_slots() {
    uint32_t bits = 0;
    for (int i = 0; i < 4; ++i)
        if (up(&g.meter[i])) bits |= 1u << i;
    return bits;
}
// Blank digits become spaces, so 47 reads " 47". The buffer is static and the next call overwrites
// it.
const char* info_overlay_meter_digits() {
    static char b[4];
    for (int i = 0; i < 3; ++i) b[i] = g.digits[i][0] ? g.digits[i][0] : ' ';
    b[3] = 0;
    return b;
}
const std::string& info_overlay_ticker() { return g.ticker; }
float info_overlay_ticker_x() { return g.ticker_x; }
bool info_overlay_debug_lines() { return g.dbg_show > 0; }
const char* info_overlay_volume_text() { return g.vol_text; }
uint32_t info_overlay_status_icon(int i) { return i >= 0 && i < 3 ? g.icons[i] : 0; }

bool info_overlay_exists() { return g.open; }
// Returns null when the overlay is closed or the index is out of range. The pointer leads into the
// overlay's own storage, whose contents init resets.
InfoMessageEntry* info_overlay_entry(int entry) {
    return g.open && entry >= 0 && entry < INFO_MESSAGE_ENTRIES ? &g.messages[entry] : nullptr;
}
InfoEntryRecord* info_overlay_record(int bank, int index) {
    if (!g.open || bank < 0 || bank >= INFO_ENTRY_BANKS || index < 0 || index >= INFO_ENTRY_RECORDS) return nullptr;
    return &g.records[bank][index];
}
bool info_overlay_is_busy() { return false; }
void info_overlay_set_panel(uint8_t b) { g.panel = b; }
void info_overlay_set_bonus(uint8_t b) { g.bonus = b; }
uint8_t info_overlay_get_bonus() { return g.bonus; }
void info_overlay_flash_gp_button() {
    // Slot 12 is CS_BUTTON_EF.
    if (g.open) aet_obj_setup_comp(INFO_CREDIT_LAYOUT, 0, &g.credit[12], "button_ef", 24.0f);
}
// The request alone brings up the bonus slot in credit_panel; a value adds the one-shot
// "bonus_get", whose two nodes share one text. The value is clamped to 0..99999.
void info_overlay_show_bonus(bool with_value, int value) {
    g.bonus_request = 1;
    if (with_value && g.open) {
        std::snprintf(g.bonus_value, sizeof g.bonus_value, "%d", std::clamp(value, 0, 99999));
        aet_obj_setup_comp(INFO_CREDIT_LAYOUT, 0, &g.credit[CS_BONUS_GET], "bonus_get", 24.0f);
        for (const char* n : {"point_L_DM", "point_N_DM"})
            aet_node_set_callback(n, &g.credit[CS_BONUS_GET], aet_node_text_callback, uintptr_t(g.bonus_value));
    }
}
// The mark lasts until the next update clears it.
InfoOverlayWork* info_overlay_touch() {
    if (!g.open) return nullptr;
    g.mark = 1;
    return &g;
}
// Asking for the work also sets the display byte: passing 0 hides the credit block, any other
// value lets it show.
InfoOverlayWork* info_overlay_get(uint8_t mode) {
    if (!g.open) return nullptr;
    g.display = mode;
    return &g;
}
void info_overlay_post_request() { g.request = 2; }

// Files a request on the pattern's channel for each lamp named in the mask and returns how many
// lamps took it. A negative colour selects the pattern's default, and out-of-range patterns and
// colours are clamped.
int info_lamp_request(int colour, int pattern, uint32_t lamps, int frames) {
    if (!g.open) return 0;
    pattern = std::clamp(pattern, 0, 16);
    const Pattern& p = kPatterns[pattern];
    if (colour < 0) colour = p.colour;
    colour = std::clamp(colour, 0, 7);
    const int ch = std::clamp(p.channel, 0, 4);
    int n = 0;
    for (int l = 0; l < 3; ++l) {
        if (!(lamps & (1u << l))) continue;
        Channel& c = g.seq[l].ch[ch];
        c.colour = colour;
        c.pattern = pattern;
        // A running request is extended without restarting its steps: at elapsed 10, asking for 60
        // frames sets the end to 70. Otherwise the pattern starts from its first step; a count of
        // 0 or less ends the channel.
        if (c.frames > 0 && c.elapsed < c.frames && frames >= 1) {
            c.frames = frames + c.elapsed;
        } else {
            c.elapsed = 0;
            c.frames = frames;
        }
        ++n;
    }
    return n;
}

// Loads the player's stored volume into the window, 30 if unset, without sending it to the sound
// system or marking it as changed. Resetting hold_frames makes the next press act at once.
bool info_volume_open() {
    if (!g.open || !volume_allowed()) return false;
    int v = stored_volume();
    g.volume = v == 255 ? 30 : std::clamp(v, 0, 70);
    g.volume_open = true;
    g.idle = 0;
    g.hold_frames = 0;
    hud_cue(0x100CE);
    return true;
}
void info_volume_close() { g.volume_open = false; }
bool info_volume_is_open() { return g.open && g.volume_open; }
int info_volume_get() { return g.open ? g.volume : -1; }
// Reading clears the flag, so each change is reported to one caller only.
bool info_volume_changed() {
    const bool c = g.volume_changed;
    g.volume_changed = false;
    return c;
}

// Takes 255 as unset and clamps the rest to 0..70, so the master volume never exceeds 0.7. The
// sound system is set even when the value is unchanged; the return value tells whether it changed.
bool volume_set(int volume) {
    if (volume == 255) volume = 30;
    volume = std::clamp(volume, 0, 70);
    const bool changed = volume != g.volume;
    g.volume = volume;
    g.volume_changed = g.volume_changed || changed;
    snd_set_master_volume(float(volume) * 0.01f);
    return changed;
}

// Steps at once on a new press, then repeats faster the longer it is held. Plus wins when both are
// held.
void info_volume_buttons(bool plus, bool minus) {
    if (!g.volume_open) return;
    if (!plus && !minus) {
        g.hold_frames = 0;
        return;
    }
    g.idle = 0;
    const int step = plus ? 1 : -1;
    if (g.hold_frames == 0) {
        volume_set(g.volume + step);
        g.repeat_interval = frames_of(0.5f);
        g.next_repeat = g.repeat_interval;
    } else if (g.hold_frames >= g.next_repeat) {
        volume_set(g.volume + step);
        // Each gap is 0.6 of the one before, down to a floor of 0.05 seconds. Starting from 30
        // frames with a floor of 3, the gaps are 30, 18, 10, 6 and 3, so steps fall at 0, 30, 48,
        // 58, 64 and 67.
        g.repeat_interval = std::max(frames_of(0.05f), int(float(g.repeat_interval) * 0.6f));
        g.next_repeat = g.hold_frames + g.repeat_interval;
    }
    // Added after the tests, so a new press is seen with a count of 0.
    g.hold_frames += hud_frames_elapsed();
}

// Gives the bits last merged into the cabinet word, not those being gathered during an update.
uint32_t info_overlay_output_bits() { return g.published; }
const char* info_overlay_credit_text() { return g.credit_text; }
bool info_overlay_gp_warning() { return g.warning_on; }
