// Results mode 9, the co-operative prize page.
#include "hud/wipe.h"
#include "result/results/rslt_coop_prize.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "base/bytes.h"
#include "base/log.h"
#include "base/rand.h"
#include "card/card_services.h"
#include "card/pdata.h"
#include "core/battlesetup.h"
#include "core/frametiming.h"
#include "core/gameflow.h"
#include "core/gamerule.h"
#include "core/genparam.h"
#include "customize/cstm_table.h"
#include "player/player.h"
#include "player/player_work.h"
#include "score/material_lottery.h"
#include "result/results/rslt_frame.h"
#include "result/results/rslt_prize_plan.h"
#include "result/results/rslt_task.h"
#include "result/results/rslt_steps.h"
#include "score/score.h"
#include "score/score_box.h"
#include "score/score_record.h"
#include "score/score_reward.h"
#include "score/score_upkeep.h"
#include "screens/screens_env.h"
#include "sound/stream.h"
#include "sound/sound.h"
#include "render/spr.h"
#include "render/spr_queue.h"
#include "ui2d/touch.h"

namespace {

using rsltprize::obj_done;
using rsltprize::play;
using rsltprize::region_centre;
using rsltprize::stock_of;

constexpr uint32_t kLayout = STAMP_LAYOUT;
constexpr uint32_t kHelpLayout = 0x2003D;
constexpr float kDepth = 7.0f;
const rsltprize::CellSprites kCellSprites = {0x8700E4, 0x8700D9, {0x870113, 0x870114, 0x870115, 0x870117}};
// First digit sprite of each style; digits 0 to 9 follow one another, so style 1 ends at 0x8700FA,
// right before style 0 begins.
constexpr uint32_t kDigits[2] = {0x8700FB, 0x8700F1};
// First sprite per style for the counts 0 to 4. Style 1 begins five ids after style 0, so a count
// above 4 in style 0 would pick a style 1 sprite; the users therefore refuse or clamp it.
constexpr uint32_t kRewardDigits[2] = {0x870152, 0x870157};
// Indexed by the cell's cube count minus one, so the array must keep three entries.
const int32_t kCubeCues[3] = {0x1044A, 0x1044F, 0x10450};
constexpr int32_t kVoiceIntro = 0x44015679;

// Union-chance stamps by difficulty row (0, 1, 2..3) and column (bit 2, special).
const int kUnionStamps[3][4] = {{1, 2, 2, 3}, {2, 3, 4, 6}, {3, 5, 6, 9}};
// Prize table index and box tier by row 0..7 and difficulty class 0..3.
const int kTable[8][4][2] = {
    {{7, 0}, {10, 1}, {14, 2}, {16, 3}},  {{8, 0}, {11, 1}, {15, 2}, {17, 3}},
    {{9, 1}, {13, 2}, {16, 3}, {22, 4}},  {{10, 1}, {14, 2}, {17, 3}, {23, 4}},
    {{10, 2}, {14, 3}, {17, 4}, {23, 5}}, {{11, 2}, {15, 3}, {22, 4}, {24, 5}},
    {{14, 5}, {17, 5}, {23, 5}, {19, 5}}, {{15, 5}, {22, 5}, {24, 5}, {20, 5}},
};
// Cube odds for one difficulty class: chance is a percentage per box, and weights are the relative
// odds of getting 1, 2 or 3 cubes once a box has won. With 15, 7 and 3 (sum 25) these come to 60,
// 28 and 12 percent.
struct CubeRow {
    float chance;
    int32_t weights[3];
};
const CubeRow kCubeRows[4] = {{12.0f, {1, 0, 0}}, {25.0f, {15, 7, 3}}, {25.0f, {15, 7, 3}}, {30.0f, {8, 10, 12}}};

bool bit(uint32_t v, uint32_t m) { return (v & m) != 0; }
using rsltui::region_enable;
using rsltui::elapsed;
// Plays from..to once and then loops loop_from to its end.
void play_then_loop(AetSlot& s, const char* from, const char* to, const char* loop_from) {
    // The loop flag is written through the object itself, so a slot without one has to leave
    // first.
    if (!s.obj) return;
    s.obj->flags |= AET_OBJ_LOOP;
    aet_obj_set_segment_loop(&s.obj, from, to, loop_from, nullptr);
    aet_obj_resume(&s.obj);
}
using rsltprize::drop_if_missing;
// Centres a component on a cell. The two bits in flags are read separately: update advances slots
// with bit 2 and draw shows slots with bit 1, so 3 turns both on.
void setup_at(AetSlot& s, const char* comp, const char* start, const char* end, int32_t x, int32_t y) {
    aet_obj_setup_segment(kLayout, AET_OBJ_ANCHOR_CENTRE, &s.obj, comp, start, end, kDepth);
    drop_if_missing(&s.obj);
    aet_obj_set_pos(&s.obj, float(x), float(y), 0);
    s.flags = 3;
}
// The same set-up for page-wide layers: no position is applied, and the caller picks layout and
// depth, because the help layer comes from another layout.
void setup_layer(AetSlot& s, uint32_t layout, const char* comp, const char* start, const char* end, float depth) {
    aet_obj_setup_segment(layout, 0, &s.obj, comp, start, end, depth);
    drop_if_missing(&s.obj);
    s.flags = 3;
}
// Time between the segment's two markers, cut to a whole number. It is 0 when the slot has no
// object or no segment, or when the markers are reversed, so it can serve directly as a delay.
int segment_length(const AetSlot& s) {
    if (!s.obj || !s.obj->seg_start || !s.obj->seg_end) return 0;
    return std::max(0, int(s.obj->seg_end->time - s.obj->seg_start->time));
}
// Limits the lookup to materials 1 to 34. Anything else gives null, which the two helpers below
// turn into grade 1 and category 0.
const MaterialDesc* desc(int material) { return material >= 1 && material <= 34 ? material_descriptor(material) : nullptr; }
int grade_of(int material) {
    const MaterialDesc* d = desc(material);
    return d ? std::clamp(int(d->tier), 1, 7) : 1;
}
// The result is added to 'A' to build the plate's component name, so it has to stay within 0 to 3
// (plates A to D).
int category_of(int material) {
    const MaterialDesc* d = desc(material);
    return d ? std::clamp(int(d->family), 0, 3) : 0;
}
// Chooses only between the "no_cube" and "cube_base" pictures. Whether cubes are drawn and stamps
// counted is decided by the plan's no_cube.
bool no_cube_screen() {
    const int pt = game_flow().play_type;
    return pt == 4 || pt == 5 || is_play_type_3_or_solo_flag();
}

// The width of a sprite (0 when the sprite is not loaded).
float sprite_width(uint32_t id) { return float(std::max(spr_get_width(id), 0)); }

}  // namespace

// Reads little-endian values from the record's result block: a float at byte 20 and three 32-bit
// stamp counts at bytes 180, 184 and 188. A null block gives zeros, and either output pointer may
// be null.
void coop_prize_record_fields(const uint8_t* block, float* factor, int32_t stamps[3]) {
    if (factor) *factor = block ? bytes::get_f32le(block + 20) : 0.0f;
    for (int k = 0; k < 3 && stamps; ++k) stamps[k] = block ? int32_t(bytes::get_u32le(block + 180 + 4 * k)) : 0;
}


