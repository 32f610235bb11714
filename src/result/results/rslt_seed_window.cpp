// The seed award window: up to ten boxes of core seeds revealed one after the other, the
// player's seed columns with what the boxes add (within the holding limit), an operator
// line and an OK button. A display only: the owners write the seeds.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "base/bytes.h"
#include "base/log.h"
#include "card/card_services.h"
#include "card/pdata.h"
#include "core/frametiming.h"
#include "result/results/rslt_frame.h"
#include "result/results/rslt_info.h"
#include "result/results/rslt_task.h"
#include "result/results/rslt_steps.h"
#include "score/score_box.h"
#include "score/score_event_report.h"
#include "score/score_tables.h"
#include "screens/screens_env.h"
#include "sound/stream.h"
#include "sound/sound.h"
#include "ui2d/touch.h"

using namespace bytes;

namespace {

constexpr int32_t kCueOpen = 0x106AA, kCueOk = 0x100CE, kCueClose = 0x100E5;
constexpr int32_t kCueGradeLow = 0x106AB, kCueGradeHigh = 0x106AC;
constexpr int32_t kVoiceOperator = 0x44044F03;

using rsltui::obj_done;
using rsltui::region_enable;
using rsltui::region_pressed;
using rsltui::elapsed;


// A region of the window's layout: its centre (x + w / 2, y + h / 2, truncated) and width;
// false (all 0) when the layout has no such region.
bool region_rect(const char* name, float out[4]) {
    // The last element stays 0 in both outcomes; callers get centre x, centre y and width.
    out[0] = out[1] = out[2] = out[3] = 0;
    TouchRegion* r = nullptr;
    bool ok = false;
    // Only a first shape of type 0 has its numbers read as x, y, width and height. With x = 100
    // and width 51 the centre is 125.5, cut to 125.
    if (touch_region_create(&r, SEED_LAYOUT, name) > 0 && r && !r->shapes.empty() && r->shapes.front().type == 0) {
        const TouchShape& s = r->shapes.front();
        out[0] = float(int(s.params[0] + s.params[2] * 0.5f));
        out[1] = float(int(s.params[1] + s.params[3] * 0.5f));
        out[2] = s.params[2];
        ok = true;
    }
    // The region is created just to be measured, so it is destroyed on both paths.
    if (r) touch_region_destroy(&r);
    return ok;
}

// Null for `from` or `to` means the animation's own start or end. The resume is needed because
// seed_window_open() leaves its objects paused.
void play_segment(AetSlot& s, const char* from, const char* to, bool loop) {
    if (!s.obj) return;
    if (loop) aet_obj_set_segment_loop(&s.obj, from, to, from, to);
    else aet_obj_set_segment(&s.obj, from, to);
    aet_obj_resume(&s.obj);
}

}  // namespace

// Remembers the cue next to scheduling it, so that stop() and stop_all() can reach it later. A cue
// beyond the tenth is not played at all, since it could not be stopped.
void RsltCueList::request(int32_t cue, int frames) {
    if (count >= 10) {
        log_print(11, "rslt: the panel's delayed sounds are full; cue 0x%X dropped\n", unsigned(cue));
        return;
    }
    rslt_se_delayed(cue, frames);
    cues[count++] = cue;
}
// Stops a cue just when it was requested through this list, so a sound started elsewhere under the
// same key is left alone. The entry stays until stop_all().
void RsltCueList::stop(int32_t cue) {
    bool any = false;
    for (int i = 0; i < count; ++i) any |= cues[i] == cue;
    if (!any) return;
    snd_stop_by_key(cue);
}
// A cue requested several times is stopped once: an entry with an equal one before it is passed
// over.
void RsltCueList::stop_all() {
    for (int i = 0; i < count; ++i) {
        bool seen = false;
        for (int j = 0; j < i; ++j) seen |= cues[j] == cues[i];
        if (!seen) snd_stop_by_key(cues[i]);
    }
    count = 0;
}

// Ids outside the seed range fall back to the general material cap.
int seed_holding_limit(int seed) {
    if (seed < kSeedFirst || seed > kSeedLast) return kMaterialCap;
    return material_cap(seed);
}
int seed_grade(int seed) {
    const MaterialDesc* d = material_descriptor(seed);
    return d ? std::clamp(int(d->tier), 0, 7) : 0;
}
// Grades up to 4 are open throughout; a higher grade also needs its id to be within
// score_seed_max_kind().
bool seed_enabled(int seed) {
    if (seed < kSeedFirst || seed > kSeedLast) return false;
    return seed_grade(seed) <= 4 || seed <= score_seed_max_kind();
}

