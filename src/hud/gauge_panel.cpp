// The gauge panel: team bars, time, warnings and the battle-kind extras.
#include "hud/gauge_panel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>

#include "core/gameflow.h"
#include "core/gamerule.h"
#include "enemy/boss/ene_boss.h"
#include "hud/battle_clock.h"
#include "hud/battle_hud.h"
#include "hud/cockpit_world.h"
#include "hud/hud_imports.h"
#include "hud/overlay_env.h"
#include "hud/hud_battle_facts.h"
#include "objective/ctpt_query.h"
#include "player/player.h"
#include "score/score.h"
#include "score/score_rank.h"
#include "score/score_tables.h"
#include "stage/scnenv_data.h"
#include "render/spr.h"
#include "render/spr_queue.h"
#include "render/spr_shapes.h"

namespace {
// A node callback gets only a sprite and a user word, so it finds the panel here. Init and update
// set it, and release clears it if it still points at the panel being deleted.
GaugePanel* g_cur = nullptr;  // the panel the node callbacks read

// What the panel reads of the battle. The kill-acquire rate, the per-team plant counts, the
// enemy side's gauge and the tutorial's silent mode are kept nowhere yet: their answers are
// those of a battle without them.
int own_team() {
    // The result indexes two-element arrays, so every team other than 1 counts as 0.
    const int t = has_local_player() ? get_player_team(get_local_player_index()) : 0;
    return t == 1 ? 1 : 0;
}
float np_ratio() {
    float ratio = 0.0f;
    score_get_aether(-2, &ratio);
    return ratio;
}
int np_count() { return score_get_aether(-2, nullptr); }
int np_max() { return aether_params().aether_max; }  // what one pilot can carry
int kill_rate() { return -1; }  // no record: 100 is used
int overall_place() { return std::max(0, score_overall_place(-2)); }  // not listed: first
int rank_streak() { return has_local_player() ? score_get_rank_streak(get_local_player_index()) : 0; }
int difficulty() { return game_flow().rule ? int(game_flow().rule->difficulty) : 0; }
// The plants over the points show in the battles whose rule asks for the plant states (the
// same word the map's plant banner reads).
int plant_word() { return game_flow().rule ? int(game_flow().rule->cp_word) : 0; }
// The boss's health as a share of its full vital (1 while its full vital is not set) and
// whether it is down (states 4 and 5, its last states); false without a boss.
bool boss(float* ratio, bool* last) {
    const BossRecord* b = ene_boss();
    if (!b) return false;
    *ratio = b->vital_max > 0.0f && std::isfinite(b->vital) ? std::clamp(b->vital / b->vital_max, 0.0f, 1.0f) : 1.0f;
    *last = ene_boss_is_down(*b);
    return true;
}
// The raid has started once the enemies are in their main phase; a battle without an enemy
// schedule has no wait to cover.
bool battle_started() {
    EnemyBattleState st{};
    return !enemy_battle_state(&st) || st.state != 0;
}
float enemy_gauge() { return 1.0f; }
// The co-op event's wins so far: the rule's interception count.
int win_count() { return game_flow().rule ? int(game_flow().rule->interceptions) : 0; }
bool win_count_shown() {
    return is_play_type_7_sub_2() && win_count() > 0 && !(hud_battle_facts().setting_flags & 8u);
}
// On false the outputs are left alone, so the caller's defaults stand.
bool resume(float gauges[2], int32_t points[2]) {
    const HudBattleFacts& f = hud_battle_facts();
    if (!f.resume_valid) return false;
    for (int t = 0; t < 2; ++t) {
        gauges[t] = f.resume_gauges[t];
        points[t] = f.resume_points[t];
    }
    return true;
}
// A control point's flags, plant number (its letter: 'A' is 65; a core has none) and owner.
bool point(int i, uint32_t* flags, int* number, int* owner) {
    if (i < 0 || i >= ctpt_point_count(64)) return false;
    *flags = ctpt_get_flags(i);
    *number = ctpt_get_point_letter(i);
    *owner = ctpt_get_point_team(i);
    return true;
}

// Digit sets (eleven sprites "0".."9" and ':') and icon tables of the HUD sprite bank.
constexpr uint32_t kDigitsNormal = 0x204D7, kDigitsCoop = 0x204E2, kDigitsLarge = 0x204E2;
constexpr uint32_t kDifficultyIcons = 0x20D2A;  // four
constexpr uint32_t kPlaceIcons = 0x20D10;       // ten
constexpr uint32_t kPlantIcons = 0x20D40;       // two rows of eight

// The order matters. Each team has six slots in a row in the same order, so base + 1 is its under
// bar, + 2 the white trail, + 3 the main bar, + 4 the warning and + 5 the plant damage.
// team_slots, shake_slots and the init loop step through these ranges.
enum PanelSlot {
    S_BASE, S_BLUE_BASE, S_BLUE_UNDER, S_BLUE_WHITE, S_BLUE_MAIN, S_BLUE_WARN, S_BLUE_PLANT, S_RED_BASE, S_RED_UNDER,
    S_RED_WHITE, S_RED_MAIN, S_RED_WARN, S_RED_PLANT, S_NP_UNDER, S_NP_WHITE, S_NP_MAIN, S_AETHERROP, S_TUG, S_TXT,
    S_TXT2, S_TIME_WARN, S_TE, S_WARNING, S_WINNUM, S_BOSS, S_BOSS_REPAIR, S_BOSS_MASK, S_SPARK, S_RANK, S_MOMENTUM,
    S_RATE,
};

static_assert(S_TXT == GAUGE_SLOT_TXT && S_TXT2 == GAUGE_SLOT_TXT2 && S_TIME_WARN == GAUGE_SLOT_TIME_WARN);

int step_frames() { return hud_frames_elapsed(); }

void digits_from(uint32_t first, uint32_t out[11]) {
    for (int i = 0; i < 11; ++i) out[i] = first + uint32_t(i);
}

// Works on a copy, so the caller's sprite keeps its id and flags. The advance is the width of the
// set's first glyph, at least 1; a sign of -1 makes it negative.
void draw_digits(SprDraw* sprite, int value, const char* format, uint32_t first, uint32_t extra_flags = 0, float sign = 1) {
    uint32_t d[11];
    digits_from(first, d);
    SprDraw copy = *sprite;
    copy.flags |= extra_flags;
    const float width = float(std::max(1, spr_get_width(first)));
    spr_draw_number(&copy, value, format, sign * width, d);
}

void draw_icon(SprDraw* sprite, uint32_t id) {
    SprDraw copy = *sprite;
    copy.sprite_id = id;
    spr_draw(&copy);
}

AetObj** obj(GaugePanel* p, int s) { return &p->slots[s].obj; }

// The loop flag and the slot's flags are set only after a successful set-up. Bars and one-shot
// effects pass loop as false.
bool setup(GaugePanel* p, int s, const char* comp, bool loop = true) {
    AetObj** o = obj(p, s);
    if (!aet_obj_setup_comp(uint32_t(p->layout_id), 0, o, comp, 11.0f)) return false;
    if (loop) (*o)->flags |= AET_OBJ_LOOP;
    p->slots[s].flags = 3;
    return true;
}
// Loads an effect ahead of time, unseen and paused, for play_once to start later.
void setup_hidden(GaugePanel* p, int s, const char* comp) {
    if (setup(p, s, comp, false)) {
        aet_obj_set_visible(obj(p, s), false);
        aet_obj_pause(obj(p, s));
    }
}
void set_frame(GaugePanel* p, int s, float f) {
    AetObj* o = p->slots[s].obj;
    if (o && o->flags) aet_obj_set_frame(&p->slots[s].obj, f);
}
float seg_start(const GaugePanel* p, int s) { return p->slots[s].obj ? p->slots[s].obj->start : 0.0f; }
float seg_end(const GaugePanel* p, int s) { return p->slots[s].obj ? p->slots[s].obj->end : 0.0f; }

// A class that picks a composition: set it on a change, stop the object at class 0.
void class_slot(GaugePanel* p, int s, int cls, const char* const* comps) {
    if (p->slot_value[s] == cls) return;
    p->slot_value[s] = cls;
    if (cls <= 0) {
        aet_obj_stop(obj(p, s));
        aet_obj_set_visible(obj(p, s), false);
    } else if (setup(p, s, comps[cls - 1])) {
        aet_obj_set_visible(obj(p, s), true);
    }
}

void play_once(GaugePanel* p, int s) {
    aet_obj_restart(obj(p, s));
    aet_obj_resume(obj(p, s));
    aet_obj_set_visible(obj(p, s), true);
}

// The under bar falls by 0.005 a frame towards its value once the trail and its own hold
// are over; the trail fades over its 90 frames.
void step_under(float& under, int32_t& under_hold, int32_t white_hold, float value) {
    // After a drop the under bar waits out the 90-frame trail and then its own 120 frames. At
    // 0.005 a frame, a drop of 0.2 then takes 40 frames. If the gauge has meanwhile risen past the
    // under bar, max() lifts it to the value at once.
    if (under_hold < 0) {
        under = std::max(value, under - 0.005f * float(step_frames()));
    } else if (white_hold < 0) {
        under_hold -= step_frames();
    }
}
// While the hold runs, white keeps the value from before the drop and only its alpha falls: 45
// frames left give 0.5. When the hold is over, white follows the value unseen at alpha 0.
float step_white(float& white, int32_t& white_hold, float value) {
    if (white_hold < 0) {
        white = value;
        return 0.0f;
    }
    const float a = std::clamp(float(white_hold) / 90.0f, 0.0f, 1.0f);
    white_hold -= step_frames();
    return a;
}

void team_slots(GaugePanel* p, int team_index, bool visible) {
    // team_index 0: own (slots 1..6), 1: enemy (slots 7..12)
    const int t = team_index == 0 ? p->own : 1 - p->own;
    const int base = team_index == 0 ? S_BLUE_BASE : S_RED_BASE;
    // These two kinds have no team bars; init sets none up for them.
    if (p->kind == 5 || p->kind == 6) return;
    for (int s = base; s <= base + 4; ++s) aet_obj_set_visible(obj(p, s), visible && p->slots[s].obj && p->slots[s].obj->flags);
    step_under(p->under[t], p->under_hold[t], p->white_hold[t], p->shown[t]);
    set_frame(p, base + 1, std::clamp(gauge_under_frame(p->under[t], seg_start(p, base + 1), seg_end(p, base + 1)),
                                      seg_start(p, base + 1), seg_end(p, base + 1)));
    // step_white may change white, so it runs before the trail's frame is worked out from it
    // below.
    p->white_alpha[t] = step_white(p->white[t], p->white_hold[t], p->shown[t]);
    aet_obj_set_alpha(obj(p, base + 2), p->white_alpha[t]);
    set_frame(p, base + 2, gauge_bar_frame(p->white[t], seg_start(p, base + 2), seg_end(p, base + 2)));
    set_frame(p, base + 3, gauge_bar_frame(p->shown[t], seg_start(p, base + 3), seg_end(p, base + 3)));
    static const char* const kOwnWarn[2] = {"blue_core25", "blue_coar50"};
    static const char* const kRedWarn[2] = {"red_core25", "red_core50"};
    static const char* const kYellowWarn[2] = {"yellow_core25", "yellow_core_50"};
    class_slot(p, base + 4, gauge_warning_class(p->shown[t]), team_index == 0 ? kOwnWarn : p->coop ? kYellowWarn : kRedWarn);
    // Comes after class_slot, which may just have shown the warning of a hidden team.
    if (!visible) aet_obj_set_visible(obj(p, base + 4), false);
}

void plant_damage(GaugePanel* p) {
    if (plant_word() == 0) return;
    const int own = p->own, enemy = 1 - p->own;
    // The control points each team holds.
    auto count = [](int team) { return ctpt_count_owned(team); };
    static const char* const kBlue[3] = {"plant_dmg_blue1", "plant_dmg_blue2", "plant_dmg_blue3"};
    static const char* const kRed[3] = {"plant_dmg_red1", "plant_dmg_red2", "plant_dmg_red3"};
    // Each side's damage grade is the other side's lead in points held. With 1 own and 3 enemy
    // points, the own side gets 2, class 2, "plant_dmg_blue2"; the enemy side gets -2, class 0,
    // and shows nothing.
    class_slot(p, S_BLUE_PLANT, gauge_plant_class(count(enemy) - count(own)), kBlue);
    class_slot(p, S_RED_PLANT, gauge_plant_class(count(own) - count(enemy)), kRed);
}

// The free-for-all extras. Each effect keeps its stage in slot_state, and drops and rises are
// found by comparing with the prev_ values that gauge_panel_update stores at its very end.
void ffa_slots(GaugePanel* p) {
    // NP bars.
    const int32_t wh = p->np_white_hold;
    if (p->np_under_hold < 0) {
        p->np_under -= 0.005f * float(step_frames());
        if (p->np_under < p->np) p->np_under = p->np;  // may pass by one step, then snaps
    } else if (wh < 0) {
        p->np_under_hold -= step_frames();
    }
    set_frame(p, S_NP_UNDER, std::clamp(p->np_under * 100.0f, seg_start(p, S_NP_UNDER), seg_end(p, S_NP_UNDER)));
    aet_obj_set_alpha(obj(p, S_NP_WHITE), step_white(p->np_white, p->np_white_hold, p->np));
    set_frame(p, S_NP_WHITE, gauge_np_frame(p->np_white, seg_start(p, S_NP_WHITE), seg_end(p, S_NP_WHITE)));
    set_frame(p, S_NP_MAIN, gauge_np_frame(p->np, seg_start(p, S_NP_MAIN), seg_end(p, S_NP_MAIN)));
    // The drop flash.
    if (p->slot_state[S_AETHERROP] == 0 && p->np < p->prev_np) {
        play_once(p, S_AETHERROP);
        p->slot_state[S_AETHERROP] = 1;
    } else if (p->slot_state[S_AETHERROP] == 1 && hud_obj_done(obj(p, S_AETHERROP))) {
        aet_obj_set_visible(obj(p, S_AETHERROP), false);
        p->slot_state[S_AETHERROP] = 0;
    }
    // Spark while the NP ratio is 0.8 or more.
    if (p->slot_state[S_SPARK] == 0 && p->np >= 0.8f) {
        aet_obj_set_segment(obj(p, S_SPARK), "loop_st", nullptr);
        if (p->slots[S_SPARK].obj) p->slots[S_SPARK].obj->flags |= AET_OBJ_LOOP;
        aet_obj_resume(obj(p, S_SPARK));
        aet_obj_set_visible(obj(p, S_SPARK), true);
        p->slot_state[S_SPARK] = 1;
    } else if (p->slot_state[S_SPARK] == 1 && p->np < 0.8f) {
        aet_obj_pause(obj(p, S_SPARK));
        aet_obj_set_visible(obj(p, S_SPARK), false);
        p->slot_state[S_SPARK] = 0;
    }
    // Rank change.
    const int place = p->place;
    int32_t& last = p->slot_value[S_RANK];
    // -1 means no place has been seen yet; the first one is taken over without an animation.
    if (last == -1) last = place;
    if (place != last) {
        // Places count from 0 for the first, so a larger number is a fall. Only a climb plays the
        // sound cue.
        const bool down = place > last;
        if (!down) hud_cue(66962, 2);
        if (setup(p, S_RANK, down ? "rank_down" : "rank_up", false)) aet_obj_set_visible(obj(p, S_RANK), true);
        p->slot_state[S_RANK] = 1;
        last = place;
    } else if (p->slot_state[S_RANK] == 1 && hud_obj_done(obj(p, S_RANK))) {
        aet_obj_stop(obj(p, S_RANK));
        aet_obj_set_visible(obj(p, S_RANK), false);
        p->slot_state[S_RANK] = 0;
    }
    // Momentum.
    const int level = std::clamp(rank_streak(), 0, 3);
    static const char* const kMomentum[3] = {"ikioi_l_01", "ikioi_l_02", "ikioi_l_03"};
    class_slot(p, S_MOMENTUM, level, kMomentum);
    // Runs after class_slot, which may just have shown the object, so the momentum stays hidden
    // under 120 seconds.
    if (scn_timer_seconds() < 120.0f) aet_obj_set_visible(obj(p, S_MOMENTUM), false);
    // The kill-rate window.
    const float t = score_get_rank_real();
    // Stages of the rate window: 0 steady, 1 counting up, 2 the notice while t is between 0 and 5,
    // 3 closing once t is below 0, 4 waiting for the rate to fall, 5 playing that fall. A rise
    // takes over from any stage but 1; the two time-driven changes do not interrupt stages 3 to 5.
    int32_t& st = p->slot_state[S_RATE];
    if (p->kill_rate > p->prev_kill_rate && st != 1) {
        p->rate_count = 1;
        // Counts from the number on screen, not from the old rate, so a rise that interrupts
        // another stage does not make the digits jump.
        p->rate_from = p->rate_shown;
        aet_obj_set_segment_loop(obj(p, S_RATE), "up_st", "up_ed", "loop_st", "loop_ed");
        st = 1;
    } else if (t > 0.0f && t < 5.0f && st != 2 && st < 3) {
        aet_obj_set_segment(obj(p, S_RATE), "down_notice_st", "down_notice_ed");
        st = 2;
    } else if (t < 0.0f && st < 3) {
        aet_obj_set_segment(obj(p, S_RATE), "down_st", "down_ed");
        st = 3;
    }
    switch (st) {
    case 0: p->rate_shown = p->kill_rate; break;
    case 1:
        // Moves linearly over 30 updates: from 100 to 150, count 15 shows 100 + 50 * 15 / 30 =
        // 125. The counter itself is advanced at the end of gauge_panel_update.
        p->rate_shown = p->rate_from + (p->kill_rate - p->rate_from) * std::min(p->rate_count, 30) / 30;
        if (p->rate_count >= 30) st = 0;
        break;
    case 2:
        if (!(t > 0.0f && t < 5.0f)) {
            aet_obj_set_segment_loop(obj(p, S_RATE), "loop_st", "loop_ed", "loop_st", "loop_ed");
            st = 0;
        }
        break;
    case 3:
        if (hud_obj_done(obj(p, S_RATE))) {
            aet_obj_set_segment(obj(p, S_RATE), "down_notice_st", "down_notice_ed");
            st = 4;
        }
        break;
    case 4:
        if (p->kill_rate < p->prev_kill_rate) {
            aet_obj_set_segment(obj(p, S_RATE), "down_s_st", "down_s_ed");
            st = 5;
        }
        break;
    default:
        if (hud_obj_done(obj(p, S_RATE))) {
            // After the fall has played, t decides whether the window returns to its steady loop
            // or goes back to waiting in stage 4.
            if (t >= 0.0f) {
                aet_obj_set_segment_loop(obj(p, S_RATE), "loop_st", "loop_ed", "loop_st", "loop_ed");
                st = 0;
            } else {
                aet_obj_set_segment(obj(p, S_RATE), "down_notice_st", "down_notice_ed");
                st = 4;
            }
        }
        break;
    }
    if (p->slots[S_RATE].obj) p->slots[S_RATE].obj->priority = game_sortie_screen_open() ? 20.0f : 11.0f;
}

void coop_slots(GaugePanel* p, bool warning, bool repair) {
    const bool started = battle_started();
    aet_obj_set_visible(obj(p, S_TXT2), !started);
    aet_obj_set_visible(obj(p, S_BOSS_MASK), !started);
    if (warning) play_once(p, S_WARNING);
    float ratio = 1.0f;
    bool last = false;
    int cls = 3;
    // Here class 0 is a picture of its own, for a boss that is down, so class_slot with its "0
    // hides" rule does not fit. The index runs against the names: a healthy boss is 3,
    // "boss1_down_ef1", and a ratio of 0.3 is 2, "boss1_down_ef2". Without a boss it stays 3.
    if (boss(&ratio, &last)) cls = last ? 0 : ratio < 0.25f ? 1 : ratio < 0.5f ? 2 : 3;
    static const char* const kBoss[4] = {"boss1_down_ef4", "boss1_down_ef3", "boss1_down_ef2", "boss1_down_ef1"};
    if (p->slot_value[S_BOSS] != cls) {
        p->slot_value[S_BOSS] = cls;
        if (setup(p, S_BOSS, kBoss[cls])) aet_obj_set_visible(obj(p, S_BOSS), true);
    }
    // A repair reported while the effect is still playing is dropped, without cue or restart.
    if (p->slot_state[S_BOSS_REPAIR] == 0 && repair) {
        hud_cue(67254, 2);
        play_once(p, S_BOSS_REPAIR);
        p->slot_state[S_BOSS_REPAIR] = 1;
    } else if (p->slot_state[S_BOSS_REPAIR] == 1 && hud_obj_done(obj(p, S_BOSS_REPAIR))) {
        aet_obj_set_visible(obj(p, S_BOSS_REPAIR), false);
        p->slot_state[S_BOSS_REPAIR] = 0;
    }
}

// Treats the two rows of ten as one run of 20: index 13 is row 1, column 3.
AetObj** plant(GaugePanel* p, int i) { return &p->plant_slots[i / 10][i % 10].obj; }

// Plants over the control points, by plant number, in the owner's colour.
void plants_by_point(GaugePanel* p) {
    const int n_points = std::clamp(ctpt_point_count(64), 0, 64);
    int placed[2] = {0, 0};
    for (int i = 0; i < n_points; ++i) {
        uint32_t flags = 0;
        int number = 0, owner = -1;
        if (!point(i, &flags, &number, &owner) || (flags & 0x10)) continue;
        // Letters 'A' to 'T' give 0 to 19, the number of plant objects; all other numbers are
        // skipped.
        const int k = number - 65;
        if (k < 0 || k >= 20) continue;
        if (owner != 0 && owner != 1) owner = -1;
        int32_t& st = p->plant_state[k / 10][k % 10];
        int32_t& value = p->plant_value[k / 10][k % 10];
        AetObj** o = plant(p, k);
        // Stages of a plant: 0 first use, 1 empty until a team owns the point, 2 shown and
        // looping, 3 playing its ending. value holds the team whose plant is on screen, which lags
        // behind the owner during the ending.
        switch (st) {
        case 0:
            value = -1;
            st = 1;
            [[fallthrough]];
        case 1:
            if (owner >= 0 &&
                aet_obj_setup_segment_loop(uint32_t(p->layout_id), 0, o, owner == p->own ? "plant_blue" : "plant_red",
                                           "loop_st", "loop_end", "loop_st", "loop_end", 11.0f)) {
                (*o)->flags |= AET_OBJ_HOLD;
                // The user word packs the plant index into the low 16 bits and the own side into
                // bit 16, as hud_draw_plant_icon unpacks it: plant 'C' of the own team is 0x10002.
                aet_node_set_callback("plant_DM", o, hud_draw_plant_icon,
                                      uintptr_t(uint32_t(k) | (owner == p->own ? 0x10000u : 0u)));
                value = owner;
                st = 2;
            }
            break;
        case 2:
            if (owner != value) {
                (*o)->flags &= ~uint32_t(AET_OBJ_HOLD | AET_OBJ_LOOP);
                aet_obj_set_segment(o, "loop_end", nullptr);
                st = 3;
            }
            break;
        default:
            if (hud_obj_done(o)) {
                aet_obj_stop(o);
                value = -1;
                st = 1;
            }
            break;
        }
        // Packs each side's plants without gaps, 17 units apart in point order, and recomputes
        // this on every update as plants come and go. A plant playing its ending still takes a
        // place on its old owner's side.
        if (value == 0 || value == 1) {
            const int side = value == p->own ? 0 : 1;
            const float dy = gauge_team_shake(p->shake[value]);
            aet_obj_set_pos(o, 17.0f * float(placed[side]++), dy, 0.0f);
        }
    }
}

// Point battles: one plant per control point a team owns (a core is no plant).
void plants_by_count(GaugePanel* p) {
    for (int g = 0; g < 2; ++g) {
        const int team = g == 0 ? p->own : 1 - p->own;
        const int n = std::clamp(ctpt_count_points(team), 0, 10);
        for (int k = 0; k < 10; ++k) {
            AetObj** o = &p->plant_slots[g][k].obj;
            if (k < n) {
                // Set up on first need only; after that a change in the count just shows or hides
                // the object. The names run from "plant_b1" to "plant_r10".
                if (!*o || !(*o)->flags) {
                    char name[16];
                    std::snprintf(name, sizeof name, "plant_%c%d", g == 0 ? 'b' : 'r', k + 1);
                    if (aet_obj_setup_comp(uint32_t(p->layout_id), 0, o, name, 11.0f)) (*o)->flags |= AET_OBJ_LOOP;
                }
                aet_obj_set_visible(o, true);
            } else {
                aet_obj_set_visible(o, false);
            }
        }
    }
}

// Moves a team's bars, warning and plant damage together. The loops start at the under bar, so the
// base plates stay still.
void shake_slots(GaugePanel* p) {
    auto move = [p](int s, float dy) {
        AetObj* o = p->slots[s].obj;
        if (o && o->flags) aet_obj_set_pos(&p->slots[s].obj, 0.0f, dy, 0.0f);
    };
    const float own = gauge_team_shake(p->shake[p->own]), enemy = gauge_team_shake(p->shake[1 - p->own]);
    for (int s = S_BLUE_UNDER; s <= S_BLUE_PLANT; ++s) move(s, own);
    for (int s = S_RED_UNDER; s <= S_RED_PLANT; ++s) move(s, enemy);
    move(S_TXT, gauge_text_shake(p->text_shake));
}
}  // namespace