// A node callback receives a single user word, so count and style share it: count in the upper 16
// bits, style in the lower. A count of 12 in style 1 becomes 0xC0001. Clamping keeps a negative
// count from turning into a huge one.
uintptr_t coop_pack(int count, int style) {
    return uintptr_t(uint32_t(std::clamp(count, 0, 0xFFFF)) << 16 | uint32_t(style & 0xFFFF));
}

// Works only from its inputs, with no global state and no random draw, so equal inputs give the
// same plan. The page reads this plan throughout instead of deciding again from the battle state.
CoopPrizePlan coop_prize_plan(const CoopPrizeInputs& in) {
    CoopPrizePlan p;
    // Winner 255 is tested on its own, so that an own team of 255 does not match it and count as a
    // win.
    p.won = !in.own_missing && in.winner != 255 && in.own_team == in.winner;
    p.no_cube = (in.play_type >= 3 && in.play_type <= 5) || bit(in.flow_flags, 0x40);
    if (!p.no_cube && !in.own_missing) {
        p.order_stamps = std::max(in.bonus_stamps[0], 0);
        p.difficulty_stamps = std::max(in.bonus_stamps[1], 0);
        p.rare_stamps = std::max(in.bonus_stamps[2], 0);
    }
    // Any one of these four flags switches off all the chances below, whatever the rule flags ask
    // for.
    const bool a = !bit(in.flow_flags, 0x100) && !bit(in.flow_flags, 0x4000) && !bit(in.flow_flags, 0x80000000u) &&
                   !bit(in.rule_flags, 8);
    const uint32_t rf = in.rule_flags;
    p.raw_break = a && bit(rf, 0x10);
    p.raw_sp_break = a && bit(rf, 0x10) && bit(rf, 0x20);
    // A special variant counts only together with its base flag, so a special chance always
    // implies the ordinary one.
    const bool raw_double = a && bit(rf, 0x100), raw_union = a && bit(rf, 0x400);
    const bool raw_sp_double = raw_double && bit(rf, 0x200), raw_sp_union = raw_union && bit(rf, 0x800);
    p.break_chance = p.raw_break && p.won;
    p.doubleup = raw_double && p.won;
    p.union_chance = raw_union && p.won;
    p.sp_break = p.raw_sp_break && p.won;
    p.sp_doubleup = raw_sp_double && p.won;
    p.sp_union = raw_sp_union && p.won;
    // Classes 2 and 3 share the last row. Class 3, decided and special, gives row 2, column 3: 9
    // stamps. A difficulty outside 0..3 leaves the count at 0, although the chance itself stays
    // set.
    if (p.union_chance && in.difficulty >= 0 && in.difficulty <= 3)
        p.union_stamps = kUnionStamps[std::min(in.difficulty, 2)][(in.decided ? 2 : 0) + (p.sp_union ? 1 : 0)];
    // One box per full hundred points, three at most: 99 gives 0, 199 gives 1, and 300 or more
    // gives 3.
    if (!in.own_missing) p.score_boxes = in.score_sum < 100 ? 0 : in.score_sum < 200 ? 1 : in.score_sum < 300 ? 2 : 3;
    // A win is worth 4, or 5 when decided. Any other result is worth 2 when decided and 3 when
    // not. It stays 0 without a player record, with the void mark, or under either of the two flow
    // flags.
    int bonus = 0;
    if (!in.own_missing && !bit(in.flow_flags, 0x4000) && !bit(in.flow_flags, 0x10000) && !in.void_mark)
        bonus = p.won ? 4 + (in.decided ? 1 : 0) : 2 + (in.decided ? 0 : 1);
    // A factor that is not a number or is negative gives no bonus boxes; huge ones are held.
    const float f = in.own_missing || !(in.bonus_factor >= 0) ? 0.0f : std::min(in.bonus_factor, 100.0f);
    // Rounded up, so a fraction still earns a whole box: 5 times 1.5 is 7.5 and gives 8.
    p.bonus_boxes = int32_t(std::ceil(float(bonus) * f));
    p.total = p.score_boxes + p.bonus_boxes;
    // Special is tested first because it implies the plain double-up, which would otherwise win.
    // With 11 boxes the result is 33, 22 or 11; the 64-bit product cannot overflow before the
    // clamp.
    const int64_t doubled = p.sp_doubleup ? int64_t(p.total) * 3 : p.doubleup ? int64_t(p.total) * 2 : p.total;
    // Only this figure is multiplied and held to the number of cells; total keeps the count before
    // the double-up, which the counter shows separately.
    p.remaining = int32_t(std::clamp<int64_t>(doubled, 0, COOP_PRIZE_CELLS));
    p.d = p.no_cube ? 0 : std::clamp(in.difficulty, 0, 3);
    // A void result comes before the rule flag, and both bypass the table. Neither depends on who
    // won or on the difficulty.
    if (in.void_result) {
        p.table = 18, p.tier = 0;
    } else if (bit(rf, 8)) {
        p.table = 4, p.tier = 0;
    } else {
        // Row 0 is for flow flag 0x10000 and row 1 for a battle not won. Wins take 2, 4 or 6 for
        // plain, break or special break, plus 1 when decided. A decided special-break win in class
        // 3 reads row 7, column 3: table 20, tier 5.
        const int row = bit(in.flow_flags, 0x10000) ? 0
                        : p.won ? (p.raw_break ? (p.raw_sp_break ? 6 : 4) : 2) + (in.decided ? 1 : 0)
                                : 1;
        p.table = kTable[row][p.d][0], p.tier = kTable[row][p.d][1];
    }
    return p;
}

// Gathers what the plan needs from the flow, the rule and the own player's record. Without a game
// result, winner and decided keep their defaults.
CoopPrizeInputs coop_prize_inputs() {
    CoopPrizeInputs in;
    const GameFlowState& g = game_flow();
    if (const GameResultSummary* r = g.game_result) {
        in.winner = r->winner;
        in.decided = r->flag2 != 0;
    }
    in.flow_flags = g.flags;
    in.play_type = g.play_type;
    in.rule_flags = battle_setup().rule.flags;
    // The narrowing keeps the sign: a stored 0xFF reads as -1, for which the plan grants no union
    // stamps and uses class 0 for the prize table.
    in.difficulty = int8_t(battle_setup().rule.difficulty);
    in.void_result = rslt_is_result_void();
    const int own = rslt_own_player();
    const PlayerWork* pw = own >= 0 && own < 24 ? get_player_work(own) : nullptr;
    const ScoreRecord* rec = own >= 0 && own < 24 ? score_record(own) : nullptr;
    in.own_missing = !pw || !rec;
    // The fields below come from the player's work and score record, so they keep their defaults
    // here; the plan checks own_missing before it uses them.
    if (in.own_missing) return in;
    in.own_team = pw->team;
    in.void_mark = rec->penalty_stop != 0;
    in.score_sum = score_get_points_sum(own);
    coop_prize_record_fields(rec->result, &in.bonus_factor, in.bonus_stamps);
    return in;
}

