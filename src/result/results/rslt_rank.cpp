// The class points page.
#include "hud/wipe.h"
#include "result/results/rslt_rank.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "base/log.h"
#include "card/card_services.h"
#include "card/pdata.h"
#include "core/frametiming.h"
#include "core/gameflow.h"
#include "core/genparam.h"
#include "core/battlesetup.h"
#include "core/gamerule.h"
#include "customize/cstm_table.h"
#include "customize/custom_data.h"
#include "customize/item_work.h"
#include "hud/battle_clock.h"
#include "player/player.h"
#include "player/player_work.h"
#include "score/material_lottery.h"
#include "result/results/rslt_frame.h"
#include "result/results/rslt_task.h"
#include "score/score.h"
#include "score/score_bytes.h"
#include "score/score_record.h"
#include "score/score_tables.h"
#include "screens/screens_env.h"
#include "sound/stream.h"
#include "sound/sound.h"
#include "render/spr_queue.h"
#include "ui2d/touch.h"

using namespace scorebytes;

namespace {

// Runs the class points page: it shows how the battle's points came about, moves a gauge to the
// player's new points and stores a resulting class, ace level or mission change. begin loads the
// record, the class limits and the flags that pick the layout, then chooses sub-page 0 or 5.
// update runs the current sub-page and, when it changes, does the entry work of the new one, which
// is where the class, ace and promotion commits happen; sub-page 7 means the page is done. The
// member committed and the battle key in g_committed_battle keep one battle from being stored
// twice. end stores a change that an early exit would lose and frees the slots.
constexpr uint32_t kLayoutMain = 0xA0001;
constexpr int32_t kVoiceMain = 0x44015798, kVoiceMission = 0x440157E9;
constexpr int32_t kCueGaugeUp = 0x10062, kCueGaugeDown = 0x1005F, kCueGaugeStop = 0x10061;
constexpr int32_t kCueAceUp = 0x106A4, kCueAceDown = 0x106A3;
constexpr uint32_t kRegionOff = 0x20;

// Key of the last battle whose change was stored, or -1. It outlives the page object, so reopening
// the page for the same battle does not store the change again.
int64_t g_committed_battle = -1;

// The id goes through uint32_t so that a negative id becomes a large positive key. The value -1
// thus stays free to mean no valid battle, and callers test for it before comparing.
int64_t battle_key() {
    const BattleOutcome* o = get_battle_outcome();
    return o && o->valid ? int64_t(uint32_t(o->battle_id)) : -1;
}

constexpr auto own_player = rslt_own_player;
constexpr auto own_side = rslt_own_side;
constexpr auto winner_side = rslt_winner_side;

// Without a parameter block the cap is 0, which holds ace levels at 0 in both commits.
int ace_cap() {
    const uint8_t* gp = gen_param_get(nullptr);
    return gp ? int(gp[0x6C]) : 0;
}

void se(int32_t cue) { scr_se(cue); }

void slot_comp(AetSlot& s, uint32_t layout, const char* comp, bool loop, float prio = 7.0f) {
    if (loop) aet_obj_setup_segment_loop(layout, AET_OBJ_LOOP, &s.obj, comp, nullptr, "loop_st", "loop_st", "loop_end", prio);
    else aet_obj_setup_comp(layout, 0, &s.obj, comp, prio);
    s.flags = 3;
}

}  // namespace

bool rslt_cb_points4(SprDraw* s, uintptr_t v) {
    char text[16];
    // The value travels as the low 16 bits and is read back signed: -50 arrives as 0xFFCE. The
    // range keeps the text within four characters.
    std::snprintf(text, sizeof text, "%4d", std::clamp(int(int16_t(v & 0xFFFF)), -999, 9999));
    return rslt_cb_text(s, uintptr_t(text));
}
bool rslt_cb_number18(SprDraw* s, uintptr_t v) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", int(intptr_t(v)));
    return rslt_cb_text(s, uintptr_t(text));
}
bool rslt_cb_time(SprDraw* s, uintptr_t v) {
    char text[16];
    // Minutes sit in the low 16 bits and seconds above them: 125 seconds arrive as 2 | 5 << 16 and
    // read "02:05".
    std::snprintf(text, sizeof text, "%02d:%02d", int(v & 0xFFFF) % 100, int(v >> 16) % 60);
    return rslt_cb_text(s, uintptr_t(text));
}
bool rslt_cb_class_name(SprDraw* s, uintptr_t cls) {
    // Clamped while still unsigned, so a negative class passed through the user value ends at 45
    // and not below the table.
    const char* n = class_row(int(std::min<uintptr_t>(cls, 45))).name;
    return n && *n ? rslt_cb_text(s, uintptr_t(n)) : true;
}
bool rslt_cb_ace_level(SprDraw* s, uintptr_t level) {
    rslt_draw_sprite_centred(s, 0xC01F1);
    char text[8];
    std::snprintf(text, sizeof text, "%d", int(std::clamp<uintptr_t>(level, 1, 999)));
    return rslt_cb_text(s, uintptr_t(text));
}
bool rslt_cb_num_or_void(SprDraw* s, uintptr_t v) {
    // A void result shows the same sprite twice, side by side, in place of the number.
    if (rslt_is_result_void()) {
        rslt_draw_sprite_shifted(s, 0xC02C8, 0);
        rslt_draw_sprite_shifted(s, 0xC02C8, 20);
        return true;
    }
    return rslt_cb_number18(s, v);
}
uint32_t rslt_outcome_icon_sprite(bool is_void, bool no_points, bool won, int factor) {
    // A void battle or switched-off points outrank win and loss. Otherwise a win of factor 2 gives
    // 0xC0293 and a loss of factor 2 gives 0xC02A3.
    if (is_void || no_points) return 0xC029A;
    // Decisive as the evaluation stamps read it: a win of factor 0, a loss of any factor but 1.
    if (won) return factor == 0 ? 0xC0278 : 0xC0293;
    return factor == 1 ? 0xC0294 : 0xC02A3;
}
bool rslt_cb_outcome_icon(SprDraw* s, uintptr_t) {
    const BattleOutcome* o = get_battle_outcome();
    // A winner side of -1 means no winner; without this test it would match an own side of -1.
    const bool won = winner_side() != -1 && winner_side() == own_side();
    // The word keeps its own pixels: the node sits in a stretched composition.
    SprDraw d = *s;
    d.scale[0] = d.scale[1] = 1;
    const bool points_out = (game_flow().flags & cflag::POINTS_OUT) != 0;
    rslt_draw_sprite_shifted(&d, rslt_outcome_icon_sprite(rslt_is_result_void(), points_out, won, o ? o->factor : 0), 0);
    return true;
}

