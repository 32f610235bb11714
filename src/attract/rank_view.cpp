// The ranking page view: phases 0..9 (movie and titles, the list scroll, the fade of the
// strips, three profiles, the closing titles), the rank panel's and the strips' node
// callbacks and the row text checks.
#include "attract/rank_view.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "attract/rank_board.h"
#include "base/bytes.h"
#include "core/frametiming.h"
#include "card/pdata.h"
#include "customize/chip_table.h"
#include "customize/cstm_records.h"
#include "customize/cstm_nodes.h"
#include "customize/cstm_shared.h"
#include "customize/cstm_table.h"
#include "customize/custom_data.h"
#include "model/avatar.h"
#include "render/camera/camera.h"
#include "render/render_core.h"
#include "render/screen.h"
#include "customize/robot_preview.h"
#include "model/emblem.h"
#include "model/robmodel.h"
#include "netservice/nickname.h"
#include "sound/movie_task.h"
#include "sound/sound.h"
#include "ui2d/aet_obj.h"
#include "render/spr.h"
#include "render/spr_download.h"
#include "render/spr_shapes.h"
#include "ui2d/spr_text.h"

namespace {


constexpr uint32_t kCueStart = 0x10045;
constexpr int32_t kRankCue[3] = {0x1004E, 0x1004F, 0x10050};
const char* const kRankPanel[3] = {"1st", "2rd", "3rd"};
const char* const kClassComp[4] = {"hi_ass", "hi_hev", "hi_sni", "hi_sup"};
// The titles of the national and store rankings of this and the last period.
const char* const kEntryTitle[4] = {"title_national", "title_national_last", "title_store", "title_store_last"};
const char* const kEffectComp[9] = {"effect_1",  "effect_1_big", "effect_5",   "effect_10", "effect_20",
                                    "effect_50", "effect_100",   "effect_1",   "effect_1_1"};
constexpr uint32_t kEffectLayout = 0x20088;

// Number styles: digits '0'..'9', then ':' (also the minus sign), then the empty-row sprite.
struct NumStyle {
    uint32_t digits[11];
    uint32_t empty;
};
// The ten digit sprites must have consecutive ids, since only the zero is given: with zero 0x90124
// the 7 is 0x9012B. Slot 10 holds the extra glyph.
NumStyle style(uint32_t zero, uint32_t colon, uint32_t empty) {
    NumStyle s{};
    for (int i = 0; i < 10; ++i) s.digits[i] = zero + uint32_t(i);
    s.digits[10] = colon;
    s.empty = empty;
    return s;
}
const NumStyle kPos = style(0x9011A, 0x9011A, 0), kPosC = style(0x90149, 0x90149, 0);
const NumStyle kStyleA = style(0x90124, 0x9012F, 0x9012E), kStyleB = style(0x90084, 0x9008F, 0x9008E),
               kStyleC = style(0x90168, 0x90173, 0x90172), kLevel = style(0x9013D, 0x90148, 0x90147);

RankView g_board_view;

int step_frames() { return frame_step_scale > 0 ? int(frame_step_scale) : 1; }
// A missing or failed object counts as finished, so the phases that wait for an animation still
// move on when its composition could not be made.
bool obj_done(AetObj* const* slot) { return !*slot || (*slot)->failed || aet_obj_is_finished(slot); }

uint8_t* row_ptr(const RankView* v, int row) {
    if (!v || !v->copy || row < 0 || row >= RANK_ROWS) return nullptr;
    return v->copy->answer + RANK_ROWS_OFS + size_t(row) * RANK_ROW_SIZE;
}
int16_t rank_of(const uint8_t* r) { return int16_t(bytes::get_u16le(r + RROW_RANK)); }
uint16_t u16(const uint8_t* r, size_t at) { return bytes::get_u16le(r + at); }

const RankNodeCtx* ctx_of(uintptr_t user) { return reinterpret_cast<const RankNodeCtx*>(user); }
const uint8_t* ctx_row(uintptr_t user) {
    const RankNodeCtx* c = ctx_of(user);
    return c ? row_ptr(c->view, c->row) : nullptr;
}
bool empty_row(const uint8_t* r) { return !r || rank_of(r) < 1; }

bool draw_text(SprDraw* s, const char* text, int font = -1) {
    AetNode* n = aet_current_node();
    if (!s || !text) return true;
    if (font >= 0) {
        spr_draw_text(font, text, s, 0, 0xFFFFFFFF, 0, 0);
        return true;
    }
    if (n) aet_node_draw_text(&n->params, text, s);
    return true;
}

// The advance of a style: its '0' sprite's width (16 without the sprite).
float advance_of(const NumStyle& st) {
    const int w = spr_get_width(st.digits[0]);
    return float(w > 0 ? w : 16);
}

void draw_empty(SprDraw* s, const NumStyle& st, bool centred) {
    SprDraw d = *s;
    d.sprite_id = st.empty;
    if (centred) d.pos[0] -= float(std::max(0, spr_get_width(st.empty))) / 2.f;
    spr_draw(&d);
}

bool draw_score(SprDraw* s, uintptr_t user, const NumStyle& st, bool centred) {
    const uint8_t* r = ctx_row(user);
    if (!s) return true;
    if (empty_row(r)) {
        draw_empty(s, st, centred);
        return true;
    }
    spr_draw_number(s, rank_clamp_score(int32_t(bytes::get_u32le(r + RROW_SCORE))), centred ? "\x02%d" : "%d",
                    advance_of(st), st.digits);
    return true;
}

const NumStyle& score_style(const RankView* v) {
    return v->layout == RANK_LAYOUT_NATIONAL ? kStyleA : v->layout == RANK_LAYOUT_CAT2 ? kStyleC : kStyleB;
}

bool cb_name(SprDraw* s, uintptr_t u) {
    const uint8_t* r = ctx_row(u);
    if (empty_row(r)) return draw_text(s, "NO-ENTRY");
    // One byte longer than the field and zeroed, so the text ends even when the name fills its 64
    // bytes.
    char name[RROW_NAME_LEN + 1] = {};
    std::memcpy(name, r + RROW_NAME, RROW_NAME_LEN);
    return draw_text(s, name);
}

bool cb_nick(SprDraw* s, uintptr_t u) {
    const uint8_t* r = ctx_row(u);
    if (empty_row(r)) return draw_text(s, "－");
    // The 4-byte field holds two 16-bit ids, at offsets 76 and 78. The colour found for the text
    // goes into a copy of the draw record, so the caller's stays as it was.
    const uint16_t ids[2] = {u16(r, RROW_NICK), u16(r, RROW_NICK + 2)};
    char buf[160];
    uint32_t colour = 0xFFFFFFFF;
    const char* t = nickname_get_text(ids, buf, sizeof buf, &colour);
    if (!t || !s) return true;
    SprDraw d = *s;
    d.color = colour;
    return draw_text(&d, t);
}

bool cb_shop(SprDraw* s, uintptr_t u) {
    const uint8_t* r = ctx_row(u);
    if (empty_row(r)) return draw_text(s, "―");
    char shop[RROW_SHOP_LEN + 1] = {};
    std::memcpy(shop, r + RROW_SHOP, RROW_SHOP_LEN);
    return draw_text(s, shop);
}

bool cb_change(SprDraw* s, uintptr_t u) {
    const uint8_t* r = ctx_row(u);
    if (!s) return true;
    SprDraw d = *s;
    d.sprite_id = empty_row(r) ? 0x90115 : rank_change_sprite(rank_of(r), int16_t(u16(r, RROW_PREV_RANK)));
    spr_draw(&d);
    return true;
}

bool cb_score(SprDraw* s, uintptr_t u) {
    const RankNodeCtx* c = ctx_of(u);
    return c && c->view ? draw_score(s, u, score_style(c->view), false) : true;
}
bool cb_score_centred(SprDraw* s, uintptr_t u) {
    const RankNodeCtx* c = ctx_of(u);
    return c && c->view ? draw_score(s, u, score_style(c->view), true) : true;
}

// The level, ":" before it: centred on the panel, ending at the node on the strips.
bool draw_level(SprDraw* s, uintptr_t u, bool leftwards) {
    const uint8_t* r = ctx_row(u);
    if (!s) return true;
    if (empty_row(r)) {
        draw_empty(s, kLevel, !leftwards);
        return true;
    }
    const int32_t lv = rank_level_shown(int16_t(u16(r, RROW_LEVEL)));
    const float adv = advance_of(kLevel);
    if (leftwards) {
        // The negative advance lays the digits out to the left of the node, and the colon then
        // goes one place further: a shown level of 100 has three digits, so the colon is drawn 3 *
        // adv to the left.
        spr_draw_number(s, lv, "%d", -adv, kLevel.digits);
        SprDraw d = *s;
        char digits[16];
        std::snprintf(digits, sizeof digits, "%d", lv);
        d.pos[0] -= adv * float(std::strlen(digits));
        d.sprite_id = kLevel.digits[10];
        spr_draw(&d);
    } else {
        spr_draw_number(s, lv, "\x02:%d", adv, kLevel.digits);
    }
    return true;
}
bool cb_level(SprDraw* s, uintptr_t u) { return draw_level(s, u, false); }
bool cb_level_strip(SprDraw* s, uintptr_t u) { return draw_level(s, u, true); }

bool cb_position(SprDraw* s, uintptr_t u) {
    const RankNodeCtx* c = ctx_of(u);
    if (!s || !c || !c->view) return true;
    const NumStyle& st = c->view->layout == RANK_LAYOUT_CAT2 ? kPosC : kPos;
    // Draws the row index, not the rank stored in the row, so an empty row still shows its place.
    spr_draw_number(s, c->row, "\x02%d", advance_of(st), st.digits);
    return true;
}

bool cb_class(SprDraw* s, uintptr_t u) {
    const uint8_t* r = ctx_row(u);
    if (empty_row(r)) return draw_text(s, "―", 22);
    const int grade = std::min<int>(u16(r, RROW_GRADE), 45);
    return cstm_node_class_icon(s, uintptr_t(grade));
}

// Row items: part (0..3), weapon (4 main .. 7 special, 8 ba) at the row's offsets.
uint16_t row_item(const uint8_t* r, int which) {
    if (!r) return 0;
    // Parts step by 4 bytes to jump over the second id of each pair, weapons by 2: which = 2 reads
    // offset 174 + 8 = 182, which = 5 reads 202 + 2 = 204.
    if (which < 4) return u16(r, RROW_PARTS + 4 * size_t(which));
    if (which < 8) return u16(r, RROW_WEAPONS + 2 * size_t(which - 4));
    return u16(r, RROW_BA);
}
uintptr_t item_user(uintptr_t u, int which) { return uintptr_t(row_item(ctx_row(u), which)); }

// A node callback gets a single user value, and that is already the row context, so the item's
// number is fixed as a template argument, with one instance for each item.
template <int W>
bool cb_part_name(SprDraw* s, uintptr_t u) { return cstm_node_part_name(s, item_user(u, W)); }
template <int W>
bool cb_part_maker(SprDraw* s, uintptr_t u) { return cstm_node_part_series_icon(s, item_user(u, W)); }
template <int W>
bool cb_arms_name(SprDraw* s, uintptr_t u) { return cstm_node_arms_name(s, item_user(u, W)); }
template <int W>
bool cb_arms_icon(SprDraw* s, uintptr_t u) { return cstm_node_arms_icon(s, item_user(u, W)); }
template <int W>
bool cb_arms_stars(SprDraw* s, uintptr_t u) { return cstm_node_arms_stars(s, item_user(u, W)); }

// The top three's avatar and emblem instances (ranks 1..3 only).
bool cb_avatar(SprDraw* s, uintptr_t u) {
    const RankNodeCtx* c = ctx_of(u);
    if (s && c && c->view && c->row >= 1 && c->row <= 3 && c->view->avatar[c->row - 1])
        avatar_draw(c->view->avatar[c->row - 1], s, 0);
    return true;
}
bool cb_emblem(SprDraw* s, uintptr_t u) {
    const RankNodeCtx* c = ctx_of(u);
    if (s && c && c->view && c->row >= 1 && c->row <= 3 && c->view->emblem[c->row - 1])
        emblem_draw(c->view->emblem[c->row - 1], s, 0);
    return true;
}

bool cb_capacity(SprDraw* s, uintptr_t u) {
    const RankNodeCtx* c = ctx_of(u);
    return c && c->view ? draw_text(s, c->view->capacity_text.c_str()) : true;
}

void set_cb(AetObj** slot, const char* node, AetNodeDraw fn, uintptr_t user) { aet_node_set_callback(node, slot, fn, user); }

// The nodes keep the context as a bare address, so it must outlive the object. The contexts passed
// in are members of the view; a local one would dangle by the time a node is drawn.
void row_texts(AetObj** slot, const RankNodeCtx* c) {
    const uintptr_t u = uintptr_t(c);
    set_cb(slot, "name_DM", cb_name, u);
    set_cb(slot, "torina_DM", cb_nick, u);
    set_cb(slot, "shop_DM", cb_shop, u);
    set_cb(slot, "hendo_pc_DM", cb_change, u);
}

struct ItemNodes {
    const char* node;
    AetNodeDraw fn;
};
const ItemNodes kItemNodes[] = {
    {"head_DM", cb_part_name<0>},        {"body_DM", cb_part_name<1>},          {"arm_DM", cb_part_name<2>},
    {"leg_DM", cb_part_name<3>},         {"maker_head_DM", cb_part_maker<0>},   {"maker_body_DM", cb_part_maker<1>},
    {"maker_arm_DM", cb_part_maker<2>},  {"maker_leg_DM", cb_part_maker<3>},    {"baw_DM", cb_arms_name<8>},
    {"mainw_DM", cb_arms_name<4>},       {"subw_DM", cb_arms_name<5>},          {"exw_DM", cb_arms_name<6>},
    {"spw_DM", cb_arms_name<7>},         {"bawi_DM", cb_arms_icon<8>},          {"mainwi_DM", cb_arms_icon<4>},
    {"subwi_DM", cb_arms_icon<5>},       {"exwi_DM", cb_arms_icon<6>},          {"spwi_DM", cb_arms_icon<7>},
    {"ba_star_DM", cb_arms_stars<8>},    {"main_star_DM", cb_arms_stars<4>},    {"sub_star_DM", cb_arms_stars<5>},
    {"ex_star_DM", cb_arms_stars<6>},    {"sp_star_DM", cb_arms_stars<7>},
};

bool row_vetted(const RankView* v) { return v->copy && v->copy->vetted; }

void vet_row(RankView* v, int row) {
    if (row_vetted(v)) return;
    // Each call runs on its own line so that a masked name does not skip the shop text, as joining
    // them with || would. The modified flag tells the board that its copy was changed.
    const bool a = rank_row_mask_name(v, row);
    const bool b = rank_row_strip_shop(v, row);
    if (a || b) v->modified = true;
}

void setup_looping(RankView* v, int i, const char* comp) {
    aet_obj_setup_segment_loop(v->layout, AET_OBJ_LOOP, &v->obj[i], comp, nullptr, "loop_st", "loop_st", "loop_end", 7.0f);
}

void play_once_to_end(AetObj** slot) {
    if (!*slot || (*slot)->failed) return;
    (*slot)->flags &= ~AET_OBJ_LOOP;
    // Without the loop flag the segment runs out, and that is what obj_done() waits for in phases
    // 2 and 7.
    aet_obj_set_segment(slot, "loop_st", "loop_end");
}

bool is_event_layout(const RankView* v) { return v->layout != RANK_LAYOUT_NATIONAL; }

// The obj slots are fixed by number across the view: 0 to 4 are filled here, 5 to 7 by
// setup_profile and setup_chips, 8 to 15 by setup_strip. The phases address them by the same
// numbers, so a slot cannot be moved in one place alone.
void setup_titles(RankView* v) {
    setup_looping(v, 0, v->scramble ? "item_scramble" : "item");
    setup_looping(v, 1, "chara");
    if (!is_event_layout(v)) {
        setup_looping(v, 2, "title_base");
        setup_looping(v, 3, kEntryTitle[std::clamp(v->entry, 0, 3)]);
    } else {
        // The event's title sprite when it has one, else the event name (the record's name
        // field, kept NUL-ended by the copy).
        EventTitleRec& t = v->event_title;
        // The title callbacks set below get the address of this record, which is why it lives in
        // the view. It is cleared first because the text has to stay null for an event without a
        // record.
        t = EventTitleRec{};
        t.sprite = rank_event_title_sprite(v->event_id);
        t.has_sprite = t.sprite >= 0;
        if (v->has_record) {
            v->record[GP_EVENT_NAME_OFS + GP_EVENT_NAME_LEN - 1] = 0;
            t.text = reinterpret_cast<const char*>(v->record + GP_EVENT_NAME_OFS);
        }
        // The experience ranking shows its plain title for an event without its title flag.
        const bool flagged = v->event_id != 0 && spr_event_has_banner(v->event_id);
        // This case comes first, so on this layout an event without the flag gets the plain title
        // even when a title sprite was found.
        if (v->layout == RANK_LAYOUT_CAT2 && !flagged) {
            setup_looping(v, 3, "title_default");
        } else if (t.has_sprite) {
            setup_looping(v, 3, "title_change");
            set_cb(&v->obj[3], "change_DM", event_title_cb, uintptr_t(&t));
        } else {
            setup_looping(v, 3, "title");
            if (t.text) set_cb(&v->obj[3], "eve_title_DM", event_title_cb, uintptr_t(&t));
        }
        setup_looping(v, 4, v->final ? "saishuu" : "tochuu");
    }
}

void setup_strip(RankView* v, int row) {
    // The strips reuse eight slots in a ring: ring 0..7 maps to obj 8..15, and the ninth strip
    // takes the slot of the first. The older object is released before the new one goes in, and
    // its context is rewritten for the new row.
    const int slot = 8 + v->ring;
    RankNodeCtx* c = &v->strip_ctx[v->ring];
    c->view = v;
    c->row = row;
    const uint8_t* r = row_ptr(v, row);
    const bool ribbons = v->layout == RANK_LAYOUT_NATIONAL && rank_row_has_ribbons(r);
    aet_obj_release(&v->obj[slot]);
    aet_obj_setup_comp(v->layout, 0, &v->obj[slot], ribbons ? "scroll_2" : "scroll", 7.0f);
    AetObj** o = &v->obj[slot];
    const uintptr_t u = uintptr_t(c);
    set_cb(o, "jun_sc_DM", cb_position, u);
    set_cb(o, "hendo_sc_DM", cb_change, u);
    set_cb(o, "name_sc_DM", cb_name, u);
    set_cb(o, "torina_sc_DM", cb_nick, u);
    set_cb(o, "shop_sc_DM", cb_shop, u);
    if (v->layout == RANK_LAYOUT_CAT2) {
        set_cb(o, "exp_sc_DM", cb_score_centred, u);
        set_cb(o, "lv_sc_DM", cb_level_strip, u);
        set_cb(o, "class_sc_DM", cb_class, u);
    } else {
        set_cb(o, "score_sc_DM", cb_score_centred, u);
        set_cb(o, "ranki_sc_DM", cb_class, u);
    }
    v->ring = (v->ring + 1) % 8;
}

int32_t capacity_tenths(const uint8_t* r) {
    // The eight values are the four part pairs, 16 bytes from RROW_PARTS. The sum is in tenths:
    // 455 stands for a capacity of 45.5.
    uint16_t units[8];
    for (int i = 0; i < 8; ++i) units[i] = u16(r, RROW_PARTS + 2 * size_t(i));
    return cstm_item_param_sum(units, true);
}

void setup_chips(RankView* v, const uint8_t* r) {
    uint16_t list[12];
    for (int i = 0; i < 12; ++i) list[i] = u16(r, RROW_CHIPS + 2 * size_t(i));
    const int32_t cap = capacity_tenths(r);
    RankChipPlace places[12];
    int32_t used = 0;
    const int n = rank_chip_layout(list, cap, places, &used);
    v->capacity_text = rank_capacity_label(used, cap);
    aet_obj_setup_comp(v->layout, 0, &v->obj[7], "chip_gauge", 20.0f);
    // The gauge animation is used as a scale: it is set to the frame of the whole capacity, 45 for
    // 455 tenths, and paused there. The chip frames below do the same with the chip's size.
    aet_node_set_frame(&v->obj[7], "chip_gauge_base", float(cap / 10));
    aet_node_pause(&v->obj[7], "chip_gauge_base");
    set_cb(&v->obj[7], "capacity_DM", cb_capacity, uintptr_t(&v->panel_ctx));
    static const char* const kBtn[3] = {"btn_chip_A_s", "btn_chip_B_s", "btn_chip_C_s"};
    static const char* const kFrame[3] = {"chip_gauge_frame_A", "chip_gauge_frame_B", "chip_gauge_frame_C"};
    for (int i = 0; i < RANK_VIEW_CHIPS; ++i) {
        RankViewChip& c = v->chips[i];
        // Released before the test against n, so buttons left from the profile before vanish when
        // this one has fewer chips.
        aet_obj_release(&c.button);
        aet_obj_release(&c.black);
        if (i >= n) continue;
        const RankChipPlace& p = places[i];
        const int t = std::clamp(p.type, 0, 2);
        char region[16];
        // Regions are numbered from 1 by the gauge unit a chip starts at: after chips of 20 units
        // in all, the next one goes to t_chip_21.
        std::snprintf(region, sizeof region, "t_chip_%02d", p.region);
        int32_t at[2] = {0, 0};
        aet_get_region(at, v->layout, region, AET_OBJ_ANCHOR_CENTRE);
        c.pos[0] = float(at[0]), c.pos[1] = float(at[1]);
        aet_obj_setup_comp(v->layout, 0, &c.button, kBtn[t], 20.0f);
        aet_node_set_frame(&c.button, kFrame[t], float(p.size));
        aet_node_pause(&c.button, kFrame[t]);
        set_cb(&c.button, "icon_DM", cstm_node_chip_type_icon_small, p.item);
        set_cb(&c.button, "star_DM", cstm_node_chip_stars, p.item);
        aet_obj_set_pos(&c.button, c.pos[0], c.pos[1], 0);
        aet_obj_setup_comp(v->layout, 0, &c.black, "btn_chip_ABC_s_black", 20.0f);
        aet_node_set_frame(&c.black, "chip_gauge_frame_black", float(p.size));
        aet_node_pause(&c.black, "chip_gauge_frame_black");
        aet_obj_set_pos(&c.black, c.pos[0], c.pos[1], 0);
        // The black piece stays visible at the same spot, so a chip beyond the capacity still
        // takes up its place on the gauge.
        if (!p.shown) aet_obj_set_visible(&c.button, false);
    }
}

// Ribbon badges: one per ribbon up to 12, kinds 2, 1, 0 (counts at 90, 88, 86), placed along
// the region "t_ribbon" one badge width apart.
void setup_ribbons(RankView* v, const uint8_t* r) {
    for (RankViewEffect& e : v->effects) {
        aet_obj_release(&e.obj);
        e.enabled = false;
    }
    if (v->layout != RANK_LAYOUT_NATIONAL || !rank_row_has_ribbons(r)) return;
    int32_t at[2] = {0, 0};
    aet_get_region(at, v->layout, "t_ribbon", 0);
    int n = 0;
    for (int kind : {2, 1, 0}) {
        // Each kind's count is capped, and n caps the total. With a count of 2 for kind 2 and 1
        // for kind 1, the badges stand at x + 0, x + 20 and x + 40, the kind 2 ones first.
        const int count = std::min<int>(u16(r, RROW_RIBBONS + 2 * size_t(kind)), RANK_VIEW_EFFECTS);
        for (int k = 0; k < count && n < RANK_VIEW_EFFECTS; ++k, ++n) {
            RankViewEffect& e = v->effects[n];
            e.pos[0] = float(at[0] + 20 * n), e.pos[1] = float(at[1]);
            aet_obj_setup_comp(kEffectLayout, AET_OBJ_LOOP, &e.obj, kEffectComp[kind], 20.0f);
            aet_obj_set_pos(&e.obj, e.pos[0], e.pos[1], 0);
            // Held still until phase 4 has faded the robot in and resumes it.
            aet_obj_pause(&e.obj);
            e.enabled = true;
        }
    }
}

// Slot 4 looks from the eye at the target with the given vertical field of view; the other
// axis follows from the aspect ratio.
void showcase_camera(const float eye[3], const float target[3], float fov) {
    Camera& c = camera_table.slots[RANK_SHOWCASE_CAMERA];
    c.in_use = 1;
    // The push makes this slot the current camera, since camera_set_eye_target takes no slot
    // number, and the pop puts the former one back. A null eye and target leave the position
    // alone, which phase 4 uses to change just the angle.
    camera_push(RANK_SHOWCASE_CAMERA);
    if (eye && target) camera_set_eye_target(eye, target, 0.0f);
    const float aspect = c.aspect > 0 ? c.aspect : (screen_height() > 0 ? screen_width() / screen_height() : 16.0f / 9.0f);
    c.fov_y = fov;
    // With a fov of 90 degrees and an aspect of 16/9, tan 45 is 1, so fov_x is 2 * atan(1.778),
    // about 121 degrees. The angles are in radians.
    c.fov_x = 2.0f * std::atan(std::tan(fov / 2) * aspect);
    camera_update(&c);
    camera_pop();
}

void showcase_viewport(RankView* v, bool on) {
    // The early return keeps the shared display setting from being rewritten, and makes a second
    // off call, from rank_view_close after phase 6, do nothing.
    if (v->viewport_on == on) return;
    v->viewport_on = on;
    // The sub-view's 3D pass draws the showcase robot in its own viewport while a profile shows.
    game_display.subview_viewport =
        on ? ViewportOverride{1, -15, -30, int(screen_width()), int(screen_height())} : ViewportOverride{0, 0, 0, 0, 0};
}

void showcase_start(RankView* v, int rank) {
    const uint8_t* r = row_ptr(v, rank);
    // The rank must be 1..3, because the array is indexed before anything is tested. Without a
    // model the camera and viewport are left as they are and the profile shows its panel alone.
    RobModel* m = v->model[rank - 1];
    if (!r || !m) return;
    int cls = int(bytes::get_u32le(r + RROW_CLASS));
    if (cls < 0 || cls > 3) cls = 0;
    uint16_t weapons[4];
    for (int i = 0; i < 4; ++i) weapons[i] = u16(r, RROW_WEAPONS + 2 * size_t(i));
    RankShowcaseView view;
    // Falls back to the view's defaults when no preview can be set up. The hold slot is then
    // bounded to the four weapon slots before the dress step uses it.
    if (!rank_showcase_setup(cls, weapons, &view)) view = RankShowcaseView{};
    if (view.hold_slot < 0 || view.hold_slot > 3) view.hold_slot = 0;
    rank_showcase_dress(m, cls, weapons, view);
    // Back to the starting angle for each profile, since phase 4 widened it during the one before.
    v->camera_fov = RANK_SHOWCASE_FOV;
    showcase_camera(view.eye, view.target, v->camera_fov);
    showcase_viewport(v, true);
}

void setup_profile(RankView* v, int rank) {
    uint8_t* r = row_ptr(v, rank);
    // Has to come before the panel is set up: it edits the row in place, and the node callbacks
    // read the name and shop from that row when they draw.
    vet_row(v, rank);
    if (rank == 1) v->seen = true;
    const bool ribbons = rank_row_has_ribbons(r);
    setup_chips(v, r);
    aet_obj_release(&v->obj[5]);
    aet_obj_setup_comp(v->layout, 0, &v->obj[5], kClassComp[std::clamp<int>(int32_t(bytes::get_u32le(r + RROW_CLASS)), 0, 3)], 7.0f);
    v->panel_ctx.view = v;
    v->panel_ctx.row = rank;
    aet_obj_release(&v->obj[6]);
    aet_obj_setup_comp(v->layout, 0, &v->obj[6], rank_panel_comp(v, rank, ribbons), 20.0f);
    AetObj** p = &v->obj[6];
    const uintptr_t u = uintptr_t(&v->panel_ctx);
    row_texts(p, &v->panel_ctx);
    if (v->layout == RANK_LAYOUT_CAT2) {
        set_cb(p, "exp_DM", cb_score, u);
        set_cb(p, "lv_DM", cb_level, u);
    } else {
        set_cb(p, "score_DM", cb_score, u);
    }
    set_cb(p, "ranki_DM", cb_class, u);
    set_cb(p, "class_DM", cb_class, u);
    set_cb(p, "ava_DM", cb_avatar, u);
    set_cb(p, "emblem_DM", cb_emblem, u);
    for (const ItemNodes& n : kItemNodes) set_cb(p, n.node, n.fn, u);
    setup_ribbons(v, r);
    if (snd_se_request_delayed(kRankCue[rank - 1], 20)) ++v->cues_queued;
    // Starts invisible; phase 4 raises the alpha once the panel has been up for 170 frames.
    if (v->model[rank - 1]) v->model[rank - 1]->alpha = 0.0f;
    showcase_start(v, rank);
}

}  // namespace