// Rewrites cube_kind in each of the COOP_PRIZE_CELLS records, so the array must be at least that
// long and the materials must be drawn first. Returns false, with the records untouched, for a
// null array or a class outside 0..3. The random argument lets a caller supply the numbers; when
// empty, the game's generator is used.
bool union_cube_draw(int d, LotteryRecord* records, float factor, bool practice, bool reduced,
                     const std::function<int()>& random) {
    if (!records || d < 0 || d > 3) return false;
    const CubeRow& row = kCubeRows[d];
    float c = row.chance * factor;
    if (reduced) c *= 0.25f;
    BoostEntry e;
    // The boost value is a percentage added on top: class 1 at factor 1 with a boost of 50 goes
    // from 25 to 37.5 percent.
    if (boost_find_kind(&e, 3, pdata_current().boosts) >= 0) c *= 1.0f + float(e.value) / 100.0f;
    // Written as a negated comparison so that a chance that is not a number also ends up as 0.
    if (practice || !(c > 0)) c = 0;
    if (c > 100) c = 100;
    RsltWeightRowInt rows[3];
    for (int k = 0; k < 3; ++k) rows[k] = {row.weights[k], k + 1};
    for (int i = 0; i < COOP_PRIZE_CELLS; ++i) {
        records[i].cube_kind = 0;
        // The factor is about 100 / 32767, so a random number from 0 to 32767 becomes a percentage
        // from 0 to 100; 16384 gives about 50.
        const float draw = float(random ? random() : game_rand()) * 0.003051851f;
        int32_t kind = 0;
        // The separate test for a positive chance matters because a draw of exactly 0 would pass
        // the inclusive comparison even with no chance at all.
        if (c > 0 && draw <= c && rslt_pick_weighted_int(3, rows, &kind)) records[i].cube_kind = std::clamp(kind, 0, 3);
    }
    return true;
}

bool coop_grade_mark_cb(SprDraw* s, uintptr_t grade) {
    rsltprize::draw_grade_mark(s, kCellSprites, grade);
    return true;
}
bool coop_wish_mark_cb(SprDraw* s, uintptr_t on) {
    rsltprize::draw_wish(s, kCellSprites, on);
    return true;
}
bool coop_quantity_badge_cb(SprDraw* s, uintptr_t q) {
    rsltprize::draw_badge(s, kCellSprites, q);
    return true;
}
// Digits are found by adding to the style's first id, so a style or digit outside the table gives
// 0 instead of some neighbouring sprite.
uint32_t coop_prize_digit_sprite(int style, int digit) {
    return style >= 0 && style <= 1 && digit >= 0 && digit <= 9 ? kDigits[style] + uint32_t(digit) : 0;
}
uint32_t coop_prize_reward_sprite(int style, int count) {
    return style >= 0 && style <= 1 && count >= 0 && count <= 4 ? kRewardDigits[style] + uint32_t(count) : 0;
}

// Draws the number centred on its node. Each digit advances by the width of the style's zero, so
// the figure does not shift sideways as its digits change. Two digits of width 20 at scale 1 are
// drawn at offsets -20 and 0.
bool coop_counter_digits_cb(SprDraw* s, uintptr_t v) {
    const int count = int((v >> 16) & 0xFFFF), style = (v & 0xFFFF) ? 1 : 0;
    char text[16];
    const int n = std::snprintf(text, sizeof text, "%d", count);
    // A scale of 0 is taken as 1; otherwise all digits would land on the same spot.
    const float advance = sprite_width(kDigits[style]) * (s->scale[0] != 0 ? s->scale[0] : 1.0f);
    const float start = -0.5f * advance * float(std::max(n, 1));
    for (int i = 0; i < n; ++i)
        rslt_draw_sprite_shifted(s, coop_prize_digit_sprite(style, text[i] - '0'), start + advance * float(i));
    return true;
}
// Draws a single sprite, so a count above 4 appears as 4; the pending count itself is not changed.
bool coop_reward_count_cb(SprDraw* s, uintptr_t v) {
    const int count = std::clamp(int((v >> 16) & 0xFFFF), 0, 4), style = std::clamp(int(v & 0xFFFF), 0, 1);
    rslt_draw_sprite_shifted(s, coop_prize_reward_sprite(style, count), 0);
    return true;
}

// Settles everything random or countable up front: the plan, the contents of all cells, and what
// the cart still needs. Later pages only reveal, pay out and animate these results, so skipping an
// animation cannot change what is won.
void RsltModeCoopPrize::begin(RsltWork* w) {
    plan = coop_prize_plan(coop_prize_inputs());
    w->limit_frames = 5940;
    w->lock_frames = 60;
    w->frame.next.state = 0;
    rslt_button_restart(&w->frame.next, 2);
    w->frame.hide_frame = 0;
    rslt_myrank_close(&w->myrank);
    region_enable(w->frame.op_region, true);
    region_enable(w->myrank.details_region, true);
    page = sub = 0;
    last_opened = -1;
    help_timer = 0;
    card.counter = 0;
    // One copy of the stats serves both the card progress here and the stock comparison for the
    // wish marks below.
    PlayerStats st;
    pdata_get_stats(st);
    // The progress byte holds the unpaid card rewards in its tens and the card position in its
    // units; end writes the same form.
    stamp_card_load(&card, st.b[STAMP_PROGRESS_BYTE]);
    std::memset(needs, 0, sizeof needs);
    ticket[0] = 0;
    remaining = plan.remaining;
    LotteryRecord rec[COOP_PRIZE_CELLS];
    const float factor = float(int8_t(gen_param_get(nullptr)[kGpQuantityFactor])) * 0.1f;
    // Has to run before the cube draw, which only adds cube_kind to these records.
    material_draw_prize(rec, COOP_PRIZE_CELLS, plan.table, factor, plan.no_cube, true);
    if (!plan.no_cube) {
        union_cube_draw(plan.d, rec, float(battle_setup().rule.cube_factor) * 0.1f, bit(battle_setup().rule.flags, 8),
                        bit(game_flow().flags, cflag::NET_ABORT));
    }
    for (AetSlot& s : layers) aet_obj_ensure(&s.obj), s.flags = 3;
    // Adds up the materials wanted by everything in the cart. Two items that each need 3 of
    // material 5 give needs[5] = 6, so cells with that material carry the wish mark while the
    // stock is 5 or less.
    uint16_t cart[5] = {};
    if (pdata_get_cart(cart))
        for (uint16_t id : cart) {
            // Empty and out-of-range ids are dropped before the item lookup.
            if (id == 0 || id == 0xFFFF || id >= 18527) continue;
            const CustomItem* it = cstm_get_item(id);
            if (!it) continue;
            for (const auto& m : it->cond.materials)
                if (m[0] < 35) needs[m[0]] = uint16_t(std::min(int(needs[m[0]]) + int(m[1]), 0xFFFF));
        }
    for (int i = 0; i < COOP_PRIZE_CELLS; ++i) {
        CoopPrizeCell& c = cells[i];
        // The cell is reset in full, so states, cues and delays from an earlier visit do not carry
        // over.
        c = CoopPrizeCell{};
        c.material = rec[i].material;
        c.quantity = rec[i].quantity;
        c.cube = plan.no_cube ? 0 : std::clamp(int(rec[i].cube_kind), 0, 3);
        c.wish = c.material >= 0 && c.material <= 34 && stock_of(st, c.material) < needs[c.material];
        char name[8];
        std::snprintf(name, sizeof name, "t_%02d", i + 1);
        // Regions are named from t_01 on, one above the cell index. The centre taken from each is
        // where all of the cell's layers are placed later.
        touch_region_create(&c.region, kLayout, name);
        region_centre(c.region, &c.cx, &c.cy);
        for (AetSlot* s : {&c.box, &c.plate, &c.num, &c.cube_layer, &c.get, &c.get45, &c.mark})
            aet_obj_ensure(&s->obj), s->flags = 3;
    }
    // Clears first, then restores the slots below the card position as already stamped, without
    // animation. In modes without cubes the card stays empty.
    stamp_clear_all(&card);
    if (!plan.no_cube)
        for (int s = 0; s < card.card_slot; ++s) stamp_place_static(&card, s);
    rslt_plate_setup(&w->frame);
    rslt_balloon_show(&w->frame, 4);
    adx_stop_voices();
    snd_play_voice_exclusive(kVoiceIntro);
    // The talk time comes from the length of the voice just started, so both must use the same id.
    w->talk_time = float(adx_get_voice_length(kVoiceIntro));
    seed_window_begin(&window);
    for (RsltInfoPanel* p : std::initializer_list<RsltInfoPanel*>{&chip, &unlock, &first_win, &warning}) p->begin(w);
}

