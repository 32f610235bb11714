// The status banner, the warning pulse and the two dialogs.
#include "core/gamerule.h"
#include "hud/banner.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "card/card_services.h"
#include "card/pdata.h"
#include "core/gameflow.h"
#include "hud/battle_hud.h"
#include "core/frame_clock.h"
#include "hud/hud_counters.h"
#include "hud/hud_imports.h"
#include "hud/popup.h"
#include "hud/overlay_env.h"
#include "player/player.h"
#include "player/player_work.h"
#include "stage/scnenv_data.h"
#include "render/spr_queue.h"
#include "render/spr_shapes.h"
#include "ui2d/touch.h"

namespace {
// Runs four pieces of the battle HUD on the shared work g_banner, each stepped by its own update:
// the status banner, the screen pulse, the solo quit dialog and the disconnection dialog.
// hud_show_banner files a request; hud_banner_update sets up its compositions, lets them play and
// returns to idle, and hud_banner_draw shows those still playing or held. The two dialogs are
// small state machines that end the battle once their window has closed. The battle-over flag
// starts the pulse's final ramp and hides the quit button.
HudBannerWork g_banner;
// While set, hud_show_banner refuses unforced banners and the solo quit button is hidden.
bool g_boss_intro = false;
// The two dialogs' windows (the popup task empties a slot when its window goes).
PopupWindow* g_solo_popup = nullptr;
PopupWindow* g_disc_popup = nullptr;

struct BannerKind {
    const char* comps[4];
    int cue;  // -1 none
};
// The row index is the kind, and the code below relies on the order: 0 and 1 are the restart
// banners, whose countdown composition must come last, 2 is the start, 5 to 8 are the results,
// with 7 and 8 the wins.
const BannerKind kKinds[kBannerKinds] = {
    {{"base", "down", "restart_time"}, 65574},
    {{"juice", "base", "dead", "restart_time"}, 65573},
    {{"base", "start"}, -1},
    {{"base", "restart"}, 65578},
    {{"base", "recover"}, 65577},
    {{"lose_sp"}, 65576},
    {{"lose"}, 65575},
    {{"win_sp"}, 65581},
    {{"win"}, 65580},
    {{"scr_comp"}, 66972},
    {{"scr_exce"}, 66974},
    {{"scr_cool"}, 66973},
    {{"scr_fin"}, 66975},
};
constexpr float kRestartWarnSeconds = 8.0f;  // shared with the bots

int comp_count(int kind) {
    int n = 0;
    while (n < 4 && kKinds[kind].comps[n]) ++n;
    return n;
}
// The HUD is hidden once the battle is over (HUD flag 0x100) and while the boss intro
// hides it.
bool hud_hidden(const BattleHudWork* w) { return (w->flags & HUD_BATTLE_OVER) || g_boss_intro; }
// The pulse is the scene's blur effect (kind 1, the lowest of the screen effects): it takes
// the screen only while no stronger effect is pending or playing, and its strength is
// written every frame it runs.
void screen_pulse(float strength) {
    scrfx_request(1);
    scrfx_set_blur(strength);
}
// The once-a-day disconnection end: play types 1 and 2 read bit 4 of the stats block's
// first byte.
bool daily_end_used() {
    if (!is_play_type_1_or_2()) return false;
    PlayerStats st;
    pdata_get_stats(st);
    return (st.b[0] & 0x10) != 0;
}
int play_type() { return game_flow().play_type; }
// The local player's restart countdown while down.
int restart_frames() {
    const PlayerWork* p = has_local_player() ? get_player_work(get_local_player_index()) : nullptr;
    return p ? p->player_restart_frames : 0;
}
// The interception count after a co-operative interception event (sub-type 2) that is not a
// practice battle: the rule's count; -1 otherwise.
int interception_count() {
    const GameRuleRecord* r = game_flow().rule;
    return r && is_play_type_7_sub_2() && !(r->flags & 0x8u) ? int(r->interceptions) : -1;
}

const char* kSoloTextCoop =
    "演習バトルを終了しますか？\n報酬は獲得できません。\nまた、一定レベル未満限定のEXP評価も行いません。";
const char* kSoloTextKind56 = "演習バトルを終了しますか？\n報酬は獲得できません。";
const char* kSoloTextOther =
    "演習バトルを終了しますか？\n報酬は獲得できません。\nまた、クラスB5未満限定のクラス評価も行いません。";
const char* kDisconnectText =
    "回線切れのため、バトルを途中終了します\n※全国対戦の回線切れによるバトル途中終了は１日１回までとなります";

// An object still playing, or held at its last frame.
bool banner_obj_shown(int i) {
    const AetObj* o = g_banner.objs[i];
    if (!o || !(o->flags & AET_OBJ_SETUP) || o->failed) return false;
    return !(o->flags & AET_OBJ_FINISHED) || (g_banner.hold_mask & (1u << i));
}

// Both directions set flags to 3; the bit of value 2 is what lets hud_solo_quit_update advance the
// button object.
void solo_button_loop(bool on) {
    AetObj** o = &g_banner.solo_button.obj;
    if (!*o) return;
    if (on) aet_obj_setup_segment_loop(kSoloQuitLayout, 0, o, "btn_solo", nullptr, "loop_st", "loop_st", "loop_end", 11.0f);
    else aet_obj_clear_segment(o);
    g_banner.solo_button.flags = 3;
}
}  // namespace

