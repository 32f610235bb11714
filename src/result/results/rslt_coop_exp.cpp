// The co-operative experience page's counting.
#include "hud/wipe.h"
#include "result/results/rslt_coop_exp.h"

#include <algorithm>
#include <cstdio>

#include "base/bytes.h"
#include "base/log.h"
#include "base/log_levels.h"
#include "card/card_services.h"
#include "card/pdata.h"
#include "customize/cstm_table.h"
#include "customize/custom_data.h"
#include "customize/item_work.h"
#include "core/frametiming.h"
#include "core/gameflow.h"
#include "core/battlesetup.h"
#include "core/gamerule.h"
#include "core/genparam.h"
#include "result/results/rslt_frame.h"
#include "result/results/rslt_task.h"
#include "objective/ctpt.h"
#include "platform/script.h"
#include "score/score.h"
#include "score/score_env.h"
#include "score/score_record.h"
#include "screens/screens_env.h"
#include "sound/stream.h"
#include "sound/sound.h"
#include "render/spr.h"
#include "render/spr_queue.h"
#include "ui2d/touch.h"
#include "score/material_lottery.h"
#include "result/results/rslt_steps.h"
#include "player/player.h"
#include "player/player_work.h"
#include <cstring>

namespace {

constexpr uint32_t kLayout = 0x170004;
constexpr int32_t kCueRecord = 0x10445, kCueCount = 0x10446, kCueGauge = 0x10447, kCueLevelUp = 0x10448;
constexpr int32_t kVoiceIntro = 0x440157F1, kVoiceLevelUp = 0x440157F2;
// The index of a name here is the index of its layer in layers, and the rest of the page addresses
// layers by these numbers, so the order must not change. It is also the drawing order: a later
// layer lies over an earlier one. Entries 1 and 2 are swapped in begin() for "no_exp" and
// "no_gau".
const char* const kComps[18] = {"base",      "base_exp", "base_gau",   "record", "mogi",
                                "boost_ticket", "getexp", "getexp_fix", "order_bonus", "expgauge",
                                "lvup",      "lvup_bonus", "exp",      "lv",     "max",
                                "suitable_gauge", "suitable_before", "suitable"};

using rsltui::obj_done;
using rsltui::elapsed;
// Running voices are stopped first, so two voices never overlap. The length is written only when
// the caller passes a place for it.
void voice(int32_t id, float* length) {
    adx_stop_voices();
    snd_play_voice_exclusive(id);
    if (length) *length = float(adx_get_voice_length(id));
}

// The tables: digit 0, digits 1..9 from `one` in steps of `step`, the blank and the mark
// (':' or '-'); 0 draws nothing.
struct DigitTable {
    uint32_t zero, one, step, blank, mark;
};
// The COOP_DIGITS_ constants index these rows directly, so a new row needs its constant at the
// same position. A step of 2 skips the sprites of the other style: digit 3 of level style 0 is
// 0x870196 + 2 * 2 = 0x87019A.
const DigitTable kTables[COOP_DIGITS_TABLES] = {
    {0x87017F, 0x870182, 2, 0x870180, 0},  // getexp
    {0x870181, 0x870183, 2, 0x870181, 0},  // getexpl
    {0x870173, 0x870175, 1, 0x870174, 0},  // bonusexp
    {0, 0, 0, 0, 0},                       // bonusexpl
    {0x87015C, 0x87015E, 1, 0, 0x87015D},  // minutes
    {0x87015C, 0x87015E, 1, 0, 0x870173},  // seconds
    {0x870173, 0x870175, 1, 0, 0x87017E},  // score
    {0x870168, 0x87016A, 1, 0, 0x870194},  // kills and counts
    {0x870194, 0x870196, 2, 0, 0x8701A8},  // level, style 0
    {0x870195, 0x870197, 2, 0, 0x8701A9},  // level, style 1
    {0x870168, 0x87016A, 1, 0, 0x870169},  // experience numbers
};
constexpr uint32_t kDash = 0x870167, kNone = 0x870151;

// A node value: the table in bits 0..7, a flag in bits 8..15, the figure above (signed).
uintptr_t pack(int table, int flag, int value) {
    // The value goes through uint32_t first so that a negative one does not spread its sign over
    // the higher bits; unpack_value turns it back. Value and tags together take 48 bits: table 7,
    // flag 1, value 5 gives 0x50107.
    return uintptr_t(uint64_t(uint32_t(value)) << 16 | uint64_t((flag & 0xFF) << 8) | uint64_t(table & 0xFF));
}
int unpack_table(uintptr_t v) { return int(v & 0xFF); }
int unpack_flag(uintptr_t v) { return int((v >> 8) & 0xFF); }
int unpack_value(uintptr_t v) { return int32_t(uint32_t(uint64_t(v) >> 16)); }

// The width of the zero digit stands for every character of the table, so the figures are spaced
// evenly whatever the sprite.
float digit_width(int table) {
    const uint32_t s = coop_exp_digit_sprite(table, '0');
    return s ? float(std::max(spr_get_width(s), 0)) : 0.0f;
}
// A string of the table's sprites, starting at the node (flag 0) or ending at it (flag 1).
void draw_text(SprDraw* s, int table, const char* text, bool right) {
    const int n = int(std::strlen(text));
    // The step between characters follows the node's horizontal scale, and a scale of 0 counts as
    // 1. With 16-pixel digits, five characters ending at the node start at -80. A character
    // without a sprite still takes up its place.
    const float w = digit_width(table) * (s->scale[0] != 0 ? s->scale[0] : 1.0f);
    const float start = right ? -w * float(n) : 0.0f;
    for (int i = 0; i < n; ++i)
        if (const uint32_t id = coop_exp_digit_sprite(table, text[i])) rslt_draw_sprite_on_pixels(s, id, start + w * float(i));
}
// One place of a figure: flag = place, table's places from the high bits of the flag.
bool cb_place(SprDraw* s, uintptr_t v) {
    // A flag of 0x52 means five places in all and place 2 counted from the left, so each node of a
    // figure gets the same value and picks out its own digit.
    const int table = unpack_table(v), flag = unpack_flag(v);
    const char c = coop_exp_place_char(unpack_value(v), flag >> 4, flag & 0xF);
    if (const uint32_t id = coop_exp_digit_sprite(table, c)) rslt_draw_sprite_on_pixels(s, id, 0);
    return true;
}
bool cb_level(SprDraw* s, uintptr_t v) {
    char text[16];
    // Levels are counted from 0 inside the page and from 1 on the screen: level 4 becomes ":5",
    // where the colon selects the table's mark sprite in front of the digits.
    std::snprintf(text, sizeof text, ":%d", std::clamp(unpack_value(v), 0, 998) + 1);
    draw_text(s, unpack_table(v), text, true);
    return true;
}
bool cb_exp_number(SprDraw* s, uintptr_t v) {
    char text[16];
    std::snprintf(text, sizeof text, "%5d", std::clamp(unpack_value(v), 0, 99999));
    // The padding blanks become colons because this table has no blank sprite but does have a
    // mark: 42 is drawn as ":::42". The clamp leaves at least one digit, which ends the loop.
    for (char* c = text; *c == ' '; ++c) *c = ':';
    draw_text(s, COOP_DIGITS_EXP, text, true);
    return true;
}
// Minutes (flag 0) or seconds (flag 1) of whole seconds; a negative time draws the dash.
bool cb_time(SprDraw* s, uintptr_t v) {
    // The table packed into the value is ignored here; the flag alone chooses between the minutes
    // and seconds tables, which is why callers pack table 0.
    const int t = unpack_value(v);
    if (t < 0) {
        rslt_draw_sprite_on_pixels(s, kDash, 0);
        return true;
    }
    int m = 0, sec = 0;
    // 125 seconds give ":2" in the minutes node and "05" in the seconds node. The colon fills the
    // tens place of the minutes with the table's mark, so both forms are two characters wide.
    coop_exp_split_time(t, &m, &sec);
    char text[16];
    if (unpack_flag(v)) std::snprintf(text, sizeof text, "%02d", sec);
    else if (m < 10) std::snprintf(text, sizeof text, ":%d", m);
    else std::snprintf(text, sizeof text, "%d", m);
    draw_text(s, unpack_flag(v) ? COOP_DIGITS_SECONDS : COOP_DIGITS_MINUTES, text, false);
    return true;
}
// A figure of a table, held to lo..hi; flag 1: a negative value draws the "none" sprite.
bool cb_figure(SprDraw* s, uintptr_t v) {
    // The limits are applied by the callers before packing. The score passes flag 0, so a negative
    // score is drawn with the table's mark as its minus sign, while the phase counts pass flag 1
    // and use -1 for no count.
    const int value = unpack_value(v);
    if (unpack_flag(v) && value < 0) {
        rslt_draw_sprite_on_pixels(s, kNone, 0);
        return true;
    }
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    draw_text(s, unpack_table(v), text, false);
    return true;
}
bool cb_sprite(SprDraw* s, uintptr_t id) {
    if (id) rslt_draw_sprite_on_pixels(s, uint32_t(id), 0);
    return true;
}
// From the highest place to the lowest. The five-place gain uses the whole list, the three-place
// bonus starts at index 2.
const char* const kPlaces[5] = {"man", "sen", "hyaku", "juu", "iti"};

}  // namespace

