// The notice feed's display: the event and chat logs as text lines and the three notice
// lines with their plates, "+" and combo effects and the medal decoration.
#include "hud/feed_display.h"

#include <algorithm>

#include "core/gameflow.h"
#include "core/launch.h"
#include "hud/banner.h"
#include "hud/battle_clock.h"
#include "hud/battle_hud.h"
#include "hud/feed.h"
#include "core/frame_clock.h"
#include "hud/info_panel.h"
#include "hud/radio.h"
#include "hud/hud_imports.h"
#include "render/screen.h"
#include "ui2d/txt.h"

namespace {
constexpr uint32_t kFeedLayout = 0x20002;
constexpr int kFeedFont = 10;  // the program's text font (set at start-up)
constexpr float kFeedTextPriority = 20.0f;  // above the backgrounds (19) and the plates (11)
enum { SLOT_PLATE = 0, SLOT_PLUS = 1, SLOT_COMBO = 2 };

struct Effect {
    int index;
    const char* comp;
};
// The index is a sum of the bits feed_effect_index sets, and lookup is by exact value: 70 is 64 +
// 4 + 2, so it has its own row and does not fall back to "ef_topsmash". A combination without a
// row shows no combo effect.
const Effect kEffects[] = {
    {2, "ef_combo"},     {4, "ef_critical"},  {8, "ef_counter"},   {16, "ef_counter2"}, {32, "ef_sneak"},
    {64, "ef_topsmash"}, {128, "ef_break"},   {256, "ef_brave"},   {512, "ef_regain"},  {6, "ef_double"},
    {34, "ef_double2"},  {66, "ef_double3"},  {68, "ef_double4"},  {10, "ef_double5"},  {72, "ef_double6"},
    {12, "ef_double7"},  {260, "ef_double8"}, {258, "ef_double9"}, {320, "ef_double10"}, {264, "ef_double11"},
    {144, "ef_double12"}, {514, "ef_double13"}, {70, "ef_tri"},    {14, "ef_tri2"},     {74, "ef_tri3"},
    {76, "ef_tri4"},     {262, "ef_tri5"},    {290, "ef_tri6"},    {322, "ef_tri7"},    {324, "ef_tri8"},
    {266, "ef_tri9"},    {328, "ef_tri10"},   {268, "ef_tri11"},   {326, "ef_qua"},     {270, "ef_qua2"},
    {330, "ef_qua3"},    {332, "ef_qua4"},
};

bool cutscene_showing() {
    return game_cutscene_playing();
}
bool tutorial_is_running() {
    return hud_imports().tutorial_running();
}

// A slot's flag bit 2 lets the update step the object and bit 1 lets the draw show it; both are
// set only once the composition is set up, so a failure leaves the slot's flags as they were.
bool setup_centred(AetSlot& s, const char* comp, float priority, bool paused) {
    uint32_t flags = AET_OBJ_ANCHOR_CENTRE | (paused ? AET_OBJ_PAUSED : 0u);
    if (!aet_obj_setup_comp(kFeedLayout, flags, &s.obj, comp, priority)) return false;
    s.flags = 3;
    return true;
}

void place(AetSlot& s, float x, float y, float alpha) {
    if (!s.obj) return;
    aet_obj_set_pos(&s.obj, x, y, 0);
    aet_obj_set_alpha(&s.obj, alpha);
}

// Ties a notice to its log line by id. Text and line index are looked up again on each update,
// because the line may have moved or gone since the last one. Each slot then runs its own state: 1
// asks for a set-up, 2 is running, 0 is idle.
void update_record(NoticeRecord& r, const HudLog& log) {
    const bool fresh = r.fresh != 0;
    r.fresh = 0;
    r.line_text = nullptr;
    if (r.line_id) {
        const int at = msglog_find(&log, r.line_id);
        if (at >= 0) {
            r.line_text = log.lines[at].text;
            r.line_index = at;
        } else {
            // The line has left the log. Clearing the id ends the lookups, and the draw skips the
            // record from now on.
            r.line_id = 0;
        }
    }
    // A newly posted notice restarts all its slots, even those still running for the record's
    // previous notice.
    if (fresh)
        for (int32_t& st : r.slot_state) st = 1;
    const float fade = frame_clock().step / kFrameRate;
    // Plate.
    AetSlot& plate = r.slots[SLOT_PLATE];
    if (r.slot_state[SLOT_PLATE] == 1) {
        if (setup_centred(plate, feed_plate_comp(r.flags), 11.0f, true)) r.slot_state[SLOT_PLATE] = 2;
        else r.slot_state[SLOT_PLATE] = 0;
        // The object is reused, and an earlier notice may have left it faded, so the opacity goes
        // back to full.
        if (plate.obj) plate.obj->opacity = 1.0f;
    } else if (r.slot_state[SLOT_PLATE] == 2 && plate.obj) {
        plate.obj->opacity = r.line_id ? 1.0f : std::max(0.0f, plate.obj->opacity - fade);
    }
    // "+" and combo effects.
    for (int k : {SLOT_PLUS, SLOT_COMBO}) {
        AetSlot& s = r.slots[k];
        int32_t& st = r.slot_state[k];
        if (st == 1) {
            const char* comp = k == SLOT_PLUS ? ((r.flags & 0x80u) ? "ef_plus" : nullptr)
                                              : feed_effect_comp(feed_effect_index(r.flags));
            // Without a composition, or when its set-up fails, the state drops to 0, so nothing is
            // retried until the record is fresh again.
            st = comp && setup_centred(s, comp, k == SLOT_PLUS ? 11.0f : 12.0f, false) ? 2 : 0;
        } else if (st == 2 && aet_obj_is_finished(&s.obj)) {
            // The effect plays once. Clearing the flags as well as stopping the object keeps both
            // the update loop below and the draw away from it.
            if (s.obj) aet_obj_stop(&s.obj);
            s.flags = 0;
            st = 0;
        }
    }
    for (AetSlot& s : r.slots)
        if (s.obj && (s.flags & 2)) aet_obj_update(s.obj);
}

// The background needs a set-up object, but the text is printed either way. Lines go through
// "%s\n" and are never the format themselves, so a percent sign in a chat message prints as it is.
void draw_log(HudLog& log, AetSlot& background, float alpha, float x, float y) {
    if (background.obj && (background.obj->flags & AET_OBJ_SETUP)) {
        aet_obj_set_alpha(&background.obj, alpha);
        aet_obj_draw(background.obj);
    }
    txt_locate(x, y);
    txt_set_color(0xFFCDFE46u);
    for (const char* line = msglog_first_line(&log, 5); line; line = msglog_next_line(&log)) txt_printf("%s\n", line);
}
}  // namespace

