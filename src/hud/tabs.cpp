// The touch panel's tabs, the sub-monitor ranking window and the option window.
#include "core/gameflow.h"
#include "core/gamerule.h"
#include "hud/tabs.h"

#include <algorithm>
#include <cstdio>

#include "card/card_services.h"
#include "card/pdata.h"
#include "hud/battle_clock.h"
#include "hud/battle_hud.h"
#include "hud/cmd_balloon.h"
#include "hud/cockpit_world.h"
#include "core/frame_clock.h"
#include "hud/hud_imports.h"
#include "hud/overlay_env.h"
#include "sound/cue_ids.h"
#include "ui2d/touch.h"

namespace {
// Turns touches and outside requests into the open bytes of the three tabs, then makes the two
// windows follow them; this one record carries it all. hud_tabs_update settles which tabs are
// open. hud_rank_window_update and hud_options_update compare that with what is shown and open or
// close their window with a cue. The option window answers back through options_visible, so
// hud_options_update has to run between two calls of hud_tabs_update, or a freshly opened options
// tab shuts again.
HudTabs g_tabs;

// The tab index is shared by these four arrays, open_byte, filter_byte, tab_state and tab_regions:
// 0 ranking, 1 chat, 2 options. Reordering one means reordering them all.
const char* const kTabRegions[3] = {"t_rank", "t_chat", "t_opt"};
const char* const kTabOpen[3] = {"btn_rank", "btn_chat", "btn_opt"};
const char* const kTabClosed[3] = {"btn_rank_n", "btn_chat_n", "btn_opt_n"};
const char* const kTabFilter[3] = {"filter_btn_rank", "filter_btn_chat", "filter_btn_opt"};
// Option regions: battle window, chat window, speed plus, speed minus, reverse, hint, cut-in.
const char* const kOptionRegions[7] = {"t_win_battle", "t_win_chat", "t_speed_plus", "t_speed_minus",
                                       "t_reverse",    "t_opt_hinfo", "t_opt_cutin"};

bool busy() {
    return game_cutscene_playing();
}
bool tutorial() { return ckw::tutorial_running(); }
// The one tutorial step in which hud_tabs_update lets the chat tab stay open; in the others it is
// forced shut on each update.
bool tutorial_chat_step() { return hud_imports().tutorial_step() == 583; }
// No sub-monitor screen is built yet: its screen-state counter stays 0 and its ranking
// display has nothing to show or hide.
int sub_screen_state() { return 0; }
void show_ranking(bool) {}
// A finished animation does not count as up, so steady starts it again while its condition holds.
bool up(AetObj* const* s) { return aet_obj_is_active(s) && !aet_obj_is_finished(s); }

// Meant to be called on every update: the layer starts only when it is not already up, so a
// running animation is not thrown back to its beginning, and it stops once the condition drops.
void steady(AetObj** slot, uint32_t layout, const char* comp, bool on, float depth) {
    if (on && !up(slot)) hud_loop_in(slot, layout, comp, depth);
    if (!on && aet_obj_is_active(slot)) aet_obj_stop(slot);
}

// Changes the no-hits bit alone and leaves the region's other attributes. A region that could not
// be created is null and is passed over.
void enable(TouchRegion* r, bool on) {
    if (!r) return;
    if (on)
        r->attr &= ~TOUCH_ATTR_NO_HITS;
    else
        r->attr |= TOUCH_ATTR_NO_HITS;
}

uint8_t& open_byte(int i) { return i == 0 ? g_tabs.rank_open : i == 1 ? g_tabs.chat_open : g_tabs.options_open; }
uint8_t filter_byte(int i) { return i == 0 ? g_tabs.rank_filter : i == 1 ? g_tabs.chat_filter : g_tabs.options_filter; }

char g_speed_text[8];
}  // namespace

HudTabs& hud_tabs() { return g_tabs; }

void hud_tabs_init(BattleHudWork* w) {
    // The old tab objects and regions must go before the record is reset below, or their pointers
    // would be lost.
    hud_tabs_exit(w);
    const uint8_t rank_shown = g_tabs.rank_shown;
    // The option slots and regions belong to hud_options_init and hud_options_exit, so their
    // pointers are carried over the reset; otherwise the live objects could no longer be released.
    AetObj* keep[13];
    std::copy(std::begin(g_tabs.option_slots), std::end(g_tabs.option_slots), keep);
    TouchRegion* keep_regions[7];
    std::copy(std::begin(g_tabs.option_regions), std::end(g_tabs.option_regions), keep_regions);
    g_tabs = HudTabs{};
    std::copy(keep, keep + 13, g_tabs.option_slots);
    std::copy(keep_regions, keep_regions + 7, g_tabs.option_regions);
    // With rank_shown kept and rank_open back at 0, the next hud_rank_window_update still finds a
    // window to close.
    g_tabs.rank_shown = rank_shown;
    g_tabs.tab_depth = 20.0f;
    g_tabs.chat_filter = w && w->rule.battle_kind == kBattleKindSolo ? 1 : 0;
    for (AetObj*& o : g_tabs.tab_slots) o = aet_obj_create();
    if (aet_obj_setup_comp(TABS_LAYOUT, 0, &g_tabs.tab_slots[0], "btn_bg", g_tabs.tab_depth)) aet_obj_pause(&g_tabs.tab_slots[0]);
    for (int i = 0; i < 3; ++i)
        if (touch_region_create(&g_tabs.tab_regions[i], TABS_LAYOUT, kTabRegions[i]) && g_tabs.tab_regions[i])
            g_tabs.tab_regions[i]->group = 0x100;
}