HudBannerWork& hud_banner_work() { return g_banner; }
void hud_banner_set_boss_intro(bool hiding) { g_boss_intro = hiding; }
PopupWindow* hud_solo_quit_popup() { return g_solo_popup; }
PopupWindow* hud_disconnect_popup() { return g_disc_popup; }

const char* hud_banner_comp(int kind, int index) {
    if (kind < 0 || kind >= kBannerKinds || index < 0 || index >= 4) return nullptr;
    return kKinds[kind].comps[index];
}
int hud_banner_cue(int kind) { return kind >= 0 && kind < kBannerKinds ? kKinds[kind].cue : -1; }

bool hud_banner_showing() { return g_banner.state != 0; }

// Returns 1 when the request is taken. A request replaces the banner in play: the state goes back
// to 1, and the next update stops the old objects before setting up the new ones.
int hud_show_banner(int kind, bool force) {
    if (kind == -1) return 0;
    if (kind < 0 || kind >= kBannerKinds) return 0;
    if (!force && g_boss_intro) return 0;
    g_banner.kind = kind;
    g_banner.restart_frames = restart_frames();
    g_banner.released = 0;
    g_banner.state = 1;
    if (kind == 2) {
        g_banner.start_countdown = seconds_to_frames(4.0f);
        hud_cue(65579, 2);
    }
    return 1;
}

// Draws one half of the countdown, chosen by user: 0 the whole seconds, otherwise the hundredths.
// With 500 frames left these are 500 / 60 = 8, drawn as 08, and 20 * 100 / 60 = 33.
bool hud_banner_time_cb(SprDraw* sprite, uintptr_t user) {
    if (!sprite) return false;
    const int frames = std::max(0, g_banner.restart_frames);
    const int value = user == 0 ? frames / 60 : (frames % 60) * 100 / 60;
    HudCounterPlan plan;
    hud_counter_plan(HUD_COUNTER_RESTART, uintptr_t(value), &plan);
    uint32_t digits[11];
    for (int i = 0; i < 11; ++i) digits[i] = plan.digits + uint32_t(i);
    SprDraw copy = *sprite;
    spr_draw_number(&copy, value, "%02d", plan.advance, digits);
    return true;
}

void hud_banner_create(BattleHudWork*) {
    for (AetObj*& o : g_banner.objs) aet_obj_ensure(&o);
    g_banner.state = 0;
    g_banner.kind = -1;
    g_banner.restart_frames = 0;
    g_banner.start_countdown = 0;
    g_banner.interception_once = 0;
    g_banner.flags4 = 0;
}

void hud_banner_exit(BattleHudWork*) {
    for (AetObj*& o : g_banner.objs) aet_obj_release(&o);
    g_banner.state = 0;
    g_banner.kind = -1;
}

