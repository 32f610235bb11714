// The mode-select screens' node callbacks.
#include "screens/modeselect/ms_callbacks.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "arms/armsparam.h"
#include "base/bytes.h"
#include "base/localtime.h"
#include "card/card_services.h"
#include "card/pdata.h"
#include "core/gameflow.h"
#include "core/genparam.h"
#include "customize/cstm_table.h"
#include "ui2d/txt.h"
#include "score/event_sched.h"
#include "score/score_tables.h"
#include "screens/modeselect/ms_indicators.h"
#include "stage/scene.h"
#include "ui2d/aet.h"
#include "render/spr.h"
#include "render/spr_queue.h"
#include "render/spr_shapes.h"

namespace {

// Stage ids in a rule record are single bytes. Values from this one up to 255 mean that no stage
// is set, and ms_stage_of turns them into -1.
constexpr int kNoStage = 237;
constexpr uint32_t kLayoutFrame = 0x120001;
constexpr uint32_t kIconRotation = 0x200d2, kIconClanRotation = 0x200d3, kIconNoRequest = 0x200d0,
                   kIconNoOrders = 0x200d1;
// The two bits read in opposite senses in sub_icons: the no-requests icon shows when its bit is
// set, the no-orders icon when the orders bit is clear. A flags word of 0 therefore gives the
// no-orders icon alone.
constexpr uint32_t kTplNoRequests = 0x40, kTplOrders = 0x80;
constexpr uint32_t kDigitZero = 0x500e8;
constexpr uint32_t kNoArms = 1011;

// The width of a text drawn with the node's parameters: measured in the printer's state for
// the node, then restored by the printer.
float text_width(const AetNodeParams* p, const char* text) {
    // A missing node, a missing text or a negative font measures as 0, so stage_sub then places
    // its icons as if the text had no width.
    if (!p || !text || p->font < 0) return 0.0f;
    // The reset comes first, so that spacing and size are applied on top of the font's fresh
    // state.
    txt_reset(p->font);
    txt_set_spacing(p->spacing_x, p->spacing_y);
    txt_set_size(p->size, p->size);
    int32_t r[4] = {};
    txt_measure(r, text);
    return float(r[2] - r[0]);
}

// Null outside 0..45. It has the plain function form because aet_cb_event_info_text hands it on as
// a callback.
const char* class_name(int c) { return c >= 0 && c <= 45 ? class_row(c).name : nullptr; }
// The array reference fixes the buffer at exactly 888 bytes at compile time. A negative find
// result means no such event, and the buffer must not be read then.
bool event_record(uint16_t id, uint8_t (&out)[888]) { return gen_param_find_event(out, id) >= 0; }

// A negative size counts as 0, so that sums of icon widths can't run backwards.
int width_of(uint32_t id) { return std::max(0, spr_get_width(id)); }
int height_of(uint32_t id) { return std::max(0, spr_get_height(id)); }

// Null when no node is current, so callers need a fallback. The pointer is into the node itself
// and must not be kept.
const AetNodeParams* node_params() {
    const AetNode* n = aet_current_node();
    return n ? &n->params : nullptr;
}

// Draws with the current node's own parameters (the null argument). Null or empty text draws
// nothing, and the result is true either way, so callbacks can return it directly.
bool text(SprDraw* s, const char* t) {
    if (s && t && *t) aet_node_draw_text(nullptr, t, s);
    return true;
}
bool text_styled(SprDraw* s, const AetNodeParams& p, const char* t) {
    if (s && t && *t) aet_node_draw_text(&p, t, s);
    return true;
}
// Id 0 stands for no picture and is skipped.
bool sprite(SprDraw* s, uint32_t id) {
    if (s && id) aet_node_draw_sprite(nullptr, s, id);
    return true;
}
// A sprite centred on the node's own picture (moved by half the size differences).
void sprite_centred(const SprDraw* s, uint32_t id, uint32_t extra_flags = 0) {
    if (!s) return;
    const int ow = width_of(s->sprite_id), oh = height_of(s->sprite_id);
    const int nw = width_of(id), nh = height_of(id);
    // Half the difference in size: a 28 wide sprite on a 40 wide picture moves 6 right, a 52 wide
    // one 6 left. If either size is 0 the axis isn't moved, since the difference would then be
    // meaningless.
    const float dx = ow > 0 && nw > 0 ? float(ow - nw) * 0.5f : 0.0f;
    const float dy = oh > 0 && nh > 0 ? float(oh - nh) * 0.5f : 0.0f;
    SprDraw d = spr_draw_moved(s, dx, dy);
    d.flags |= extra_flags;
    aet_node_draw_sprite(nullptr, &d, id);
}

// Only indexes 0..15 reach the table. Callers must still test for null, also after a valid index.
const uint8_t* rule_of(int index) {
    if (index < 0 || index > 15) return nullptr;
    return gen_param_rule(index);
}

bool badges(SprDraw* s, int kind, uintptr_t mask) {
    if (!s) return true;
    uint32_t ids[16];
    // Only the low 16 bits of the mask count, and the ids array has room for one badge per bit.
    const int n = ms_badge_sprites(kind, uint16_t(mask & 0xFFFF), ids, 16);
    for (int i = 0; i < n; ++i) {
        // Spaced by position in the list rather than by bit number, so unset bits leave no gaps:
        // the third badge drawn sits 24 below the node.
        SprDraw d = spr_draw_moved(s, 0.0f, 12.0f * float(i));
        aet_node_draw_sprite(nullptr, &d, ids[i]);
    }
    return true;
}

// The subtitle icons of a stage value's rule: clan rotation, no requested weapons, no
// special orders, in that order.
int sub_icons(uint32_t value, uint32_t out[3]) {
    // The low half of the value is the rule index. The high half picks the stage within the rule
    // and has no effect on the icons.
    const uint8_t* r = rule_of(int(value & 0xFFFF));
    if (!r) return 0;
    const uint32_t flags = bytes::get_u32le(r);
    int n = 0;
    // The byte is signed: 0x80..0xFF read as negative and give no icon.
    if (int8_t(r[30]) > 0) out[n++] = kIconClanRotation;
    if (flags & kTplNoRequests) out[n++] = kIconNoRequest;
    if (!(flags & kTplOrders)) out[n++] = kIconNoOrders;
    return n;
}

// Draws the subtitle and then the rule's icons in a row straight after it. Without a valid stage
// nothing is drawn, not even the icons; with a stage but no subtitle the icons still appear.
bool stage_sub(SprDraw* s, uintptr_t value, bool centred) {
    const int id = ms_stage_of(uint32_t(value));
    if (!s || id < 0) return true;
    const char* sub = scn_stage_subtitle(id);
    if (!sub) sub = "";
    uint32_t icons[3];
    const int n = sub_icons(uint32_t(value), icons);
    float icons_w = 0.0f;
    for (int i = 0; i < n; ++i) icons_w += float(width_of(icons[i]));
    const AetNodeParams* p = node_params();
    const float text_w = *sub ? text_width(p, sub) : 0.0f;
    // Moving left by half the icons' width centres text and icons together when the text is
    // centre-aligned. With text 100 wide and icons 60 in all, the shift is -30: the text runs from
    // -80 to 20, the icons from 20 to 80.
    const float shift = centred ? -icons_w * 0.5f : 0.0f;
    // The text's own alignment decides where its right end falls.
    const uint32_t align = p ? p->align : 0;
    const float text_left = align & 0x1 ? -text_w * 0.5f : align & 0x2 ? -text_w : 0.0f;
    // Only the shift is applied here. The text drawing does its own alignment, so adding text_left
    // as well would move the text twice.
    SprDraw at = spr_draw_moved(s, shift, 0.0f);
    if (*sub) aet_node_draw_text(nullptr, sub, &at);
    float x = shift + text_left + text_w;
    // Without a usable text size, the height of the node's own sprite serves as the line height.
    const float line_h = p && p->size > 0 ? p->size : float(height_of(s->sprite_id));
    for (int i = 0; i < n; ++i) {
        const float ih = float(height_of(icons[i]));
        // Centres the icon on the line: a 24 high icon on a 12 high line starts 6 above it.
        SprDraw d = spr_draw_moved(s, x, (line_h - ih) * 0.5f);
        // Placed by their top-left corner, whatever the node's text alignment.
        d.flags &= ~uint32_t(SPR_ALIGN_LT | SPR_ALIGN_CT | SPR_ALIGN_RT | SPR_ALIGN_LC | SPR_ALIGN_CC | SPR_ALIGN_RC |
                             SPR_ALIGN_LB | SPR_ALIGN_CB | SPR_ALIGN_RB | SPR_RECT_BOUND);
        d.flags |= SPR_ALIGN_LT;
        // The draw was derived from the node's own, so the sprite id is replaced and the texture
        // and link pointers are cleared before it is drawn as a single sprite.
        d.sprite_id = icons[i];
        d.texture = nullptr;
        d.next = nullptr;
        spr_draw(&d);
        x += float(width_of(icons[i]));
    }
    return true;
}

// The hour is the high byte, the minute the low one. Hours before 7 belong to the night of the day
// before and count on past 24: 0x011E (1:30) gives 25, while 0x0700 stays 7.
int hours_of(uint16_t t) {
    int h = t >> 8;
    if (h < 7) h += 24;
    return h;
}

// Shared by the window names and the window hours, so that the rows of the two texts keep the same
// pitch.
AetNodeParams rush_style() {
    AetNodeParams p;
    p.font = 10;
    p.color = 0xffffffffu;
    p.align = 8;
    p.size = 10.0f;
    p.spacing_y = 4.0f;
    return p;
}

}  // namespace