// A result of 0 means that nothing is drawn, and the callers test for it. It covers a table out of
// range, an empty table, an unsupported character and a blank or mark the table does not have.
uint32_t coop_exp_digit_sprite(int table, char c) {
    if (table < 0 || table >= COOP_DIGITS_TABLES) return 0;
    const DigitTable& t = kTables[table];
    if (c == ' ') return t.blank;
    if (c == ':' || c == '-') return t.mark;
    if (c < '0' || c > '9' || t.zero == 0) return 0;
    const int d = c - '0';
    return d == 0 ? t.zero : t.one + t.step * uint32_t(d - 1);
}

uint32_t coop_exp_dash_sprite() { return kDash; }

char coop_exp_place_char(int value, int places, int place) {
    // At most nine places keep the limit, 10 to the ninth, within an int.
    places = std::clamp(places, 1, 9);
    if (place < 0 || place >= places) return ' ';
    int limit = 1;
    for (int i = 0; i < places; ++i) limit *= 10;
    char text[16];
    // The whole figure is formatted right-aligned and one character is taken from it, so leading
    // places come out as blanks: 120 in five places is two blanks, then 1, 2, 0. Zero still shows
    // a 0 in the last place, and a value too large shows all nines.
    std::snprintf(text, sizeof text, "%*d", places, std::clamp(value, 0, limit - 1));
    return text[place];
}