namespace {

// The starting set with a row's parts, avatar and its class's weapons.
int row_custom_data(const uint8_t* r, CustomData* cd) {
    int cls = int(bytes::get_u32le(r + RROW_CLASS));
    if (cls < 0 || cls > 3) cls = 0;
    // The starting set fills whatever the row does not carry. The row has one class's weapons, so
    // they go to that class's four places of the sixteen: class 2 writes 8..11.
    cstm_custom_data_init(cd);
    std::memcpy(cd->b + cdoff::UNITS, r + RROW_PARTS, 16);
    std::memcpy(cd->b + cdoff::AVATAR, r + RROW_AVATAR, 12);
    for (int i = 0; i < 4; ++i)
        cd_set_u16(*cd, cdoff::ARMS + 2 * size_t(4 * cls + i), u16(r, RROW_WEAPONS + 2 * size_t(i)));
    return cls;
}

}  // namespace

bool rank_row_fix_custom(uint8_t* r) {
    // Without the item table every item would look invalid: the row is left as it came.
    const CustomTables* t = cstm_tables();
    if (!r || !t || !t->items || t->item_count <= 0) return false;
    CustomData cd;
    const int cls = row_custom_data(r, &cd);
    // Invalid items, then restricted ones, become the starting set's.
    const int changed = cstm_custom_data_fix_kinds(&cd) + cstm_custom_data_drop_blocked(&cd);
    if (changed == 0) return false;
    std::memcpy(r + RROW_PARTS, cd.b + cdoff::UNITS, 16);
    std::memcpy(r + RROW_AVATAR, cd.b + cdoff::AVATAR, 12);
    for (int i = 0; i < 4; ++i)
        bytes::put_u16le(r + RROW_WEAPONS + 2 * size_t(i), cd_arms(cd, cls, i));
    return true;
}