void seed_window_construct(SeedAwardWindow* w) {
    if (w) *w = SeedAwardWindow();
}
// Frees nothing: the animation objects and touch regions are released by seed_window_end().
void seed_window_destroy(SeedAwardWindow* w) { (void)w; }

// Puts the ten boxes back to empty but keeps their objects for the next showing. The callers fill
// in `before` separately, either side of this call.
void seed_window_reset_boxes(SeedAwardWindow* w) {
    for (SeedBox& b : w->boxes) {
        b.grade = -1;
        b.seed = -1;
        b.quantity = 0;
        b.delay = 0;
        b.added = 0;
        b.finished = 1;  // boxes beyond the count never hold the window open
        aet_obj_ensure(&b.slot.obj);
        b.step = 0;
        b.x = b.y = 0;
        b.slot.flags = 3;
        if (b.slot.obj) aet_obj_stop(&b.slot.obj);
    }
    w->box_count = 0;
}

// Leaves the window idle: state 0 makes update and draw return early until an open call sets state
// 1.
void seed_window_begin(SeedAwardWindow* w) {
    w->state = 0;
    w->hold = 0;
    w->box_count = 0;
    w->depth = 8.0f;
    w->talk = 0;
    int best = 0;
    for (int s = kSeedFirst; s <= kSeedLast; ++s)
        if (seed_enabled(s)) best = std::max(best, seed_grade(s));
    // Picks the column layout by the best enabled grade. A best grade of 5 gives the name ending
    // in "cate05"; anything below 4 still uses the four-column form.
    w->column_class = std::clamp(best, 4, 6);
    for (AetSlot& s : w->slots) aet_obj_ensure(&s.obj);
    seed_window_reset_boxes(w);
    std::memset(w->before, 0, sizeof w->before);
    std::memset(w->added, 0, sizeof w->added);
    std::memset(w->plus_timer, 0, sizeof w->plus_timer);
    std::memset(w->plus_visible, 0, sizeof w->plus_visible);
    w->grade_cues = 0;
}

// The caller owns the new window; an older pointer in *slot is overwritten, not freed.
bool seed_window_create(SeedAwardWindow** slot) {
    if (!slot) return false;
    SeedAwardWindow* w = new SeedAwardWindow();
    seed_window_construct(w);
    *slot = w;
    seed_window_begin(w);
    return true;
}

// Changes the stored depth as well as the live objects, because seed_window_open() sets its
// objects up again with w->depth.
void seed_window_raise_depth(SeedAwardWindow* w) {
    w->depth = 20.0f;
    for (AetSlot& s : w->slots)
        if (s.obj) s.obj->priority = 20.0f;
    for (SeedBox& b : w->boxes)
        if (b.slot.obj) b.slot.obj->priority = 20.0f;
}

namespace {
// Columns count from 1 while the arrays behind them count from 0. Grade 0 shares column 1, and
// grade 7 shares column 6.
int column_of(int seed) { return std::clamp(seed_grade(seed), 1, 6); }
}  // namespace