// Packs the scattered combo bits of the notice flags into the compact index kEffects is keyed by.
// Flags 0x60 have bits 5 and 6, which map to bits 1 and 2, giving 2 + 4 = 6, "ef_double". Flags
// with none of the mapped bits give 0, which has no row and so no effect.
int feed_effect_index(uint32_t flags) {
    int index = 0;
    struct Map {
        int bit, to;
    };
    static const Map kMap[] = {{5, 1}, {6, 2}, {20, 3}, {22, 4}, {16, 5}, {17, 6}, {18, 7}, {21, 8}, {23, 9}};
    for (const Map& m : kMap)
        if (flags & (1u << m.bit)) index |= 1 << m.to;
    return index;
}

const char* feed_effect_comp(int index) {
    for (const Effect& e : kEffects)
        if (e.index == index) return e.comp;
    return nullptr;
}

// The bits are tested from copper upwards and the first hit wins, so a notice carrying several
// medal bits gets the plate of the lowest one.
const char* feed_plate_comp(uint32_t flags) {
    if (flags & 0x200u) return "copper_base";
    if (flags & 0x400u) return "silver_base";
    if (flags & 0x800u) return "gold_base";
    if (flags & 0x1000u) return "green_base";
    return "p_info";
}

void notice_feed_setup(BattleHudWork*) {
    HudFeedWork& f = hud_feed_work();
    hud_feed_reset();
    const char* names[2] = {"info", "chat"};
    // Index 0 is the event log's background and 1 the chat log's; the update and draw pair them
    // with the logs by the same index. Alpha starts at 0, so neither shows before its log has a
    // line.
    for (int i = 0; i < 2; ++i) {
        aet_obj_ensure(&f.background[i].obj);
        if (aet_obj_setup_comp(kFeedLayout, AET_OBJ_PAUSED, &f.background[i].obj, names[i], 19.0f))
            f.background[i].flags = 3;
        f.background_alpha[i] = 0;
    }
    for (NoticeRecord& r : f.ring) {
        for (AetSlot& s : r.slots) {
            aet_obj_ensure(&s.obj);
            s.flags = 0;
        }
        r.line_id = 0;
        r.line_text = nullptr;
    }
    aet_obj_ensure(&f.medal);
    // No composition is set up here. The update and draw also test AET_OBJ_SETUP, so the medal
    // stays unseen until one is.
    f.medal_flags = 3;
}

void notice_feed_update(BattleHudWork*) {
    HudFeedWork& f = hud_feed_work();
    const int fe = frames_elapsed();
    // The logs step first, so the background alphas and the records below work from this frame's
    // lines.
    for (HudLog& l : f.logs) msglog_step(&l, float(fe));
    const float fall = frame_clock().step / kFrameRate;
    for (int i = 0; i < 2; ++i) {
        float& a = f.background_alpha[i];
        // The background appears at once with the first line and fades out only after the log is
        // empty.
        a = f.logs[i].count > 0 ? 1.0f : std::max(0.0f, a - fall);
        if (f.background[i].obj && (f.background[i].obj->flags & AET_OBJ_SETUP)) aet_obj_update(f.background[i].obj);
    }
    for (NoticeRecord& r : f.ring) update_record(r, f.logs[FEED_LOG_NOTICE]);
    if (f.medal && (f.medal_flags & 2) && (f.medal->flags & AET_OBJ_SETUP)) aet_obj_update(f.medal);
}