// The value packs the rule index in the low half and the stage's place within the rule in the high
// half. The result is a stage id, or -1 for no rule or no stage, which callers must test before
// they look up a stage row.
int ms_stage_of(uint32_t value) {
    const uint32_t rule = value & 0xFFFF;
    if (rule & 0x8000) return -1;
    const uint8_t* r = rule_of(int(rule));
    if (!r) return -1;
    // Places above 3 fall back to the last one. 0x20005 reads byte 6 of rule 5; 0x90005 reads byte
    // 7.
    const int entry = std::clamp(int(value >> 16), 0, 3);
    const int id = r[4 + entry];
    return id < kNoStage ? id : -1;
}

bool aet_cb_nothing(SprDraw*, uintptr_t) { return true; }

bool aet_cb_seconds(SprDraw* s, uintptr_t frames) {
    if (!s) return true;
    // The argument is unsigned, so it goes back through the signed type first; a negative frame
    // count then ends at 0 instead of 99.
    const int64_t f = int64_t(intptr_t(frames));
    // 60 frames make a second and the remainder is dropped: 599 frames show 09. The cap of 99
    // keeps the figure to two digits.
    const int secs = int(std::clamp<int64_t>(f / 60, 0, 99));
    uint32_t digits[11];
    for (int i = 0; i < 10; ++i) digits[i] = kDigitZero + uint32_t(i);
    // The table has an eleventh place after the ten digits; it is filled with the zero figure so
    // that no entry is left unset.
    digits[10] = kDigitZero;
    spr_draw_number(s, secs, "%02d", -33.0f, digits);
    return true;
}