// The word carries the number in its low 16 bits and the red flag above them: 0x1000A draws 10 in
// red.
bool seed_total_text_cb(SprDraw* s, uintptr_t v) {
    char text[48];
    const int n = std::clamp(int(v & 0xFFFF), 0, 9999);
    // The escape and the letter C are separate literals on purpose: C is a hex digit, so joined
    // together they would be read as one longer escape.
    if (v >> 16) std::snprintf(text, sizeof text, "\x1b" "C#0xffff0000" "\x1b" "?-1" "\x1d" "%d" "\x1b" "?0" "\x1d", n);
    else std::snprintf(text, sizeof text, "%d", n);
    return rslt_cb_text(s, uintptr_t(text));
}
// Packed like the total, but held to 999.
bool seed_plus_text_cb(SprDraw* s, uintptr_t v) {
    char text[48];
    const int n = std::clamp(int(v & 0xFFFF), 0, 999);
    if (v >> 16) std::snprintf(text, sizeof text, "\x1b" "C#0xffff0000" "\x1b" "?-1" "\x1d" "＋%d" "\x1b" "?0" "\x1d", n);
    else std::snprintf(text, sizeof text, "＋%d", n);
    return rslt_cb_text(s, uintptr_t(text));
}
// The one line of text speaks for the whole window and takes its number from the first seed's
// limit.
bool seed_limit_text_cb(SprDraw* s, uintptr_t) {
    char text[96];
    std::snprintf(text, sizeof text, "※シードの最大所持数は%dです", seed_holding_limit(kSeedFirst));
    return rslt_cb_text(s, uintptr_t(text));
}
// A negative id arrives as a huge unsigned value and fails the range test, so the name is left
// blank.
bool seed_name_text_cb(SprDraw* s, uintptr_t seed) {
    if (seed < uintptr_t(kSeedFirst) || seed > uintptr_t(kSeedLast)) return true;
    return rslt_cb_text(s, uintptr_t(material_name(int(seed))));
}
bool seed_icon_sprite_cb(SprDraw* s, uintptr_t seed) {
    const MaterialDesc* d = seed >= uintptr_t(kSeedFirst) && seed <= uintptr_t(kSeedLast) ? material_descriptor(int(seed)) : nullptr;
    if (!d || d->icon < 0) return true;
    return rslt_cb_sprite(s, uintptr_t(uint32_t(d->icon)));
}
// Takes the grade counted from 1. Boxes store it from 0, so seed_window_open() passes b.grade + 1.
bool seed_rarity_sprite_cb(SprDraw* s, uintptr_t grade) {
    const int g = std::clamp(int(grade), 1, 6);
    return rslt_cb_sprite(s, 0x400094u + uint32_t(g - 1));
}
// A quantity of 1 or less shows no number, and larger ones stop at 99.
bool seed_count_digits_cb(SprDraw* s, uintptr_t q) {
    if (int(q) <= 1) return true;
    char text[8];
    std::snprintf(text, sizeof text, ":%d", std::min(int(q), 99));
    return rslt_cb_text(s, uintptr_t(text));
}
bool seed_title_sprite_cb(SprDraw* s, uintptr_t kind) { return rslt_cb_sprite(s, 0x400327u + uint32_t(std::min<uintptr_t>(kind, 7))); }

namespace {

// The callbacks get the numbers themselves, not a pointer to them, so this must run again after a
// column's values change. Each word has room for a 16-bit number below the red flag.
void set_column_texts(SeedAwardWindow* w, int col) {
    AetSlot& s = w->slots[5];
    char node[32];
    std::snprintf(node, sizeof node, "total_num%02d_DM", col);
    aet_node_set_callback(node, &s.obj, seed_total_text_cb, uintptr_t(w->shown_total[col - 1]) | uintptr_t(w->total_red[col - 1]) << 16);
    std::snprintf(node, sizeof node, "plus_num%02d_DM", col);
    aet_node_set_callback(node, &s.obj, seed_plus_text_cb, uintptr_t(w->shown_plus[col - 1]) | uintptr_t(w->plus_red[col - 1]) << 16);
    aet_node_set_visible_by_name(node, &s.obj, w->plus_visible[col - 1] != 0);
}

// Both tables follow the order of the window slots, so slot i has the same role in either size.
// Entry 5 is null because the column layout's name depends on column_class and is built on
// opening.
const char* kLarge[9] = {"token_window_l", "win_l_new_ope", "win_l_new_ope_tori", "win_l_new_ope_talk",
                         "win_l_new_ope_tauch", nullptr, "win_l_token_title", "token_winndow_l_txt", "win_l_btn_ok"};
const char* kSmall[9] = {"token_window_s", "win_s_new_ope", "win_s_new_ope_tori", "win_s_new_ope_talk",
                         "win_s_new_ope_tauch", nullptr, "win_s_token_title", "token_winndow_s_txt", "win_s_btn_ok"};

}  // namespace