namespace {

// A class drop may leave equipped items the lower class may not use: such a set goes back to
// the starting set. Items the tables do not know are left alone (nothing to judge them by).
// Returns true when the equipped weapons changed; `reset` tells whether the set was replaced.
bool custom_check_after_drop(bool* reset) {
    *reset = false;
    CustomData cd;
    if (!pdata_get_custom(cd)) return false;
    bool allowed = true;
    // Both searches stop at the first item that is not allowed, since one is enough to replace the
    // whole set. An id of 0 is passed over.
    for (int c = 0; c < 4 && allowed; ++c)
        for (int k = 0; k < 4 && allowed; ++k) {
            const uint16_t id = cd_arms(cd, c, k);
            if (id && cstm_get_item(id) && !cstm_item_simple_met(id)) allowed = false;
        }
    for (int u = 0; u < 4 && allowed; ++u) {
        const uint16_t id = cd_part(cd, u);
        if (id && cstm_get_item(id) && !cstm_item_simple_met(id)) allowed = false;
    }
    if (allowed) return false;
    // The new set is built completely before anything is stored, so a failure leaves the equipped
    // set untouched.
    CustomData fresh;
    if (!cstm_custom_data_init(&fresh)) {
        log_print(11, "rslt: the customise set is not allowed at the new class, and no starting set could be made\n");
        return false;
    }
    // Compares weapons and not parts, so the set can be replaced, with *reset true, while the
    // method returns false.
    bool arms_changed = false;
    for (int c = 0; c < 4; ++c)
        for (int k = 0; k < 4; ++k) arms_changed |= cd_arms(cd, c, k) != cd_arms(fresh, c, k);
    pdata_set_custom(fresh);
    *reset = true;
    log_print(11, "rslt: the customise set went back to the starting set after the class drop\n");
    return arms_changed;
}

}  // namespace

// Forgets the stored battle, so the next commit is written even if the battle key is the same.
void rslt_rank_reset_battle_guard() { g_committed_battle = -1; }

bool rslt_ace_bonus_shown(int kind, bool plus) { return kind == 1 || (kind == 2 && plus); }

bool rslt_rank_read_record(RsltRankRecord& out) {
    const ScoreRecord* r = score_record(-2);
    // Without a record out is left as the caller passed it.
    if (!r) return false;
    const uint8_t* res = r->result;
    out = RsltRankRecord();
    out.total = get_i32(res, 36);
    out.win_bonus = get_i32(res, 24);
    out.mvp = get_i32(res, 112);
    out.revenge = get_i32(res, 116) > 0 ? 1 : 0;
    out.five_wins = get_i32(res, 120) > 0 ? 1 : 0;
    out.revenge_count = std::max(get_i32(res, 116), 0);
    out.five_win_count = std::max(get_i32(res, 120), 0);
    // Stored positive and kept negative here; begin tests for a value below 0 to detect a penalty.
    out.penalty = -get_i32(res, 96);
    // The base is what remains of the total without the bonuses. A total of 30 with bonuses of 10,
    // 2, 3 and 1 leaves 14. The raw values are subtracted, not the counts held to 0 above.
    out.base = out.total - out.win_bonus - out.mvp - get_i32(res, 116) - get_i32(res, 120);
    out.start_points = get_i32(res, 68);
    out.class_up = res[44];
    out.class_set = res[45];
    out.new_class = get_i32(res, 48);
    out.ace_up = res[56];
    out.ace_down = res[57];
    out.battle_seconds = get_f32(res, 60);
    out.ratio1 = get_f32(res, 80);
    out.ratio2 = get_f32(res, 84);
    // Reduces the mission state to its sign: 1 achieved, -1 failed, 0 neither.
    out.mission_result = r->mission_done > 0 ? 1 : r->mission_done < 0 ? -1 : 0;
    out.mission_untimed = r->mission_untimed;
    int badges = 0;
    for (int i = 0; i < 3; ++i) {
        const MissionCondition& m = r->missions[i];
        out.line_marked[i] = m.kind > 0 && m.achieved != 0;
        out.line_grade[i] = std::clamp(int(m.reward), 1, 4);
        out.line_value[i] = m.progress;
        // Negative rewards add nothing, and the sum is held to 10 after the loop.
        if (out.line_marked[i]) badges += std::max(int(m.reward), 0);
    }
    out.mission_badges = std::min(badges, 10);
    out.mission_row = r->mission_id;
    // Converting a non-finite float to int is undefined, so such a time becomes 0. The upper limit
    // of 5999 seconds is 99:59, the largest time in two-digit minutes.
    out.mission_seconds = std::isfinite(r->mission_time) ? int(std::clamp(r->mission_time, 0.0f, 5999.0f)) : 0;
    out.mission_points = r->mission_points;
    // A failed call may leave parts of the bonus set, so all three fields are cleared together.
    if (!rslt_ace_bonus(&out.ace_bonus_kind, &out.ace_bonus_plus, &out.ace_bonus_value))
        out.ace_bonus_kind = out.ace_bonus_plus = out.ace_bonus_value = 0;
    if (out.ace_bonus_kind != 1 && out.ace_bonus_kind != 2) out.ace_bonus_kind = 0;
    return true;
}

void RsltModeRank::schedule(int32_t cue, int frames) {
    // Dropping the surplus before the request is made keeps the cues array complete: every sound
    // that was requested can be stopped when the page is skipped.
    if (cue_count >= 10) return;  // the delayed requests hold ten
    rslt_se_delayed(cue, frames);
    cues[cue_count++] = cue;
}