bool aet_cb_balloon_text(SprDraw* s, uintptr_t index) {
    AetNodeParams p;
    p.font = 10;
    p.size = 13.0f;
    p.color = 0xff000000u;
    // The comparison is unsigned, so a negative index passed by the caller also ends at 3.
    return text_styled(s, p, ms_balloon_text(int(std::min<uintptr_t>(index, 3))));
}

// The argument is a pointer to the caller's string, which must still be alive when the node is
// drawn.
bool aet_cb_coded_text(SprDraw* s, uintptr_t t) {
    const char* in = reinterpret_cast<const char*>(t);
    if (!s || !in) return true;
    char out[1024];
    // A negative result means the expansion failed, and the half-made buffer is not drawn.
    if (txt_expand_codes(in, out, int(sizeof out)) < 0) return true;
    return text(s, out);
}

bool aet_cb_digit(SprDraw* s, uintptr_t digit) {
    if (digit <= 9) sprite_centred(s, kDigitZero + uint32_t(digit));
    return true;
}

bool aet_cb_rotation_icon(SprDraw* s, uintptr_t flag) { return flag ? sprite(s, kIconRotation) : true; }
bool aet_cb_clan_rotation_icon(SprDraw* s, uintptr_t flag) { return flag ? sprite(s, kIconClanRotation) : true; }
bool aet_cb_no_request_icon(SprDraw* s, uintptr_t flag) { return flag ? sprite(s, kIconNoRequest) : true; }
bool aet_cb_no_orders_icon(SprDraw* s, uintptr_t flag) { return flag ? sprite(s, kIconNoOrders) : true; }