// Adds to the seed's running total and shows as much as fits. With 95 held, a limit of 99 and 10
// added, 4 are shown: the total reads 99 and the plus 4, both in red.
void seed_window_add_total(SeedAwardWindow* w, int seed, int quantity) {
    if (seed < kSeedFirst || seed > kSeedLast || quantity <= 0) return;
    // Held to 0xFFFF so the 16-bit counter cannot wrap round to a small number.
    w->added[seed] = uint16_t(std::min(int(w->added[seed]) + quantity, 0xFFFF));
    // The amount is already counted at this point; a seed that is not enabled merely gets no
    // column text.
    if (seed_grade(seed) > 4 && seed > score_seed_max_kind()) return;
    const int col = column_of(seed);
    // Each addition restarts the time for which the plus figure stays visible;
    // seed_window_update() counts it down.
    w->plus_timer[col - 1] = 180;
    const int limit = seed_holding_limit(seed), b = w->before[seed], a = w->added[seed];
    // If the player already holds more than the limit, the difference is negative and the shown
    // gain becomes 0, so the total stays as it was.
    const int shown = b + a <= limit ? a : std::max(limit - b, 0);
    if (b + a > limit)
        log_print(14, "rslt: seed %d: %d of %d do not fit under the holding limit %d\n", seed, b + a - limit, a, limit);
    w->shown_total[col - 1] = b + shown;
    // The total turns red on reaching the limit, the plus figure only when something did not fit.
    // With 95 held, a limit of 99 and 4 added, the total is red and the plus is not.
    w->total_red[col - 1] = b + shown >= limit;
    w->shown_plus[col - 1] = shown;
    w->plus_red[col - 1] = b + a > limit;
    w->plus_visible[col - 1] = 1;
    set_column_texts(w, col);
}