// The evaluation stamps: by the outcome, and by each of the record's two ratios.
static const char* stamp_of_ratio(float r, int line, int32_t* cue) {
    static const char* kNames[4][3] = {{"great1", "great2", "great3"}, {"good1", "good2", "good3"},
                                       {"bad1", "bad2", "bad3"}, {"awful1", "awful2", "awful3"}};
    static const int32_t kCues[4] = {0x10067, 0x10066, 0x10068, 0x10065};
    const int k = r >= 0.75f ? 0 : r >= 0.5f ? 1 : r >= 0.25f ? 2 : 3;
    *cue = kCues[k];
    return kNames[k][line];
}

namespace {
// One digit of a "%3d" group (user: the value 0..999 << 2 | the place 0 hundreds .. 2 ones); a
// blank leading digit draws nothing.
bool digit_cb(SprDraw* s, uintptr_t user) {
    const int v = int(user >> 2), place = int(user & 3);
    char text[8];
    // Padding to three characters lets the place serve as the index: 42 becomes " 42", where place
    // 0 is blank and place 1 is the 4.
    std::snprintf(text, sizeof text, "%3d", std::clamp(v, 0, 999));
    if (text[place] == ' ') return true;
    const char one[2] = {text[place], 0};
    return rslt_cb_text(s, uintptr_t(one));
}
void bind_group(AetSlot& s, const char* prefix, const char* suffix, int value) {
    static const char* kPlaces[3] = {"C", "B", "A"};
    // The sign is dropped here, because the composition chosen by the caller already tells gain
    // from loss.
    const int v = std::clamp(std::abs(value), 0, 999);
    for (int i = 0; i < 3; ++i) {
        char node[32];
        std::snprintf(node, sizeof node, "%s%s%s_DM", prefix, kPlaces[i], suffix);
        // Prefix "bf_" and suffix "f" give the nodes bf_Cf_DM, bf_Bf_DM and bf_Af_DM for hundreds,
        // tens and ones. The tens of 42 are sent as 42 << 2 | 1, or 169.
        aet_node_set_callback(node, &s.obj, digit_cb, uintptr_t(v) << 2 | uintptr_t(i));
    }
}
}  // namespace

void RsltModeRank::make_breakdown() {
    AetSlot& s5 = slots[5];
    // The two-stage display is used when a bonus separates the base from the total; without one, a
    // single figure is enough.
    const bool fancy = rated_win || ace_bonus || rec.revenge > 0 || rec.five_wins > 0 || rec.mvp > 0 || rec.cp_bonus > 0;
    if (fancy) {
        struct Row {
            const char* comp;
            int32_t cue1, cue2;
            int delay2;
        };
        static const Row kRows[8] = {
            {"CC_up_up", 0x10063, 0x10063, 450},          {"CC_up_down", 0x10063, 0x10060, 450},
            {"CC_down_up", 0x10060, 0x10063, 450},        {"CC_down_down", 0x10060, 0x10060, 450},
            {"point_down_half_down_up", 0x10060, 0x10063, 450}, {"point_down_half_down_down", 0x10060, 0x10060, 450},
            {"CC_down_half_up", 0x10060, 0x10063, 560},   {"CC_down_half_down", 0x10060, 0x10060, 560},
        };
        // The first part picks the row pair by the base points and the halved penalty, and a
        // negative total adds 1. A base of -20 with a total of 5 and no halved penalty gives row
        // 2, "CC_down_up".
        const int row = (rec.base >= 0 ? 0 : half_penalty ? (rated_win ? 6 : 4) : 2) + (rec.total < 0 ? 1 : 0);
        slot_comp(s5, kLayoutMain, kRows[row].comp, false);
        // The penalty is negative, so adding it shows the larger loss first. A base of -10 with a
        // penalty of -10 shows 20 in the bf_ figures and 10 in the hf_ figures.
        const int base_shown = rec.base + (half_penalty ? rec.penalty : 0);
        bind_group(s5, "bf_", "", base_shown);
        bind_group(s5, "bf_", "f", base_shown);
        bind_group(s5, "af_", "", rec.total);
        bind_group(s5, "af_", "f", rec.total);
        bind_group(s5, "hf_", "", rec.base);
        bind_group(s5, "hf_", "f", rec.base);
        // The first sound follows the base figure and the second the total, so a loss turned into
        // a gain plays down and then up.
        schedule(kRows[row].cue1, 200);
        schedule(kRows[row].cue2, kRows[row].delay2);
    } else if (half_penalty) {
        slot_comp(s5, kLayoutMain, "point_down_half", false);
        // Same idea as above without bonuses: the loss before the reduction is the total plus the
        // negative penalty.
        bind_group(s5, "", "", rec.penalty + rec.total);
        bind_group(s5, "hf_", "", rec.total);
        bind_group(s5, "hf_", "f", rec.total);
        schedule(0x10060, 200);
    } else if (rec.total < 0) {
        slot_comp(s5, kLayoutMain, "point_down", false);
        bind_group(s5, "", "", rec.total);
        schedule(0x10060, 200);
    } else {
        slot_comp(s5, kLayoutMain, "point_up", false);
        bind_group(s5, "", "P", rec.total);
        bind_group(s5, "", "2", rec.total);
        schedule(0x10063, 200);
    }
    if (rated_win) {
        char name[16];
        // Builds one of four names, from "CC_WIN" to "SPCC_WIN2"; the suffix 2 selects the variant
        // for a halved penalty, whose sound also comes later.
        std::snprintf(name, sizeof name, "%sCC_WIN%s", special_win ? "SP" : "", half_penalty ? "2" : "");
        aet_obj_setup_segment_loop(kLayoutMain, AET_OBJ_LOOP, &slots[6].obj, name, nullptr, "loop_st", "loop_st",
                                   "loop_end", 7.0f);
        slots[6].flags = 3;
        schedule(0x10290, half_penalty ? 390 : 280);
    }
}