namespace {

void start_loads(RankView* v) {
    // The fixes come before the loaders, models and avatars below, which read the row's item ids.
    // An already vetted copy skips them.
    for (int rank = 1; rank <= 3 && !row_vetted(v); ++rank)
        if (rank_row_fix_custom(row_ptr(v, rank))) v->modified = true;
    for (int rank = 1; rank <= 3; ++rank) {
        const uint8_t* r = row_ptr(v, rank);
        if (!r) continue;
        // The robot's models and sprites: a loader stepped until the profiles need them.
        CustomData cd;
        row_custom_data(r, &cd);
        custom_loader_release_if_used(&v->loader[rank - 1]);
        custom_loader_load_sync(&cd, &v->loader[rank - 1]);
    }
    for (int rank = 1; rank <= 3; ++rank) {
        const uint8_t* r = row_ptr(v, rank);
        if (!r || v->model[rank - 1]) continue;
        RobModel* m = rob_model_create();
        if (!m) continue;  // no free model: the profile shows without a robot
        uint16_t items[4][2];
        for (int i = 0; i < 4; ++i) {
            items[i][0] = u16(r, RROW_PARTS + 4 * size_t(i));
            items[i][1] = u16(r, RROW_PARTS + 4 * size_t(i) + 2);
        }
        rob_model_setup_parts(m, items);
        m->view_class = 1;  // measured and drawn with the showcase camera (slot 4)
        m->alpha = 0.0f;
        v->model[rank - 1] = m;
    }
    for (int rank = 1; rank <= 3; ++rank) {
        const uint8_t* r = row_ptr(v, rank);
        if (!r) continue;
        uint16_t av[6];
        for (int i = 0; i < 6; ++i) av[i] = u16(r, RROW_AVATAR + 2 * size_t(i));
        if (!v->avatar[rank - 1]) avatar_create_for(&v->avatar[rank - 1], rank - 1, av);
        EmblemItems em;
        em.item_a = u16(r, RROW_EMBLEM), em.colour_a = r[RROW_EMBLEM + 2];
        em.item_b = u16(r, RROW_EMBLEM + 4), em.colour_b = r[RROW_EMBLEM + 6];
        if (!v->emblem[rank - 1]) emblem_create_for(&v->emblem[rank - 1], rank - 1, em);
    }
}

// Every avatar and emblem that exists has finished loading (a missing one counts as ready).
bool assets_ready(RankView* v) {
    for (int i = 0; i < 3; ++i) {
        if (custom_loader_is_loading(&v->loader[i])) return false;
        if (v->avatar[i] && avatar_is_loading(v->avatar[i])) return false;
        if (v->emblem[i] && emblem_is_loading(v->emblem[i])) return false;
    }
    return true;
}

void set_model_alpha(RankView* v, int rank, float a) {
    RobModel* m = v->model[rank - 1];
    if (m) m->alpha = std::clamp(a, 0.0f, 1.0f);
}

void stop_movie(RankView* v) {
    if (!v->movie_on) return;
    movie_stop();
    movie_task_end();
    v->movie_on = false;
}

void update_objects(RankView* v) {
    for (AetObj* o : v->obj)
        if (o) aet_obj_update(o);
    for (RankViewEffect& e : v->effects)
        if (e.enabled && e.obj) aet_obj_update(e.obj);
    for (RankViewChip& c : v->chips) {
        if (c.button) aet_obj_update(c.button);
        if (c.black) aet_obj_update(c.black);
    }
}

}  // namespace

