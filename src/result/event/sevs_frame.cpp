// The event screens' operator frame, player plate, ribbon marks and next button.
#include "result/event/sevs_frame.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "base/bytes.h"
#include "card/card_services.h"
#include "core/frametiming.h"
#include "model/avatar.h"
#include "model/emblem.h"
#include "result/event/sevs.h"
#include "result/event/sevs_screen_steps.h"
#include "result/results/rslt_frame.h"
#include "result/results/rslt_task.h"
#include "screens/screens_env.h"
#include "render/spr.h"
#include "render/spr_queue.h"
#include "render/spr_shapes.h"
#include "ui2d/spr_text.h"
#include "ui2d/touch.h"

namespace {

using sevs::finished;
using sevs::has;
using sevs::intro_loop;
using sevs::se;
using sevs::set_state;
using sevs::state_of;

// Builds, advances and draws the frame that the event screens share. Setup creates the nine parts,
// the button, its overlay and the empty ribbon slots, and update moves them on once per call.
// Screens and frame talk through one flag word: a screen raises start, end, dim or accepted, and
// update answers with pressed, latched, inactive and done. Text, numbers and icons come from node
// callbacks that receive a single integer, either packed data or a pointer into the SevsFrame. The
// frame must therefore stay at its address while its layout objects live.
constexpr float kPrio = 7.0f;
constexpr int32_t kCuePressed = 0x100CE, kCueRibbons = 0x106F4;
constexpr uint32_t kRibbonLayout = 0x20088;

// A missing or failed object counts as finished.

void whole(AetSlot& s, uint32_t layout, const char* comp) {
    // Plays the composition once from start to end, unlike intro_loop. Bit 2 of the flags is what
    // sevs_frame_update tests before it advances a slot.
    aet_obj_setup_comp(layout, 0, &s.obj, comp, kPrio);
    s.flags = 3;
}

struct PartRow {
    const char* comp;
    bool intro;
};
// The order is fixed because the code addresses parts by index: 0 is the plate, 1 the ribbon
// effect, 5 the talking and 6 the touched operator, 7 the balloon, 8 the title. A row inserted in
// between would shift them all. The flag selects intro_loop instead of whole.
const PartRow kParts[SEVS_FRAME_PARTS] = {
    {"chara_base", false}, {"ribbon_eff", false}, {"hedda_base", true}, {"title_base", true}, {"ope01_loop", true},
    {"ope01_talk", false}, {"ope01_touch", false}, {"hukidasi", true}, {"title_text", true},
};

// Indexed by screen number in step with kTitles. A new screen needs an entry in both tables, or
// its text would be a null pointer and its title sprite 0.
const char* const kSpeech[SEVS_SCREENS] = {
    "開催中イベントの途中経過です。",
    "参加したイベントの最終結果です。",
    "今回のイベントバトルの成績です。",
    "開催中イベントの途中経過です。",
    "参加したイベントの最終結果です。",
    "今回のイベントバトルの成績です。",
    "今回のイベントバトルの成績です。",
    "今回のイベントバトルの成績です。",
    "前回参加したラッシュチャレンジの成績です。",
    "EPを使ってイベント報酬を獲得できます。\n報酬をタッチして選択してください。",
};
const uint32_t kTitles[SEVS_SCREENS] = {0x120076, 0x120075, 0x120074, 0x120076, 0x120075,
                                        0x120074, 0x120074, 0x120074, 0x120075, 0x120074};

// Keeps table lookups in range for unset numbers too: -1 reads entry 0 and 12 reads entry 9.
int clamp_screen(int screen) { return std::clamp(screen, 0, SEVS_SCREENS - 1); }

// A region that was never created counts as not pressed.
bool pressed(TouchRegion* r) { return r && scr_region_pressed(r); }


}  // namespace

const char* sevs_speech_text(int screen) { return kSpeech[clamp_screen(screen)]; }
uint32_t sevs_title_sprite_of(int screen) { return kTitles[clamp_screen(screen)]; }

void sevs_frame_construct(SevsFrame* f) {
    // Overwrites the region and emblem pointers without releasing them, so it is meant for fresh
    // memory or a frame that has been through sevs_frame_release.
    if (f) *f = SevsFrame{};
}