namespace {
// One digit of a "%2d" figure (user: the value 0..99 << 1 | the place 0 tens, 1 ones); a blank
// draws nothing.
bool digit2_cb(SprDraw* s, uintptr_t user) {
    const int v = int(user >> 1), place = int(user & 1);
    char text[8];
    // Works like digit_cb with two columns: 7 becomes " 7", so the tens draw nothing.
    std::snprintf(text, sizeof text, "%2d", std::clamp(v, 0, 99));
    if (text[place] == ' ') return true;
    const char one[2] = {text[place], 0};
    return rslt_cb_text(s, uintptr_t(one));
}
void bind_two(AetSlot& s, const char* tens, const char* ones, int value) {
    // The lowest bit is left free for the place: 17 is sent as 34 for the tens node and 35 for the
    // ones node.
    const uintptr_t v = uintptr_t(std::clamp(std::abs(value), 0, 99)) << 1;
    aet_node_set_callback(tens, &s.obj, digit2_cb, v);
    aet_node_set_callback(ones, &s.obj, digit2_cb, v | 1);
}
}  // namespace

// The bonus plates beside the breakdown (slots 7..10, 12 and 13) and the class mark (slot 18).
void RsltModeRank::make_bonus_plates() {
    // With both a halved penalty and a rated win the breakdown takes longer, so the plates use
    // their "2" variants and their sounds start at 510 instead of 400.
    const bool two = half_penalty && rated_win;
    if (point_kind == 0) {
        if (rated_win) {
            // Binds into slot 6, which make_breakdown fills for a rated win; it must therefore run
            // first, as it does in update.
            bind_two(slots[6], "CC_plus_B_DM", "CC_plus_A_DM", rec.win_bonus);
            bind_two(slots[6], "CC_plus_Bf_DM", "CC_plus_Af_DM", rec.win_bonus);
        }
        bool shared_cue = false;
        // Sets up one plate and returns false for a count of 0, so the caller does not bind digits
        // into an empty slot. Several plates appear together but share one sound, scheduled by the
        // first of them.
        auto plate = [&](int slot, const char* comp, int count) {
            if (count <= 0) return false;
            char name[24];
            std::snprintf(name, sizeof name, "%s%s", comp, two ? "2" : "");
            slot_comp(slots[slot], kLayoutMain, name, false);
            if (!shared_cue) schedule(0x1050A, two ? 510 : 400), shared_cue = true;
            return true;
        };
        if (plate(7, "revenge", rec.revenge_count)) bind_two(slots[7], "revengeB_DM", "revengeA_DM", rec.revenge_count);
        if (plate(8, "5wins", rec.five_win_count))
            aet_node_set_callback("5win_DM", &slots[8].obj, digit2_cb, uintptr_t(std::clamp(rec.five_win_count, 0, 9)) << 1 | 1);
        if (plate(9, "mvp", rec.mvp))
            aet_node_set_callback("mvp_DM", &slots[9].obj, digit2_cb, uintptr_t(std::clamp(rec.mvp, 0, 9)) << 1 | 1);
        if (plate(10, "CP_bonus", rec.cp_bonus))
            aet_node_set_callback("bonus01_DM", &slots[10].obj, digit2_cb, uintptr_t(std::clamp(rec.cp_bonus, 0, 9)) << 1 | 1);
        if (ace_bonus) {
            int32_t cue = 0;
            const char* name = rslt_ace_bonus_comp(rec.ace_bonus_kind, rec.ace_bonus_plus != 0, two, &cue);
            // An empty name means this kind of bonus has no plate, and then no sound is scheduled
            // either.
            if (*name) {
                // With a halved penalty the plate first plays to "in_st".
                if (half_penalty) {
                    aet_obj_setup_segment(kLayoutMain, 0, &slots[11].obj, name, nullptr, "in_st", 7.0f);
                    slots[11].flags = 3;
                } else {
                    slot_comp(slots[11], kLayoutMain, name, false);
                }
                schedule(cue, two ? 510 : 400);
                bind_two(slots[11], "bonus_B_DM", "bonus_A_DM", rec.ace_bonus_value);
            }
        }
        if (half_penalty) {
            const bool winner = winner_side() != -1 && winner_side() == own_side();
            aet_obj_setup_segment_loop(kLayoutMain, AET_OBJ_LOOP, &slots[13].obj,
                                       winner ? "point_down_half_text" : "point_down_relax_text", nullptr, "loop_st",
                                       "loop_st", nullptr, 7.0f);
            slots[13].flags = 3;
            // The slot is set up even when hidden, so its visibility can be changed later without
            // building it again.
            aet_obj_set_visible(&slots[13].obj, half_text != 0);
        }
    } else if (point_kind >= 1 && point_kind <= 4) {
        static const char* kKinds[4] = {"point_mogi", "point_sinya", "point_clan", "point_ld"};
        slot_comp(slots[12], kLayoutMain, kKinds[point_kind - 1], false);
    }
    // The class mark: the marker named after the class (limited to the cap) to the next one.
    const int c = std::clamp(cls, 0, std::max(class_cap, 0));
    // The composition covers a range of classes, and the marker names select the part inside it:
    // class 22 plays "cls_25" from "22" to "23".
    const char* comp = c <= 19 ? "cls_20" : c <= 24 ? "cls_25" : c <= 29 ? "cls_30" : c <= 34 ? "cls_31" : "cls_32";
    char from[16], to[16];
    std::snprintf(from, sizeof from, "%02d", c);
    std::snprintf(to, sizeof to, "%02d", c + 1);
    aet_obj_setup_segment_loop(kLayoutMain, AET_OBJ_LOOP, &slots[18].obj, comp, from, to, from, to, 7.0f);
    slots[18].flags = 3;
}