uint32_t coop_exp_difficulty_sprite(int difficulty) {
    static const uint32_t k[4] = {0x87014E, 0x87014D, 0x870150, 0x87014F};
    // The sprite ids do not rise with the difficulty, so they are looked up and not computed.
    // Values outside 0..3 take the nearest end.
    return k[std::clamp(difficulty, 0, 3)];
}

uint32_t coop_exp_outcome_sprite(bool won, bool decided, bool none) {
    // A void result takes precedence over win and loss.
    if (none) return kNone;
    if (won) return decided ? 0x870227 : 0x87022F;
    return decided ? 0x870230 : 0x87022E;
}

bool coop_exp_inputs_from_result(const uint8_t* b, int cap, bool no_gauge, CoopExpInputs& out, float* gauge_before,
                                 float* gauge_after, float* played_s) {
    // The outputs are reset before the null test, so a missing record leaves default inputs. The
    // three floats are then left as the caller set them, which begin() relies on for its -1 played
    // time. The record must hold at least 180 bytes, up to the end of the field at 176.
    out = CoopExpInputs{};
    if (!b) return false;
    // The scoring keeps the experience into the current level (it takes each level's need off
    // as the level rises), so after and before are read as they stand, and the gain is the
    // record's own: their difference is not the gain once a level was passed.
    out.level_after = std::clamp(int32_t(bytes::get_u32le(b + 152)), 0, 998);
    // Levels are indexes from 0, and 998 is the last one coop_exp_need() has a need for.
    out.level_before = std::clamp(int32_t(bytes::get_u32le(b + 156)), 0, 998);
    out.gained = std::max(int32_t(bytes::get_u32le(b + 140)), 0);
    out.into_after = std::max(int32_t(bytes::get_u32le(b + 144)), 0);
    out.into_before = std::max(int32_t(bytes::get_u32le(b + 148)), 0);
    out.cap = cap;
    out.no_gauge = no_gauge;
    // The two gauge values are stored as integers and converted, whereas the played time at 60 is
    // stored as a float.
    if (gauge_after) *gauge_after = float(int32_t(bytes::get_u32le(b + 168)));
    if (gauge_before) *gauge_before = float(int32_t(bytes::get_u32le(b + 172)));
    if (played_s) *played_s = bytes::get_f32le(b + 60);
    // The order bonus is the order value the scoring added to the co-op points.
    out.bonus = std::max(int32_t(bytes::get_u32le(b + 176)), 0);
    return true;
}

CoopExpPhaseFigures coop_exp_phase_figures(const CoopOrderPhase phases[2]) {
    CoopExpPhaseFigures f;
    for (int k = 0; k < 2 && phases; ++k) {
        f.time[k] = phases[k].time < 0 ? -1 : phases[k].time;
        // A count is valid only together with its time: a phase that did not happen gives -1 for
        // both, whatever its count says.
        f.count[k] = phases[k].count < 0 || f.time[k] < 0 ? -1 : std::min(phases[k].count, 99);
    }
    // The total needs both phases. With times of 90 and -1 it is -1, which the page draws as a
    // dash, and not 90.
    f.total = f.time[0] >= 0 && f.time[1] >= 0 ? f.time[0] + f.time[1] : -1;
    f.second_happened = f.time[1] >= 0;
    return f;
}

uint32_t coop_exp_core_break_sprite(bool none, bool second_happened, float gauge) {
    // Written as a negated comparison so that a NaN gauge also ends up here.
    if (none || !second_happened || !(gauge >= 0)) return kNone;
    if (gauge >= 0.8f) return 0x87022D;
    if (gauge >= 0.6f) return 0x87022C;
    if (gauge >= 0.4f) return 0x87022B;
    if (gauge >= 0.2f) return 0x87022A;
    if (gauge > 0) return 0x870229;
    // Reached only by a gauge of exactly 0; anything above it, however small, gets the lowest
    // step.
    return 0x870228;
}