bool aet_cb_rule_kind_icon(SprDraw* s, uintptr_t rule) {
    const int index = int(intptr_t(rule));
    const uint8_t* r = rule_of(index);
    if (!s || !r) return true;
    // The first match wins: the kind byte goes before the listed-stage test, and that before the
    // word at offset 32. A rule that matches none of them gets no icon.
    switch (r[23]) {
    case 2: return sprite(s, 0x50080);
    case 3: return sprite(s, 0x50089);
    case 5: return sprite(s, 0x50083);
    default: break;
    }
    if (rule_stage_is_listed(index)) return sprite(s, 0x50085);
    if (bytes::get_u16le(r + 32) != 0) return sprite(s, 0x50072);
    return true;
}

bool aet_cb_event_title(SprDraw* s, uintptr_t title) {
    const MsEventTitle* t = reinterpret_cast<const MsEventTitle*>(title);
    if (!s || !t) return true;
    if (t->use_sprite) {
        SprDraw d = *s;
        // The flag goes on a copy, leaving the caller's draw unchanged.
        d.flags |= SPR_ALIGN_CC;
        aet_node_draw_sprite(nullptr, &d, t->sprite);
        return true;
    }
    return text(s, t->text);
}

bool aet_cb_attack_rule_text(SprDraw* s, uintptr_t index) {
    return text(s, ms_attack_rule_text(int(std::min<uintptr_t>(index, 2))));
}
bool aet_cb_coop_rule_text(SprDraw* s, uintptr_t index) {
    return text(s, ms_coop_rule_text(int(std::min<uintptr_t>(index, 3))));
}

bool aet_cb_stage_name(SprDraw* s, uintptr_t value) {
    const int id = ms_stage_of(uint32_t(value));
    if (id < 0) return true;
    return text(s, scn_row(id).name.c_str());
}

bool aet_cb_stage_name_full(SprDraw* s, uintptr_t value) {
    const int id = ms_stage_of(uint32_t(value));
    if (id < 0) return true;
    const char* name = scn_row(id).name.c_str();
    const char* sub = scn_stage_subtitle(id);
    char t[512];
    // An over-long name is cut at the buffer's end and stays terminated.
    std::snprintf(t, sizeof t, "%s%s", name ? name : "", sub ? sub : "");
    return text(s, t);
}

bool aet_cb_stage_sub_icons(SprDraw* s, uintptr_t value) { return stage_sub(s, value, true); }
bool aet_cb_stage_sub_icons_left(SprDraw* s, uintptr_t value) { return stage_sub(s, value, false); }