// Frees the layout objects only. The touch regions and the emblem reference are given back by
// sevs_frame_release, which has to run before this.
void sevs_frame_destruct(SevsFrame* f) {
    if (!f) return;
    aet_obj_free_array(f->parts, SEVS_FRAME_PARTS);
    aet_obj_free_array(f->ribbons, SEVS_RIBBON_MARKS);
    aet_obj_release(&f->next.obj);
    aet_obj_release(&f->black.obj);
}

void sevs_frame_setup(SevsFrame* f, SevsWork* w) {
    if (!f || !w) return;
    f->flags = 0;
    std::memset(f->ribbon_counts, 0, sizeof f->ribbon_counts);
    // The emblem is a counted reference, so the one from an earlier setup is given back before the
    // lookup overwrites the pointer.
    emblem_release(&f->emblem);
    if (!emblem_find(w->owner_key, &f->emblem)) f->emblem = nullptr;
    for (int i = 0; i < SEVS_FRAME_PARTS; ++i) {
        if (kParts[i].intro)
            intro_loop(f->parts[i], SEVS_LAYOUT_FRAME, kParts[i].comp);
        else
            whole(f->parts[i], SEVS_LAYOUT_FRAME, kParts[i].comp);
    }
    // The ribbon effect waits paused and hidden until sevs_frame_award_ribbons is called with play
    // set.
    aet_obj_pause(&f->parts[1].obj);
    aet_obj_set_visible(&f->parts[1].obj, false);
    aet_obj_set_visible(&f->parts[6].obj, false);
    // The number goes through intptr_t, and sevs_speech_node casts it back the same way, so -1
    // survives the trip and is then clamped to entry 0.
    aet_node_set_callback("hukidasi_DM", &f->parts[7].obj, sevs_speech_node, uintptr_t(intptr_t(w->current_screen)));
    f->shown_screen = w->current_screen;
    // The ribbon slots get empty objects here; their compositions are chosen only when ribbons are
    // awarded.
    aet_obj_create_array(f->ribbons, SEVS_RIBBON_MARKS);
    for (AetSlot& r : f->ribbons) r.flags = 3;
    intro_loop(f->next, SEVS_LAYOUT_FRAME, "btn_next");
    intro_loop(f->black, SEVS_LAYOUT_FRAME, "btn_black");
    // Created only when absent, so a repeated setup keeps the region it already has.
    if (!f->next_region) touch_region_create(&f->next_region, SEVS_LAYOUT_FRAME, "t_01");
    f->enabled = 1;
    // Must follow the emblem lookup and the building of part 0: the plate picks its name nodes by
    // the emblem and binds everything to that part.
    sevs_plate_setup(w, &f->parts[0], f);
    if (!f->operator_region) touch_region_create(&f->operator_region, SEVS_LAYOUT_FRAME, "t_op");
}