// The boxes and `before` must be filled in first: the box count decides the window's size and the
// held amounts fill the columns.
void seed_window_open(SeedAwardWindow* w, int kind) {
    // This time runs down in seed_window_update() and then acts like a press of OK, so an
    // unattended window closes by itself.
    w->hold = 600;
    std::memset(w->added, 0, sizeof w->added);
    w->title_kind = std::clamp(kind, 0, 7);
    const bool large = w->box_count > 5;
    const char* const* names = large ? kLarge : kSmall;
    const char letter = large ? 'l' : 's';
    for (int i = 0; i < 9; ++i) {
        AetSlot& s = w->slots[i];
        char comp[32];
        const char* name = names[i];
        if (i == 5) {
            std::snprintf(comp, sizeof comp, "win_%c_token_cate%02d", letter, w->column_class);
            name = comp;
        }
        aet_obj_setup_comp(SEED_LAYOUT, 0, &s.obj, name, w->depth);
        // Everything waits paused until the first update starts the opening segments together.
        if (s.obj) aet_obj_pause(&s.obj);
        s.flags = 3;
        w->slot_step[i] = 0;
    }
    // The talking and touched operator figures start hidden; the update shows them while they are
    // needed.
    aet_obj_set_visible(&w->slots[3].obj, false);
    aet_obj_set_visible(&w->slots[4].obj, false);
    AetSlot& cols = w->slots[5];
    aet_node_set_callback("txt01_DM", &cols.obj, seed_limit_text_cb, 0);
    for (int s = kSeedFirst; s <= kSeedLast; ++s) {
        if (!seed_enabled(s)) continue;
        const int g = column_of(s);
        char node[32];
        std::snprintf(node, sizeof node, "token_icon%02d_DM", g);
        aet_node_set_callback(node, &cols.obj, seed_icon_sprite_cb, uintptr_t(s));
        // The columns open with what the player held before the award; gains come in box by box.
        w->shown_total[g - 1] = w->before[s];
        w->total_red[g - 1] = w->before[s] >= seed_holding_limit(s);
        w->shown_plus[g - 1] = 0;
        w->plus_red[g - 1] = 0;
        w->plus_visible[g - 1] = 0;
        set_column_texts(w, g);
    }
    aet_node_set_callback("token_title_DM", &w->slots[6].obj, seed_title_sprite_cb, uintptr_t(w->title_kind));
    aet_node_set_callback("token_title2_DM", &w->slots[6].obj, seed_title_sprite_cb, uintptr_t(w->title_kind));
    // Only kind 6 shows the extra line; for other kinds its node is hidden.
    if (kind == 6) aet_node_set_callback("token_txt01_DM", &w->slots[7].obj, rslt_cb_balloon_text, 0x80000BE);
    else aet_node_set_visible_by_name("token_txt01_DM", &w->slots[7].obj, false);

    // Boxes: one row in the small window, ceil(n / 2) above and the rest below in the large.
    float row[4] = {}, upper[4] = {}, lower[4] = {};
    // Both window sizes take their spacing from the small window's region. If the region is
    // missing the spacing is 0 and a row's boxes lie on one another.
    const float pitch = region_rect("t_win_s_token_box", row) ? row[2] : 0.0f;
    if (large) {
        region_rect("t_win_l_token_box_ue", upper);
        region_rect("t_win_l_token_box_sita", lower);
    }
    const int n = w->box_count;
    // Seven boxes give (7 + 1) / 2 = 4 above and 3 below.
    const int top = large ? (n + 1) / 2 : n;
    for (int i = 0; i < n; ++i) {
        SeedBox& b = w->boxes[i];
        // The growing delay, 0, 5, 10 and so on, is what reveals the boxes one after the other.
        b.delay = 5 * i;
        b.added = 0;
        b.finished = 0;
        b.step = 0;
        char comp[24];
        // Grades 0 to 6 select the boxes "token_box_01" to "token_box_07".
        std::snprintf(comp, sizeof comp, "token_box_%02d", b.grade + 1);
        aet_obj_setup_comp(SEED_LAYOUT, 0x4000000, &b.slot.obj, comp, w->depth);
        if (b.slot.obj) aet_obj_pause(&b.slot.obj);
        b.slot.flags = 3;
        aet_node_set_callback("item_icon_DM", &b.slot.obj, seed_icon_sprite_cb, uintptr_t(b.seed));
        aet_node_set_callback("item_name_DM", &b.slot.obj, seed_name_text_cb, uintptr_t(b.seed));
        aet_node_set_callback("item_rare_DM", &b.slot.obj, seed_rarity_sprite_cb, uintptr_t(b.grade + 1));
        aet_node_set_callback("num_icon_DM", &b.slot.obj, seed_count_digits_cb, uintptr_t(b.quantity));
        const bool lower_row = large && i >= top;
        const int count = large ? (lower_row ? n - top : top) : n;
        const int idx = lower_row ? i - top : i;
        const float* c = large ? (lower_row ? lower : upper) : row;
        // With an even count the offsets from the centre end in a half when the pitch is odd.
        // Adding 0.5 before the cut keeps the gaps equal: four boxes at pitch 101 stand at -151,
        // -50, 51 and 152, while without it the middle gap would be 100.
        const float r = count % 2 == 0 ? 0.5f : 0.0f;
        b.x = std::trunc(c[0]) + std::trunc((float(idx) - float(count - 1) * 0.5f) * pitch + r);
        b.y = std::trunc(c[1]);
        aet_obj_set_pos(&b.slot.obj, b.x, b.y, 0);
    }
    // The regions of the last showing are dropped first, since the other window size uses
    // different ones.
    touch_region_destroy(&w->ok);
    touch_region_destroy(&w->op);
    touch_region_create(&w->ok, SEED_LAYOUT, large ? "t_win_l_btn_ok" : "t_win_s_btn_ok");
    touch_region_create(&w->op, SEED_LAYOUT, large ? "t_win_l_ope" : "t_win_s_ope");
    // Input stays off until the window has arrived and the operator's voice starts.
    region_enable(w->ok, false);
    region_enable(w->op, false);
    w->state = 1;
}

namespace {

// Takes the current holdings as the starting point against which seed_window_add_total() measures
// the limit. They are stored as 16-bit values, lowest byte first.
void reset_and_copy_player(SeedAwardWindow* w) {
    const PlayerStats& st = pdata_current().stats;
    for (int i = 0; i < 35; ++i) w->before[i] = get_u16le(st.b + kMaterialBlockOffset + 2 * i);
    seed_window_reset_boxes(w);
}
void put_box(SeedAwardWindow* w, int grade, int seed, int quantity) {
    // An eleventh box is dropped without a message.
    if (w->box_count >= 10) return;
    SeedBox& b = w->boxes[w->box_count++];
    // Grades are kept from 0 here. A seed of grade 0 arrives as -1 and is shown with the lowest
    // box.
    b.grade = std::clamp(grade, 0, 6);
    b.seed = seed;
    b.quantity = quantity;
}
bool valid_pair(SeedPair p) { return p.seed >= kSeedFirst && p.seed <= kSeedLast && p.quantity > 0; }

}  // namespace