void hud_banner_update(BattleHudWork*) {
    HudBannerWork& b = g_banner;
    const int fe = frames_elapsed();
    if (b.start_countdown > 0) b.start_countdown = std::max(0, b.start_countdown - fe);
    if (b.state == 1 && b.kind >= 0) {
        for (AetObj*& o : b.objs)
            if (o) aet_obj_stop(&o);
        const int n = comp_count(b.kind);
        // The restart banners keep their plates at their last frame until the countdown
        // nears its end.
        const bool hold = b.kind == 0 || b.kind == 1;
        b.hold_mask = 0;
        for (int i = 0; i < n; ++i) {
            aet_obj_setup_comp(kBannerLayout, 0, &b.objs[i], kKinds[b.kind].comps[i], 11.0f);
            // Marks all but the last composition: kind 1 with four gives 0b0111, kind 0 with three
            // gives 0b0011. banner_obj_shown then keeps those plates after they finish.
            if (hold && i < n - 1) b.hold_mask |= 1u << i;
            if (hold && i == n - 1) {
                aet_node_set_callback("time_l_DM", &b.objs[i], hud_banner_time_cb, 0);
                aet_node_set_callback("time_s_DM", &b.objs[i], hud_banner_time_cb, 1);
            }
        }
        if (kKinds[b.kind].cue >= 0) hud_cue(kKinds[b.kind].cue, 2);
        b.state = 2;
    } else if (b.state == 2) {
        // Set once the result's composition has played out, and kept here until hud_banner_create
        // clears it.
        if (b.kind >= 5 && b.kind <= 8 && aet_obj_is_finished(&b.objs[0])) b.flags4 |= HUD_FLAGS4_RESULT_SHOWN;
        // The wins use slot 0 alone, so slot 2 is free for the count. The first node gets the old
        // count and the other three count + 1: with a count of 4, the first shows 4 and the rest
        // 5.
        if ((b.kind == 7 || b.kind == 8) && !b.interception_once) {
            const int count = interception_count();
            if (count >= 0) {
                b.interception_once = 1;
                if (aet_obj_setup_comp(kBannerLayout, 0, &b.objs[2], "geigekinum", 11.0f)) {
                    aet_node_set_callback("geigekinum_before_DM", &b.objs[2], hud_draw_restart_count, uintptr_t(count));
                    for (const char* node : {"geigekinum_after01_DM", "geigekinum_after02_DM", "geigekinum_after03_DM"})
                        aet_node_set_callback(node, &b.objs[2], hud_draw_restart_count, uintptr_t(count + 1));
                }
            }
        }
        if (b.kind == 0 || b.kind == 1) {
            if (b.restart_frames > 0) b.restart_frames = std::max(0, b.restart_frames - fe);
            // With the hold mask cleared, plates already at their last frame stop counting as
            // shown. A countdown that starts under 8 seconds is released on its first pass here.
            if (!b.released && b.restart_frames < seconds_to_frames(kRestartWarnSeconds)) {
                b.released = 1;
                b.hold_mask = 0;
            }
            if (b.restart_frames <= 0 && b.objs[0]) aet_obj_stop(&b.objs[0]);
        }
        bool playing = false;
        for (int i = 0; i < 4; ++i)
            if (banner_obj_shown(i)) playing = true;
        if (!playing) {
            b.state = 0;
            b.kind = -1;
        }
    }
    // Advanced after the state checks, so an object that finishes here is noticed on the next
    // update.
    for (AetObj* o : b.objs)
        if (o && (o->flags & AET_OBJ_SETUP)) aet_obj_update(o);
}

void hud_banner_draw(BattleHudWork*) {
    AetObj* button = g_banner.solo_button.obj;
    if (hud_solo_quit_button_shown() && button && (button->flags & AET_OBJ_SETUP)) aet_obj_draw(button);
    // In state 1 the slots may still hold the previous banner, so none is drawn until the update
    // has set up the new one.
    if (g_banner.state != 2) return;
    for (int i = 0; i < 4; ++i)
        if (banner_obj_shown(i)) aet_obj_draw(g_banner.objs[i]);
}

// ---- Warning pulse.

void hud_warning_pulse_init() {
    HudBannerWork& b = g_banner;
    b.gauge_level[0] = b.gauge_level[1] = 0;
    b.prev_gauge_level[0] = b.prev_gauge_level[1] = -1;
    b.time_mark = 0;
    b.prev_time_mark = -1;
    b.pulse = b.ramp = b.strength = 0;
}