// These bounds keep the printed score to seven characters, the minus sign included.
int32_t rank_clamp_score(int32_t s) { return std::clamp<int32_t>(s, -999999, 9999999); }
// Stored levels count from 0: 0 shows as 1, 998 and above as 999, and a negative one as 1.
int32_t rank_level_shown(int32_t level) { return std::clamp<int32_t>(level, 0, 998) + 1; }

uint32_t rank_change_sprite(int32_t rank, int32_t previous) {
    // A smaller rank is better. Rank 3 after 5 gives 0x90116, as does a row with no earlier rank;
    // 5 after 5 gives 0x90115 and 7 after 5 gives 0x90114.
    if (previous <= 0 || rank < previous) return 0x90116;
    return rank == previous ? 0x90115 : 0x90114;
}

bool rank_row_has_ribbons(const uint8_t* r) {
    if (!r) return false;
    // Added as int, so large 16-bit counts cannot wrap round to 0.
    return int(u16(r, RROW_RIBBONS)) + int(u16(r, RROW_RIBBONS + 2)) + int(u16(r, RROW_RIBBONS + 4)) > 0;
}

const char* rank_panel_comp(const RankView* v, int rank, bool ribbons) {
    static const char* const kRibbon[3] = {"1st_2", "2rd_2", "3rd_2"};
    static const char* const kScramble[3] = {"1st_scramble", "2nd_scramble", "3rd_scramble"};
    const int i = std::clamp(rank, 1, 3) - 1;
    if (v->layout == RANK_LAYOUT_NATIONAL && ribbons) return kRibbon[i];
    if (v->layout == RANK_LAYOUT_EVENT && v->scramble) return kScramble[i];
    return kRankPanel[i];
}