// The count is packed into the callback word and not read from the card at draw time, so this has
// to be called after each change of card.pending.
void RsltModeCoopPrize::show_rewards() {
    aet_node_set_callback("reward_DM", &card.reward.obj, coop_reward_count_cb, coop_pack(card.pending, 0));
    aet_node_set_callback("reward_l_DM", &card.reward.obj, coop_reward_count_cb, coop_pack(card.pending, 1));
}

// Opens a pickable cell: the material reaches the stock at once; a cube's stamps are issued.
void RsltModeCoopPrize::open_cell(int i, bool with_cues, int cube_delay) {
    CoopPrizeCell& c = cells[i];
    // The only gate for paying a box: the state stops a second payment for the same cell, and the
    // counter stops more boxes than were earned. Callers may therefore try cells freely.
    if (c.state != 1 || remaining <= 0) return;
    c.state = 3;
    --remaining;
    play(c.box, "loop_end", "point2", false);
    play(c.plate, "loop_end", "point2", false);
    // A single item gets no badge. The badge is set up paused, as are the "box_get" layers below,
    // so that they do not run before the box has opened.
    if (c.quantity > 1) {
        setup_at(c.num, "num", nullptr, nullptr, c.cx, c.cy);
        aet_node_set_callback("num_DM", &c.num.obj, coop_quantity_badge_cb, uintptr_t(c.quantity));
        aet_obj_pause(&c.num.obj);
        c.quantity_cue = with_cues;
    }
    if (c.cube > 0) {
        char name[16];
        std::snprintf(name, sizeof name, "stamp_get%d", std::clamp(c.cube, 1, 3));
        setup_at(c.cube_layer, name, nullptr, "loop_st", c.cx, c.cy);
        play_then_loop(c.cube_layer, nullptr, "loop_st", "loop_st");
    }
    setup_at(c.get, "box_get", nullptr, "loop_st", c.cx, c.cy);
    aet_obj_pause(&c.get.obj);
    // Quantities of 4 use "get4", and 5 or more use "get5".
    if (c.quantity > 3) {
        char name[8];
        std::snprintf(name, sizeof name, "get%d", std::min(c.quantity, 5));
        setup_at(c.get45, name, nullptr, nullptr, c.cx, c.cy);
        aet_obj_pause(&c.get45.obj);
    }
    // A negative delay means the length of the box's current segment, which is why the box is set
    // playing above. The stamps then follow 5 apart: three cubes with a delay of 40 start at 40,
    // 45 and 50.
    c.cube_delay = cube_delay >= 0 ? cube_delay : segment_length(c.box);
    for (int k = 0; k < c.cube; ++k) stamp_from_cell(&card, i, c.cube_delay + 5 * k);
    // Silent callers pass false: automatic opening plays one sound for the whole batch, and the
    // exit path plays none.
    if (with_cues && c.material >= 1 && c.material <= 34) scr_se(prize_grade_cue(grade_of(c.material)));
    // Quantity comes first and material second; both are plain integers, so swapping them would
    // still compile.
    prize_add_material(c.quantity, c.material);
    ++adds;
    // The pick and auto-open pages wait for this cell's opened flag before they move on.
    last_opened = i;
}

// Leaves the show by one of three ways. With no boxes earned it goes straight to the reveal. A
// show seen to its end lets the player pick, and a show cut short opens the boxes automatically.
void RsltModeCoopPrize::end_show(RsltWork* w) {
    for (CoopPrizeCell& c : cells) {
        // Set for all cells in each case, because open_cell and the reveal page only act on cells
        // in state 1.
        c.state = 1;
        region_enable(c.region, true);
        play(c.box, "loop_st", "loop_end", true);
        play(c.plate, "loop_st", "loop_end", true);
    }
    if (remaining <= 0) {
        w->lock_frames = 5940;
        w->frame.next.state = 0;
        rslt_button_restart(&w->frame.next, 2);
        page = 3;
    } else if (show_reached_end) {
        page = 1;
    } else {
        w->frame.next.state = 0;
        rslt_button_restart(&w->frame.next, 2);
        page = 2;
    }
}