// A full bar sits at the segment's start and an empty one at its end: with a segment from 0 to 60,
// v = 0.25 gives frame 45. Taking min and max of the ends keeps the clamp valid for a segment that
// runs backwards.
float gauge_bar_frame(float v, float start, float end) {
    return std::clamp(start + (1.0f - v) * (end - start), std::min(start, end), std::max(start, end));
}
// Unlike gauge_bar_frame this does not scale to the segment: v = 0.25 is frame 75 whatever its
// length, and is then clamped into it.
float gauge_under_frame(float v, float start, float end) {
    return std::clamp((1.0f - v) * 100.0f, std::min(start, end), std::max(start, end));
}
// Runs the other way from the team bars: empty at the start, full at the end.
float gauge_np_frame(float v, float start, float end) {
    return std::clamp(start + v * (end - start), std::min(start, end), std::max(start, end));
}
// The limits differ in kind: exactly 0.25 is already class 1, while exactly 0.5 is still no
// warning.
int gauge_warning_class(float shown) { return shown <= 0.25f ? 1 : shown < 0.5f ? 2 : 0; }
// The shortest limit is tested first, so the class names the tightest one passed; class 1 picks
// "time_10" and 0 hides the warning.
int gauge_time_class(int32_t frames) {
    return frames < hud_frames(10) ? 1 : frames < hud_frames(30) ? 2 : frames < hud_frames(60) ? 3 : 0;
}
int gauge_plant_class(int d) { return d <= 0 ? 0 : d == 1 ? 1 : d <= 3 ? 2 : 3; }
// The counter runs from 1 to 8 while a shake lasts, and 0 means at rest; values outside the table
// give no offset.
float gauge_team_shake(int c) {
    static const float kTable[8] = {1, 1, -2, -2, 1, 1, -2, -2};
    return c >= 1 && c <= 8 ? kTable[c - 1] : 0.0f;
}
float gauge_text_shake(int c) {
    static const float kTable[9] = {-4.5f, -9, -7.875f, -6.75f, -5.625f, -4.5f, -3.375f, -2.25f, -1.125f};
    return c >= 1 && c <= 9 ? kTable[c - 1] : 0.0f;
}
uint32_t gauge_rank_suffix_sprite(int place) {
    // The zero-based place becomes a rank from 1 to 10. Rank 10 leaves 0 and takes the default
    // sprite, as ranks 4 to 9 do.
    switch (std::clamp(place + 1, 1, 10) % 10) {
    case 1: return 0x20D28;
    case 2: return 0x20D25;
    case 3: return 0x20D26;
    default: return 0x20D29;
    }
}