// Picks the sub-page after the gauge; the order of the tests is the priority. 1 is an achieved
// untimed mission, 2 a class change, 3 an ace change, 4 a new promotion mission, and 7 leaves the
// page. Any special point kind leaves at once.
int RsltModeRank::choose_next() const {
    if (point_kind != 0) return 7;
    if (rec.mission_result == 1 && rec.mission_untimed && cls < class_cap) return 1;
    if (rec.class_set) return 2;
    if (rec.class_up && cls < class_cap) {
        const RankMission m = pdata_rank_mission();
        // A class rise that has a promotion mission goes to its notice first, unless that mission
        // is already the current one; then the class changes directly.
        return promo_mission > 0 && promo_mission != m.number ? 4 : 2;
    }
    if (rec.ace_up || rec.ace_down) return 3;
    return 7;
}

bool RsltModeRank::commit_class_change(RsltWork* w) {
    int nc = cls;
    // A rise is one class, starting from the current one. A set class overrides it and may lead up
    // or down.
    if (rec.mission_result == 1 || rec.class_up) nc = cls + 1;
    if (rec.class_set) nc = rec.new_class;
    nc = std::clamp(nc, 0, 45);
    // The cap holds rises; a drop from a class above the cap stays a drop.
    if (nc > cls_before && nc > class_cap) nc = std::max(class_cap, cls_before);
    if (nc == cls_before) return false;
    // Already stored: nothing is written again, but cls takes the new class so the page can go on,
    // and true keeps the caller from leaving.
    if (committed || (battle_key() >= 0 && battle_key() == g_committed_battle)) {
        log_print(11, "rslt: the class change of this battle is already stored\n");
        cls = nc;
        return true;
    }
    PlayerStats st;
    pdata_get_stats(st);
    rose = nc > cls_before ? 1 : 0;
    st.b[rsltstats::CLASS] = uint8_t(nc);
    int a = st.b[rsltstats::ACE_LEVEL];
    if (rec.ace_up) ++a;
    if (rec.ace_down) --a;
    a = std::clamp(a, 0, ace_cap());
    st.b[rsltstats::ACE_LEVEL] = uint8_t(a);
    // After a rise the points start at 0; after a drop they start at half of the new class's
    // maximum, so a maximum of 1000 gives 500.
    put_i32(st.b, rsltstats::CLASS_POINTS, rose ? 0 : class_row(nc).max_points / 2);
    // Set by a drop from below class 36 and cleared by other changes. At the next battle begin
    // reads this bit as exempt and sets no promotion mission.
    if (!rose && cls_before < 36) st.b[rsltstats::FLAGS] |= 0x80;
    else st.b[rsltstats::FLAGS] &= uint8_t(~0x80);
    st.b[rsltstats::MISSION] = 0;
    pdata_set_stats(st);
    // The live player entry is updated along with the stored block, because begin prefers its rank
    // over the stored class.
    if (PlayerWork* pw = own_player() >= 0 ? get_player_work(own_player()) : nullptr) {
        pw->rank = nc;
        pw->ace_level = a;
    }
    bool custom_reset = false;
    // Runs after the new class has been stored, since the item check is not given a class. A rise
    // skips it.
    weapon_change = !rose && custom_check_after_drop(&custom_reset);
    // The follow-up mission comes from the row of the new class: id_b after a set class, id_a
    // after a normal rise. Ids outside 1 to 118 set no mission.
    const int follow = rec.class_set ? class_row(nc).id_b : class_row(nc).id_a;
    if (follow > 0 && follow <= 118) pdata_set_rank_mission(follow);
    committed = 1;
    if (battle_key() >= 0) g_committed_battle = battle_key();
    cls = nc;
    ace = a;
    rslt_rank_change_show(&w->frame, nc, cls_before, nc >= class_cap, weapon_change != 0);
    return true;
}

bool RsltModeRank::commit_ace_change() {
    // A rise and a fall in the same battle cancel out and leave the level unchanged.
    int a = ace_before + (rec.ace_up ? 1 : 0) - (rec.ace_down ? 1 : 0);
    a = std::clamp(a, 0, ace_cap());
    if (a == ace_before) return false;
    if (committed || (battle_key() >= 0 && battle_key() == g_committed_battle)) return true;
    PlayerStats st;
    pdata_get_stats(st);
    st.b[rsltstats::ACE_LEVEL] = uint8_t(a);
    // The same rule as for a class change: 0 points after a rise, half the maximum after a fall,
    // here within the unchanged class.
    put_i32(st.b, rsltstats::CLASS_POINTS, a > ace_before ? 0 : class_row(cls).max_points / 2);
    pdata_set_stats(st);
    committed = 1;
    if (battle_key() >= 0) g_committed_battle = battle_key();
    ace = a;
    if (PlayerWork* pw = own_player() >= 0 ? get_player_work(own_player()) : nullptr) pw->ace_level = a;
    se(a > ace_before ? kCueAceUp : kCueAceDown);
    return true;
}