// A chain of sub-states: 0 builds the layers, 1 waits for the screen change, 2 shows the help, 3
// runs the counter and bonus plates, 4 and 5 show the break and double-up banners, 6 starts the
// boxes and 7 waits for them. Reaching 8, or page_done from the button or the time limit, leads to
// the ending below the switch.
void RsltModeCoopPrize::coop_prize_page_show(RsltWork* w) {
    const PrizeBoxTier& tier = prize_box_tier(plan.tier);
    switch (sub) {
    case 0:
        if (!layers_made) {
            layers_made = 1;
            setup_layer(layers[0], kLayout, "item_base", nullptr, nullptr, kDepth);
            play(layers[0], nullptr, nullptr, true);
            setup_layer(layers[1], kLayout, no_cube_screen() ? "no_cube" : "cube_base", nullptr, nullptr, kDepth);
            play(layers[1], nullptr, nullptr, true);
            setup_layer(card.reward, kLayout, "reward", nullptr, "loop_st", kDepth);
            show_rewards();
            BoostEntry e;
            const BoostList& boosts = pdata_current().boosts;
            if (boosts.count > 0 && boost_find_kind(&e, 3, boosts) >= 0) {
                char name[33];
                // The boost name is copied as 32 bytes and terminated here, so it need not carry
                // its own terminator. A value of 50 is printed as 1.50.
                std::memcpy(name, e.name, 32);
                name[32] = 0;
                std::snprintf(ticket, sizeof ticket, "%s×%.2f倍", name, double(int(e.value) + 100) * 0.01);
                setup_layer(layers[7], kLayout, "boost_ticket", nullptr, nullptr, kDepth);
                play(layers[7], nullptr, nullptr, true);
                aet_node_set_callback("ticket01_DM", &layers[7].obj, rslt_cb_text, uintptr_t(ticket));
            }
            for (CoopPrizeCell& c : cells) {
                setup_at(c.box, tier.box, nullptr, "loop_st", c.cx, c.cy);
                // Boxes and plates are set to their first frame and held there until sub-state 6
                // starts them together.
                if (c.box.obj) aet_obj_rewind(c.box.obj);
                aet_obj_pause(&c.box.obj);
                aet_node_set_callback("item_icon_DM", &c.box.obj, material_icon_cb, uintptr_t(c.material));
                aet_node_set_callback("item_rare_DM", &c.box.obj, coop_grade_mark_cb, uintptr_t(grade_of(c.material)));
                aet_node_set_callback("cart_icon_DM", &c.box.obj, coop_wish_mark_cb, c.wish);
                char plate[32];
                std::snprintf(plate, sizeof plate, "%s_%c", tier.plate_prefix, 'A' + category_of(c.material));
                setup_at(c.plate, plate, nullptr, "loop_st", c.cx, c.cy);
                if (c.plate.obj) aet_obj_rewind(c.plate.obj);
                aet_obj_pause(&c.plate.obj);
                aet_node_set_callback("item_name_DM", &c.plate.obj, material_name_text_cb,
                                      uintptr_t(c.material < 2 ? 1 : c.material));
            }
        }
        sub = 1;
        [[fallthrough]];
    case 1: {
        const AetSlot& change = w->frame.slots[2];
        // Nothing moves on while the frame's change animation or the wipe still covers the screen.
        if ((change.obj && !obj_done(change)) || wipe_is_active()) break;
        const int own = rslt_own_player();
        const PlayerWork* pw = own >= 0 && own < 24 ? get_player_work(own) : nullptr;
        // A non-zero rank skips the help; with rank 0, or without a player, it is shown.
        sub = pw && pw->rank != 0 ? 3 : 2;
        if (sub == 2) {
            aet_obj_setup_segment_loop(kHelpLayout, AET_OBJ_LOOP, &layers[12].obj, "win_information", nullptr,
                                       "loop_st", "loop_st", "loop_end", 8.0f);
            drop_if_missing(&layers[12].obj);
            layers[12].flags = 3;
            help_timer = 0;
        }
        break;
    }
    case 2:
        help_timer += elapsed();
        // True only in the frame in which the timer crosses 300, so the closing part starts once:
        // with steps of 2, 299 to 301 fires and 301 to 303 does not.
        if (help_timer >= 300 && help_timer - elapsed() < 300) play(layers[12], "loop_end", nullptr, false);
        if (help_timer >= 300 && obj_done(layers[12])) sub = 3;
        break;
    case 3:
        // r3 serves as a "done once" mark, since this sub-state is entered again each frame until
        // the counter's animation finishes.
        if (layers[2].r3 == 0) {  // the counters and their bonus plates are set up once
            layers[2].r3 = 1;
            setup_layer(layers[2], kLayout, "nokori", nullptr, "stop", kDepth);
            aet_node_set_callback("nokori_dc_DM", &layers[2].obj, coop_counter_digits_cb, coop_pack(remaining, 0));
            aet_node_set_callback("nokori_dc_l_DM", &layers[2].obj, coop_counter_digits_cb, coop_pack(remaining, 1));
            aet_node_set_callback("nokori_DM", &layers[2].obj, coop_counter_digits_cb, coop_pack(plan.total, 0));
            if (plan.bonus_boxes > 0) {
                setup_layer(layers[4], kLayout, "bns_winlose", nullptr, nullptr, kDepth);
                rslt_se_delayed(0x10052, 60);
            }
            if (plan.score_boxes > 0) {
                setup_layer(layers[5], kLayout, "bns_scr", nullptr, nullptr, kDepth);
                rslt_se_delayed(0x10052, 70);
            }
        }
        if (!obj_done(layers[2])) break;
        // The banners are chained: break first, then double-up, then the boxes, and one that was
        // not granted is passed over. The counter rests at "stop", and the part after it is played
        // only for a double-up.
        if (plan.break_chance) {
            sub = 4;
            setup_layer(layers[8], kLayout, plan.sp_break ? "SP_BREAK_CHANCE" : "BREAK_CHANCE", nullptr, "point", 8.0f);
            scr_se(0x1028E);
        } else if (plan.doubleup) {
            sub = 5;
        } else {
            sub = 6;
        }
        if (sub == 5) {
            setup_layer(layers[9], kLayout, plan.sp_doubleup ? "SP_DOUBLEUP_CHANCE" : "DOUBLEUP_CHANCE", nullptr,
                        "point", 8.0f);
            scr_se(0x1028E);
            play(layers[2], "stop", nullptr, false);
            rslt_se_delayed(0x10291, 60);
        }
        break;
    case 4:
        if (!obj_done(layers[8])) break;
        // The banner finishes its entrance and keeps looping while the next step begins.
        play_then_loop(layers[8], "point", "loop_st", "loop_st");
        if (plan.doubleup) {
            sub = 5;
            setup_layer(layers[9], kLayout, plan.sp_doubleup ? "SP_DOUBLEUP_CHANCE" : "DOUBLEUP_CHANCE", nullptr,
                        "point", 8.0f);
            scr_se(0x1028E);
            play(layers[2], "stop", nullptr, false);
            rslt_se_delayed(0x10291, 60);
        } else {
            sub = 6;
        }
        break;
    case 5:
        if (!obj_done(layers[9])) break;
        play_then_loop(layers[9], "point", "loop_st", "loop_st");
        sub = 6;
        break;
    case 6:
        // All boxes and plates resume in the same frame with one shared sound, so they stay in
        // step.
        for (CoopPrizeCell& c : cells) aet_obj_resume(&c.box.obj), aet_obj_resume(&c.plate.obj);
        scr_se(tier.cue);
        sub = 7;
        break;
    case 7: {
        bool all = true;
        for (const CoopPrizeCell& c : cells) all = all && obj_done(c.box);
        if (all) sub = 8;
        break;
    }
    default: break;
    }
    if (sub == 8) page_done = 1;
    if (!page_done) return;
    // Skipping this early only jumps to the counter; the show itself goes on and needs another
    // skip to be cut short.
    if (sub <= 1) {
        sub = 3;
        return;
    }
    if (sub == 2) {
        play(layers[12], "loop_end", nullptr, false);
        sub = 3;
        return;
    }
    if (sub < 8) {
        // Cut short: the final picture at once.
        if (layers[8].obj && (layers[8].obj->flags & AET_OBJ_SETUP)) play(layers[8], "loop_st", nullptr, true);
        if (layers[9].obj && (layers[9].obj->flags & AET_OBJ_SETUP)) play(layers[9], "loop_st", nullptr, true);
        snd_stop_by_key(0x10291);
        // Jumps the counter and both bonus plates to their last frame, and the callbacks are set
        // again so that the figures match the boxes left.
        for (int i : {2, 4, 5}) aet_obj_set_frame_ratio(&layers[i].obj, 1.0f);
        aet_node_set_callback("nokori_dc_DM", &layers[2].obj, coop_counter_digits_cb, coop_pack(remaining, 0));
        aet_node_set_callback("nokori_dc_l_DM", &layers[2].obj, coop_counter_digits_cb, coop_pack(remaining, 1));
        show_reached_end = 0;
    } else {
        show_reached_end = 1;
    }
    end_show(w);
}