void sevs_frame_update(SevsFrame* f, SevsWork* w) {
    if (!f || !w) return;
    const float step = frame_step_scale;
    // 5: the operator talks while a voice line plays.
    AetSlot& talk = f->parts[5];
    // Counts down in scaled frames and can end below zero, for example 0.5 minus 1 gives -0.5. The
    // tests below therefore ask for greater than 0, not for equality.
    if (w->talk_time > 0) w->talk_time -= step;
    if (state_of(talk) == 0 && w->talk_time > 0) {
        aet_obj_restart(&talk.obj);
        aet_obj_resume(&talk.obj);
        set_state(talk, 1);
    } else if (state_of(talk) == 1 && !(w->talk_time > 0)) {
        // Only paused, not freed; the next voice line restarts the same object from its beginning.
        aet_obj_pause(&talk.obj);
        set_state(talk, 0);
    }
    aet_obj_set_visible(&talk.obj, w->talk_time > 0);
    // 6: the operator reacts to a touch until the screen is through with the frame.
    AetSlot& touch = f->parts[6];
    if (!(f->flags & SEVS_F_ACCEPTED)) {
        // A touch during a running reaction has no effect, because the state returns to 0 only
        // when the animation has finished.
        if (state_of(touch) == 0 && pressed(f->operator_region)) {
            aet_obj_restart(&touch.obj);
            aet_obj_resume(&touch.obj);
            aet_obj_set_visible(&touch.obj, true);
            set_state(touch, 1);
        } else if (state_of(touch) == 1 && finished(touch)) {
            aet_obj_set_visible(&touch.obj, false);
            set_state(touch, 0);
        }
    }
    if (w->current_screen != f->shown_screen) {
        aet_node_set_callback("hukidasi_DM", &f->parts[7].obj, sevs_speech_node, uintptr_t(intptr_t(w->current_screen)));
        f->shown_screen = w->current_screen;
    }
    // The title is rebound only in an update where the screen reports a switch. Screen -1 is left
    // out because the lookup would clamp it and show the title of entry 0.
    if (w->switched && w->current_screen != -1)
        aet_node_set_callback("title_txt_DM", &f->parts[8].obj, sevs_title_sprite,
                              uintptr_t(sevs_title_sprite_of(w->current_screen)));
    for (AetSlot& p : f->parts)
        if ((p.flags & 2) && p.obj) aet_obj_update(p.obj);
    for (AetSlot& r : f->ribbons)
        if ((r.flags & 2) && r.obj) aet_obj_update(r.obj);

    // The next button.
    f->flags &= ~SEVS_F_PRESSED;
    // A request from the work data counts like a touch and passes the same gates. The press sets
    // INACTIVE below, so it cannot fire twice; this function never clears that bit, which is left
    // to the screen.
    if (f->enabled && !(f->flags & SEVS_F_INACTIVE) && (pressed(f->next_region) || w->next_requested))
        f->flags |= SEVS_F_PRESSED | SEVS_F_LATCHED;
    // Handled before the press, so when both fall into one update the button ends up leaving
    // rather than looping.
    if (f->flags & SEVS_F_START) {
        for (AetSlot* s : {&f->next, &f->black}) aet_obj_play_loop(&s->obj, "loop_st", "loop_end", "loop_st", "loop_end");
        f->flags &= ~SEVS_F_LATCHED;
    }
    if (f->flags & SEVS_F_PRESSED) {
        aet_obj_play_out(&f->next.obj, "loop_end", nullptr);
        f->flags |= SEVS_F_INACTIVE;
        se(kCuePressed);
    }
    // END is a one-time request: it is consumed here and leaves the button closed to touches.
    if (f->flags & SEVS_F_END) {
        aet_obj_play_out(&f->next.obj, "end", nullptr);
        f->flags &= ~SEVS_F_END;
        f->flags |= SEVS_F_INACTIVE;
    }
    // Recomputed in each update and judged before the button advances below, so an animation that
    // ends in this advance is reported by the next update.
    if (finished(f->next))
        f->flags |= SEVS_F_DONE;
    else
        f->flags &= ~SEVS_F_DONE;
    for (AetSlot* s : {&f->next, &f->black})
        if ((s->flags & 2) && s->obj) aet_obj_update(s->obj);
    // START lasts for a single update; left set, it would restart the loop each time.
    f->flags &= ~SEVS_F_START;
    w->frame_active = (f->flags & SEVS_F_ACCEPTED) ? 0 : 1;
}

void sevs_frame_draw(SevsFrame* f) {
    if (!f) return;
    auto draw = [](AetSlot& s) {
        if ((s.flags & AET_SLOT_DRAW) && s.obj && !s.obj->failed) aet_obj_draw(s.obj);
    };
    for (AetSlot& p : f->parts) draw(p);
    for (AetSlot& r : f->ribbons) draw(r);
    draw(f->next);
    // The overlay stays loaded and is shown or hidden by its alpha alone, so DIM takes effect at
    // the next draw.
    aet_obj_set_alpha(&f->black.obj, (f->flags & SEVS_F_DIM) ? 1.0f : 0.0f);
    draw(f->black);
    draw(f->black);
}

void sevs_frame_release(SevsFrame* f) {
    if (!f) return;
    aet_obj_free_array(f->parts, SEVS_FRAME_PARTS);
    aet_obj_free_array(f->ribbons, SEVS_RIBBON_MARKS);
    aet_obj_release(&f->next.obj);
    aet_obj_release(&f->black.obj);
    if (f->next_region) touch_region_destroy(&f->next_region);
    if (f->operator_region) touch_region_destroy(&f->operator_region);
    // Null pointers let a later setup create both regions again.
    f->next_region = f->operator_region = nullptr;
    emblem_release(&f->emblem);
}