// 210 for level 0, 240 for level 1 and 30150 for level 998. The -1 outside the table tells the
// callers that the level cannot be filled.
int coop_exp_need(int level) { return level >= 0 && level <= 998 ? 210 + 30 * level : -1; }

void coop_exp_split_time(int seconds, int* minutes, int* secs) {
    int m = -1, s = -1;
    // Only the minutes are held at 99, the seconds run on: 6005 seconds give 99 and 5. A negative
    // time gives -1 for both.
    if (seconds >= 0) m = std::min(seconds / 60, 99), s = seconds % 60;
    if (minutes) *minutes = m;
    if (secs) *secs = s;
}

void CoopExpRun::begin(const CoopExpInputs& in) {
    *this = CoopExpRun{};
    const int cap = std::max(in.cap, 0);
    gained = std::min(in.gained, 99999);
    // One frame a point up to 120 frames: 40 points take 40 frames, 5000 points take 120.
    count_length = gained > 0 ? std::min(gained, 120) : 0;
    bonus = in.bonus > 0 ? std::min(in.bonus, 999) : 0;
    before = std::clamp(in.level_before, 0, cap);
    after = std::clamp(in.level_after, 0, cap);
    level = before;
    into = in.into_before;
    needed = coop_exp_need(before);
    into_after_ = in.into_after;
    // All the experience the gauge has to travel: the difference of the remainders plus the need
    // of each level passed. From level 0 with 200 to level 1 with 50 that is 50 - 200 + 210 = 60,
    // where the plain difference would be -150.
    total = int64_t(in.into_after) - in.into_before;
    for (int k = before; k < after; ++k) total += std::max(coop_exp_need(k), 0);
    gauge_length = total > 0 ? int32_t(std::min<int64_t>(total, 120)) : 0;
    // With no_gauge set, levels stop at half the cap. A player already past that level, or
    // standing at it with its need filled, gains nothing, so the counting and the bonus are left
    // out. With a cap of 99 the limit is level 49 with 1680 points.
    if (in.no_gauge && (before > cap / 2 || (before == cap / 2 && in.into_before == coop_exp_need(before)))) {
        no_exp = 1;
        bonus = 0;
    }
    // The level-up voice belongs to the last level-up.
    voice_at = after > before ? after - before : -1;
    cap_ = cap;
    no_gauge_ = in.no_gauge;
    at_max = level >= cap;
}

bool CoopExpRun::count_step(int frames) {
    if (count_length <= 0) {
        shown = std::max(gained, 0);
        return true;
    }
    // Negative frame counts are taken as 0, so the count never runs backwards.
    count_frames = std::min(count_frames + std::max(frames, 0), count_length);
    // Worked out from the frames passed, not added up, so rounding cannot pile up and the last
    // frame lands exactly on the gain: of 300 points, frame 60 of 120 shows 150. Returns true once
    // the count is finished.
    shown = int32_t(int64_t(count_frames) * gained / count_length);
    return count_frames >= count_length;
}

// Leaves the experience into the level alone. The caller must take off the old need before the
// call, because needed is replaced here.
void CoopExpRun::level_up() {
    ++level;
    needed = coop_exp_need(level);
    ++level_ups;
    if (level == after) final_reached = 1;
}

bool CoopExpRun::gauge_step(int frames) {
    const int limit = no_gauge_ ? cap_ / 2 : cap_;
    int64_t target = total;
    if (gauge_length > 0) {
        gauge_frames = std::min(gauge_frames + std::max(frames, 0), gauge_length);
        target = int64_t(gauge_frames) * total / gauge_length;
    }
    if (total > 0) {
        // progress is what has already been fed in, so each step adds only the new part. In the
        // case of level 0 with 200 and a total of 60, frame 10 brings it to 210: level 1 is
        // reached with 0 left, and frame 60 ends at 50, the record's own figure.
        into += int32_t(target - progress);
        progress = target;
        // An unsigned need of -1 never fills: no level past the table.
        while (level < limit && needed >= 0 && into >= needed && level < after) {
            into -= needed;
            level_up();
        }
    }
    // Needed when no level is gained, since level_up() is then never called.
    if (level == after) final_reached = 1;
    if (level >= cap_) at_max = 1;
    return gauge_length <= 0 || gauge_frames >= gauge_length;
}

// Ends in the state of the record, whatever was counted so far. The levels still go through
// level_up() so that level_ups stays right; the experience and the need are set after that loop,
// which would otherwise overwrite the need.
void CoopExpRun::complete() {
    shown = std::max(gained, 0);
    count_frames = count_length;
    progress = total;
    gauge_frames = gauge_length;
    while (level < after) level_up();
    into = into_after_;
    needed = coop_exp_need(after);
    final_reached = 1;
    at_max = after >= cap_;
}

// ---- the page ----

