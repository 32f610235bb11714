// The request operations and the co-operative event dispatcher.
#include "core/gamerule.h"
#include "hud/hud_request.h"

#include <algorithm>
#include <cstring>

#include "core/gameflow.h"
#include "hud/banner.h"
#include "hud/battle_clock.h"
#include "hud/battle_hud.h"
#include "hud/cmd_balloon.h"
#include "hud/feed.h"
#include "hud/feed_text.h"
#include "core/frame_clock.h"
#include "hud/hud_battle_facts.h"
#include "hud/hud_services.h"
#include "hud/map_hud.h"
#include "hud/msg_comm.h"
#include "hud/overlay_info.h"
#include "hud/info_panel.h"
#include "hud/tabs.h"
#include "enemy/ene_data.h"
#include "enemy/ene_event.h"
#include "enemy/ene_manager.h"
#include "netform/forms.h"
#include "player/player.h"
#include "player/player_work.h"
#include "ui2d/touch.h"

namespace {
// Turns calls from the rest of the game into HUD state and answers questions about it. Simple
// operations set bits, counters and timers in the one record g_req or flags in the battle HUD's
// work, and the query functions read these back together with the player services. hud_coop_event
// is the large one: it maps an enemy-side event number to flags, a state, timers, a union message
// and an announcement. Announcements pass through announce, which may drop them without undoing
// the state already written. The record is shared without locking.
HudRequestWork g_req;

bool coop_battle() { return is_coop_battle(); }
bool in_range(float v, float lo, float hi) { return v >= lo && v <= hi; }
bool in_rect(float x, float y, float x0, float y0, float x1, float y1) { return in_range(x, x0, x1) && in_range(y, y0, y1); }
int local_team() {
    // With no local player the -1 equals neither team 0 nor team 1, so comparisons with a team
    // fail.
    return has_local_player() ? get_player_team(get_local_player_index()) : -1;
}

// The local player leads the co-op side: the game flow's leader id is its record's id.
bool coop_leader() {
    const PlayerWork* w = has_local_player() ? get_player_work(get_local_player_index()) : nullptr;
    return w && w->id == game_flow().player_id;
}

// Announcement numbers go to every player while the battle runs; for every kind but 0
// only from the co-op leader.
void announce(int kind, int number) {
    if (battle_hud_work().flags & HUD_BATTLE_OVER) return;
    // Only the message is held back here; hud_coop_event writes its flags, states and timers on
    // every machine, leader or not.
    if (kind != 0 && !coop_leader()) return;
    comm_post_all(number, 0);
}
// The enemy record a co-op event names: the enemies' order (event) of its key.
bool record_exists(int key) { return key > 0 && ene_find_event(key) != nullptr; }
// The HUD's full-screen panel has no module yet.
bool full_panel_up() { return false; }
}  // namespace

HudRequestWork& hud_request_work() { return g_req; }
void hud_request_reset() {
    // Zero is the resting value of every field, and the byte-wise clear requires HudRequestWork to
    // stay plain data without constructors.
    std::memset(&g_req, 0, sizeof g_req);
}

void hud_raise_notice(int n) {
    // The range check also keeps the shift defined, since shifting a 32-bit value by 32 or by a
    // negative count is not.
    if (n >= 0 && n < 32) g_req.notice_bits |= 1u << n;
}
bool hud_notice_bit(int n) { return n >= 0 && n < 32 && (g_req.notice_bits & (1u << n)); }

void hud_aether_pickup(int player, int value) {
    if (!has_local_player() || player != get_local_player_index()) return;
    // The last value is replaced while the total grows: pickups of 5 and then 3 leave 3 and 8.
    g_req.aether_pickup_last = value;
    g_req.aether_pickup_total += value;
}

int hud_get_winner_team() {
    const BattleHudWork& w = battle_hud_work();
    // The winner is withheld until the battle-over flag is set, so -1 means undecided.
    return (w.flags & HUD_BATTLE_OVER) ? w.winner_team : -1;
}

float hud_get_team_gauge(int team) {
    return team == 0 || team == 1 ? battle_hud_work().team_gauge[team].gauge : 0.0f;
}

int hud_get_team_points(int team) {
    return team == 0 || team == 1 ? battle_hud_work().team_gauge[team].points : 0;
}

bool hud_raise_alert(int kind) {
    if (kind >= 0 && kind <= 3) {
        // Kinds 0..3 take the top four bits of alert_a; kind 2 sets bit 30.
        g_req.alert_a |= 1u << (28 + kind);
    } else if (kind >= 4 && kind <= 9) {
        // Kinds 4..9 take bits 2..7 of alert_b; kind 4 sets bit 2 and kind 9 bit 7.
        g_req.alert_b |= 1u << (kind - 2);
    } else if (kind >= 10 && kind <= 13) {
        // A table because the bits do not follow the kinds in order: kind 12 sets bit 24 and kind
        // 13 bit 23.
        static const int kBits[4] = {21, 22, 24, 23};
        g_req.alert_b |= 1u << kBits[kind - 10];
    } else {
        return false;
    }
    return true;
}