void hud_tabs_update(BattleHudWork* w) {
    if (!w) return;
    const bool b = busy();
    // The values from before this update tell a tab opened just now from one already open; the
    // timeout and the exclusion between chat and options rest on that.
    const uint8_t old_rank = g_tabs.rank_open, old_chat = g_tabs.chat_open, old_options = g_tabs.options_open;
    // Ranking.
    if (hud_region_completed(g_tabs.tab_regions[0])) {
        g_tabs.rank_open ^= 1;
        g_tabs.rank_timer = seconds_to_frames(10.0f);
    }
    // A request overrides a touch from the same update. Opening by request sets the timer to -1,
    // which hud_rank_window_update does not count down, so that window has no time limit; one
    // opened by touch gets ten seconds.
    if (g_tabs.rank_request != 0) {
        g_tabs.rank_open = g_tabs.rank_request > 0;
        if (g_tabs.rank_open) g_tabs.rank_timer = -1;
        g_tabs.rank_request = 0;
    }
    if (b || tutorial() || (g_tabs.rank_open && old_rank && g_tabs.rank_timer == 0)) g_tabs.rank_open = 0;
    // Options.
    if (hud_region_completed(g_tabs.tab_regions[2])) g_tabs.options_open ^= 1;
    // Open since an earlier update while the window is not up: the byte is dropped so that the tab
    // does not stay lit without its window.
    if (g_tabs.options_open && old_options && !g_tabs.options_visible) g_tabs.options_open = 0;
    if (b || tutorial()) g_tabs.options_open = 0;
    // Chat.
    if (hud_region_completed(g_tabs.tab_regions[1]) && !b && !g_tabs.chat_filter) g_tabs.chat_open ^= 1;
    // A request skips the filter and cut-scene checks that a touch on the chat tab has to pass.
    if (g_tabs.chat_request != 0) {
        g_tabs.chat_open = g_tabs.chat_request > 0;
        g_tabs.chat_request = 0;
    }
    // Options opened in this update win over chat: chat is cleared here, so the next test finds it
    // closed and leaves the options alone. When only chat has just opened, that test closes the
    // options instead.
    if ((tutorial() && !tutorial_chat_step()) || hud_chat_off() ||
        (g_tabs.options_open && !old_options))
        g_tabs.chat_open = 0;
    if (g_tabs.chat_open && !old_chat) g_tabs.options_open = 0;
    // Tab buttons and filters.
    for (int i = 0; i < 3; ++i) {
        AetObj** slot = &g_tabs.tab_slots[1 + i];
        const int open = open_byte(i) ? 1 : 0;
        // tab_state is 0 before the first set-up, then 1 for closed or 2 for open, so the layer is
        // set only on a change. With state 1 and open 1, 1 - 1 differs from 1: the open layer
        // starts and the state becomes 2.
        if (g_tabs.tab_state[i] == 0 || g_tabs.tab_state[i] - 1 != open) {
            if (open)
                hud_loop_in(slot, TABS_LAYOUT, kTabOpen[i], g_tabs.tab_depth);
            else
                aet_obj_setup_comp(TABS_LAYOUT, 0, slot, kTabClosed[i], g_tabs.tab_depth);
            g_tabs.tab_state[i] = 1 + open;
        }
        steady(&g_tabs.tab_slots[4 + i], TABS_LAYOUT, kTabFilter[i], filter_byte(i) != 0, g_tabs.tab_depth);
    }
    for (AetObj* o : g_tabs.tab_slots) aet_obj_update(o);
}

void hud_tabs_draw(BattleHudWork*) {
    if (sub_screen_state() > 1 || busy() || ckw::tutorial_silent()) return;
    for (AetObj* o : g_tabs.tab_slots)
        if (o && o->flags) aet_obj_draw(o);
}

void hud_tabs_exit(BattleHudWork*) {
    for (AetObj*& o : g_tabs.tab_slots) aet_obj_release(&o);
    for (TouchRegion*& r : g_tabs.tab_regions) touch_region_destroy(&r);
}