void RsltModeCoopExp::hold_cue(int i, int32_t cue, bool running) {
    // Each index holds one running cue, and 0 in held means none. Calling this every frame with
    // the same state is therefore harmless: the cue starts once and is stopped once, by the key it
    // was started with.
    if (running && !held[i]) {
        scr_se(cue);
        held[i] = cue;
    } else if (!running && held[i]) {
        snd_stop_by_key(held[i]);
        held[i] = 0;
    }
}

void RsltModeCoopExp::begin(RsltWork* w) {
    phase = 0;
    const GameFlowState& g = game_flow();
    const bool no_gauge = g.play_type == 3 || g.play_type == 4 || g.play_type == 5 || (g.flags & 0x40);
    const int max_level = gen_param_rule_coop_max_level(score_env().rule_byte60);
    // The cap is an index from 0, like the levels: a highest level of 100 gives 99.
    const int cap = max_level > 1 ? max_level - 1 : 0;
    uint8_t block[392] = {};
    CoopExpInputs in;
    float gb = 0, ga = 0;
    // Stays -1 without a record, so the battle time is drawn as a dash.
    played_s = -1;
    if (score_copy_result_block(block)) coop_exp_inputs_from_result(block, cap, no_gauge, in, &gb, &ga, &played_s);
    else in.cap = cap, in.no_gauge = no_gauge;
    // Must come before the layers are set up, which read no_exp, bonus and at_max from the run.
    run.begin(in);
    log_print(LOG_SEV_NOTICE, "rslt: co-operative experience gained %d, level %d -> %d\n", in.gained, in.level_before + 1,
              in.level_after + 1);
    int tier = 0;
    ratio_before = ratio_shown = coop_difficulty_gauge(gb, &tier);
    ratio_after = coop_difficulty_gauge(ga, &tier);
    diff_frames = 0;
    // An unchanged gauge gets no length, and phase 7 then passes at once without a cue or its
    // banner.
    diff_length = ratio_after != ratio_before ? 30 : 0;
    diff_cue = ratio_after > ratio_before ? 0x10449 : 0x1044E;
    wait = record_frames = 0;
    banner = new_items = voice_played = record_cued = 0;
    voices = banners = 0;
    for (int i = 0; i < 18; ++i) {
        const char* comp = kComps[i];
        if (i == 1 && run.no_exp) comp = "no_exp";
        if (i == 2 && no_gauge) comp = "no_gau";
        const bool loop = i == 0 || i == 5 || i == 13;
        aet_obj_setup_comp(kLayout, loop ? uint32_t(AET_OBJ_LOOP) : 0u, &layers[i].obj, comp, 7.0f);
        if (layers[i].obj && !layers[i].obj->selected) aet_obj_release(&layers[i].obj);  // missing art draws nothing
        // Bit 0 lets draw() show the layer, bit 1 lets update() advance it.
        layers[i].flags = 3;
        // Only the base and the level layer run from the start; the others stand still until their
        // phase resumes them.
        if (i != 0 && i != 13) aet_obj_pause(&layers[i].obj);
    }
    aet_obj_set_visible(&layers[4].obj, (battle_setup().rule.flags & 8) != 0);
    for (int i : {6, 7}) aet_obj_set_visible(&layers[i].obj, !run.no_exp);
    aet_obj_set_visible(&layers[8].obj, run.bonus > 0);
    // These are banners and marks that update() shows when their event comes.
    for (int i : {10, 11, 14, 15}) aet_obj_set_visible(&layers[i].obj, false);
    // Both start at the old ratio. Layer 16 stays there as the comparison while update() moves
    // layer 17 to the new one.
    for (int i : {16, 17}) {
        aet_obj_set_visible(&layers[i].obj, !no_gauge);
        aet_obj_set_frame_ratio(&layers[i].obj, ratio_before);
    }
    // A player already at the highest level sees the mark in its final state instead of its entry.
    if (run.level >= run.after && run.at_max) aet_obj_set_frame_ratio(&layers[14].obj, 1.0f);
    // The battle record; the order phases as the scoring service reads them.
    {
        const GameResultSummary* r = g.game_result;
        const int own = rslt_own_player();
        const PlayerWork* pw = own >= 0 && own < 24 ? get_player_work(own) : nullptr;
        // A winner of 255 matches no team, so it never counts as won.
        const bool won = r && pw && r->winner != 255 && int(r->winner) == pw->team;
        const bool none = (g.flags & 0x10000) || rslt_is_result_void();
        const int score = pw ? std::clamp(score_get_points_sum(own), -999, 9999) : 0;
        // The upper bound keeps the conversion to int defined, and a NaN fails the test too and
        // gives the dash.
        const int local = played_s >= 0 && played_s < 1e7f ? int(played_s) : -1;
        CoopOrderPhase phases[2];
        coop_order_phase(phases);
        phase_figures = coop_exp_phase_figures(phases);
        const float core = core_gauge_of_enemies();
        AetObj** rec = &layers[3].obj;
        aet_node_set_callback("nando_DM", rec, cb_sprite,
                              coop_exp_difficulty_sprite(int8_t(battle_setup().rule.difficulty)));
        aet_node_set_callback("shohai_DM", rec, cb_sprite, coop_exp_outcome_sprite(won, r && r->flag2, none));
        aet_node_set_callback("score_DM", rec, cb_figure, pack(COOP_DIGITS_SCORE, 0, score));
        aet_node_set_callback("batime_local_m_DM", rec, cb_time, pack(0, 0, local));
        aet_node_set_callback("batime_local_s_DM", rec, cb_time, pack(0, 1, local));
        const int times[3] = {phase_figures.total, phase_figures.time[0], phase_figures.time[1]};
        const char* const minutes[3] = {"batime_all_m_DM", "batime_pla_m_DM", "batime_boss_m_DM"};
        const char* const seconds[3] = {"batime_all_s_DM", "batime_pla_s_DM", "batime_boss_s_DM"};
        for (int i = 0; i < 3; ++i) {
            aet_node_set_callback(minutes[i], rec, cb_time, pack(0, 0, times[i]));
            aet_node_set_callback(seconds[i], rec, cb_time, pack(0, 1, times[i]));
        }
        aet_node_set_callback("plant_pla_DM", rec, cb_figure, pack(COOP_DIGITS_COUNTS, 1, phase_figures.count[0]));
        aet_node_set_callback("plant_boss_DM", rec, cb_figure, pack(COOP_DIGITS_COUNTS, 1, phase_figures.count[1]));
        aet_node_set_callback("bossbreak_DM", rec, cb_sprite,
                              coop_exp_core_break_sprite(none, phase_figures.second_happened, core));
        int kills[4] = {};
        coop_exp_kill_counts(kills);
        const char* const kKillNodes[4] = {"kill_ace_DM", "kill_sace_DM", "kill_sbot_DM", "kill_zako_DM"};
        for (int i = 0; i < 4; ++i) aet_node_set_callback(kKillNodes[i], rec, cb_figure, pack(COOP_DIGITS_COUNTS, 0, kills[i]));
    }
    // Has to be done before the first level-up, because coop_exp_level_unlocks() searches this
    // list.
    coop_exp_collect_unlockables();
    set_figures();
    rslt_balloon_show(&w->frame, 2);
    rslt_plate_setup(&w->frame);
    w->frame.next.state = 0;
    rslt_button_restart(&w->frame.next, 2);
    w->frame.hide_frame = 0;
    // Touches on the two regions are let through while the page runs; update() blocks them again
    // when it leaves.
    if (w->frame.op_region) w->frame.op_region->attr &= ~TOUCH_ATTR_NO_HITS;
    if (w->myrank.details_region) w->myrank.details_region->attr &= ~TOUCH_ATTR_NO_HITS;
    w->limit_frames = 900;
    w->lock_frames = 60;
    voice(kVoiceIntro, &w->talk_time);
}