void sevs_plate_setup(SevsWork* w, AetSlot* part0, SevsFrame* f) {
    if (!w || !part0 || !f || !has(*part0)) return;
    AetObj** o = &part0->obj;
    // Packs the low 16 bits of the key with style 6 above them: key 0x12 becomes 0x60012.
    // sevs_avatar_node takes it apart again.
    aet_node_set_callback("chara_DM", o, sevs_avatar_node, uintptr_t(uint32_t(w->owner_key) & 0xFFFF) | (uintptr_t(6) << 16));
    aet_node_set_callback("emblem_DM", o, sevs_emblem_node, uintptr_t(f));
    const PlayerData& pd = pdata_current();
    pdata_get_name(f->name, sizeof f->name);
    // The player data keeps the title string (its nickname) but no colour word: white.
    if (rslt_alias_markup(0xFFFFFFFFu, pd.nick, sizeof pd.nick, f->title, sizeof f->title) <= 0) f->title[0] = 0;
    // The name and title move to their second nodes when the emblem has an extra part.
    const bool second = emblem_has_extra_parts(f->emblem);
    // Both nodes of each pair are bound each time. The idle one gets a callback that draws
    // nothing, so text bound by an earlier setup cannot remain beside the new one.
    aet_node_set_callback(second ? "name2_DM" : "name_DM", o, rslt_cb_text, uintptr_t(f->name));
    aet_node_set_callback(second ? "name_DM" : "name2_DM", o, rslt_cb_nothing, 0);
    aet_node_set_callback(second ? "torina2_DM" : "torina_DM", o, rslt_cb_text, uintptr_t(f->title));
    aet_node_set_callback(second ? "torina_DM" : "torina2_DM", o, rslt_cb_nothing, 0);
    const PlayerStats& st = w->stats;
    aet_node_set_callback("sub_info02_DM", o, sevs_number_text,
                          uintptr_t(bytes::get_u32le(st.b + rsltstats::PLATE_VALUE)));
    aet_node_set_callback("cls_icon_DM", o, sevs_class_icon_node, uintptr_t(st.b[rsltstats::CLASS]));
    aet_node_set_callback("lv_DM", o, sevs_level_node, uintptr_t(bytes::get_u16le(st.b + rsltstats::LEVEL)));
    aet_node_set_callback("difficulty_DM", o, sevs_difficulty_node, uintptr_t(rslt_grade_band(st)));
    sevs_plate_set_scramble_rank(part0, st.b[rsltstats::SCRM_RANK], st.b[rsltstats::SCRM_RANK + 1]);
    aet_node_set_callback("ribbon_DM", o, sevs_ribbon_counts_node, uintptr_t(f));
}

void sevs_plate_set_scramble_rank(AetSlot* part0, uint16_t rank, uint16_t sub_rank) {
    if (!part0 || !has(*part0)) return;
    // Rank 5 with sub-rank 2 travels as 0x20005; the callback masks the low half to get 5.
    aet_node_set_callback("scrank_icon_DM", &part0->obj, sevs_rank_icon_node, uintptr_t(rank) | uintptr_t(sub_rank) << 16);
}