// A capacity of 455 gives cap 45. Chips of 20, 20 and 10 start at regions 1, 21 and 41; the third
// ends at 50, above 45, so it is listed with shown false and used becomes 50. The sum grows by
// hidden chips too, so nothing after that one is shown.
int rank_chip_layout(const uint16_t chips[12], int32_t capacity_tenths, RankChipPlace out[12], int32_t* used) {
    int n = 0, sum = 0;
    const int cap = capacity_tenths / 10;
    for (int i = 0; i < 12 && chips; ++i) {
        const uint16_t id = chips[i];
        if (id == 0 || id == 0xFFFF) continue;
        const CustomItem* it = cstm_get_item(id);
        // Ids that name no item, or an item of another kind, are skipped without leaving a gap, so
        // out is packed and n can be below 12.
        if (!it || (it->kind_word & CSTM_KIND_MASK) != CSTM_KIND_CHIP) continue;
        CstmChipRow row;
        if (it->kind_value > 318 || !chip_table_row(int(it->kind_value), &row)) continue;
        const int size = std::clamp<int>(row.cost, 0, 120);
        RankChipPlace& p = out[n++];
        p.item = id;
        p.type = std::clamp<int>(row.group, 0, 2);
        p.size = size;
        p.region = sum + 1;
        p.shown = sum + size <= cap;
        sum += size;
    }
    if (used) *used = sum;
    return n;
}