// The count-up, bonus, level and experience figures as they stand.
void RsltModeCoopExp::set_figures() {
    // The fixed digits of layer 7 get their values only when the count is over, so that layer
    // never holds a half-counted figure.
    const bool final_digits = run.count_frames >= run.count_length;
    for (int k = 0; k < 5; ++k) {
        char node[32];
        for (int style = 0; style < 2; ++style) {
            std::snprintf(node, sizeof node, style ? "getexpl_%s_DM" : "getexp_%s_DM", kPlaces[k]);
            const uintptr_t v = pack(style ? COOP_DIGITS_GETEXPL : COOP_DIGITS_GETEXP, 0x50 | k, run.shown);
            aet_node_set_callback(node, &layers[6].obj, cb_place, v);
            if (final_digits) aet_node_set_callback(node, &layers[7].obj, cb_place, v);
        }
    }
    for (int k = 0; k < 3; ++k) {
        char node[32];
        for (int style = 0; style < 2; ++style) {
            std::snprintf(node, sizeof node, style ? "bonusexpl_%s_DM" : "bonusexp_%s_DM", kPlaces[k + 2]);
            aet_node_set_callback(node, &layers[8].obj, cb_place,
                                  pack(style ? COOP_DIGITS_BONUSL : COOP_DIGITS_BONUS, 0x30 | k, run.bonus));
        }
    }
    aet_node_set_callback("lv_DM", &layers[13].obj, cb_level, pack(COOP_DIGITS_LEVEL0, 0, run.level));
    aet_node_set_callback("lvl_DM", &layers[13].obj, cb_level, pack(COOP_DIGITS_LEVEL1, 0, run.level));
    aet_node_set_callback("exp_nume_DM", &layers[12].obj, cb_exp_number, pack(COOP_DIGITS_EXP, 0, run.into));
    // A need of -1 past the table is shown as 0.
    aet_node_set_callback("exp_denomi_DM", &layers[12].obj, cb_exp_number,
                          pack(COOP_DIGITS_EXP, 0, std::max(run.needed, 0)));
}