void RsltModeRank::begin(RsltWork* w) {
    w->limit_frames = 900;
    w->lock_frames = 60;
    rslt_button_restart(&w->frame.next, 2);
    rslt_plate_setup(&w->frame);
    w->frame.hide_frame = 0;
    if (w->frame.op_region) w->frame.op_region->attr &= ~kRegionOff;
    if (w->myrank.details_region) w->myrank.details_region->attr &= ~kRegionOff;
    w->myrank.rematch_timer_start = 1;

    PlayerStats st;
    pdata_get_stats(st);
    cls = std::clamp(int(st.b[rsltstats::CLASS]), 0, 45);
    // A valid live player entry replaces the class from the stats block; otherwise the stored one,
    // held to 0 to 45, stays.
    if (PlayerWork* pw = own_player() >= 0 ? get_player_work(own_player()) : nullptr)
        if (pw->rank >= 0 && pw->rank <= 45 && pw->id >= 0) cls = pw->rank;
    cls_before = cls;
    const uint8_t* gp = gen_param_get(nullptr);
    // The parameter byte is signed; without a block the cap is 19.
    class_cap = gp ? int(int8_t(gp[5])) : 19;
    ace = ace_before = st.b[rsltstats::ACE_LEVEL];
    const ClassRow& row = class_row(cls);
    upper = row.max_points;
    lower = row.min_points;
    promo_mission = row.mission_row;
    follow_a = row.id_a;
    follow_b = row.id_b;
    exempt = (st.b[rsltstats::FLAGS] & 0x80) != 0;
    // Without a promotion mission choose_next sends a class rise straight to the class change.
    if (exempt) promo_mission = 0;
    rslt_rank_read_record(rec);

    // The stored points already contain this battle's gain, so they are where the gauge ends,
    // while rec.start_points is where it begins.
    target_points = get_i32(st.b, rsltstats::CLASS_POINTS);
    gain = rec.total;
    // Points beyond the class limits are cut from both the target and the gain. With a limit of
    // 1000, 1030 stored points and a gain of 50, the target is 1000 and the gain 20.
    if (gain > 0 && target_points > upper) {
        gain -= target_points - upper;
        target_points = upper;
    } else if (gain < 0 && target_points < lower) {
        gain += lower - target_points;
        target_points = lower;
    }
    target_points = std::clamp(target_points, lower, upper);
    const int start = std::clamp(rec.start_points, lower, upper);
    bar_range = upper - lower;
    // A class without a range would divide by zero below, so the gain sets the width, or 1 if that
    // is 0 too.
    if (bar_range == 0) bar_range = std::max(1, std::abs(gain));
    target_ratio = std::clamp(float(target_points - lower) / float(bar_range), 0.0f, 1.0f);
    shown_ratio = std::clamp(float(start - lower) / float(bar_range), 0.0f, 1.0f);
    shown_points = start;
    // At normal frame timing the gauge needs 120 updates for its full width, and less for a part
    // of it.
    ratio_step = 1.0f / 120.0f;

    const GameFlowState& g = game_flow();
    const uint32_t rf = battle_setup().rule.flags;
    const bool won = winner_side() != -1 && winner_side() == own_side();
    // A rated win needs rule flag 0x40 and no blocking flag; flag 0x80 makes it the special one.
    rated_win = !(g.flags & 0x100) && !(g.flags & 0x80000000u) && !is_game_flow_locked() && !(rf & 8) && (rf & 0x40) &&
                won;
    special_win = rated_win && (rf & 0x80);
    ace_bonus = rslt_ace_bonus_shown(rec.ace_bonus_kind, rec.ace_bonus_plus != 0);
    half_penalty = half_text = !rslt_is_result_void() && get_battle_outcome() && get_battle_outcome()->valid &&
                               rec.penalty < 0;

    point_kind = 0;
    // A loss keeps kind 0 and therefore shows its breakdown. Only a gain of 0 or more can be
    // replaced by one of the plates for special battles.
    if (gain >= 0) {
        const int rated = battle_setup().rule.rated_results;
        const bool solo = (g.flags & 0x40) != 0;
        if (cls < 10) {
            if (((solo || g.play_type == 3) && rated == 0) || (g.play_type == 4 && rated == 0)) point_kind = 3;
        } else {
            if ((g.flags2 & 0x1000) || (g.flags & 0x80000000u)) point_kind = 2;
            else if (rf & 8) point_kind = 1;
            else if (g.play_type == 5 || solo || g.play_type == 3 || g.play_type == 4) point_kind = 3;
        }
    }
    sub_page = 0;
    const RankMission m = pdata_rank_mission();
    const MissionRow* mrow = m.number ? mission_table_row(m.number) : nullptr;
    // A current mission with a time limit opens on its own sub-page first, with its own balloon
    // and voice. Otherwise the page starts at the points.
    if (point_kind == 0 && mrow && mrow->seconds > 0) sub_page = 5;

    aet_obj_create_array(slots, 56);
    rslt_balloon_show(&w->frame, sub_page == 5 ? 1 : 0);
    const int32_t voice = sub_page == 5 ? kVoiceMission : kVoiceMain;
    snd_play_voice_exclusive(voice);
    w->talk_time = float(adx_get_voice_length(voice));
    moving = 0;
    started = 0;
    step = 0;
}