std::string rank_capacity_label(int32_t used, int32_t capacity_tenths) {
    const int32_t cap = capacity_tenths < 0 ? 0 : capacity_tenths;
    char buf[160];
    // Colour markup of the text printer: ESC "c#0x%08x" sets the colour, ESC "?0" restores it.
    char used_text[48];
    // The used size counts whole units while the capacity is in tenths, so 46 against 455 compares
    // 46 > 45 and turns red. The literal is split after \x1b because the c that follows is a hex
    // digit and would be read as part of the escape.
    if (used > cap / 10) std::snprintf(used_text, sizeof used_text, "\x1b" "c#0xffff0000%d\x1b?0", used);
    else std::snprintf(used_text, sizeof used_text, "%d", used);
    std::snprintf(buf, sizeof buf, "チップ容量 %s/%d\x1b" "c#0xff7f7f7f.%d\x1b?0", used_text, cap / 10, cap % 10);
    return buf;
}

bool rank_row_mask_name(RankView* v, int row) {
    if (row < 1 || row > 50) return false;
    uint8_t* r = row_ptr(v, row);
    // An empty row shows "NO-ENTRY" whatever it holds; its reset name is a reserved label.
    if (!r || rank_of(r) < 1) return false;
    char name[RROW_NAME_LEN + 1] = {};
    std::memcpy(name, r + RROW_NAME, RROW_NAME_LEN);
    if (!name[0]) return false;
    const std::string hit = v->ng.empty() ? ngword_find(name, nullptr) : ngword_find_in_list(name, v->ng);
    if (hit.empty()) return false;
    // One full-width asterisk a character (UTF-8 lead bytes), at most 63 bytes kept.
    std::string masked;
    // Each asterisk takes 3 bytes, so a name of five characters becomes 15 bytes, and the 64-byte
    // field holds at most 21 of them with its NUL.
    for (const char* p = name; *p; ++p)
        if ((static_cast<unsigned char>(*p) & 0xC0) != 0x80 && masked.size() + 3 <= RROW_NAME_LEN - 1) masked += "＊";
    std::memset(r + RROW_NAME, 0, RROW_NAME_LEN);
    std::memcpy(r + RROW_NAME, masked.data(), masked.size());
    return true;
}