void hud_warning_pulse_update(BattleHudWork* w) {
    HudBannerWork& b = g_banner;
    static const int kMarks[13] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 30, 60};
    // The mark is the first entry whose second has not passed: with 45 seconds left it is index
    // 12, below 31 seconds 11, below 11 seconds 10, and then one less each second. From 61 seconds
    // up it stays 13, so the first time pulse comes on dropping below 61.
    int mark = 13;
    for (int i = 0; i < 13; ++i)
        if (float(w->remain_frames) < float(kMarks[i] + 1) * kFrameRate) {
            mark = i;
            break;
        }
    b.time_mark = mark;
    // The first reading only sets the previous value: no pulse at the start of a battle.
    if (b.prev_time_mark != -1 && mark != b.prev_time_mark) b.pulse = kFrameRate;
    b.prev_time_mark = mark;
    const int team = has_local_player() ? get_player_team(get_local_player_index()) : -1;
    if (team == 0 || team == 1) {
        const float g = w->team_gauge[team].gauge;
        // The own gauge is read in quarters, each including its upper bound: 0.6 is level 2 and
        // 0.5 level 1. A change either way starts a pulse.
        const int level = g <= 0.25f ? 0 : g <= 0.5f ? 1 : g <= 0.75f ? 2 : 3;
        b.gauge_level[team] = level;
        if (b.prev_gauge_level[team] != -1 && level != b.prev_gauge_level[team]) b.pulse = kFrameRate;
        b.prev_gauge_level[team] = level;
    }
    const float step = frame_clock().step;
    float strength = 0;
    if (b.pulse > 0.00001f) {
        // Half a sine wave over one second: pulse counts down from kFrameRate, so the strength
        // rises from about 0 to 1 at the middle and falls back. A new trigger starts it over.
        strength = std::sin(b.pulse / kFrameRate * 3.14159265f);
        b.pulse -= step;
    }
    if (w->flags & HUD_BATTLE_OVER) {
        // After the end the strength climbs to 3 over four seconds, reaching 1.5 after two, and
        // stays there until hud_warning_pulse_init clears the ramp. A pulse still running adds to
        // it.
        b.ramp = std::min(b.ramp + step, 4.0f * kFrameRate);
        strength += b.ramp / (4.0f * kFrameRate) * 3.0f;
    }
    b.strength = strength;
    if (strength > 0.00001f) screen_pulse(strength);
}

// ---- Solo quit.

bool hud_solo_quit_button_shown() {
    return g_banner.solo_enabled && !g_banner.solo_hidden && g_banner.solo_state >= 1 && g_banner.solo_state <= 2;
}

void hud_solo_quit_init(BattleHudWork*) {
    HudBannerWork& b = g_banner;
    const int pt = play_type();
    // Play types 3, 4 and 5 and battles with the SOLO flag offer the quit button; otherwise
    // hud_solo_quit_update returns at once.
    b.solo_enabled = (pt == 3 || pt == 4 || pt == 5 || (game_flow().flags & cflag::SOLO)) ? 1 : 0;
    b.solo_hidden = b.solo_done = 0;
    b.solo_state = 0;
    b.solo_ms = 0;
    if (b.solo_enabled) {
        aet_obj_ensure(&b.solo_button.obj);
        touch_region_destroy(&b.solo_region);
        touch_region_create(&b.solo_region, kSoloQuitLayout, "t_solo");
    }
}

void hud_solo_quit_exit(BattleHudWork*) {
    aet_obj_release(&g_banner.solo_button.obj);
    g_banner.solo_button.flags = 0;
    touch_region_destroy(&g_banner.solo_region);
    g_banner.solo_enabled = 0;
    popup_close(&g_solo_popup);
}