bool RsltModeRank::update(RsltWork* w) {
    RsltButton& next = w->frame.next;
    // A running-out time counts as a skip unless the button is in state 2; state 3 counts in any
    // case.
    if ((w->limit_frames <= 0 && next.state != 2) || next.state == 3) skip = 1;
    const int before = sub_page;
    // Called again on later updates while the wipe still covers the screen. Once wipe_cover
    // returns false, the gauge sound is released and sub-page 7 ends the page.
    auto start_wipe = [&]() {
        if (!wipe_cover(1)) {
            release_gauge_sound();
            sub_page = 7;
        }
        wiping = 1;
    };
    switch (sub_page) {
    case 0: {
        // The slots are filled on the first update of sub-page 0, so they are not built while the
        // mission sub-page comes first.
        if (!started) {
            slot_comp(slots[0], kLayoutMain, ace >= 1 ? "adace_border_base_bg" : "border_base_bg", false);
            // Paused because its frame is not driven by time but set from shown_ratio on each
            // update below.
            aet_obj_pause(&slots[0].obj);
            slot_comp(slots[4], kLayoutMain, ace >= 1 ? "adace_cls_point" : "cls_point", false);
            if (ace >= 1) aet_node_set_callback("adace_lv_DM", &slots[4].obj, rslt_cb_ace_level, uintptr_t(ace));
            slot_comp(slots[16], kLayoutMain, "border_base", false);
            // Places the zero mark on the gauge: a lower limit of -200 in a range of 1200 puts it
            // at one sixth.
            aet_obj_set_frame_ratio(&slots[16].obj, std::clamp(float(-lower) / float(bar_range), 0.0f, 1.0f));
            aet_obj_pause(&slots[16].obj);
            if (lower < 0) {
                slot_comp(slots[14], kLayoutMain, "border_down", true);
                aet_node_set_callback("down_num_DM", &slots[14].obj, rslt_cb_number18, uintptr_t(intptr_t(lower)));
            }
            if (cls < class_cap && upper >= 1) {
                slot_comp(slots[15], kLayoutMain, promo_mission ? "border_smission" : "border_up", true);
                aet_node_set_callback("up_num_DM", &slots[15].obj, rslt_cb_number18, uintptr_t(intptr_t(upper)));
            }
            static const char* kFigures[5] = {"point_01", "point_02", "point_03", "point_04", "point_05"};
            for (int i = 0; i < 5; ++i) slot_comp(slots[19 + i], kLayoutMain, kFigures[i], false);
            aet_node_set_callback("point_01_DM", &slots[19].obj, rslt_cb_outcome_icon, 0);
            // The place counts from 0 and is shown from 1.
            aet_node_set_callback("point_02_DM", &slots[20].obj, rslt_cb_num_or_void,
                                  uintptr_t(intptr_t(score_team_place(-2) + 1)));
            aet_node_set_callback("point_04_DM", &slots[22].obj, rslt_cb_class_name, uintptr_t(cls));
            aet_node_set_callback("point_03_DM", &slots[21].obj, rslt_cb_number18,
                                  uintptr_t(intptr_t(score_get_points_sum(-2))));
            const int secs = int(rec.battle_seconds);
            aet_node_set_callback("rslt_time_DM", &slots[23].obj, rslt_cb_time,
                                  uintptr_t(uint32_t(secs / 60) | uint32_t(secs % 60) << 16));
            // One sound for each of the three result lines, 30 frames apart; the stamp sounds
            // follow each of them by 20 frames.
            schedule(0x10064, 60);
            schedule(0x10064, 90);
            schedule(0x10064, 120);
            const bool is_void = rslt_is_result_void();
            int32_t cue = 0;
            if (!is_void && !(game_flow().flags & cflag::POINTS_OUT)) {
                const bool won = winner_side() != -1 && winner_side() == own_side();
                const BattleOutcome* o = get_battle_outcome();
                const int kind = o ? o->factor : 0;
                // won decisively great, won good, lost bad, lost decisively awful
                const float as_ratio = won ? (kind == 0 ? 1.0f : 0.6f) : (kind == 1 ? 0.3f : 0.0f);
                slot_comp(slots[24], kLayoutMain, stamp_of_ratio(as_ratio, 0, &cue), false);
                schedule(cue, 80);
            }
            // A void result gets no stamp on the first two lines, while the third is stamped
            // regardless.
            if (!is_void) {
                slot_comp(slots[25], kLayoutMain, stamp_of_ratio(rec.ratio1, 1, &cue), false);
                schedule(cue, 110);
            }
            slot_comp(slots[26], kLayoutMain, stamp_of_ratio(rec.ratio2, 2, &cue), false);
            schedule(cue, 140);
            if (point_kind == 0) make_breakdown();
            // Must follow make_breakdown, whose slot 6 it binds digits into.
            make_bonus_plates();
            make_rest_slots();
            started = 1;
        }
        // The gauge starts once the breakdown has been shown (a missing one counts as shown).
        const bool breakdown_done = !slots[5].obj || slots[5].obj->failed || !(slots[5].obj->flags & AET_OBJ_SETUP) ||
                                    aet_obj_is_finished(&slots[5].obj);
        // The step test lets the gauge start once; after it has arrived, step keeps it from
        // starting again.
        if (!moving && shown_points != target_points && step == 0 && breakdown_done) {
            moving = 1;
            step = 1;
            // The held looping gauge sound runs while the gauge moves.
            held_cue = gain > 0 ? kCueGaugeUp : kCueGaugeDown;
            se(held_cue);
            gauge_sound = 1;
        }
        if (moving) {
            const float d = ratio_step * frame_time_factor();
            // Limited to the target in the direction of travel, so a long frame cannot carry the
            // gauge past it.
            if (gain > 0) shown_ratio = std::min(shown_ratio + d, target_ratio);
            else shown_ratio = std::max(shown_ratio - d, target_ratio);
            // The number is derived from the ratio, so bar and figure stay together. The clamp
            // below corrects rounding that would pass the target.
            shown_points = lower + int(float(bar_range) * shown_ratio);
            if (gain > 0) shown_points = std::min(shown_points, target_points);
            else shown_points = std::max(shown_points, target_points);
            // Snaps to the exact target, because the tests further down compare the points for
            // equality.
            if (std::fabs(shown_ratio - target_ratio) < 1e-5f) {
                shown_ratio = target_ratio;
                shown_points = target_points;
                moving = 0;
                release_gauge_sound();
                se(kCueGaugeStop);
            }
        }
        aet_obj_set_frame_ratio(&slots[0].obj, shown_ratio);
        // Bound again on each update, since the callback receives the value itself and would
        // otherwise keep showing the old one.
        aet_node_set_callback("cls_point_DM", &slots[4].obj, rslt_cb_points4, uintptr_t(uint16_t(int16_t(shown_points))));
        step_glow();
        // A set class or a falling ace level moves on once the breakdown has been shown; a
        // rise waits for the glow (or, without one, goes on as well).
        if (!moving && shown_points == target_points && breakdown_done &&
            (rec.class_set || rec.ace_down || ((rec.class_up || rec.ace_up) && !glow_made)))
            skip = 1;
        if (skip && !skipped_shown) {
            for (int i : {2, 3}) {
                aet_obj_set_visible(&slots[i].obj, false);
                aet_obj_pause(&slots[i].obj);
            }
            // Skipped: the figures and stamps are shown at their end and their sounds stopped.
            for (int i : {5, 6, 7, 8, 9, 10, 11, 19, 20, 21, 22, 23, 24, 25, 26})
                if (slots[i].obj && !slots[i].obj->failed) aet_obj_finish(&slots[i].obj);
            // Delayed sounds that have not played yet would otherwise be heard after the figures
            // are already finished.
            for (int i = 0; i < cue_count; ++i) snd_stop_by_key(cues[i]);
            skipped_shown = 1;
        }
        if (skip && !wiping) {
            // With the gauge at its target the page moves on: to a sub-page with more to show, or
            // through the wipe when choose_next returns 7.
            if (shown_points == target_points && !moving) {
                const int n = choose_next();
                if (n != 7) {
                    sub_page = n;
                } else {
                    w->limit_frames = 0;
                    start_wipe();
                }
                rslt_frame_retire_next(&w->frame, w->lock_frames > 0);
                if (w->frame.op_region) w->frame.op_region->attr |= kRegionOff;
                if (w->myrank.details_region) w->myrank.details_region->attr |= kRegionOff;
            } else {
                // A skip during the movement first completes the gauge. moving = 1 makes the next
                // update run the arrival code, which stops the held sound; the skip is cleared and
                // a limit of 20 frames brings the next one.
                rslt_frame_retire_next(&w->frame, w->lock_frames > 0);
                shown_ratio = target_ratio;
                shown_points = target_points;
                moving = 1;
                w->limit_frames = 20;
                skip = 0;
            }
        } else if (wiping) {
            start_wipe();
        }
        break;
    }
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
    case 6: {
        bool wipe = wiping != 0;
        // While the wipe runs the sub-page is frozen; its logic must not choose another page or
        // commit anything during that time.
        const int n = wiping ? sub_page : run_sub_page(w, wipe);
        if (wipe) start_wipe();
        else sub_page = n;
        break;
    }
    default:
        break;
    }
    // Entry work for the new sub-page, done once per change. Changes are stored here, before their
    // display starts, so leaving during the display loses nothing.
    if (sub_page != before) {
        step = 0;
        skip = 0;
        bool restart = true;
        switch (sub_page) {
        case 1:
            // Such a long lock leaves the button closed, so this sub-page has to end by itself.
            w->limit_frames = w->lock_frames = 5940;
            restart = false;
            break;
        case 2:
            w->limit_frames = 5940;
            w->lock_frames = 60;
            // If the cap or the limits leave no change, there is nothing to show and the page ends
            // in this same update.
            if (!commit_class_change(w)) sub_page = 7;
            break;
        case 3:
            w->limit_frames = 5940;
            w->lock_frames = 60;
            commit_ace_change();
            break;
        case 4: {
            w->limit_frames = 900;
            PlayerStats st;
            pdata_get_stats(st);
            // The notice shows the first time only (bit 1 of the stats block remembers it).
            notice_flag = (st.b[rsltstats::FLAGS] & 0x2) == 0;
            if (!notice_flag) {
                w->lock_frames = 120;
            } else {
                w->lock_frames = 5940;
                restart = false;
            }
            // The stats bit and the new mission are written here, once: an early exit keeps them.
            commit_promotion_mission();
            break;
        }
        case 6:
            w->limit_frames = 600;
            w->lock_frames = 120;
            break;
        default:
            restart = false;
            break;
        }
        // Sub-pages that keep the button closed have cleared restart, and a finished page needs no
        // button.
        if (restart && sub_page != 7) rslt_button_restart(&w->frame.next, 2);
    }
    // Runs after the page logic, so objects set up in this update are advanced in it as well.
    for (AetSlot& s : slots)
        if (s.obj) aet_obj_update(s.obj);
    return sub_page == 7;
}