void sevs_frame_award_ribbons(const uint16_t counts[3], SevsFrame* f, bool play) {
    if (!counts || !f) return;
    // The plate's ribbon node holds a pointer to the frame, so the new counts show without binding
    // it again.
    std::memcpy(f->ribbon_counts, counts, sizeof f->ribbon_counts);
    // All marks stop first, since the new award may need fewer slots than the last one.
    for (AetSlot& r : f->ribbons) aet_obj_stop(&r.obj);
    const int c[3] = {counts[0], counts[1], counts[2]};
    RsltRibbonMark marks[RSLT_RIBBON_SLOTS];
    const int n = std::min(rslt_ribbon_marks(c, marks), SEVS_RIBBON_MARKS);
    int32_t origin[2] = {0, 0};
    aet_get_region(origin, SEVS_LAYOUT_FRAME, "t_ribbon", 0);
    for (int i = 0; i < n; ++i) {
        AetSlot& r = f->ribbons[i];
        aet_obj_setup_segment_loop(kRibbonLayout, AET_OBJ_LOOP | AET_OBJ_ANCHOR_CENTRE, &r.obj, marks[i].comp, nullptr,
                                   nullptr, nullptr, nullptr, kPrio);
        r.flags = 3;
        // Mark positions are offsets from the t_ribbon region: an origin of 100 and an offset of
        // 24 place the mark at 124.
        aet_obj_set_pos(&r.obj, float(origin[0]) + marks[i].x, float(origin[1]) + marks[i].y, 0.0f);
    }
    if (play) {
        // Rewound first, so a second award plays the effect from its start.
        aet_obj_rewind(f->parts[1].obj);
        aet_obj_resume(&f->parts[1].obj);
        aet_obj_set_visible(&f->parts[1].obj, true);
        se(kCueRibbons);
    }
}

// ---- node callbacks ----

bool sevs_speech_node(SprDraw* s, uintptr_t screen) {
    spr_draw_text(13, sevs_speech_text(int(intptr_t(screen))), s, 13.0f, 0xFF000000u, 0, 0);
    return true;
}

bool sevs_title_sprite(SprDraw* s, uintptr_t sprite) { return rslt_cb_sprite(s, sprite); }

bool sevs_avatar_node(SprDraw* s, uintptr_t value) {
    // The lookup hands out a reference that is released below, also when the avatar is not
    // composed yet and nothing is drawn.
    AvatarInst* a = avatar_find(int32_t(value & 0xFFFF));
    if (!a) return true;
    if (a->flags & AV_COMPOSED) {
        const uint32_t style = uint32_t(value >> 16);
        avatar_draw(a, s, style == 4 ? 64u : style == 6 ? 4u : 0x8000u);
    }
    avatar_release(&a);
    return true;
}

bool sevs_emblem_node(SprDraw* s, uintptr_t frame) {
    const SevsFrame* f = reinterpret_cast<const SevsFrame*>(frame);
    // Passes the address of the frame's pointer, not the emblem itself, so an emblem replaced
    // later is picked up.
    return f ? emblem_node_draw(s, uintptr_t(&f->emblem)) : true;
}

bool sevs_class_icon_node(SprDraw* s, uintptr_t cls) { return rslt_cb_class_icon(s, cls); }
bool sevs_level_node(SprDraw* s, uintptr_t level) { return rslt_cb_level(s, level); }
bool sevs_difficulty_node(SprDraw* s, uintptr_t band) { return rslt_cb_difficulty(s, band); }
// Narrowing to 32 bits before widening restores the sign: 0xFFFFFFFF arrives as -1.
bool sevs_number_text(SprDraw* s, uintptr_t value) { return rslt_cb_number(s, uintptr_t(intptr_t(int32_t(value)))); }

bool sevs_rank_icon_node(SprDraw* s, uintptr_t value) {
    spr_draw_rank_icon(s, int(value & 0xFFFF), false, true);
    return true;
}

bool sevs_rank_icon_plain_node(SprDraw* s, uintptr_t value) {
    spr_draw_rank_icon(s, int(value & 0xFFFF), true, false);
    return true;
}

bool sevs_ribbon_counts_node(SprDraw* s, uintptr_t frame) {
    const SevsFrame* f = reinterpret_cast<const SevsFrame*>(frame);
    if (!f) return true;
    float x = 0;
    // Draws from the last count to the first, each counter starting at the x the previous one
    // returned.
    for (int c = 2; c >= 0; --c) x = spr_draw_counter(c, s, f->ribbon_counts[c], x);
    return true;
}

bool sevs_event_name_or_icon(SprDraw* s, uintptr_t title) {
    const SevsEventTitle* t = reinterpret_cast<const SevsEventTitle*>(title);
    if (!t) return true;
    if (t->has_icon) {
        // Works on a copy, so the icon's flag and sprite do not change the caller's draw state.
        SprDraw d = *s;
        d.flags |= 64;
        d.sprite_id = uint32_t(t->icon);
        spr_draw(&d);
        return true;
    }
    return rslt_cb_text(s, uintptr_t(t->name));
}