bool rank_row_strip_shop(RankView* v, int row) {
    if (row < 1 || row > 50) return false;
    uint8_t* r = row_ptr(v, row);
    if (!r) return false;
    uint8_t* s = r + RROW_SHOP;
    size_t w = 0;
    bool changed = false;
    // Compacts in place: w never runs ahead of i, so no unread byte is overwritten. A#B#C becomes
    // ABC, and the tail is zeroed so that no remains of the old text follow it.
    for (size_t i = 0; i < RROW_SHOP_LEN && s[i]; ++i) {
        if (s[i] == '#') {
            changed = true;
            continue;
        }
        s[w++] = s[i];
    }
    if (changed) std::memset(s + w, 0, RROW_SHOP_LEN - w);
    return changed;
}

void rank_view_open(RankView* v, RankCacheEntry* copy) {
    // The assignment below wipes the view, so an open one must be closed first or its objects,
    // models and loaders would be lost without release.
    if (v->active) rank_view_close(v);
    *v = RankView();
    v->active = true;
    // The view does not own the copy: it reads rows from it and edits them in place, so the copy
    // must stay valid until the view is closed.
    v->copy = copy;
    ngword_fetched_words(&v->ng);
    v->event_id = copy ? copy->event_id : 0;
    if (v->event_id && gen_param_find_event(v->record, v->event_id) >= 0) {
        v->has_record = true;
        v->record[GP_EVENT_SIZE - 1] = 0;
    }
}

void rank_view_select_entry(RankView* v, int entry, bool cat2, bool scramble) {
    entry = std::clamp(entry, 0, RANK_ENTRIES - 1);
    const RankPageEntry& e = rank_page_entries[entry];
    v->page_class = e.kind;
    v->zone = e.zone;
    v->entry = entry;
    // The cat2 flag overrides the table's layout. Call this after rank_view_open, which resets the
    // view, and before the first step, because phase 0 picks the movie and titles from the layout.
    v->layout = cat2 ? RANK_LAYOUT_CAT2 : e.layout;
    v->scramble = scramble;
}

bool rank_view_step(RankView* v) {
    if (!v->active) return true;
    const int f = step_frames();
    // Loading runs beside the phases: state 0 starts it on the first call, 1 steps it on each
    // call, 2 means ready. The strips scroll meanwhile, and phase 3 is the first to ask for the
    // result.
    if (v->load_state == 0) {
        start_loads(v);
        v->load_state = 1;
    } else if (v->load_state == 1) {
        for (int i = 0; i < 3; ++i) {
            custom_loader_step(&v->loader[i], false);
            if (v->avatar[i]) avatar_update(v->avatar[i], false);
            if (v->emblem[i]) emblem_update(v->emblem[i], false);
        }
        if (assets_ready(v)) v->load_state = 2;
    }
    const int fps = int(nominal_fps);
    switch (v->phase) {
    case 0: {
        static const int kMovie[3] = {6, 9, 8};
        const int m = v->layout == RANK_LAYOUT_NATIONAL ? 0 : v->layout == RANK_LAYOUT_EVENT ? 1 : 2;
        movie_task_create();
        // The page runs without a movie when none can be played; the task made for it is ended at
        // once, and movie_on stays false so that stop_movie() does nothing.
        v->movie_on = movie_play(kMovie[m], true, true);
        if (v->movie_on) movie_set_layer(7.0f);
        else movie_task_end();
        setup_titles(v);
        snd_se_request(kCueStart, 1.0f, 2, 0.0f, 0.0f);
        v->phase = 1;
        break;
    }
    case 1:
        v->counter += f;
        if (v->rows_scrolled < v->rows_to_scroll) {
            // One strip every 0.58 seconds: at 60 fps int(34.8) is 34 frames. Rows go from 50 up
            // to the better ranks, and each row is vetted before its strip is made.
            if (v->counter >= int(float(fps) * 0.58f)) {
                const int row = 50 - v->rows_scrolled;
                vet_row(v, row);
                setup_strip(v, row);
                ++v->rows_scrolled;
                v->counter = 0;
            }
        } else if (!v->strips_paused) {
            // A little over 20 frames after the last strip is set up, the strips freeze where they
            // are; a hold of three seconds follows before slots 0 and 1 are told to run out.
            if (v->counter > 20) {
                for (int i = 8; i < 16; ++i) aet_obj_pause(&v->obj[i]);
                v->strips_paused = true;
                v->counter = 0;
            }
        } else if (v->counter >= fps * 3) {
            play_once_to_end(&v->obj[0]);
            play_once_to_end(&v->obj[1]);
            v->phase = 2;
        }
        break;
    case 2:
        // A full strip loses 0.05 a frame and is gone after 20. The phase itself ends with slot 0,
        // whose run to the end began when phase 1 finished.
        for (int i = 8; i < 16; ++i)
            if (v->obj[i]) aet_obj_set_alpha(&v->obj[i], std::clamp(v->obj[i]->opacity - 0.05f * float(f), 0.0f, 1.0f));
        if (obj_done(&v->obj[0])) {
            for (int i = 8; i < 16; ++i) aet_obj_set_visible(&v->obj[i], false);
            v->phase = 3;
        }
        break;
    case 3:
        // The wait counts calls, not scaled frames, and is not reset between profiles, so the
        // three share one limit of fps * 5 calls. After that a profile is shown with whatever has
        // loaded.
        if (v->load_state != 2 && v->load_wait < fps * 5) {
            ++v->load_wait;
            break;
        }
        // The profile counter runs 0, 1, 2, so the ranks come as 3, 2, 1.
        setup_profile(v, 3 - v->profile);
        v->counter = 0;
        v->fade = 0;
        v->phase = 4;
        break;
    case 4:
        v->counter += f;
        // From count 176 the view angle widens a step at a time up to its maximum. This runs in
        // phase 4 only, so at 60 fps it works until the fade is done near count 230; afterwards
        // the angle stays.
        if (v->counter >= 176 && v->viewport_on && v->camera_fov < RANK_SHOWCASE_FOV_MAX) {
            v->camera_fov = std::min(RANK_SHOWCASE_FOV_MAX, v->camera_fov + RANK_SHOWCASE_FOV_STEP * frame_time_factor());
            showcase_camera(nullptr, nullptr, v->camera_fov);
        }
        if (v->counter > 170) {
            // The fade counts frames from 0 to fps, so the robot reaches full alpha after about
            // one second; the value is kept, and phase 6 counts it down again.
            v->fade += frame_time_factor();
            set_model_alpha(v, 3 - v->profile, v->fade / float(fps));
            if (v->fade >= float(fps)) {
                v->fade = float(fps);
                for (RankViewEffect& e : v->effects)
                    if (e.enabled) aet_obj_resume(&e.obj);
                v->counter = 0;
                v->phase = 5;
            }
        }
        break;
    case 5:
        v->counter += f;
        if (v->counter > 490) {
            for (RankViewEffect& e : v->effects)
                if (e.enabled) aet_obj_set_visible(&e.obj, false);
            v->phase = 6;
        }
        break;
    case 6:
        v->fade = std::max(0.0f, v->fade - frame_time_factor());
        set_model_alpha(v, 3 - v->profile, v->fade / float(fps));
        // The panel's own end closes the profile, not the fade, so the alpha is forced to 0 here
        // in case the countdown has not got there.
        if (obj_done(&v->obj[6])) {
            set_model_alpha(v, 3 - v->profile, 0);
            showcase_viewport(v, false);
            if (++v->profile < 3) {
                v->phase = 3;
            } else if (!is_event_layout(v)) {
                // Slot 2 is filled on this layout alone, so only here can phase 7 wait for it; the
                // event titles are hidden at once and phase 7 is left out.
                play_once_to_end(&v->obj[2]);
                play_once_to_end(&v->obj[3]);
                v->phase = 7;
            } else {
                aet_obj_set_visible(&v->obj[3], false);
                aet_obj_set_visible(&v->obj[4], false);
                v->counter = 0;
                v->phase = 8;
            }
        }
        break;
    case 7:
        if (obj_done(&v->obj[2])) {
            v->counter = 0;
            v->phase = 8;
        }
        break;
    case 8:
        if (++v->counter >= 30) {
            stop_movie(v);
            v->phase = 9;
        }
        break;
    // Phase 9 and an inactive view both answer true, which tells the caller that the page is over.
    // Nothing is released here, so rank_view_close is still needed.
    default: return true;
    }
    update_objects(v);
    return false;
}