void gauge_panel_init(void** slot, const BattleHudWork* w) {
    if (!slot) return;
    // Frees a panel already in the slot, so init can be called again. If the allocation then
    // fails, the slot is left null, which update, draw and release all accept.
    gauge_panel_release(slot);
    GaugePanel* p = new (std::nothrow) GaugePanel{};
    if (!p) return;
    *slot = p;
    g_cur = p;
    const int kind = w ? w->rule.battle_kind : 0;
    p->kind = kind;
    p->coop = int(game_flow().play_type) == 7 || kind == 3 || is_coop_battle();
    p->own = std::clamp(own_team(), 0, 1);
    // Kind 2 is tested before co-op, so a co-op battle of that kind still takes the points layout.
    p->layout_id = int32_t(kind == 2 ? GAUGE_LAYOUT_POINTS : p->coop ? GAUGE_LAYOUT_COOP : kind == 5 ? GAUGE_LAYOUT_FFA
                                                           : kind == 6 ? GAUGE_LAYOUT_KIND6 : GAUGE_LAYOUT_TEAM);
    aet_obj_create_array(p->slots, GAUGE_SLOTS);
    for (auto& group : p->plant_slots) {
        aet_obj_create_array(group, 10);
        for (AetSlot& s : group) s.flags = 3;
    }
    for (int i = 0; i < GAUGE_SLOTS; ++i) p->slot_value[i] = 0;
    // -1 matches no class, so the first update always applies the class it finds; the rank slot
    // uses it for "no place seen yet".
    p->slot_value[S_BLUE_WARN] = p->slot_value[S_RED_WARN] = p->slot_value[S_BOSS] = -1;
    p->slot_value[S_BLUE_PLANT] = p->slot_value[S_RED_PLANT] = 0;
    p->slot_value[S_TIME_WARN] = 0;
    p->slot_value[S_RANK] = -1;
    p->slot_value[S_MOMENTUM] = 0;
    p->slot_value[S_RATE] = 100;
    for (auto& row : p->plant_value)
        for (int32_t& v : row) v = -1;
    if (setup(p, S_BASE, "base")) {
        if (p->coop) aet_node_set_callback("difficulty_DM", obj(p, S_BASE), hud_draw_difficulty, 0);
    }
    if (kind != 5 && kind != 6) {
        const bool c = p->coop;
        // Five names per side in slot order. The null entries are the warnings, which class_slot
        // sets up when they are needed.
        const char* const names[10] = {"blue_base", "blue_g_under", "blue_g_white", "blue_g_main", nullptr,
                                       c ? "yellow_base" : "red_base", c ? "yellow_g_under" : "red_g_under",
                                       c ? "yellow_g_white" : "red_g_white", c ? "yellow_g_main" : "red_g_main", nullptr};
        // Bars are paused and set by frame: not looped, or a bar set to its last frame (an
        // empty team bar, a full NP bar) would wrap round to its first.
        for (int i = 0; i < 10; ++i)
            if (names[i]) {
                setup(p, (i < 5 ? S_BLUE_BASE : S_RED_BASE - 5) + i, names[i], i == 0 || i == 5);
                aet_obj_pause(obj(p, (i < 5 ? S_BLUE_BASE : S_RED_BASE - 5) + i));
            }
    }
    if (kind == 5) {
        for (int s : {int(S_NP_UNDER), int(S_NP_WHITE), int(S_NP_MAIN)}) {
            setup(p, s, s == S_NP_UNDER ? "np_g_under" : s == S_NP_WHITE ? "np_g_white" : "np_g_main", false);
            aet_obj_pause(obj(p, s));
        }
        setup_hidden(p, S_AETHERROP, "aetherrop");
        setup_hidden(p, S_SPARK, "spark_gau");
        aet_node_set_callback("np_l_f_DM", obj(p, S_SPARK), hud_draw_np_full, 0);
        // Starts in its steady loop, which matches stage 0 of the rate window in ffa_slots.
        if (aet_obj_setup_segment_loop(uint32_t(p->layout_id), 0, obj(p, S_RATE), "kill_acquire_rate_window", "loop_st",
                                       "loop_ed", "loop_st", "loop_ed", 11.0f)) {
            p->slots[S_RATE].flags = 3;
            aet_node_set_callback("kill_acquire_rate_DM", obj(p, S_RATE), hud_draw_kill_rate, 0);
        }
    }
    if (kind == 6) {
        setup(p, S_TUG, "gauge", false);
        aet_obj_pause(obj(p, S_TUG));
    }
    if (setup(p, S_TXT, "txt")) {
        aet_node_set_callback("time_DM", obj(p, S_TXT), hud_draw_time, 0);
        aet_node_set_callback("np_l_DM", obj(p, S_TXT), hud_draw_np_large, 0);
        aet_node_set_callback("nprank_DM", obj(p, S_TXT), hud_draw_np_rank, 0);
        aet_node_set_callback("rank_unit_DM", obj(p, S_TXT), hud_draw_rank_suffix, 0);
        aet_node_set_callback("npmax_DM", obj(p, S_TXT), hud_draw_np_max, 0);
        aet_node_set_callback("np_DM", obj(p, S_TXT), hud_draw_np, 0);
        // Both point displays share one callback; the user word tells them apart, 0 for the own
        // team and 1 for the enemy.
        aet_node_set_callback("teampt_b_DM", obj(p, S_TXT), hud_draw_team_points, 0);
        aet_node_set_callback("teampt_r_DM", obj(p, S_TXT), hud_draw_team_points, 1);
    }
    if (p->coop) {
        setup(p, S_TXT2, "txt2");
        setup_hidden(p, S_WARNING, "warning");
        setup_hidden(p, S_BOSS_REPAIR, "boss_repair");
        setup(p, S_BOSS_MASK, "boss_mask");
    }
    if (win_count_shown() && setup(p, S_WINNUM, "winnum"))
        aet_node_set_callback("winnum_DM", obj(p, S_WINNUM), hud_draw_win_count, 0);
    // Bars start whole, or at the resumed values with no animation.
    float gauges[2] = {1.0f, 1.0f};
    int32_t points[2] = {0, 0};
    if (resume(gauges, points)) {
        for (int t = 0; t < 2; ++t) {
            // Finiteness is tested before the clamp because std::clamp would pass a NaN through.
            gauges[t] = std::clamp(std::isfinite(gauges[t]) ? gauges[t] : 1.0f, 0.0f, 1.0f);
            p->resume_points[t] = std::max(0, points[t]);
        }
        if (p->coop) gauges[1 - p->own] = std::clamp(enemy_gauge(), 0.0f, 1.0f);
    }
    for (int t = 0; t < 2; ++t) {
        // With target, shown, trail and under bar all equal and the holds at -1, the first update
        // starts from a bar at rest.
        p->target[t] = p->prev_target[t] = p->shown[t] = p->white[t] = p->under[t] = gauges[t];
        p->white_hold[t] = p->under_hold[t] = -1;
    }
    p->np = p->prev_np = p->np_white = p->np_under = 0.0f;
    p->np_white_hold = p->np_under_hold = -1;
    p->kill_rate = p->prev_kill_rate = p->rate_shown = p->rate_from = 100;
}