// Opens the boxes the player touches until none are left or the time is up. Several cells may open
// in one frame, because open_cell itself stops once the count reaches 0.
void RsltModeCoopPrize::coop_prize_page_pick(RsltWork* w) {
    if (w->limit_frames < 1 && w->frame.next.state != 2) page_done = 1;
    for (int i = 0; i < COOP_PRIZE_CELLS; ++i) {
        CoopPrizeCell& c = cells[i];
        if (c.state == 1 && rsltui::region_pressed(c.region))
            open_cell(i, true, -1);
    }
    for (const char* n : {"nokori_dc_DM", "nokori_dc_l_DM", "nokori_DM"})
        aet_node_set_callback(n, &layers[2].obj, coop_counter_digits_cb,
                              coop_pack(remaining, std::strcmp(n, "nokori_dc_l_DM") == 0 ? 1 : 0));
    if (layers[6].r3 == 0) {
        layers[6].r3 = 1;
        setup_layer(layers[6], kLayout, "info_time", nullptr, nullptr, kDepth);
        play(layers[6], nullptr, nullptr, true);
    }
    // Whole seconds at 60 frames each: the 660 frames given to this page start at 11, and the last
    // 59 frames show 0. Once the last box is taken it shows 0 at once.
    std::snprintf(time_text, sizeof time_text, "%d", remaining > 0 ? std::max(w->limit_frames, 0) / 60 : 0);
    aet_node_set_callback("time_DM", &layers[6].obj, rslt_cb_text, uintptr_t(time_text));
    if (remaining <= 0) {
        w->lock_frames = 5940;
        // The last box is allowed to finish opening before the page ends. The test for a negative
        // index covers the case that no box was opened, which would otherwise read before the
        // array.
        if (last_opened < 0 || cells[last_opened].opened) page_done = 1;
    }
    if (page_done) {
        std::snprintf(time_text, sizeof time_text, "0");
        w->lock_frames = 5940;
        w->frame.next.state = 0;
        rslt_button_restart(&w->frame.next, 2);
        // Boxes left over when the time runs out go to automatic opening, so they are still paid.
        page = remaining > 0 ? 2 : 3;
    }
}

// Opens the leftover boxes in cell order within one frame, then waits for the last one. The sounds
// are reduced to one for the best grade and one for the largest quantity.
void RsltModeCoopPrize::coop_prize_page_auto_open(RsltWork*) {
    if (sub == 0) {
        int best_grade = 0, best_cell = -1, best_q = 1;
        int delay = -1;
        for (int i = 0; i < COOP_PRIZE_CELLS && remaining > 0; ++i) {
            CoopPrizeCell& c = cells[i];
            if (c.state != 1) continue;
            open_cell(i, false, delay);
            // The first box supplies the starting delay, and each box with cubes pushes the next
            // one back. With 40 and two cubes, stamps start at 40 and 45 and the next box's at 55,
            // so they do not overlap.
            if (delay < 0) delay = c.cube_delay;
            if (c.cube > 0) delay += 5 * c.cube + 5;
            if (c.material >= 1 && c.material <= 34) best_grade = std::max(best_grade, grade_of(c.material));
            // Strictly greater, so the first cell wins a tie and single items trigger no quantity
            // sound.
            if (c.quantity > best_q) best_q = c.quantity, best_cell = i;
        }
        if (best_grade > 0) scr_se(prize_grade_cue(best_grade));
        if (best_cell >= 0) cells[best_cell].quantity_cue = 1;
        sub = 1;
    }
    if (last_opened < 0 || cells[last_opened].opened) page = 3;
}

// Shows what the unopened boxes held, without paying anything: state 2 keeps these cells out of
// open_cell.
void RsltModeCoopPrize::coop_prize_page_reveal(RsltWork*) {
    if (sub == 0) {
        for (CoopPrizeCell& c : cells) {
            if (c.state != 1) continue;
            c.state = 2;
            setup_at(c.box, "box_filter", nullptr, nullptr, c.cx, c.cy);
            aet_node_set_callback("item_icon_DM", &c.box.obj, material_icon_cb, uintptr_t(c.material));
            // The name inside the filtered box is blanked, and the plate that carried it until now
            // is released.
            aet_node_set_callback("item_name_DM", &c.box.obj, rslt_cb_nothing, 0);
            aet_obj_release(&c.plate.obj);
            if (c.quantity > 1) {
                setup_at(c.num, "num", nullptr, nullptr, c.cx, c.cy);
                aet_node_set_callback("num_DM", &c.num.obj, coop_quantity_badge_cb, uintptr_t(c.quantity));
                aet_obj_set_frame_ratio(&c.num.obj, 1.0f);
            }
            if (c.cube > 0) {
                char name[16];
                std::snprintf(name, sizeof name, "stamp_get%d", std::clamp(c.cube, 1, 3));
                setup_at(c.cube_layer, name, "loop_st", nullptr, c.cx, c.cy);
                play(c.cube_layer, "loop_st", nullptr, true);
            }
        }
        for (CoopPrizeCell& c : cells) region_enable(c.region, false);
        sub = 1;
    }
    // Entering this page sets the time limit to 0, so it normally ends on the following frame
    // without a button press; button state 2 holds it back.
    if (page_done) page = 4;
}

// Picks the page after the card: 8 skips the chip panel for play types 3 to 5 and for the two flow
// flags, while 7 shows it.
int RsltModeCoopPrize::after_card() const {
    const GameFlowState& g = game_flow();
    return (bit(g.flags, 0x80) || bit(g.flags, 0x40) || (g.play_type >= 3 && g.play_type <= 5)) ? 8 : 7;
}