void RsltModeRank::release_gauge_sound() {
    // May be called repeatedly: arrival, wipe and end all come here, and without a held sound it
    // does nothing.
    if (!held_cue) return;
    snd_stop_by_key(held_cue);
    held_cue = 0;
    gauge_sound = 0;
}

void RsltModeRank::commit_mission_failed() {
    // Uses the same guard as the other commits, so one battle results in one stored change,
    // whichever sub-page makes it.
    if (committed || (battle_key() >= 0 && battle_key() == g_committed_battle)) return;
    PlayerStats st;
    pdata_get_stats(st);
    st.b[rsltstats::MISSION] = 0;
    pdata_set_stats(st);
    // After a failed mission the player continues with follow_b of the current class, read in
    // begin; an id outside 1 to 118 leaves the mission as it is.
    if (follow_b > 0 && follow_b <= 118) pdata_set_rank_mission(follow_b);
    committed = 1;
    if (battle_key() >= 0) g_committed_battle = battle_key();
}

void RsltModeRank::commit_promotion_mission() {
    if (committed || (battle_key() >= 0 && battle_key() == g_committed_battle)) return;
    PlayerStats st;
    pdata_get_stats(st);
    st.b[rsltstats::FLAGS] |= 0x2;
    st.b[rsltstats::MISSION] = 0;
    pdata_set_stats(st);
    // The class itself stays: a promotion mission has to be achieved before commit_class_change
    // raises it.
    if (promo_mission > 0 && promo_mission <= 118) pdata_set_rank_mission(promo_mission);
    committed = 1;
    if (battle_key() >= 0) g_committed_battle = battle_key();
}

bool RsltModeRank::finished_overlay(RsltWork* w) {
    AetSlot& s = w->frame.slots[12];
    // A missing or never set up overlay counts as finished, so waiting for it cannot block the
    // page.
    return !s.obj || !(s.obj->flags & AET_OBJ_SETUP) || aet_obj_is_finished(&s.obj);
}

void RsltModeRank::end(RsltWork* w) {
    // Leaving before the change was written (the task closed early): the battle's class
    // change is still stored, once.
    if (!committed && sub_page != 7) {
        // Works out which change was still due: from the mission result on sub-page 5, through
        // choose_next on sub-page 0, and otherwise from the sub-page itself. A failed mission maps
        // to 6, an achieved one to 2.
        const int n = sub_page == 5 ? (rec.mission_result == -1 ? 6 : rec.mission_result == 1 ? 2 : 7)
                                    : sub_page == 0 ? choose_next() : sub_page;
        if (n == 2 || n == 1) commit_class_change(w);
        else if (n == 3) commit_ace_change();
        else if (n == 4) commit_promotion_mission();
        else if (n == 6) commit_mission_failed();
    }
    // The looping gauge sound does not end by itself, so it is stopped here in case the page
    // closes while the gauge moves.
    release_gauge_sound();
    close_notice();
    aet_obj_free_array(slots, 56);
    adx_stop_voices();
}

void RsltModeRank::draw(RsltWork*) { aet_obj_draw_array(slots, 56); }