void hud_rank_window_update(BattleHudWork*) {
    if (g_tabs.rank_shown && !g_tabs.rank_open) {
        show_ranking(false);
        hud_cue(kCueWindowClose, 2);
        g_tabs.rank_shown = 0;
    } else if (g_tabs.rank_open && !g_tabs.rank_shown) {
        show_ranking(true);
        hud_cue(kCueWindowOpen, 2);
        g_tabs.rank_shown = 1;
    }
    // At least one frame comes off per call, even if frames_elapsed gives 0. The count stops at
    // exactly 0, the value on which hud_tabs_update closes the tab.
    if (g_tabs.rank_timer > 0) g_tabs.rank_timer = std::max(0, g_tabs.rank_timer - std::max(1, frames_elapsed()));
}

void hud_options_init(BattleHudWork* w) {
    hud_options_exit(w);
    g_tabs.options_visible = 0;
    g_tabs.option_held[0] = g_tabs.option_held[1] = false;
    for (AetObj*& o : g_tabs.option_slots) o = aet_obj_create();
    // The first two regions lie in the tabs layout, the rest in the options layout. They start
    // without hits so that the hidden window cannot be operated; hud_options_update enables them
    // on opening.
    for (int i = 0; i < 7; ++i) {
        const uint32_t layout = i < 2 ? TABS_LAYOUT : OPTIONS_LAYOUT;
        TouchRegion*& r = g_tabs.option_regions[i];
        if (touch_region_create(&r, layout, kOptionRegions[i]) && r) {
            r->group = 0x100;
            enable(r, false);
        }
    }
}

// The block is read before anything changes, so a failed read leaves the speed as it was. At 70 a
// step of +1 is clamped back to 70 and returns false, though the block is still written.
bool hud_options_speed_step(BattleHudWork* w, int step) {
    CustomData c;
    if (!w || !pdata_get_custom(c)) return false;
    const int before = w->mouse_speed;
    w->mouse_speed = std::clamp(w->mouse_speed + step, 1, 70);
    c.b[kCustomSettingOffset] = uint8_t(w->mouse_speed);
    pdata_set_custom(c);
    return w->mouse_speed != before;
}

void hud_options_toggle(BattleHudWork* w, int which) {
    static const uint32_t kFlag[5] = {HUD_BATTLE_WINDOW, HUD_CHAT_WINDOW, HUD_REVERSE, HUD_INFO, HUD_CUT_IN};
    if (!w || which < 0 || which > 4) return;
    w->flags ^= kFlag[which];
    hud_cue(kCueWindowOpen, 2);
    // Reverse and hint information are stored at once.
    if (which == 2 || which == 3) {
        CustomData c;
        if (!pdata_get_custom(c)) return;
        uint8_t* s = c.b + kCustomSettingOffset;
        // The setting flags are 16 bits, low byte first, and just one bit is changed. Switching
        // reverse on over the bytes 0x10, 0x00 gives 0x0011, stored as 0x11, 0x00.
        uint16_t flag = uint16_t(s[2] | (s[3] << 8));
        const uint16_t b = which == 2 ? 0x01 : 0x10;
        const bool on = (w->flags & kFlag[which]) != 0;
        flag = on ? uint16_t(flag | b) : uint16_t(flag & ~b);
        s[2] = uint8_t(flag & 0xFF);
        s[3] = uint8_t(flag >> 8);
        pdata_set_custom(c);
    }
}