// Everything page 4 has not shown yet, at once, from sub-state `from` on: the banners, their
// stamps with delay 0, the cube marks, and every stamp landed.
void RsltModeCoopPrize::finish_bonus_stamps(int from) {
    struct Stage {
        int from;
        const char* comp;
        int count;
        bool special;
        int layer;
    };
    const Stage stages[4] = {
        {2, plan.sp_union ? "SP_UNION_CHANCE" : "UNION_CHANCE", plan.union_chance ? plan.union_stamps : 0,
         bool(plan.sp_union), 10},
        {5, "ORDER_BONUS", plan.order_stamps, false, 11},
        {8, "DIFFICULTY_BONUS", plan.difficulty_stamps, false, 11},
        {11, "RARE_BOSS_DEFEAT_BONUS", plan.rare_stamps, false, 11},
    };
    for (const Stage& s : stages) {
        // A stage issues its stamps when it leaves from + 1, so one already past that point must
        // not issue them again. Called with 4, the union stage (2) is skipped; called with 6, the
        // order stage (5) is still paid.
        if (from > s.from + 1) continue;
        // The union banner depends on its flag, even with 0 stamps; the other stages need a count
        // above 0.
        if (s.from == 2 ? !plan.union_chance : s.count <= 0) continue;
        setup_layer(layers[s.layer], kLayout, s.comp, "loop_st", nullptr, 8.0f);
        play(layers[s.layer], "loop_st", nullptr, true);
        for (int i = 0; i < s.count; ++i) stamp_bonus(&card, 0, s.special);
    }
    for (CoopPrizeCell& c : cells) {
        // Marks already on screen are left alone. Setting mark_state to 2 also keeps cells_step
        // from playing their sound later.
        if (c.state != 3 || c.cube <= 0 || c.mark_state == 2) continue;
        c.cube_delay = 0;
        setup_at(c.mark, "stamp_on", nullptr, nullptr, c.cx, c.cy);
        aet_obj_set_frame_ratio(&c.mark.obj, 1.0f);
        c.mark_state = 2;
    }
    // Landing stamps can complete a card and raise pending, in which case the shown reward count
    // must follow.
    const int pending_before = card.pending;
    stamp_finish_all(&card);
    if (card.pending != pending_before) show_rewards();
}

// Each stage uses three sub-states: show the banner, issue the stamps once it reaches its point,
// and wait until they have landed. A stage that is not shown jumps ahead by three, so with the
// stages in rising order several can be passed in one frame.
void RsltModeCoopPrize::coop_prize_page_bonus_stamps(RsltWork* w) {
    struct Stage {
        int from;  // first sub-state
        const char* comp;
        int32_t cue;
        int count;
        bool special;
        int layer;
    };
    const Stage stages[4] = {
        {2, plan.sp_union ? "SP_UNION_CHANCE" : "UNION_CHANCE", 0x104FC, plan.union_chance ? plan.union_stamps : 0,
         bool(plan.sp_union), 10},
        {5, "ORDER_BONUS", 0x104FE, plan.order_stamps, false, 11},
        {8, "DIFFICULTY_BONUS", 0x10607, plan.difficulty_stamps, false, 11},
        {11, "RARE_BOSS_DEFEAT_BONUS", 0x10607, plan.rare_stamps, false, 11},
    };
    auto shown = [&](const Stage& s) {
        return s.from == 2 ? bool(plan.union_chance) : s.count > 0;
    };
    if (sub == 0) {
        if (!stamp_all_done(&card) || plan.union_chance || plan.order_stamps > 0 || plan.difficulty_stamps > 0 ||
            plan.rare_stamps > 0) {
            w->lock_frames = 0;
            sub = 1;
        } else {
            sub = 14;
        }
    }
    // Stamps from the opened boxes must land before the first bonus banner appears.
    if (sub == 1 && stamp_all_done(&card)) sub = 2;
    for (const Stage& s : stages) {
        if (sub == s.from) {
            if (shown(s)) {
                setup_layer(layers[s.layer], kLayout, s.comp, nullptr, "point", 8.0f);
                scr_se(s.cue);
                sub = s.from + 1;
            } else {
                sub = s.from + 3;
            }
        } else if (sub == s.from + 1 && obj_done(layers[s.layer])) {
            play_then_loop(layers[s.layer], "point", "loop_st", "loop_st");
            // Issued 5 apart, so they arrive one after another: four stamps use delays 0, 5, 10
            // and 15.
            for (int i = 0; i < s.count; ++i) stamp_bonus(&card, 5 * i, s.special);
            sub = s.from + 2;
        } else if (sub == s.from + 2 && stamp_all_done(&card)) {
            sub = s.from + 3;
        }
    }
    if (sub == 14) page_done = 1;
    if (!page_done) return;
    if (sub <= 13) {
        finish_bonus_stamps(sub);
        rslt_frame_retire_next(&w->frame, w->lock_frames > 0);
        sub = 14;
    }
    // The card is stored only after the last stamp has landed, since landing stamps still change
    // its position and the pending rewards.
    if (!stamp_all_done(&card)) return;
    // Shared with end, which stores the card itself if this point was not reached; the mark keeps
    // it from being stored twice.
    if (!bonus_stored) {
        bonus_stored = 1;
        stamp_card_store(&card);
    }
    page = card.pending > 0 ? 6 : after_card();
    rslt_frame_retire_next(&w->frame, w->lock_frames > 0);
    if (!w->frame.hide_frame) region_enable(w->frame.op_region, false);
    region_enable(w->myrank.details_region, false);
}

// Pays one pending card reward per round: sub-state 0 draws it and opens the window, and 1 waits
// for the window to close and then pays. It returns to 0 while more are pending.
void RsltModeCoopPrize::coop_prize_page_card_reward(RsltWork*) {
    page_done = 0;
    if (sub == 0) {
        RewardSet set;
        rewards = SeedAwardList{};
        if (coop_reward_draw(&set)) {
            rewards.count = std::clamp(int(set.count), 0, 10);
            for (int i = 0; i < rewards.count; ++i) {
                const RewardEntry& e = set.entries[i];
                // The forfeit mark travels in bit 24 of the grade word, so the entry is still
                // listed in the window while the payment below leaves it out.
                rewards.e[i].grade_word = uint32_t(e.shown_tier) | (e.forfeit ? 0x1000000u : 0u);
                rewards.e[i].seed = e.seed_kind;
                rewards.e[i].quantity = e.seed_count;
            }
        }
        if (rewards.count > 0) seed_window_show_list(&window, rewards, 2);
        sub = 1;
    }
    if (sub == 1 && window.state == 0) {
        PlayerStats st;
        pdata_get_stats(st);
        for (int i = 0; i < rewards.count; ++i) {
            const SeedAwardEntry& e = rewards.e[i];
            // Only seeds 29 to 34 with a positive quantity that are not forfeited are paid.
            if (e.seed < 29 || e.seed > 34 || (e.grade_word & 0x1000000u) || e.quantity <= 0) continue;
            pdata_add_counter(e.seed, e.quantity, st);
            pdata_add_material_total(e.seed, e.quantity);
        }
        pdata_set_stats(st);
        ++rewards_paid;
        // Lowered only after payment, so an exit while the window is open still counts this reward
        // as unpaid. A draw that yields nothing uses up its reward as well.
        card.pending = std::max(card.pending - 1, 0);
        show_rewards();
        sub = card.pending > 0 ? 0 : 2;
    }
    if (sub == 2) page = after_card();
}

// Starts an idle panel and then follows its done flag. This replaces the page_done worked out from
// the button and the timer, so the panel alone decides when the page ends.
void RsltModeCoopPrize::page_panel(RsltInfoPanel& p, int next) {
    if (p.state == 0) p.state = 1;
    page_done = p.done;
    if (page_done) page = next;
}

void RsltModeCoopPrize::coop_prize_page_wipe() {
    if (!wipe_cover(1)) page = 12;
}