// The title kind tells which awards were given: 4 for both, 3 for the first alone, 5 for the
// second alone. With neither valid the window stays closed.
void seed_window_show_pair(SeedAwardWindow* w, SeedPair p1, SeedPair p2) {
    reset_and_copy_player(w);
    const bool a = valid_pair(p1), b = valid_pair(p2);
    if (!a && !b) return;
    if (a) put_box(w, seed_grade(p1.seed) - 1, p1.seed, p1.quantity);
    if (b) put_box(w, seed_grade(p2.seed) - 1, p2.seed, p2.quantity);
    seed_window_open(w, a && b ? 4 : a ? 3 : 5);
}

void seed_window_show_event_result(SeedAwardWindow* w, const EventReport& r) {
    if (!w) return;
    // The held amounts come from the report, not from the current player data as in the other
    // award lists.
    std::memcpy(w->before, r.materials, sizeof w->before);
    seed_window_reset_boxes(w);
    // Codes 0x5000 to 0x5FFF take this branch, which reads ranking rows instead of the two
    // rewards.
    if ((r.event_code >> 12) == 5) {
        for (const EventReportRow& row : r.rows)
            if (row.valid && row.seed_kind >= kSeedFirst && row.seed_kind <= kSeedLast && row.seed_count >= 1)
                put_box(w, seed_grade(row.seed_kind) - 1, row.seed_kind, row.seed_count);
        seed_window_open(w, 7);  // a ranking result opens even without a box
        return;
    }
    for (const int16_t* reward : {r.reward_a, r.reward_b}) {
        const SeedPair p{reward[0], reward[1]};
        if (valid_pair(p)) put_box(w, seed_grade(p.seed) - 1, p.seed, p.quantity);
    }
    if (w->box_count > 0) seed_window_open(w, 1);
}

// Does nothing when the window or the report is absent, so callers need not test first.
void seed_window_forward(SeedAwardWindow** slot, const EventReport* r) {
    if (slot && *slot && r) seed_window_show_event_result(*slot, *r);
}

void seed_window_show_list(SeedAwardWindow* w, const SeedAwardList& list, int kind) {
    if (list.count < 1) return;
    reset_and_copy_player(w);
    const int n = std::min(list.count, 10);
    for (int i = 0; i < n; ++i) {
        const SeedAwardEntry& e = list.e[i];
        // A set top byte marks a forfeited entry, which gets no box.
        if (e.grade_word >> 24) continue;
        // Ids and grades from the score data index the material table: out-of-range ones
        // are refused here, not drawn.
        const int grade = int(e.grade_word & 0xFFFFFF);
        if (e.seed < kSeedFirst || e.seed > kSeedLast || grade > 6) {
            log_print(11, "rslt: seed award entry %d refused (seed %d, grade index %d)\n", i, e.seed, grade);
            continue;
        }
        put_box(w, grade, e.seed, e.quantity);
    }
    // The list may have held nothing but forfeited or refused entries; then no window opens.
    if (w->box_count == 0) return;
    seed_window_open(w, kind);
}

// Both arrays are indexed by seed id. Unlike the list form it opens even when nothing was gained.
void seed_window_show_counts(SeedAwardWindow* w, const uint16_t* before, const int32_t* gains) {
    if (!before || !gains) return;
    std::memcpy(w->before, before, sizeof w->before);
    seed_window_reset_boxes(w);
    struct E {
        int seed, gain, grade;
    };
    E es[6];
    int n = 0;
    for (int s = kSeedFirst; s <= kSeedLast; ++s)
        if (gains[s] > 0) es[n++] = {s, gains[s], seed_grade(s)};
    // Highest grade first; the stable sort keeps seeds of one grade in id order.
    std::stable_sort(es, es + n, [](const E& a, const E& b) { return a.grade > b.grade; });
    for (int i = 0; i < n && i < 10; ++i) put_box(w, es[i].grade - 1, es[i].seed, es[i].gain);
    seed_window_open(w, 6);
}