int hud_get_target_position(uint8_t pos[8], int32_t* value) {
    const HudTargetPosition& t = g_req.target;
    // Three answers: -1 while the display is off, 0 when it is on without a target, 1 with the
    // outputs filled. The outputs are left untouched for -1 and 0, and either pointer may be null.
    if (!(t.enable & 4u)) return -1;
    if (!t.present) return 0;
    if (pos) std::memcpy(pos, t.pos, sizeof t.pos);
    if (value) *value = t.value;
    return 1;
}

// A null point means the current touch position; with no touch the answer is false.
bool hud_point_on_map(const float* point) {
    float x, y;
    if (point) {
        x = point[0];
        y = point[1];
    } else {
        float at[2] = {0, 0};
        if (!touch_get_position(at)) return false;
        x = at[0];
        y = at[1];
    }
    // The map widget in its large mode (its companion widgets are not built).
    MapHud* map = hud_minimap();
    const float at[2] = {x, y};
    return map_hit_test(&map, at);
}

float hud_get_time_ratio() {
    const BattleHudWork& w = battle_hud_work();
    // Equal start and end would divide by zero, and a clock still before the start counts as 0.
    // The result has no upper cap: start 1000, end 61000 gives 0.5 at 31000 but 1.5 at 91000.
    if (w.end_ms == w.start_ms || int32_t(w.now_ms - w.start_ms) < 0) return 0.0f;
    return float(int32_t(w.now_ms - w.start_ms)) / float(int32_t(w.end_ms - w.start_ms));
}

float hud_get_remaining_seconds() {
    const BattleHudWork& w = battle_hud_work();
    // Co-operative battles run on the event's own clock, already in seconds; the others convert a
    // frame count.
    return coop_battle() ? w.event_remain_sec : float(w.remain_frames) / kFrameRate;
}

bool hud_time_left_exceeds(int frames) {
    BattleHudWork& w = battle_hud_work();
    if (w.remain_frames > frames) return true;
    // The test has a side effect: a "no" also marks the battle flags, and nothing here clears that
    // mark. Exactly the asked number of frames left counts as "no".
    w.flags |= 0x10000u;
    return false;
}

void hud_forward_target_menu_request(int kind, int target, float x, float y) {
    // The callee takes target, x, kind, y, a different order from this function's; numbers convert
    // silently, so a swapped pair can go unnoticed.
    target_menu_request(&battle_hud_work(), target, x, kind, y);
}

bool hud_touch_point_in_view(float x, float y) {
    // The exclusions must come before the final test because their boxes overlap the view: (50,
    // 330) lies inside the wide middle band but is refused while the quit button shows.
    if (hud_solo_quit_button_shown() && in_rect(x, y, 0, 302, 74, 364)) return false;
    // The touch panel's chat/option window while it is open.
    if ((hud_tabs().chat_open || hud_tabs().options_visible) &&
        (in_rect(x, y, 354, 454, 670, 574) || in_rect(x, y, 351, 416, 485, 467)))
        return false;
    if (info_overlay_exists() && in_rect(x, y, 0, 55, 145, 100)) return false;
    if (full_panel_up()) return false;
    // The view is three stacked bands, the middle one widest: (30, 100) is inside, (30, 40) is
    // not. Edges count as inside.
    return in_rect(x, y, 340, 20, 870, 60) || in_rect(x, y, 20, 60, 1010, 420) || in_rect(x, y, 290, 420, 830, 509);
}

void hud_notify_point_captured(int team) {
    if (team != 0 && team != 1) return;
    // Raises the counter to at least 1 instead of adding, so a second capture leaves 1 and a
    // higher value is kept.
    g_req.captured[team] = std::max(g_req.captured[team], 1);
    // Bit 15 is for the local team, bit 16 for the other; without a local player every capture
    // sets bit 16.
    g_req.alert_a |= team == local_team() ? (1u << 15) : (1u << 16);
}