bool aet_cb_event_info_text(SprDraw* s, uintptr_t event_id) {
    // Larger values are refused before the narrowing below, which would otherwise turn 0x15001
    // into event 0x5001.
    if (!s || event_id > 0xFFFF) return true;
    uint8_t rec[888];
    if (!event_record(uint16_t(event_id), rec)) return true;
    const uint32_t state = event_sched_eval_id(uint16_t(event_id));
    char t[256];
    ms_event_info_text(rec, state, pdata_get_class(), class_name, t, int(sizeof t));
    return text(s, t);
}

bool aet_cb_difficulty(SprDraw* s, uintptr_t band) {
    // Bands 2 and 3 share a sprite, and so does every higher band through the clamp.
    static const uint32_t k[4] = {0x5000e, 0x5000d, 0x50010, 0x50010};
    if (!s) return true;
    SprDraw d = *s;
    d.flags |= SPR_ALIGN_CT;
    aet_node_draw_sprite(nullptr, &d, k[std::min<uintptr_t>(band, 3)]);
    return true;
}

bool aet_cb_level_sprite(SprDraw* s, uintptr_t level) {
    static const uint32_t k[5] = {0, 0x50198, 0x50193, 0x501a3, 0x50199};
    // Levels outside 0..4 go to the nearest end. Level 0 has no sprite, so negative levels draw
    // nothing.
    const int v = std::clamp(int(intptr_t(level)), 0, 4);
    if (k[v]) sprite_centred(s, k[v]);
    return true;
}

bool aet_cb_cpu_strength(SprDraw* s, uintptr_t strength) {
    static const char* const k[5] = {"AUTO", "弱", "中", "強", "OFF"};
    // Unlike the clamped lookups, an unknown strength draws nothing at all.
    return strength <= 4 ? text(s, k[strength]) : true;
}

// The four badge callbacks differ only in the kind number that ms_badge_sprites uses to turn mask
// bits into sprites.
bool aet_cb_badges_zen1(SprDraw* s, uintptr_t mask) { return badges(s, 0, mask); }
bool aet_cb_badges_zen2(SprDraw* s, uintptr_t mask) { return badges(s, 1, mask); }
bool aet_cb_badges_event(SprDraw* s, uintptr_t mask) { return badges(s, 2, mask); }
bool aet_cb_badges_coop(SprDraw* s, uintptr_t mask) { return badges(s, 3, mask); }

bool aet_cb_hours_text(SprDraw* s, uintptr_t hours) {
    char t[96];
    ms_hours_text(uint32_t(hours), t, int(sizeof t));
    return text(s, t);
}

void ms_rush_window_lines(uint16_t event_id, bool hours, char* out, int cap) {
    if (!out || cap <= 0) return;
    // Emptied first, so every early return leaves a valid empty string.
    out[0] = 0;
    // Only ids 0x5000..0x5FFF have these windows.
    if ((event_id & 0xF000) != 0x5000) return;
    uint8_t raw[888];
    EventRecord rec;
    if (!event_record(event_id, raw) || !event_record_parse(raw, sizeof raw, rec)) return;
    static const char* const kNames[3] = {"1st", "2nd", "3rd"};
    int used = 0;
    for (int k = 0; k < 3; ++k) {
        const uint16_t from = rec.windows[k][0], to = rec.windows[k][1];
        // A window whose start is 0 is unset and takes no line in either mode, so names and hours
        // stay row by row. The name keeps its own number: with the second window unset the names
        // are 1st and 3rd.
        if (!from) continue;
        const int n = hours ? std::snprintf(out + used, size_t(cap - used), "%02d:%02d〜%02d:%02d\n", hours_of(from),
                                            from & 0xFF, hours_of(to), to & 0xFF)
                            : std::snprintf(out + used, size_t(cap - used), "%s\n", kNames[k]);
        // snprintf returns the length it wanted, so a result equal to the room left already means
        // a cut line, as the terminator needs a place too.
        if (n < 0 || n >= cap - used) {
            out[used] = 0;  // a line that does not fit is left out whole
            return;
        }
        used += n;
    }
}