void notice_feed_release(BattleHudWork*) {
    HudFeedWork& f = hud_feed_work();
    for (HudLog& l : f.logs) msglog_free(&l);
    for (AetSlot& s : f.background) {
        aet_obj_release(&s.obj);
        s.flags = 0;
    }
    for (NoticeRecord& r : f.ring) {
        for (AetSlot& s : r.slots) {
            aet_obj_release(&s.obj);
            s.flags = 0;
        }
        r.line_id = 0;
        // The text pointer leads into a log freed above, so it must not outlive this call.
        r.line_text = nullptr;
    }
    aet_obj_release(&f.medal);
    f.medal_flags = 0;
    f.ready = false;
}

void notice_feed_draw(BattleHudWork* w) {
    // These returns come before any text state is touched; past this point the layer's font has to
    // be put back at the end.
    if (cutscene_showing() || app_quiet_at_least(2)) return;
    if (tutorial_is_running()) return;
    HudFeedWork& f = hud_feed_work();
    const float opacity = hud_overlay_opacity();
    // The lines are Japanese with names: printed in the program's text font, whatever font
    // the layer was left in (after a credit it is the sheet font 0, which has no kana), over
    // the logs' backgrounds and the notice plates (the printer's own priority lies below
    // both); the layer's font is put back for the panels drawn after.
    const int layer_font = txt_get_font();
    txt_reset(kFeedFont);
    txt_set_priority(kFeedTextPriority);
    txt_set_size(10, 10);
    const bool radio_up = f.radio[0].active && opacity > 0;
    if (!radio_up) {
        if (w->flags & HUD_BATTLE_WINDOW) draw_log(f.logs[FEED_LOG_EVENT], f.background[0], f.background_alpha[0], 10, 69);
        if (w->flags & HUD_CHAT_WINDOW) draw_log(f.logs[FEED_LOG_CHAT], f.background[1], f.background_alpha[1], 10, 149);
    }
    const float x = screen_width() * 0.5f;
    const NoticeRecord* on_line[3] = {nullptr, nullptr, nullptr};
    for (NoticeRecord& r : f.ring) {
        // A notice posted since the last update has an id but no text yet, and waits for
        // update_record to find its line.
        if (!r.line_id || !r.line_text) continue;
        const float y = 445.0f + 15.0f * float(r.line_index);
        // Remembers the record of each of the three lines for the effects pass; if two records
        // share a line, the later one in the ring gets it.
        if (r.line_index >= 0 && r.line_index < 3) on_line[r.line_index] = &r;
        AetSlot& plate = r.slots[SLOT_PLATE];
        if (plate.obj && (plate.obj->flags & AET_OBJ_SETUP)) {
            // place() writes the product with the overlay opacity into the object. The plate's own
            // opacity is saved and restored because update_record fades from it; otherwise the
            // overlay's share would be multiplied in again.
            const float a = plate.obj->opacity;
            place(plate, x, y, a * opacity);
            aet_obj_draw(plate.obj);
            plate.obj->opacity = a;
        }
        // Clamped before the conversion so that the result fits the top byte: an opacity of 0.5
        // gives 127, or 0x7F000000.
        const uint32_t alpha = uint32_t(std::clamp(opacity, 0.0f, 1.0f) * 255.0f) << 24;
        // A notice with a value starts at the fixed column 465 to leave the value its place at
        // 552; one without starts from the screen's middle.
        txt_locate((r.flags & 0x10u) ? 465.0f : x, y - 7);
        txt_set_color(alpha | 0xCDFE46u);
        txt_print(r.line_text);
        if (r.flags & 0x10u) {
            char value[FEED_LINE];
            feed_compose_value(value, r.flags, r.value);
            txt_locate(552, y - 7);
            txt_set_color(alpha | 0xFFFFFFu);
            txt_print(value);
        }
    }
    // The effects get a pass of their own, after the plates and texts of all records.
    for (int line = 0; line < 3; ++line) {
        const NoticeRecord* r = on_line[line];
        if (!r) continue;
        const float y = 445.0f + 15.0f * float(line);
        const float ex = (r->flags & NOTICE_NP) ? 572.0f : 602.0f;
        for (int k : {SLOT_PLUS, SLOT_COMBO}) {
            // Copies only the handle and flags; the object is shared with the record. Its opacity
            // needs no restoring, as it is set anew on each draw.
            AetSlot s = r->slots[k];
            if (!s.obj || !(s.flags & 1) || !(s.obj->flags & AET_OBJ_SETUP)) continue;
            place(s, ex, y, opacity);
            aet_obj_draw(s.obj);
        }
    }
    if (f.medal && (f.medal_flags & 1) && (f.medal->flags & AET_OBJ_SETUP)) {
        aet_obj_set_alpha(&f.medal, opacity);
        aet_obj_draw(f.medal);
    }
    txt_reset(layer_font);
}