bool hud_on_event_form(const AbstractNetForm& form) {
    if (form.kind() == NetForm_AriseEvent::KIND) {
        // The unchecked cast relies on the kind comparison just above.
        const auto& f = static_cast<const NetForm_AriseEvent&>(form);
        // The payload read as a short text: a marker and the character after it.
        const uint8_t text[4] = {uint8_t(f.factor), uint8_t(f.subject), uint8_t(f.object), uint8_t(f.param)};
        uint8_t ch = 0;
        const int slot = feed_event_form_char(text, sizeof text, &ch);
        if (slot < 0) return false;
        // The slot picked by the parser is the index here, so a later form for the same slot
        // replaces the earlier character.
        g_req.event_chars[slot] = ch;
        return true;
    }
    if (form.kind() == NetForm_AriseEvent4::KIND) {
        const auto& f = static_cast<const NetForm_AriseEvent4&>(form);
        if (f.factor != 20) return false;
        battle_hud_work().flags |= 0x8000000u;
        // Starts only when idle, so a repeated form does not extend a running three seconds,
        // though it sets the flag again.
        if (g_req.coop_timer_5 <= 0) g_req.coop_timer_5 = seconds_to_frames(3.0f);
        return true;
    }
    return false;
}

float hud_get_stick_factor() {
    const BattleHudWork& w = battle_hud_work();
    if (w.flags & HUD_TUTORIAL) return 0.0f;
    // 255 is read as the neutral 50, giving 0; otherwise 0 maps to -1 and 100 to +1.
    const int speed = w.mouse_speed == 255 ? 50 : w.mouse_speed;
    return float(speed - 50) * 0.02f;
}

int hud_stage_side_code() { return ene_get_enemy_team(-1) == 1 ? 77 : 64; }

bool hud_coop_side_matches() {
    if (!coop_battle()) return false;
    const HudBattleFacts& f = hud_battle_facts();
    if (f.boss_intro) return f.boss_intro_side == hud_stage_side_code();
    return hud_stage_side_code() == 0;
}

bool hud_coop_note_base_event() {
    if (!coop_battle()) return false;
    const int side = hud_battle_facts().base_event_side;
    if (side == 0 || side == 1) g_req.captured[side] = std::max(g_req.captured[side], 1);
    // Set even when the side is neither 0 nor 1; only the capture counter depends on a valid side.
    battle_hud_work().flags |= 0x4000000u;
    return true;
}

// Events 3 and 4 in hud_coop_event clear this bit, so either turns the answer false.
bool hud_coop_order_flag() { return coop_battle() && (g_req.coop_flags & (1u << 28)); }

bool hud_is_team_battle() {
    if (coop_battle()) return false;
    return battle_hud_work().rule.battle_kind != kBattleKindSolo;
}

bool hud_happening_notice(int32_t code) {
    // Code 0x00020001 is kind 2, phase 1, which gives message 162 and panel index 1. The unsigned
    // masking means phase cannot be negative, so only its upper limit needs checking.
    const int kind = int(uint32_t(code) >> 16), phase = int(uint32_t(code) & 0xFFFFu);
    if (kind < 1 || kind > 5 || phase > 3) return false;
    if (battle_hud_work().flags & HUD_BATTLE_OVER) return false;
    if (!has_local_player()) return false;
    const int me = get_local_player_index();
    comm_send_message(157 + 4 * (kind - 1) + phase, me, me, 0, false, true);
    if (phase == 1) hud_info_panel_request_happening(kind - 1);
    return true;
}