bool aet_cb_rush_window_names(SprDraw* s, uintptr_t event_id) {
    if (!s || event_id > 0xFFFF) return true;
    char t[128];
    ms_rush_window_lines(uint16_t(event_id), false, t, int(sizeof t));
    return text_styled(s, rush_style(), t);
}
bool aet_cb_rush_window_hours(SprDraw* s, uintptr_t event_id) {
    if (!s || event_id > 0xFFFF) return true;
    char t[160];
    ms_rush_window_lines(uint16_t(event_id), true, t, int(sizeof t));
    return text_styled(s, rush_style(), t);
}

bool aet_cb_loadout_icon(SprDraw* s, uintptr_t type) {
    static const uint32_t k[4] = {0x50043, 0x50044, 0x50045, 0x50046};
    return sprite(s, k[std::min<uintptr_t>(type & 0xFFFF, 3)]);
}

bool aet_cb_friend_loadout_icon(SprDraw* s, uintptr_t value) {
    const uint32_t type = std::min<uint32_t>(uint32_t(value) & 0xFFFF, 3);
    // A non-zero high half picks the second icon set: 2 gives 0x500E6, 0x10002 gives 0x5011F.
    return sprite(s, ((uint32_t(value) >> 16) ? 0x5011du : 0x500e4u) + type);
}

bool aet_cb_friend_class_icon(SprDraw* s, uintptr_t cls) {
    return sprite(s, uint32_t(class_emblem_sprite(int(std::min<uintptr_t>(cls, 45)))));
}

bool aet_cb_rank_icon(SprDraw* s, uintptr_t value) {
    // The low 32 bits are read as signed, so a negative value survives the trip through the
    // unsigned argument.
    if (s) spr_draw_rank_icon(s, int(int32_t(uint32_t(value))), false, false);
    return true;
}

bool aet_cb_signed_int(SprDraw* s, uintptr_t value) {
    char t[24];
    ms_signed_int_text(int32_t(uint32_t(value)), t, int(sizeof t));
    return text(s, t);
}

bool aet_cb_opt_int(SprDraw* s, uintptr_t value) {
    const MsOptInt* v = reinterpret_cast<const MsOptInt*>(value);
    // A null pointer draws nothing, while a record that isn't set draws a dash.
    if (!v) return true;
    char t[16];
    if (v->set)
        std::snprintf(t, sizeof t, "%d", int(v->value));
    else
        std::snprintf(t, sizeof t, "－");
    return text(s, t);
}

bool aet_cb_day_date(SprDraw* s, uintptr_t value) {
    const MsDayDate* v = reinterpret_cast<const MsDayDate*>(value);
    if (!v) return true;
    static const char* const kSuffix[3] = {"1st", "2nd", "3rd"};
    DateRec d;
    char t[32];
    // The month counts from 0: month 3, day 9 with suffix 1 prints "04/09 2nd". A day number that
    // can't be converted gives the same dash as an unset record.
    if (v->set && date_from_day_number(v->day, &d))
        std::snprintf(t, sizeof t, "%02d/%02d %s", d.month + 1, int(d.day), kSuffix[std::min<int>(v->suffix, 2)]);
    else
        std::snprintf(t, sizeof t, "－");
    return text(s, t);
}

namespace {
// Four steps, best first: 6 and up gives 0, 3..5 gives 1, -2..2 gives 2, and anything lower 3. The
// result is added to a sprite id, so each icon set must hold four sprites in this order.
int condition_level(int v) { return v >= 6 ? 0 : v >= 3 ? 1 : v >= -2 ? 2 : 3; }
}  // namespace

bool aet_cb_condition_icon(SprDraw* s, uintptr_t value) {
    return sprite(s, 0x500f2u + uint32_t(condition_level(int(int32_t(uint32_t(value))))));
}