// States run 1 opening, 2 arriving, 3 waiting for OK, 4 button pressed, 5 waiting for boxes, 6
// closing, then 0. The ev_ flags last for one call, so the states must be stepped before the slots
// and boxes that read them.
void seed_window_update(SeedAwardWindow* w) {
    w->ev_first = w->ev_talk = w->ev_close = w->ev_skip = 0;
    if (w->state == 0) return;
    if (w->hold > 0) w->hold -= elapsed();
    // Running out of time, the OK button and the page's own time limit all count as the same skip.
    const bool skip = w->hold <= 0 || region_pressed(w->ok) || rslt_is_time_up();
    w->ev_skip = skip;
    if (w->talk > 0) w->talk -= float(frame_step_scale);
    if (w->state == 1) {
        scr_se(kCueOpen);
        w->ev_first = 1;
        w->state = 2;
    }
    if (w->state == 2 && obj_done(w->slots[0])) {
        snd_play_voice_exclusive(kVoiceOperator);
        // The voice's length decides how long slot 3 shows the talking figure.
        w->talk = float(adx_get_voice_length(kVoiceOperator));
        region_enable(w->ok, true);
        region_enable(w->op, true);
        w->ev_talk = 1;
        w->state = 3;
    }
    if (w->state == 3 && skip) {
        scr_se(kCueOk);
        // State 5 needs the hold to be over, so a press must cut the remaining time or the window
        // would stay until it ran out.
        w->hold = 0;
        w->state = 4;
    }
    if (w->state == 4 && obj_done(w->slots[8])) {
        region_enable(w->ok, false);
        region_enable(w->op, false);
        w->state = 5;
    }
    // Closing waits for the boxes too, so a window is not closed with seeds still missing from its
    // columns.
    if (w->state == 5 && w->hold <= 0) {
        bool all = true;
        for (int i = 0; i < w->box_count; ++i) all &= w->boxes[i].finished != 0;
        if (all) {
            scr_se(kCueClose);
            w->ev_close = 1;
            // When slot 0 already counts as done there is no closing animation to wait for, and
            // state 6 is passed over.
            w->state = obj_done(w->slots[0]) ? 0 : 6;
        }
    } else if (w->state == 6 && obj_done(w->slots[0])) {
        w->state = 0;
    }

    // Window slots.
    for (int i = 0; i < 9; ++i) {
        AetSlot& s = w->slots[i];
        int& st = w->slot_step[i];
        if (i == 3) {
            // Ending the talk here lets the branch below hide the figure in the same call.
            if (w->ev_close) w->talk = 0;
            if (st == 0 && w->talk > 0) {
                aet_obj_set_visible(&s.obj, true);
                aet_obj_restart(&s.obj);
                aet_obj_resume(&s.obj);
                st = 1;
            } else if (st == 1 && w->talk <= 0) {
                aet_obj_pause(&s.obj);
                aet_obj_set_visible(&s.obj, false);
                st = 0;
            }
        } else if (i == 4) {
            if (w->ev_close) {
                aet_obj_set_visible(&s.obj, false);
                // Step 2 has no way out until the next open, so a touch during closing cannot
                // bring the figure back.
                st = 2;
            } else if (st == 0 && w->op && scr_region_pressed(w->op)) {
                aet_obj_set_visible(&s.obj, true);
                aet_obj_restart(&s.obj);
                aet_obj_resume(&s.obj);
                st = 1;
            } else if (st == 1 && obj_done(s)) {
                aet_obj_set_visible(&s.obj, false);
                st = 0;
            }
        } else if (i == 8) {
            // The button has one stage more than the other slots: it plays its pressed part,
            // "loop_end" to "point", on entering state 4 and leaves when the window closes.
            if (st == 0 && w->ev_first) play_segment(s, nullptr, "loop_st", false), st = 1;
            else if (st == 1 && w->ev_talk) play_segment(s, "loop_st", "loop_end", true), st = 2;
            else if (st == 2 && w->state >= 4) play_segment(s, "loop_end", "point", false), st = 3;
            else if (st == 3 && w->ev_close) play_segment(s, "point", nullptr, false), st = 4;
        } else {
            if (st == 0 && w->ev_first) play_segment(s, nullptr, "loop_st", false), st = 1;
            else if (st == 1 && w->ev_talk) play_segment(s, "loop_st", "loop_end", true), st = 2;
            // A separate test, not an else, so that closing is accepted from the opening stage as
            // well as from the loop, even in the call that started the loop.
            if (st >= 1 && st <= 2 && w->ev_close) play_segment(s, "loop_end", nullptr, false), st = 3;
        }
    }
    for (int g = 0; g < 6; ++g) {
        if (w->plus_timer[g] <= 0) continue;
        w->plus_timer[g] -= elapsed();
        // The plus figure is hidden when its time runs out; the total in the same column stays.
        if (w->plus_timer[g] <= 0) {
            w->plus_visible[g] = 0;
            char node[32];
            std::snprintf(node, sizeof node, "plus_num%02d_DM", g + 1);
            aet_node_set_visible_by_name(node, &w->slots[5].obj, false);
        }
    }
    // Runs after the segments are chosen, so a new segment starts in the same frame.
    for (AetSlot& s : w->slots)
        if (s.obj && (s.flags & 2)) aet_obj_update(s.obj);

    // Boxes: a skip reveals every box still waiting at once, with one grade cue for the best.
    int forced_best = 0;
    for (int i = 0; i < w->box_count; ++i) {
        SeedBox& b = w->boxes[i];
        // A skip counts only once the window has reached state 3, and only for boxes that have not
        // started their reveal. Those already past that point finish in their own time.
        if (skip && w->state > 2 && b.step < 3 && b.slot.obj) {
            forced_best = std::max(forced_best, b.grade + 1);
            // The flag makes sure a box's seeds enter the total once, whether it is skipped or
            // revealed normally.
            if (!b.added) seed_window_add_total(w, b.seed, b.quantity), b.added = 1;
            play_segment(b.slot, "loop_end", "point", false);
            b.step = 4;
        }
        switch (b.step) {
        case 0:
            if (w->ev_first) {
                play_segment(b.slot, nullptr, "loop_end", false);
                b.step = 1;
            }
            break;
        case 1:
            // The box loops until its delay is over. The delay starts to count when the box has
            // arrived, not when the window opens.
            if (!obj_done(b.slot)) break;
            play_segment(b.slot, "loop_st", "loop_end", true);
            b.step = 2;
            [[fallthrough]];
        case 2:
            b.delay -= elapsed();
            if (b.delay <= 0) {
                play_segment(b.slot, "loop_end", "point2", false);
                if (!b.added) {
                    // Stored grades 0 and 1 get the low cue, higher ones the high cue.
                    scr_se(b.grade + 1 <= 2 ? kCueGradeLow : kCueGradeHigh);
                    ++w->grade_cues;
                }
                b.step = 3;
            }
            break;
        case 3:
            if (!obj_done(b.slot)) break;
            // The column changes after the reveal has played, so the number does not run ahead of
            // the box.
            if (!b.added) seed_window_add_total(w, b.seed, b.quantity), b.added = 1;
            play_segment(b.slot, "point2", "point", false);
            b.step = 4;
            break;
        case 4:
            if (!obj_done(b.slot)) break;
            // Set together with the move to step 5. The window closes only when all boxes are
            // finished, so they stand at step 5 when the one-call ev_close arrives and none can
            // miss it.
            b.finished = 1;
            play_segment(b.slot, "point", "out", false);
            b.step = 5;
            break;
        case 5:
            if (w->ev_close) {
                play_segment(b.slot, "out", nullptr, false);
                b.step = 6;
            }
            break;
        default: break;
        }
        if (b.slot.obj && (b.slot.flags & 2)) aet_obj_update(b.slot.obj);
    }
    if (forced_best > 0) {
        // One cue stands for the skipped boxes together: stored grades 0 and 3 give a best of 4
        // and so the high cue.
        scr_se(forced_best <= 2 ? kCueGradeLow : kCueGradeHigh);
        ++w->grade_cues;
    }
}

// A closed window draws nothing, although its objects still exist for the next showing.
void seed_window_draw(SeedAwardWindow* w) {
    if (w->state == 0) return;
    for (AetSlot& s : w->slots)
        if (s.obj && (s.flags & 1)) aet_obj_draw(s.obj);
    for (int i = 0; i < w->box_count; ++i)
        if (w->boxes[i].slot.obj && (w->boxes[i].slot.flags & 1)) aet_obj_draw(w->boxes[i].slot.obj);
}

// Releases objects and regions but not the window itself, which stays with its owner. State 0
// makes later update and draw calls return at once.
void seed_window_end(SeedAwardWindow* w) {
    for (AetSlot& s : w->slots) aet_obj_release(&s.obj);
    touch_region_destroy(&w->ok);
    touch_region_destroy(&w->op);
    for (SeedBox& b : w->boxes) aet_obj_release(&b.slot.obj);
    w->state = 0;
}