// Works in a fixed order: read the targets, start holds and shakes on a change, move the shown
// values, set frames and visibility, step the objects, and only then store the prev_ values and
// advance the counters. The change tests depend on those two last steps staying at the end.
void gauge_panel_update(int32_t time_frames, void** slot, bool time_changed, bool warning, bool repair) {
    GaugePanel* p = slot ? static_cast<GaugePanel*>(*slot) : nullptr;
    if (!p) return;
    g_cur = p;
    const BattleHudWork& w = battle_hud_work();
    p->time_frames = time_frames;
    for (int t = 0; t < 2; ++t) p->target[t] = std::clamp(w.team_gauge[t].gauge, 0.0f, 1.0f);
    if (p->kind == 5 || p->kind == 6) {
        const float np = np_ratio();
        p->np = std::isfinite(np) ? std::clamp(np, 0.0f, 1.0f) : 0.0f;
        p->np_count = np_count();
        p->np_max = np_max();
        const int rate = kill_rate();
        p->kill_rate = rate < 0 ? 100 : rate;
    }
    p->place = overall_place();
    // Drops hold the trail and the under bar; a rise is spread over a 180-frame window.
    for (int t = 0; t < 2; ++t) {
        // Every drop renews both holds, so a series of hits keeps the trail up until 90 frames
        // after the last. max() starts a shake only when none is running and lets a running one
        // finish.
        if (p->prev_target[t] > p->target[t]) {
            p->white_hold[t] = 90;
            p->under_hold[t] = 120;
            p->shake[t] = std::max(p->shake[t], 1);
        } else if (p->target[t] > p->prev_target[t]) {
            // A rise from 0.4 to 0.7 over a new window moves 0.3 / 180, about 0.0017 a frame.
            // Another rise within the window divides what is left by the frames that are left, so
            // the bar still arrives at about the same moment. The lower limit keeps it moving.
            if (p->rise_window[t] <= 0) p->rise_window[t] = 180;
            p->rise_rate[t] = std::max(0.0001f, (p->target[t] - p->shown[t]) / float(p->rise_window[t]));
        }
    }
    if (p->np < p->prev_np) {
        p->np_white_hold = 90;
        p->np_under_hold = 120;
    }
    if (time_changed) p->text_shake = 1;
    for (int t = 0; t < 2; ++t) {
        // A drop is shown at once, leaving the white trail to mark the lost part. A rise moves at
        // its rate, and min() stops it from passing the target.
        if (p->target[t] > p->shown[t]) p->shown[t] = std::min(p->target[t], p->shown[t] + p->rise_rate[t] * float(step_frames()));
        else p->shown[t] = p->target[t];
        if (p->rise_window[t] > 0) p->rise_window[t] = std::max(0, p->rise_window[t] - step_frames());
    }
    // Team slots: in control-point battles only the point owner's gauge shows.
    const int owner = ctpt_get_all_owner();
    for (int i = 0; i < 2; ++i) {
        const int team = i == 0 ? p->own : 1 - p->own;
        team_slots(p, i, p->kind != 2 || owner == team);
    }
    plant_damage(p);
    if (p->kind == 5) ffa_slots(p);
    if (p->kind == 6) {
        const int margin = w.rule.aetherpoint_qualify;
        const int d = w.team_gauge[p->own].points - w.team_gauge[1 - p->own].points;
        // Equal points put the marker in the middle. With a margin of 100, an own lead of 50 gives
        // 0.25 and a lead of 100 gives 0, the segment's start. Without a margin it rests at the
        // middle.
        const float pos = margin > 0 ? 0.5f * (1.0f - float(d) / float(margin)) : 0.5f;
        set_frame(p, S_TUG, std::clamp(seg_start(p, S_TUG) + pos * (seg_end(p, S_TUG) - seg_start(p, S_TUG)),
                                       std::min(seg_start(p, S_TUG), seg_end(p, S_TUG)), std::max(seg_start(p, S_TUG), seg_end(p, S_TUG))));
    }
    const bool started = !p->coop || battle_started();
    aet_obj_set_visible(obj(p, S_TXT), started);
    static const char* const kTime[3] = {"time_10", "time_30", "time_60"};
    class_slot(p, S_TIME_WARN, gauge_time_class(p->time_frames), kTime);
    // Has to follow class_slot, which may just have shown the warning.
    if (!started) aet_obj_set_visible(obj(p, S_TIME_WARN), false);
    if (p->kind == 2 && time_changed && setup(p, S_TE, owner == p->own ? "te_def" : "te_atk", false))
        aet_obj_set_visible(obj(p, S_TE), true);
    if (p->coop) coop_slots(p, warning, repair);
    shake_slots(p);
    // Both functions use the same plant objects but index them differently, by letter or by side
    // and count, so only one of them may run.
    if (plant_word() != 0) plants_by_point(p);
    else if (p->kind == 6) plants_by_count(p);
    // The objects step after all frames, segments and positions have been set, so this frame's
    // choices take effect now.
    for (AetSlot& s : p->slots)
        if (s.obj && s.obj->flags) aet_obj_update(s.obj);
    for (auto& group : p->plant_slots)
        for (AetSlot& s : group)
            if (s.obj && s.obj->flags) aet_obj_update(s.obj);
    // End of the update.
    for (int t = 0; t < 2; ++t) {
        p->prev_target[t] = p->target[t];
        // The counter goes from 1 to 8, one per update, and back to 0, covering each entry of the
        // shake table once. The text shake below does the same over nine.
        if (p->shake[t] > 0) p->shake[t] = p->shake[t] >= 8 ? 0 : p->shake[t] + 1;
    }
    if (p->text_shake > 0) p->text_shake = p->text_shake >= 9 ? 0 : p->text_shake + 1;
    if (p->rate_count > 0) p->rate_count = p->rate_count >= 30 ? 0 : p->rate_count + 1;
    p->prev_np = p->np;
    p->prev_kill_rate = p->kill_rate;
}