// Runs each frame on every page, so boxes and cube marks finish their animation even after the
// page that opened them has gone.
void RsltModeCoopPrize::cells_step() {
    PlayerStats st;
    pdata_get_stats(st);
    for (CoopPrizeCell& c : cells) {
        rsltprize::cell_box_step(c, st, needs, coop_wish_mark_cb);
        // The mark goes from 0 (none) through 1 (counting down) to 2 (shown). The countdown of
        // cube_delay starts only once the box counts as opened.
        if (c.mark_state == 0 && c.cube > 0 && c.state == 3 && c.opened) c.mark_state = 1;
        if (c.mark_state == 1) {
            c.cube_delay -= elapsed();
            if (c.cube_delay < 1) {
                setup_at(c.mark, "stamp_on", nullptr, nullptr, c.cx, c.cy);
                scr_se(kCubeCues[std::clamp(c.cube, 1, 3) - 1]);
                ++cube_cues;
                c.mark_state = 2;
            }
        }
        for (AetSlot* s : {&c.box, &c.plate, &c.num, &c.cube_layer, &c.get, &c.get45, &c.mark})
            if (s->obj && (s->flags & 2)) aet_obj_update(s->obj);
    }
}

// Runs one page step per frame and returns true from page 12 on. The show (0) leads to pick (1),
// auto-open (2) or reveal (3); then come the bonus stamps (4), the card rewards (6) if any are
// pending, the panels 7 to 10 and the wipe (11). Layers, cells and stamps advance after the page
// step, so what a page sets up moves in the same frame.
bool RsltModeCoopPrize::update(RsltWork* w) {
    const RsltButton& next = w->frame.next;
    // Button state 3 ends a page at once; running out of time does so too unless the button is in
    // state 2.
    page_done = (w->limit_frames < 1 && next.state != 2) || next.state == 3;
    const int before = page;
    switch (page) {
    case 0: coop_prize_page_show(w); break;
    case 1: coop_prize_page_pick(w); break;
    case 2: coop_prize_page_auto_open(w); break;
    case 3: coop_prize_page_reveal(w); break;
    case 4: coop_prize_page_bonus_stamps(w); break;
    case 6: coop_prize_page_card_reward(w); break;
    case 7: page_panel(chip, 8); break;
    case 8: page_panel(unlock, 9); break;
    case 9: {
        const GameFlowState& g = game_flow();
        // Any of these conditions skips the warning panel and goes straight to the wipe.
        const bool short_end = rslt_play_source() == 1 || bit(g.flags, 0x40) ||
                               bit(g.flags, 0x80000000u) || (g.play_type >= 3 && g.play_type <= 5) ||
                               bit(battle_setup().rule.flags, 8);
        page_panel(first_win, short_end ? 11 : 10);
        break;
    }
    case 10: page_panel(warning, 11); break;
    case 11: coop_prize_page_wipe(); break;
    default: break;
    }
    for (AetSlot& s : layers)
        if (s.obj && (s.flags & 2)) aet_obj_update(s.obj);
    if (card.reward.obj && (card.reward.flags & 2)) aet_obj_update(card.reward.obj);
    cells_step();
    const int pending_before = card.pending;
    stamp_update_all(&card);
    // Stamps landing in this update can complete a card, so the figure is refreshed on the spot.
    if (card.pending != pending_before) show_rewards();
    if (page != before) {
        // Pages count on starting at sub-state 0. The reset comes after the page step, so a page
        // must not preset sub for its successor.
        sub = 0;
        // The pick page gets 660 frames (11 seconds), the reveal and the wipe none, and the other
        // pages up to 11 get 5940 (99 seconds).
        if (page >= 1 && page <= 11) w->limit_frames = page == 1 ? 660 : (page == 3 || page == 11) ? 0 : 5940;
    }
    seed_window_update(&window);
    for (RsltInfoPanel* p : std::initializer_list<RsltInfoPanel*>{&chip, &unlock, &first_win, &warning}) {
        p->update(w);
        // The plate is rebuilt for as long as the unlock panel asks for a refresh.
        if (p == &unlock && unlock.refresh) rslt_plate_setup(&w->frame);
    }
    return page >= 12;
}

void RsltModeCoopPrize::end(RsltWork* w) {
    // Boxes the battle earned that the task's exit cut off are opened now, silently, so the
    // materials reach the stock once.
    if (page <= 2 && remaining > 0)
        for (int i = 0; i < COOP_PRIZE_CELLS && remaining > 0; ++i) {
            // Cells whose show had not finished are still in state 0, which open_cell refuses, so
            // they are made pickable first.
            if (cells[i].state == 0) cells[i].state = 1;
            open_cell(i, false, 0);
        }
    // The card position reaches the stats block once, also when the exit comes before page 4
    // ends: the stamps earned so far land at once. Card rewards the exit leaves unpaid stay in
    // the progress byte (tens), which the next co-operative prize page pays.
    if (!bonus_stored && page <= 4) {
        bonus_stored = 1;
        // Before page 4, sub belongs to another page, so all bonus stages count as still to be
        // paid; on page 4 the current sub-state tells which ones are left.
        finish_bonus_stamps(page < 4 ? 0 : sub);
        stamp_card_store(&card);
    }
    if (card.pending > 0 && page <= 6) {
        PlayerStats st;
        pdata_get_stats(st);
        // Tens hold the unpaid rewards and units the card position: 3 rewards at position 4 give
        // 34. Holding the rewards to 24 keeps the largest value at 249, which fits the byte.
        st.b[STAMP_PROGRESS_BYTE] = uint8_t(std::min(card.pending, 24) * 10 + std::clamp(card.card_slot, 0, 9));
        pdata_set_stats(st);
    }
    for (AetSlot& s : layers) aet_obj_release(&s.obj);
    for (CoopPrizeCell& c : cells) {
        touch_region_destroy(&c.region);
        for (AetSlot* s : {&c.box, &c.plate, &c.num, &c.cube_layer, &c.get, &c.get45, &c.mark}) aet_obj_release(&s->obj);
    }
    stamp_free_all(&card);
    adx_stop_voices();
    seed_window_end(&window);
    for (RsltInfoPanel* p : std::initializer_list<RsltInfoPanel*>{&chip, &unlock, &first_win, &warning}) p->end(w);
}

// Submits the base layers first, then the help, cells and stamps, and after those the chance and
// bonus banners, the reward window and the panels.
void RsltModeCoopPrize::draw(RsltWork* w) {
    auto draw_slot = [](AetSlot& s) {
        if (s.obj && (s.flags & 1)) aet_obj_draw(s.obj);
    };
    // Index 3 stands for the card's reward layer, which lives in the card and not in the layers
    // array, so layers[3] itself is not drawn.
    for (int i = 0; i <= 7; ++i) draw_slot(i == 3 ? card.reward : layers[i]);
    draw_slot(layers[12]);
    for (CoopPrizeCell& c : cells)
        for (AetSlot* s : {&c.box, &c.plate, &c.num, &c.cube_layer, &c.get, &c.get45, &c.mark}) draw_slot(*s);
    stamp_draw_all(&card);
    for (int i = 8; i <= 11; ++i) draw_slot(layers[i]);
    seed_window_draw(&window);
    for (RsltInfoPanel* p : std::initializer_list<RsltInfoPanel*>{&chip, &unlock, &first_win, &warning}) p->draw(w);
}