void hud_options_update(BattleHudWork* w) {
    if (!w) return;
    const bool open = g_tabs.options_open != 0;
    if (open && !g_tabs.options_visible) {
        g_tabs.options_visible = 1;
        for (TouchRegion* r : g_tabs.option_regions) enable(r, true);
        hud_cue(kCueWindowOpen, 2);
    } else if (!open && g_tabs.options_visible) {
        g_tabs.options_visible = 0;
        for (TouchRegion* r : g_tabs.option_regions) enable(r, false);
        hud_cue(kCueWindowClose, 2);
    }
    TouchRegion* const* r = g_tabs.option_regions;
    if (g_tabs.options_visible) {
        // Pairs a region index with an option number of hud_options_toggle: region 4 is option 2,
        // reverse. Regions 2 and 3 are absent because they are the speed buttons below, which
        // react to holding.
        static const int kToggle[5][2] = {{0, 0}, {1, 1}, {4, 2}, {5, 3}, {6, 4}};
        for (const auto& t : kToggle)
            if (hud_region_completed(r[t[0]])) hud_options_toggle(w, t[1]);
        // Pointer speed: a press steps with sound, holding repeats without, faster and faster.
        const int fe = std::max(1, frames_elapsed());
        for (int k = 0; k < 2; ++k) {
            const TouchRegion* b = r[2 + k];
            const bool held = b && (b->state & TOUCH_HELD_INSIDE);
            const int step = k == 0 ? 1 : -1;
            // The same limits as the clamp in hud_options_speed_step, so at either end the block
            // is not rewritten and no cue sounds.
            const bool can = k == 0 ? w->mouse_speed <= 69 : w->mouse_speed > 1;
            if (held && !g_tabs.option_held[k]) {
                if (can && hud_options_speed_step(w, step)) hud_cue(kCueWindowOpen, 2);
                // Element 0 counts the frames since the last step, element 1 is the wait before
                // the next. The wait shrinks from 0.5 s to about 0.3, 0.18 and 0.11 s and never
                // falls below 0.05 s. Both buttons share the pair.
                w->mouse_speed_repeat[0] = 0;
                w->mouse_speed_repeat[1] = seconds_to_frames(0.5f);
            } else if (held) {
                w->mouse_speed_repeat[0] += fe;
                if (w->mouse_speed_repeat[0] >= w->mouse_speed_repeat[1]) {
                    if (can) hud_options_speed_step(w, step);
                    w->mouse_speed_repeat[0] = 0;
                    w->mouse_speed_repeat[1] =
                        std::max(seconds_to_frames(0.05f), int32_t(float(w->mouse_speed_repeat[1]) * 0.6f));
                }
            }
            g_tabs.option_held[k] = held;
        }
    } else {
        // With the held state forgotten, a button still pressed when the window opens again counts
        // as a fresh press and starts from the long wait.
        g_tabs.option_held[0] = g_tabs.option_held[1] = false;
    }
    // Slots.
    AetObj** s = g_tabs.option_slots;
    const bool vis = g_tabs.options_visible != 0;
    if (!vis) {
        for (int i = 0; i < 13; ++i)
            if (aet_obj_is_active(&s[i])) aet_obj_stop(&s[i]);
    } else {
        if (!aet_obj_is_active(&s[0]) && aet_obj_setup_comp(OPTIONS_LAYOUT, 0, &s[0], "opt_win_volume", 21.0f))
            aet_obj_pause(&s[0]);
        steady(&s[1], TABS_LAYOUT, "btn_opt_battle", (w->flags & HUD_BATTLE_WINDOW) != 0, 21.0f);
        steady(&s[2], TABS_LAYOUT, "btn_opt_chat", (w->flags & HUD_CHAT_WINDOW) != 0, 21.0f);
        // The callback is attached again each time the layer starts. It is handed w itself, so w
        // must outlive this object's use.
        if (!up(&s[6])) {
            hud_loop_in(&s[6], OPTIONS_LAYOUT, "speed_level", 21.0f);
            aet_node_set_callback("spd_level_DM", &s[6], hud_draw_speed_level, uintptr_t(w));
        }
        steady(&s[7], OPTIONS_LAYOUT, "btn_plus2", g_tabs.option_held[0], 21.0f);
        steady(&s[8], OPTIONS_LAYOUT, "btn_minus2", g_tabs.option_held[1], 21.0f);
        steady(&s[9], OPTIONS_LAYOUT, "btn_opt_reverse", (w->flags & HUD_REVERSE) != 0, 21.0f);
        // Inverted against its neighbours: this layer runs while the HUD_INFO bit is clear.
        steady(&s[10], OPTIONS_LAYOUT, "btn_opt_hinfo", !(w->flags & HUD_INFO), 21.0f);
        steady(&s[12], OPTIONS_LAYOUT, "btn_opt_cutin", (w->flags & HUD_CUT_IN) != 0, 21.0f);
    }
    for (AetObj* o : g_tabs.option_slots) aet_obj_update(o);
}

void hud_options_draw(BattleHudWork*) {
    if (sub_screen_state() > 1 || busy()) return;
    for (AetObj* o : g_tabs.option_slots)
        if (o && o->flags) aet_obj_draw(o);
}

void hud_options_exit(BattleHudWork*) {
    for (TouchRegion*& r : g_tabs.option_regions) touch_region_destroy(&r);
    for (AetObj*& o : g_tabs.option_slots) aet_obj_release(&o);
    g_tabs.options_visible = 0;
}

bool hud_draw_speed_level(SprDraw* sprite, uintptr_t user) {
    const BattleHudWork* w = reinterpret_cast<const BattleHudWork*>(user);
    // The text sits in a file-level buffer because its address is passed on to
    // aet_node_text_callback. The clamp keeps it to three digits, within the 8 bytes; a null w
    // gives 000.
    std::snprintf(g_speed_text, sizeof g_speed_text, "%03d", w ? std::clamp(w->mouse_speed, 0, 999) : 0);
    return aet_node_text_callback(sprite, uintptr_t(g_speed_text));
}