void RsltModeCoopExp::skip() {
    // Setting 9 here lets the same update() call go straight on to leaving the page.
    phase = 9;
    const int from = run.level;
    run.complete();
    ratio_shown = ratio_after;
    diff_frames = diff_length;
    // However many levels are passed over, a skip counts as a single banner.
    if (run.level != from) banner = 1, ++banners;
    // Each level passed over is tested, not just the last, since the condition matches one exact
    // level.
    for (int lv = from + 1; lv <= run.level; ++lv)
        if (coop_exp_level_unlocks(lv)) raise_new_items();
    for (int i : {3, 4, 13, 12, 9, 6, 15}) aet_obj_set_frame_ratio(&layers[i].obj, 1.0f);
    if (layers[8].obj) aet_obj_set_segment_loop(&layers[8].obj, "loop_st", nullptr, "loop_st", nullptr);
    snd_stop_by_key(kCueRecord);
}

// The phases run 0 start, 1 record cues, 2 end of the record, 3 order bonus, 4 count-up, 5
// experience gauge, 6 pause, 7 difficulty gauge, 8 waiting, 9 leaving, 10 covering the screen.
// Counters are stepped before the switch, so a phase moves on in the frame its counter ends.
// Returns true when the page is over.
bool RsltModeCoopExp::update(RsltWork* w) {
    const RsltButton& next = w->frame.next;
    // A button in state 3 skips at once. When the time runs out the page skips too, except while
    // the button is in state 2.
    if (phase < 9 && ((w->limit_frames < 1 && next.state != 2) || next.state == 3)) skip();
    // Read after skip(), so levels passed there are not raised a second time by the level-up block
    // below.
    const int ups_before = run.level_ups;
    bool counting = false, gauging = false, diffing = false;
    if (phase == 4) counting = !run.count_step(elapsed());
    if (phase == 5) gauging = !run.gauge_step(elapsed());
    if (phase == 7 && diff_frames < diff_length) {
        diff_frames = std::min(diff_frames + elapsed(), diff_length);
        // From 0.2 to 0.5, frame 15 of 30 shows 0.35.
        ratio_shown = ratio_before + float(diff_frames) / float(diff_length) * (ratio_after - ratio_before);
        diffing = diff_frames < diff_length;
    } else if (phase == 7) {
        ratio_shown = ratio_after;
    }
    switch (phase) {
    case 0:
        // Ten cues four frames apart, at frames 30 to 66.
        for (int i = 0; i < 10; ++i) rslt_se_delayed(kCueRecord, 30 + 4 * i);
        aet_obj_resume(&layers[3].obj);
        aet_obj_resume(&layers[4].obj);
        phase = 1;
        break;
    case 1:
        // The second batch waits for the record's frame 100, also when the record animation
        // is missing or ends sooner: the first batch's ten cues fill the sound layer's ten
        // delayed slots until frame 66.
        record_frames += elapsed();
        if (record_frames >= 100 || (layers[3].obj && layers[3].obj->head >= 100.0f)) {
            for (int i = 0; i < 4; ++i) rslt_se_delayed(kCueRecord, 4 * i);
            phase = 2;
        }
        break;
    case 2:
        // Without experience to gain the page goes straight to waiting; without a bonus it skips
        // phase 3. The two lines after this one act on the phase just chosen, so they run once, on
        // the change.
        if (obj_done(layers[3])) phase = run.no_exp ? 8 : run.bonus > 0 ? 3 : 4;
        if (phase == 8) plat_script_state_entered("result figures counted");
        if (phase == 3) scr_se(0x104FD), aet_obj_resume(&layers[8].obj);
        break;
    case 3:
        if (obj_done(layers[8])) phase = 4;
        break;
    case 4:
        if (!counting) {
            aet_obj_set_visible(&layers[7].obj, true);
            aet_obj_resume(&layers[7].obj);
            phase = 5;
        }
        break;
    case 5:
        if (!gauging) phase = 6, wait = 60;
        break;
    case 6:
        wait -= elapsed();
        if (wait <= 0) {
            phase = 7;
            if (diff_length > 0) aet_obj_set_visible(&layers[15].obj, true), aet_obj_resume(&layers[15].obj);
        }
        break;
    case 7:
        if (!diffing) phase = 8, plat_script_state_entered("result figures counted");
        break;
    case 8:
        // Gets here with the time run out only while the button is in state 2; in other states
        // skip() has already moved the phase on.
        if (w->limit_frames < 1) phase = 9;
        break;
    default: break;
    }
    // Level-ups: a banner each, the voice after the last one; the new-items banner when one of
    // the levels reached makes an item buyable.
    if (run.level_ups > ups_before) {
        // Goes through just the levels gained in this frame: at level 7 after two level-ups it
        // tests 6 and 7.
        for (int lv = run.level - (run.level_ups - ups_before) + 1; lv <= run.level; ++lv)
            if (coop_exp_level_unlocks(lv)) raise_new_items();
        banner = 1;
        banners += run.level_ups - ups_before;
        scr_se(kCueLevelUp);
        aet_obj_set_visible(&layers[10].obj, true);
        // Setting the segment again restarts the banner for a further level-up while the last one
        // is still showing.
        if (layers[10].obj) aet_obj_set_segment(&layers[10].obj, nullptr, "point"), aet_obj_resume(&layers[10].obj);
    }
    // new_items goes from 0 to 1 while the banner shows and to 2 when it is done.
    if (new_items == 1 && obj_done(layers[11])) {
        aet_obj_set_visible(&layers[11].obj, false);
        new_items = 2;
    }
    if (banner && run.final_reached && !voice_played && obj_done(layers[10])) {
        voice_played = 1;
        ++voices;
        voice(kVoiceLevelUp, nullptr);
    }
    if (run.at_max) aet_obj_set_visible(&layers[14].obj, true), aet_obj_resume(&layers[14].obj);
    // A need of 0 or -1 leaves the gauge as it stands and avoids the division.
    if (run.needed > 0) aet_obj_set_frame_ratio(&layers[9].obj, std::clamp(float(run.into) / float(run.needed), 0.0f, 1.0f));
    aet_obj_set_frame_ratio(&layers[17].obj, ratio_shown);
    // The nodes hold packed copies of the values, so they must be set again after the counters
    // have moved and before the layers are drawn.
    set_figures();
    hold_cue(0, kCueCount, counting);
    hold_cue(1, kCueGauge, gauging);
    hold_cue(2, diff_cue, diffing);
    for (AetSlot& s : layers)
        if (s.obj && (s.flags & 2)) aet_obj_update(s.obj);
    if (phase < 9) return false;
    // Done once: the phase moves to 10, and later calls only wait for the wipe.
    if (phase == 9) {
        rslt_frame_retire_next(&w->frame, w->lock_frames > 0);
        if (w->frame.op_region && !w->frame.hide_frame) w->frame.op_region->attr |= TOUCH_ATTR_NO_HITS;
        if (w->myrank.details_region) w->myrank.details_region->attr |= TOUCH_ATTR_NO_HITS;
        w->limit_frames = 0;
        phase = 10;
    }
    // The page is over only when the wipe no longer reports that it is covering, so it stays on
    // screen until then.
    return !wipe_cover(1);
}