// The meaning of argument depends on kind: an order key for 3, a selector for 7, an enemy record
// key for 16, 24 and others. The result tells only whether this is a co-operative battle; an
// unknown kind there still gives true.
bool hud_coop_event(int kind, int argument) {
    if (!coop_battle()) return false;
    BattleHudWork& w = battle_hud_work();
    HudRequestWork& r = g_req;
    const bool variant = ene_is_variant_rule();
    // The variant rule has its own message set at a fixed distance, 15 for some messages and 12
    // for others: 356 becomes 371 and 388 becomes 400.
    const int v15 = variant ? 15 : 0, v12 = variant ? 12 : 0;
    auto post = [&](int number) { announce(kind, number); };
    auto union_message = [&](int index) { hud_set_union_message(&w, index, argument); };
    switch (kind) {
    case 0:
        if (r.coop_first_calls == 0) {
            r.coop_flags |= variant ? 0x2000u : 0x800u;
            post(variant ? 398 : 386);
        } else if (r.coop_first_calls == 1) {
            r.coop_flags |= variant ? 0x4000u : 0x1000u;
            post(variant ? 399 : 387);
        }
        // Stops at 2, so the first two calls each say their own line and later ones are silent.
        if (r.coop_first_calls < 2) ++r.coop_first_calls;
        break;
    case 3: {
        r.order_key = argument;
        r.coop_order_count = 0;
        r.coop_state = 3;
        // Read before the bit is set below: the first such event under the normal rule is silent
        // and later ones say 391. The variant says 403 every time.
        const bool had = (r.coop_flags & 0x8000u) != 0;
        r.coop_flags = (r.coop_flags & ~(0x10000000u | 0x40000u)) | 0x800000u;
        if (variant) {
            r.coop_flags |= 0x10000u;
            post(403);
        } else {
            r.coop_flags |= 0x8000u;
            if (had) post(391);
        }
        break;
    }
    case 4:
        r.order_key = 0;
        r.coop_flags = (r.coop_flags & ~0x10000000u) | 0x1000000u;
        r.coop_state = 4;
        break;
    case 5:
        if (!r.base_once) {
            r.base_once = 1;
            r.coop_flags |= 0x20000u;
            post(396);
        }
        break;
    case 6: r.coop_flags |= 0x200000u; break;
    case 7:
        if (argument == 1) {
            r.coop_flags |= 0x40u;
            // Events 25 and 26 take one off this count again, and event 3 resets it.
            r.coop_order_count += 1;
        } else {
            r.coop_flags |= 0x100u;
        }
        break;
    case 8: r.coop_flags |= 0x2000000u; break;
    case 9:
        r.coop_flags |= 0x400000u;
        hud_coop_note_base_event();
        break;
    case 10: r.coop_flags |= 0x4000000u; break;
    case 11: {
        const int state = hud_battle_facts().order_record_valid ? hud_battle_facts().order_state : -1;
        // Leaving before the once flags are touched lets a later event still act when the record
        // has become valid.
        if (state < 0) break;
        if (state == 1) {
            // State 1 and the other states have separate once flags, so each path runs at most
            // once until the record is reset.
            if (!r.once[0]) {
                r.once[0] = 1;
                r.coop_state = 0;
                r.coop_timer_6 = seconds_to_frames(2.0f);
            }
        } else if (!r.once[1]) {
            r.once[1] = 1;
            r.coop_state = 1;
        }
        break;
    }
    case 12: r.coop_flags2 |= 0x40u; break;
    case 13:
        r.coop_flags2 |= 0x80u;
        r.coop_state = 5;
        break;
    case 15: case 18: case 21: {
        static const int kState[3] = {6, 9, 12}, kTimerKind[3] = {2, 3, 4}, kNumber[3] = {356, 359, 362};
        static const uint32_t kClear[3] = {0x31000u, 0x180C00u, 0x405000u};
        // Kinds three apart share one row index: 18 gives row 1, hence state 9, timer kind 3 and
        // message 359, or 374 under the variant rule.
        const int i = (kind - 15) / 3;
        r.coop_state = kState[i];
        r.coop_timer_2_kind = kTimerKind[i];
        r.coop_timer_2 = seconds_to_frames(5.0f);
        r.coop_flags2 &= ~kClear[i];
        post(kNumber[i] + v15);
        break;
    }
    case 16: case 19: case 22: {
        static const int kUnion[3] = {7, 10, 13}, kNumber[3] = {357, 360, 365};
        const int i = (kind - 16) / 3;
        // An unknown key skips the union message and its flag, but the announcement below still
        // goes out.
        if (record_exists(argument)) {
            union_message(kUnion[i]);
            r.coop_flags2 |= 0x800000u;
        }
        post(kNumber[i] + v15);
        break;
    }
    case 17: case 20: case 23: {
        static const int kState[3] = {8, 11, 14}, kNumber[3] = {358, 361, 366};
        const int i = (kind - 17) / 3;
        r.coop_flags2 |= 0x800000u;
        r.coop_state = kState[i];
        post(kNumber[i] + v15);
        break;
    }
    case 24:
        if (record_exists(argument)) {
            // The post-increment sets the flag for the first known record only, while the count
            // goes on.
            if (r.boss_gauge_entries++ == 0) r.coop_flags2 |= 0x200u;
            union_message(15);
        }
        post(388 + v12);
        break;
    case 25: case 26:
        // Held at 0, so more of these events than counted orders cannot make it negative.
        r.coop_order_count = std::max(0, r.coop_order_count - 1);
        if (record_exists(argument)) {
            union_message(kind == 25 ? 16 : 17);
            r.coop_flags2 |= 0x800000u;
        }
        post((kind == 25 ? 390 : 389) + v12);
        break;
    case 27: r.coop_flags2 |= 0x200u; break;
    case 28:
        // Restarts on every such event, unlike coop_timer_5, which is left alone while it runs.
        r.coop_timer_1 = seconds_to_frames(3.0f);
        post(370 + v15);
        break;
    case 29: r.coop_flags2 |= 0x2000u; break;
    case 30: case 31: case 32:
        if (record_exists(argument)) r.coop_flags2 |= kind == 30 ? 0x8000u : kind == 31 ? 0x40000u : 0x200000u;
        break;
    case 33: r.coop_timer_3 = seconds_to_frames(3.0f); break;
    case 34: r.coop_timer_4 = seconds_to_frames(5.0f); break;
    default: break;
    }
    return true;
}