// State 0 waits for play time, 1 offers the button, 2 has the dialog open, 3 carries out a yes,
// and 4 waits for the window to close after a no and returns to 1.
void hud_solo_quit_update(BattleHudWork* w) {
    HudBannerWork& b = g_banner;
    if (!b.solo_enabled) return;
    const bool hidden = hud_hidden(w);
    b.solo_hidden = hidden ? 1 : 0;
    switch (b.solo_state) {
    case 0:
        // Time counts in the running phase alone, so the button appears after 60 seconds of play,
        // not of waiting.
        if (w->phase == PHASE_RUNNING) b.solo_ms += w->step_ms;
        if (b.solo_ms >= 60000u) {
            b.solo_state = 1;
            solo_button_loop(true);
        }
        break;
    case 1:
        if (!hidden && hud_region_completed(b.solo_region)) {
            if (popup_open(&g_solo_popup, 8, 0x1206, 10.0f)) {
                const int kind = w->rule.battle_kind;
                popup_set_text(&g_solo_popup, is_coop_battle() ? kSoloTextCoop
                                                      : is_aether_battle_kind(kind) ? kSoloTextKind56
                                                                                : kSoloTextOther);
                popup_set_priority(&g_solo_popup, 24.0f);
                solo_button_loop(false);
                b.solo_state = 2;
            }
        }
        break;
    case 2: {
        // Hiding the HUD counts as a no, so a battle that ends under the open dialog is not quit
        // as well.
        if (hidden) {
            popup_set_cursor(&g_solo_popup, 1);
            b.solo_state = 4;
            break;
        }
        if (popup_is_timed_out(&g_solo_popup)) popup_set_cursor(&g_solo_popup, 4);
        // 1 is no and 2 is yes; on another value the state stays 2 and the result is read again on
        // the next update.
        const int answer = popup_get_result(&g_solo_popup);
        if (answer == 1) {
            b.solo_state = 4;
        } else if (answer == 2) {
            b.solo_state = 3;
            pdata_set_session_flag(false);  // yes: the player data's session flag is cleared
        }
        break;
    }
    case 3:
        hud_imports().hide_sequence_overlay();
        // solo_done lets the end request go out once, since state 3 is not left before the next
        // hud_solo_quit_init. Waiting for the window keeps the battle from being ended under it.
        if (!b.solo_done && popup_is_closed(&g_solo_popup)) {
            popup_close(&g_solo_popup);  // a closed window is released by its owner
            b.solo_done = 1;
            if (play_type() == 3 || (game_flow().flags & cflag::SOLO)) {
                game_flow().flags |= cflag::BATTLE_QUIT;
                hud_imports().game_server_request(2);
            } else {
                set_battle_end_flags(0);
            }
        }
        break;
    case 4:
        if (popup_is_closed(&g_solo_popup)) {
            // The window waits, closed but in front, until its owner lets it go.
            popup_close(&g_solo_popup);
            b.solo_state = 1;
            solo_button_loop(true);
        }
        break;
    default: break;
    }
    if (b.solo_button.obj && (b.solo_button.flags & 2)) aet_obj_update(b.solo_button.obj);
}

// ---- Disconnection.

void hud_disconnect_init(BattleHudWork*) { g_banner.disc_state = 0; }

void hud_disconnect_update(BattleHudWork* w) {
    HudBannerWork& b = g_banner;
    const bool spent = daily_end_used() || (w->flags & HUD_BATTLE_OVER);
    switch (b.disc_state) {
    case 0:
        // The loss is latched: a link that comes back does not return the state to 0.
        if (hud_imports().net_link_lost()) b.disc_state = 1;
        break;
    case 1:
        // popup_open comes last, so no window opens when a condition fails. With less than 15
        // seconds left the battle is left to run out.
        if (!spent && w->remain_frames >= seconds_to_frames(15.0f) &&
            popup_open(&g_disc_popup, 8, 0x1101, 10.0f)) {
            popup_set_text(&g_disc_popup, kDisconnectText);
            popup_set_priority(&g_disc_popup, 24.0f);
            b.disc_state = 2;
        }
        break;
    case 2:
        if (spent) {
            popup_close(&g_disc_popup);
            b.disc_state = 1;
            break;
        }
        if (popup_is_timed_out(&g_disc_popup)) popup_set_cursor(&g_disc_popup, 4);
        b.disc_state = 3;
        break;
    case 3:
        if (popup_is_closed(&g_disc_popup)) {
            popup_close(&g_disc_popup);
            // The battle is ended after the window has closed, and state 4 keeps this from
            // happening twice.
            set_battle_end_flags(1);
            b.disc_state = 4;
        }
        break;
    default: break;
    }
}