void RsltModeCoopExp::raise_new_items() {
    // Any value but 0 means the banner was already raised, so it appears at most once on the page
    // however many levels unlock items.
    if (new_items) return;
    new_items = 1;
    ++new_item_banners;
    aet_obj_set_visible(&layers[11].obj, true);
    aet_obj_resume(&layers[11].obj);
}

void RsltModeCoopExp::coop_exp_collect_unlockables() {
    unlockables.clear();
    CustomItemWork copy;
    pdata_copy_custom_block(copy);
    // What the player could buy now: the availability worked out again on a copy, so the
    // player's own block is not touched.
    cstm_item_work_eval_unlocks(&copy, 0xFFFFFFFFu);
    for (uint32_t id = 1; id <= CSTM_ID_MAX; ++id)
        if (cstm_item_work_is_unlocked(&copy, id) && !cstm_item_work_is_owned(&copy, id))
            unlockables.push_back(uint16_t(id));
}

bool RsltModeCoopExp::coop_exp_level_unlocks(int level) const {
    // Keeps a negative level from becoming a huge unsigned key.
    if (level < 0) return false;
    // The union-level condition: an acquire block with bit 0x800000 and the level as its key.
    for (uint16_t id : unlockables)
        if (cstm_item_has_class_cond(id, uint32_t(level))) return true;
    return false;
}

void coop_exp_kill_counts(int out[4]) {
    out[0] = out[1] = out[2] = out[3] = 0;
    const ScoreRecord* r = score_record(-2);
    if (!r) return;
    // The third figure is what is left of the linked kills after the first two kinds: 10 with 3
    // and 2 taken off leaves 5. It is worked out in 64 bits so the subtraction cannot overflow,
    // and a negative rest is shown as 0.
    const int64_t sbot = int64_t(r->linked_kills) - r->linked_ready_kills - r->special_unit_kills;
    out[0] = std::clamp(r->linked_ready_kills, 0, 999);
    out[1] = std::clamp(r->special_unit_kills, 0, 999);
    out[2] = int(std::clamp<int64_t>(sbot, 0, 999));
    out[3] = std::clamp(r->drone_kills, 0, 9999);
}

void RsltModeCoopExp::end(RsltWork*) {
    for (AetSlot& s : layers) aet_obj_release(&s.obj);
    // Leaving in the middle of a count would otherwise let a held cue go on sounding.
    for (int i = 0; i < 3; ++i) hold_cue(i, held[i], false);
    adx_stop_voices();
}

void RsltModeCoopExp::draw(RsltWork*) {
    for (AetSlot& s : layers)
        if (s.obj && (s.flags & 1)) aet_obj_draw(s.obj);
}