bool aet_cb_friend_condition_icon(SprDraw* s, uintptr_t value) {
    // The condition is a signed 16-bit number in the low half: 0x1FFFD reads as -3, level 3, and
    // with the high half set draws 0x50109.
    const int v = int(int16_t(uint16_t(value & 0xFFFF)));
    const uint32_t base = (uint32_t(value) >> 16) ? 0x50106u : 0x500f7u;
    return sprite(s, base + uint32_t(condition_level(v)));
}

bool aet_cb_friend_info_icon(SprDraw* s, uintptr_t index) {
    static const uint32_t k[8] = {0, 0x50033, 0x50035, 0x50036, 0x50037, 0x50032, 0x50034, 0x5002f};
    return index < 8 && k[index] ? sprite(s, k[index]) : true;
}

bool aet_cb_ribbons(SprDraw* s, uintptr_t counts) {
    const uint16_t* c = reinterpret_cast<const uint16_t*>(counts);
    // The pointer must lead to three counts. Outside a normal battle nothing is drawn, whatever
    // they hold.
    if (!s || !c || !is_normal_battle()) return true;
    spr_draw_counter_default(s, c[0], c[1], c[2]);
    return true;
}

bool aet_cb_part_name(SprDraw* s, uintptr_t item) {
    const uint32_t id = uint32_t(item) & 0xFFFF;
    // The id is checked before its kind is looked up. An invalid id and an item that isn't a part
    // both end as "-".
    const char* name = cstm_id_valid(id) && cstm_item_kind(id) == CSTM_KIND_PART ? cstm_item_display_name(id) : nullptr;
    return text(s, name && *name ? name : "-");
}

bool aet_cb_weapon_name(SprDraw* s, uintptr_t value) {
    if (!s) return true;
    const uint32_t id = uint32_t(value) & 0xFFFF;
    // A non-zero high half keeps the node's own colour; zero prints the name, or the "-", in
    // green.
    const bool plain = (uint32_t(value) >> 16) != 0;
    const char* name = "-";
    const CustomItem* it = cstm_id_valid(id) ? cstm_get_item(id) : nullptr;
    if (it && (it->kind_word & CSTM_KIND_MASK) == CSTM_KIND_ARMS && it->kind_value != kNoArms &&
        it->kind_value <= 1010) {
        const char* n = get_arms_name(int(it->kind_value));
        if (n && *n) name = n;
    }
    if (plain) return text(s, name);
    const AetNodeParams* p = node_params();
    // A copy of the node's parameters, so that only the colour differs and the node itself stays
    // as it was.
    AetNodeParams coloured = p ? *p : AetNodeParams{};
    coloured.color = 0xff007f07u;
    return text_styled(s, coloured, name);
}

// Run with the time left to keep the warning's slot in step. A composition name starts a new
// animation, a stop request ends the current one, and neither leaves the slot as it is.
void countdown_warning_step(AetSlot& slot, MsCountdownWarning& m, float seconds) {
    bool stop = false;
    if (const char* comp = ms_countdown_warning_step(m, seconds, &stop)) {
        // The warning's intro, then its loop; a composition without an intro starts on its loop.
        if (aet_obj_setup_segment_loop(kLayoutFrame, 0, &slot.obj, comp, "st", "loop_end", "loop_st", "loop_end",
                                       7.0f) ||
            aet_obj_setup_segment_loop(kLayoutFrame, 0, &slot.obj, comp, "loop_st", "loop_end", "loop_st", "loop_end",
                                       7.0f)) {
            slot.flags |= AET_SLOT_DRAW;
        } else {
            // Neither start worked, so the object is released and its draw flag cleared, and the
            // slot isn't drawn with an empty object.
            aet_obj_release(&slot.obj);
            slot.flags &= ~uint32_t(AET_SLOT_DRAW);
        }
    } else if (stop) {
        aet_obj_release(&slot.obj);
        slot.flags &= ~uint32_t(AET_SLOT_DRAW);
    }
}