void rank_view_draw(RankView* v) {
    if (!v->active) return;
    for (AetObj* o : v->obj)
        if (o && !o->failed) aet_obj_draw(o);
    for (RankViewEffect& e : v->effects)
        if (e.enabled && e.obj && !e.obj->failed) aet_obj_draw(e.obj);
    for (RankViewChip& c : v->chips) {
        if (c.black && !c.black->failed) aet_obj_draw(c.black);
        if (c.button && !c.button->failed) aet_obj_draw(c.button);
    }
}

int32_t rank_event_title_sprite(uint16_t event_id) {
    if (event_id == 0) return -1;
    const int32_t s = spr_event_banner_id(event_id);
    return s >= 0 ? s : -1;
}

void rank_showcase_arms(int cls, const uint16_t weapons[4], uint16_t ids[16]) {
    const int c = cls < 0 || cls > 3 ? 0 : cls;
    // The sixteen ids are four classes of four slots. Class 1 fills 4..7 and leaves 0xFFFF,
    // meaning none, in the others.
    for (int i = 0; i < 16; ++i) ids[i] = 0xFFFF;
    for (int k = 0; k < 4; ++k) ids[c * 4 + k] = weapons[k];
}

bool rank_showcase_setup(int cls, const uint16_t weapons[4], RankShowcaseView* out) {
    uint16_t ids[16];
    rank_showcase_arms(cls, weapons, ids);
    RobotPreviewView v{};
    if (!menu_robot_preview_setup(&v, cls, ids, 0)) return false;
    out->hold_slot = v.shown_slot;
    out->stance = v.stance;
    for (int i = 0; i < 3; ++i) out->eye[i] = v.eye[i], out->target[i] = v.target[i];
    return true;
}

void rank_showcase_dress(RobModel* m, int cls, const uint16_t weapons[4], const RankShowcaseView& view) {
    if (!m) return;
    uint16_t ids[16];
    rank_showcase_arms(cls, weapons, ids);
    uint32_t parts[4] = {};
    entry_preview_set_arms(m, ids, cls, view.hold_slot, parts);
    if (view.stance >= 0) rob_model_set_pose(m, view.stance);
    menu_robot_preview_pose(m, cls);
}

bool event_title_cb(SprDraw* s, uintptr_t title) {
    const auto* t = reinterpret_cast<const EventTitleRec*>(title);
    if (!s || !t) return true;
    // A sprite wins over the text, and a title with neither draws nothing, because draw_text()
    // returns on a null text.
    if (t->has_sprite && t->sprite >= 0) {
        SprDraw d = *s;
        d.sprite_id = uint32_t(t->sprite);
        d.flags |= 0x40;
        spr_draw(&d);
        return true;
    }
    return draw_text(s, t->text);
}

void rank_view_close(RankView* v) {
    if (!v->active) return;
    v->active = false;
    // Gives the shared display back its default viewport; without this a page closed in the middle
    // of a profile would leave the override on.
    showcase_viewport(v, false);
    for (AetObj*& o : v->obj) aet_obj_release(&o);
    for (RankViewEffect& e : v->effects) {
        aet_obj_release(&e.obj);
        e.enabled = false;
    }
    for (RankViewChip& c : v->chips) {
        aet_obj_release(&c.button);
        aet_obj_release(&c.black);
    }
    for (RobModel*& m : v->model) {
        if (m) rob_model_destroy(m);
        m = nullptr;
    }
    for (AvatarInst*& a : v->avatar) avatar_release(&a);
    for (EmblemInst*& e : v->emblem) emblem_release(&e);
    // Comes after the models, avatars and emblems, so what the loaders hold is let go once nothing
    // made by this view still draws with it.
    for (CustomDataLoader& l : v->loader) custom_loader_release_if_used(&l);  // and what it loaded
    // The cues are requested with a delay, so one may still be due when the page closes.
    for (int32_t cue : kRankCue) snd_stop_by_key(cue);
    stop_movie(v);
    v->ng.clear();
}

RankView* rank_view_of_board() { return &g_board_view; }

void rank_view_board_open(RankBoardWork* b, int entry, bool cat2, bool scramble) {
    rank_view_open(&g_board_view, &b->copy);
    rank_view_select_entry(&g_board_view, entry, cat2, scramble);
    // The event is over: no longer held and in its ranking period.
    const uint32_t st = g_board_view.event_id ? rank_board_event_state(g_board_view.event_id) : 0;
    // A state of 0x40 gives true, and 0x42 gives false because bit 0x02 still marks the event as
    // held. Without an event the state is 0 and the mark stays false.
    g_board_view.final = !(st & 0x02) && (st & 0x40);
}

bool rank_view_board_step(bool* seen, bool* modified) {
    const bool done = rank_view_step(&g_board_view);
    *seen = g_board_view.seen;
    *modified = g_board_view.modified;
    return done;
}

void rank_view_board_draw() { rank_view_draw(&g_board_view); }
void rank_view_board_close() { rank_view_close(&g_board_view); }