void gauge_panel_draw(void* panel) {
    GaugePanel* p = static_cast<GaugePanel*>(panel);
    if (!p || ckw::tutorial_silent()) return;
    // The plants stay over a cut-scene (those flagged to), the rest of the panel does not.
    const bool cutscene = game_cutscene_playing();
    if (!cutscene) aet_obj_draw_array(p->slots, GAUGE_SLOTS);
    for (auto& group : p->plant_slots)
        for (AetSlot& s : group)
            if ((!cutscene || (s.flags & 1)) && s.obj && s.obj->flags) aet_obj_draw(s.obj);
}

void gauge_panel_release(void** slot) {
    // Does nothing for an empty slot and empties the slot afterwards, so a second release does no
    // harm.
    GaugePanel* p = slot ? static_cast<GaugePanel*>(*slot) : nullptr;
    if (!p) return;
    for (auto& group : p->plant_slots) aet_obj_free_array(group, 10);
    aet_obj_free_array(p->slots, GAUGE_SLOTS);
    if (g_cur == p) g_cur = nullptr;
    delete p;
    *slot = nullptr;
}

// ---- Node callbacks ----

bool hud_draw_time(SprDraw* s, uintptr_t) {
    if (!s || !g_cur) return false;
    // Whole seconds, rounded down: 119 frames show 001. The limit of 999 keeps the number to three
    // digits.
    const int seconds = std::clamp(int(float(g_cur->time_frames) / 60.0f), 0, 999);
    draw_digits(s, seconds, "%03d", g_cur->coop ? kDigitsCoop : kDigitsNormal);
    return true;
}
bool hud_draw_difficulty(SprDraw* s, uintptr_t) {
    if (!s) return false;
    draw_icon(s, kDifficultyIcons + uint32_t(std::clamp(difficulty(), 0, 3)));
    return true;
}
bool hud_draw_np_large(SprDraw* s, uintptr_t) {
    if (!s || !g_cur) return false;
    const int np = std::clamp(g_cur->np_count, 0, 999);
    // Pads to three places with the filler glyph, which is the set's eleventh sprite: 7 is drawn
    // with "::%d" and 42 with ":%d". The doubled percent sign leaves a "%d" in the format for
    // draw_digits.
    const int width = np >= 100 ? 3 : np >= 10 ? 2 : 1;
    char format[8] = {};
    int n = 0;
    for (int i = width; i < 3; ++i) format[n++] = ':';  // the digit set's filler glyph
    std::snprintf(format + n, sizeof format - size_t(n), "%%d");
    draw_digits(s, np, format, kDigitsLarge);
    return true;
}
bool hud_draw_np_full(SprDraw* s, uintptr_t) {
    if (!s || !g_cur) return false;
    draw_digits(s, std::clamp(g_cur->np_count, 0, 999), "%d", kDigitsLarge, 0x10);
    return true;
}
bool hud_draw_np_small(SprDraw* s, uintptr_t) {
    if (!s || !g_cur) return false;
    draw_digits(s, std::clamp(g_cur->np_count, 0, 999), "%03d", kDigitsNormal);
    return true;
}
bool hud_draw_np_rank(SprDraw* s, uintptr_t) {
    if (!s || !g_cur) return false;
    draw_icon(s, kPlaceIcons + uint32_t(std::clamp(g_cur->place, 0, 9)));
    return true;
}
bool hud_draw_rank_suffix(SprDraw* s, uintptr_t) {
    if (!s || !g_cur) return false;
    draw_icon(s, gauge_rank_suffix_sprite(g_cur->place));
    return true;
}
bool hud_draw_kill_rate(SprDraw* s, uintptr_t) {
    if (!s || !g_cur) return false;
    // Shows only what the rate has above 100, so 125 is drawn as the filler glyph and 25; at 100
    // or below the number is 0.
    draw_digits(s, std::clamp(g_cur->rate_shown - 100, 0, 999), ":%d", kDigitsNormal);
    return true;
}
bool hud_draw_win_count(SprDraw* s, uintptr_t) {
    if (!s) return false;
    draw_digits(s, std::clamp(win_count(), 0, 99), "%d", kDigitsNormal);
    return true;
}
bool hud_draw_np_max(SprDraw* s, uintptr_t) {
    if (!s || !g_cur) return false;
    draw_digits(s, std::clamp(g_cur->np_max, 0, 999), "%d", kDigitsNormal);
    return true;
}
bool hud_draw_np(SprDraw* s, uintptr_t) {
    if (!s || !g_cur) return false;
    draw_digits(s, std::clamp(g_cur->np_count, 0, 999), "%d", kDigitsNormal);
    return true;
}
bool hud_draw_team_points(SprDraw* s, uintptr_t side) {
    if (!s || !g_cur) return false;
    const BattleHudWork& w = battle_hud_work();
    const int team = side == 0 ? g_cur->own : 1 - g_cur->own;
    // The enemy's number is drawn with a negative digit advance, the mirror of the own side's.
    draw_digits(s, std::clamp(w.team_gauge[team].points, 0, 9999), "%d", kDigitsNormal, 0, side == 1 ? -1.0f : 1.0f);
    return true;
}
bool hud_draw_plant_icon(SprDraw* s, uintptr_t user) {
    if (!s) return false;
    // Each row has eight icons, so any plant from 'H' on shows the eighth. The enemy row follows
    // the own one.
    const int n = std::clamp(int(user & 0xFFFF), 0, 7);
    const bool own = (user >> 16) & 1;
    draw_icon(s, kPlantIcons + (own ? 0u : 8u) + uint32_t(n));
    return true;
}
