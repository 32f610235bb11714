// The caption part: everything is decided at init; exec only advances the layouts, the
// seed boxes' countdowns (each box starts once) and the one-shot sortie voice.
#include "attract/as_caption.h"

#include <cstdio>
#include <new>

#include "attract/as_result.h"
#include "attract/as_work.h"
#include "attract/rank_view.h"
#include "base/heap.h"
#include "core/frametiming.h"
#include "core/gameflow.h"
#include "core/gamerule.h"
#include "hud/overlay_entries.h"
#include "ui2d/txt.h"
#include "render/spr.h"
#include "sound/snd_state.h"
#include "sound/sound.h"
#include "sound/stream.h"
#include "ui2d/aet_obj.h"
#include "ui2d/spr_text.h"
#include "render/spr_queue.h"
#include <algorithm>
#include <string>

namespace {

// Shows the captions of a scene, a row of seed boxes and one voice line. Init gathers the game
// state into CaptionInputs, lets caption_plan choose the compositions, and binds their text nodes
// to callbacks; exec and draw then work from the block alone. The text callback receives just a
// number, so it finds its inputs through g_live, which init sets and exit clears. The inputs have
// to be filled before the captions and the voice line are chosen from them.
constexpr uint32_t kLayout = 0x20041;
const AsCaptionBlock* g_live = nullptr;  // the block whose captions are on screen

AsCaptionBlock* block(AutoSceneWork* w) { return w ? static_cast<AsCaptionBlock*>(w->part_block) : nullptr; }

// Countdowns go down in whole frames: a scale of 2.5 counts 2, and a scale of zero or less counts
// 1.
int frames_now() { return frame_step_scale > 0 ? int(frame_step_scale) : 1; }

// Play type 6 with an event code needs 2 or 5 above the code's low 12 bits: 0x2001 passes, 0x3001
// does not. Without a rule the flags read as 0, the 0x4000 bit is missing and no row is shown.
bool row_allowed() {
    const GameFlowState& g = game_flow();
    const int sub = g.event_code >> 12;
    if (g.play_type == 6 && g.event_code != 0 && sub != 2 && sub != 5) return false;
    if (g.flags & 0x80004100u) return false;
    const uint32_t rf = g.rule ? g.rule->flags : 0;
    return !(rf & 0x8) && (rf & 0x4000);
}

void setup_boxes(AsCaptionBlock* b) {
    if (!row_allowed()) return;
    SeedBoxEntry list[CAPTION_BOXES];
    const int got = seedbox_read(list, CAPTION_BOXES);
    // A negative result counts as no boxes, and the upper bound keeps the loop inside boxes.
    const int n = got < 0 ? 0 : got > CAPTION_BOXES ? CAPTION_BOXES : got;  // ten boxes at most
    b->box_count = n;
    for (int i = 0; i < n; ++i) {
        AsCaptionBox& box = b->boxes[i];
        char comp[16], marker[8];
        // The composition follows the box's kind and the marker its place in the row: kind 2 in
        // the first place gives "sb_box03" at "01".
        std::snprintf(comp, sizeof comp, "sb_box%02d", list[i].new_kind + 1);
        std::snprintf(marker, sizeof marker, "%02d", i + 1);
        aet_obj_setup_segment(kLayout, 0, &box.obj, comp, nullptr, marker, 23.0f);
        // The box stays paused until its countdown in as_caption_exec runs out.
        if (box.obj) box.obj->flags |= AET_OBJ_LOOP | AET_OBJ_PAUSED;
        box.x = float(caption_box_x(i, n));
        aet_obj_set_pos(&box.obj, box.x, 0, 0);
        box.countdown = caption_box_countdown(i, n);
        box.state = 0;
    }
}

void fill_inputs(CaptionInputs* in) {
    const GameFlowState& g = game_flow();
    in->play_type = g.play_type;
    in->flow_flags = g.flags;
    in->flow_flags2 = g.flags2;
    in->event_code = g.event_code;
    in->solo = (g.flags & 0x40u) != 0;
    // Without a rule these fields keep the values the block was constructed with.
    if (g.rule) {
        in->battle_kind = g.rule->battle_kind;
        in->rule_flags = g.rule->flags;
        in->rule_flags2 = g.rule->flags2;
        in->stage_id = g.rule->stage;
        in->plant_damage = g.rule->cp_conquest_damage;
        in->union_level = g.rule->difficulty;  // the co-operative difficulty is the union level
        in->interceptions = g.rule->interceptions;
        in->rule_mode = g.rule->map_sel_mode;  // the rule's mode word
        in->cpu_setting_zero = g.rule->max_bot == 0;  // no computer-driven robots allowed
    }
    caption_read_inputs(in);
}

void setup_captions(AsCaptionBlock* b) {
    CaptionPlan plan;
    caption_plan(b->inputs, &plan);
    int line = 0;
    // Empty lines are skipped and the rest move up, so the numbered ticket nodes fill without
    // gaps. At most 8 tickets are looked at, and a long line is cut to its buffer.
    for (int i = 0; i < b->inputs.tickets && i < 8 && line < CAPTION_TICKETS; ++i) {
        const std::string t = caption_ticket_line(b->inputs, b->inputs.ticket[i]);
        if (!t.empty()) std::snprintf(b->ticket_lines[line++], sizeof b->ticket_lines[0], "%s", t.c_str());
    }
    for (int c = 0; c < CAPTION_SLOTS; ++c) {
        const CaptionShow& s = plan.caption[c];
        if (!s.shown) continue;
        AetObj** slot = &b->captions[c];
        if (!aet_obj_setup_comp(s.layout, s.looped ? uint32_t(AET_OBJ_LOOP) : 0u, slot, s.comp.c_str(), 23.0f) || (*slot)->failed)
            continue;  // a missing composition leaves the slot empty
        if (!s.hold.empty()) {
            // Holds the caption still on one marker; a range given as well replaces this segment
            // on the next line.
            aet_obj_set_segment(slot, nullptr, s.hold.c_str());
            (*slot)->flags |= AET_OBJ_LOOP | AET_OBJ_PAUSED;
        }
        if (!s.range.empty()) aet_obj_set_segment(slot, nullptr, s.range.c_str());
        for (int t = 0; t < s.text_count; ++t) {
            const CaptionTextNode& n = s.texts[t];
            // A kind of 0 or more selects a text of as_caption_text; otherwise line picks a ticket
            // line, counted from 1.
            if (n.kind >= 0) {
                aet_node_set_callback(n.node, slot, as_caption_text, uintptr_t(n.kind));
            } else if (n.line >= 1 && n.line <= CAPTION_TICKETS) {
                char node[16];
                std::snprintf(node, sizeof node, "ticket%02d_DM", n.line);
                // The node keeps the address of the line, so the text must stay in the block for
                // as long as the layout is drawn.
                aet_node_set_callback(node, slot, aet_node_text_callback, uintptr_t(b->ticket_lines[n.line - 1]));
            }
        }
        for (int k = 0; k < s.node_count; ++k) aet_node_set_visible_by_name(s.nodes_shown[k].c_str(), slot, true);
        if (s.sb_node) aet_node_set_segment(slot, "SB", nullptr, "loop_st", "loop_st", "loop_end");
    }
    for (int i = 0; i < plan.cue_count; ++i)
        if (snd_se_request_delayed(plan.cues[i].cue, plan.cues[i].frames)) ++b->cues_scheduled;
}

// Null or empty text draws nothing and still returns true, so callers can pass a failed lookup
// straight in.
bool draw_plain(SprDraw* s, const char* text, int font, float size, uint32_t colour, uint32_t align) {
    if (s && text && text[0]) spr_draw_text(font, text, s, size, colour, align, 0);
    return true;
}

// The stage's display name, then its icons one after another to its right, each centred on
// the name's height and 2 units lower.
bool draw_subtitle(SprDraw* s, const CaptionInputs& in) {
    const char* name = caption_stage_name();
    if (!s || !name || !name[0]) return true;
    spr_draw_text(10, name, s, 18.0f, 0xFFFFFFFFu, 0, 0);
    uint32_t icons[3];
    const int n = caption_subtitle_icons(in, icons);
    if (n == 0) return true;
    // Repeats the font and size the name was drawn with; with other settings the measured width
    // would not match and the icons would overlap the name or stand apart from it.
    txt_reset(10);
    txt_set_spacing(0.0f, 2.0f);
    txt_set_size(18.0f, 18.0f);
    txt_set_scale(1.0f, 1.0f);
    int32_t r[4] = {};
    txt_measure(r, name);
    const float name_w = float(r[2] - r[0]), name_h = float(r[3] - r[1]);
    // The first icon starts 1 unit after the name; the others follow without a gap.
    float x = name_w + 1.0f;
    for (int i = 0; i < n; ++i) {
        const float w = float(std::max(0, spr_get_width(icons[i]))), h = float(std::max(0, spr_get_height(icons[i])));
        // For a name 18 high and an icon 14 high the offset is (18 - 14) * 0.5 + 2 = 4.
        SprDraw d = spr_draw_moved(s, x, (name_h - h) * 0.5f + 2.0f);
        // The copy brings along the alignment of the node's draw, so the old bits must go before
        // the new one is set.
        d.flags &= ~uint32_t(SPR_ALIGN_LT | SPR_ALIGN_CT | SPR_ALIGN_RT | SPR_ALIGN_LC | SPR_ALIGN_CC | SPR_ALIGN_RC |
                             SPR_ALIGN_LB | SPR_ALIGN_CB | SPR_ALIGN_RB | SPR_RECT_BOUND);
        d.flags |= SPR_ALIGN_LT;  // placed by the top-left corner
        d.sprite_id = icons[i];
        // The texture and link were copied from the node's draw as well; clearing them leaves an
        // icon chosen by sprite_id alone and not chained to another draw.
        d.texture = nullptr;
        d.next = nullptr;
        spr_draw(&d);
        x += w;
    }
    return true;
}

// Takes its style from the node being drawn, so it works just from inside a node callback; without
// a current node nothing is drawn.
bool draw_node_text(SprDraw* s, const char* text) {
    AetNode* n = aet_current_node();
    if (s && n && text && text[0]) aet_node_draw_text(&n->params, text, s);
    return true;
}

}  // namespace

const AsCaptionBlock* caption_live_block() { return g_live; }

// Reached through the node callbacks bound in setup_captions. All paths return true, including
// those that find nothing to draw, such as a call after the live block has gone.
bool as_caption_text(SprDraw* s, uintptr_t kind_value) {
    const AsCaptionBlock* b = g_live;
    const int kind = int(kind_value);
    if (!b || !s || kind < 0 || kind > 30) return true;
    const CaptionInputs& in = b->inputs;
    // The text layer starts from font 10 with no character spacing and line spacing 2.
    txt_reset(10);
    txt_set_spacing(0.0f, 2.0f);
    if (kind <= 6) return draw_plain(s, caption_mission_text(in, kind), -1, 13.0f, 0xFFFFFFFFu, 9);
    switch (kind) {
    case 7:
    case 9: {
        const int32_t id = caption_event_id(in);
        // An id of 0 means no event, and the null text then draws nothing.
        return draw_plain(s, id ? caption_event_text(id, true) : nullptr, -1, 13.0f, 0xFFFFFFFFu, 9);
    }
    case 8: {
        const int32_t id = caption_coop(in) ? caption_union_event_id(in) : caption_event_id(in);
        return draw_node_text(s, id ? caption_event_text(id, false) : nullptr);
    }
    case 11:
    case 12: return draw_plain(s, "作戦目的：連合軍コアの防衛\n敵ＣＰＵ軍と戦う特殊戦です\n", -1, 13.0f, 0xFFFFFFFFu, 1);
    case 13: return draw_subtitle(s, in);
    case 14:
    case 15:
    case 16: {
        const std::string t = caption_task_text(in.mission_id, in.tasks[kind - 14]);
        return draw_plain(s, t.c_str(), 11, 20.0f, 0xFF000000u, 0);
    }
    case 17:
    case 18: {
        char t[8];
        // Minutes and seconds are separate nodes: a mission time of 125 gives "02" for kind 17 and
        // "05" for kind 18.
        std::snprintf(t, sizeof t, "%02d", kind == 17 ? in.mission_time / 60 : in.mission_time % 60);
        return draw_node_text(s, t);
    }
    case 29: {
        char t[16];
        // Capped at 99, which keeps the number to two digits.
        std::snprintf(t, sizeof t, "%d", std::min<int>(in.interceptions, 99));
        return draw_node_text(s, t);
    }
    case 30: {
        const char* title = caption_music_title();
        if (!title || !title[0]) return true;
        char t[160];
        std::snprintf(t, sizeof t, "♪ %s", title);
        return draw_node_text(s, t);
    }
    default: break;
    }
    if (kind >= 19 && kind <= 23) {
        // Kinds 19 to 23 and 24 to 28 map to the same indices 0 to 4, so a name and its chance
        // word belong to the same happening. Indices beyond the count draw nothing.
        const int h = kind - 19;
        return h < in.happenings ? draw_node_text(s, in.happening[h].name) : true;
    }
    if (kind >= 24 && kind <= 28) {
        const int h = kind - 24;
        return h < in.happenings ? draw_node_text(s, caption_chance_word(in.happening[h].probability)) : true;
    }
    if (kind == 10) {
        // The event's title sprite, drawn as it is; nothing without one.
        const int32_t id = caption_coop(in) ? caption_union_event_id(in) : caption_event_id(in);
        // The range test precedes the cast to 16 bits, which would otherwise turn 0x10001 into
        // event 1.
        const int32_t sprite = (id > 0 && id <= 0xFFFF) ? rank_event_title_sprite(uint16_t(id)) : -1;
        if (sprite < 0) return true;
        SprDraw d = *s;
        d.sprite_id = uint32_t(sprite);
        d.flags |= 0x40;
        spr_draw(&d);
    }
    return true;
}

namespace {
// Unless sound requests are blocked this frame or the line has no voice, on a free stream
// player at the voice level.
void play_sortie_voice(AsCaptionBlock* b) {
    const CaptionLine line = caption_sortie_line(b->inputs);
    char text[128] = {};
    int32_t voice = -1;
    // Recorded before the checks, so the chosen line is known even when no voice is played.
    b->voice_line = line;
    if (!cabinet_message_line(line.kind, line.id, text, int(sizeof text), &voice) || voice < 0) return;
    // A blocked voice is dropped and not put off, because as_caption_exec has already set
    // voice_done.
    if (snd_state().flags & SND_ST_BLOCKED) return;
    b->voice_slot = adx_play_voice(voice, -1, false);
    if (b->voice_slot >= 0) adx_set_player_volume(b->voice_slot, snd_voice_factor());
}

// While a bonus chance is present the overlay's first two message entries show the bonus
// notice (display mode 13) from its start, one more time on every call.
void bonus_notice(const CaptionInputs& in) {
    if (!caption_bonus(in, 0, false) && !caption_bonus(in, 1, false) && !caption_bonus(in, 2, false) &&
        !caption_bonus(in, 3, false))
        return;
    for (int e = 0; e < 2; ++e) {
        InfoMessageEntry* entry = info_overlay_entry(e);
        if (!entry) return;
        InfoMessageRecord& r = entry->rec[3];
        r.display_mode = 13;
        r.phase = 0;
        if (r.counter > 0) {
            // Keeps the counter one ahead of aux_counter: with aux_counter at 2 it becomes 3 on
            // each call and does not grow further by itself.
            r.counter = r.aux_counter + 1;
        } else {
            r.aux_counter = 0;
            r.counter = 1;
        }
    }
}
}  // namespace


// The last box starts first and the others follow 28 frames apart, from right to left. With three
// boxes the countdowns are 58, 30 and 2; the last box has 2 for any n.
int32_t caption_box_countdown(int i, int n) { return 28 * n - 26 - 28 * i; }
// The row grows to the left from 0: three boxes stand at -86, -43 and 0.
int32_t caption_box_x(int i, int n) { return 43 * (i + 1 - n); }

void as_caption_init(AutoSceneWork* w) {
    if (!w) return;
    void* p = mem_calloc_tagged(1, sizeof(AsCaptionBlock), make_tag("ASSB"));
    if (!p) return;
    if (w->part_block) {
        // Cleared before the free, so the text callback cannot reach the old block.
        if (g_live == w->part_block) g_live = nullptr;
        mem_free(w->part_block);
    }
    w->part_block = p;
    auto* b = new (p) AsCaptionBlock();
    // One second in co-operative battles, three otherwise: 60 or 180 frames at 60 a second.
    b->voice_countdown = int(nominal_fps) * (is_coop_battle() ? 1 : 3);
    fill_inputs(&b->inputs);
    // Set before the captions are built, so the callbacks bound there have their inputs from the
    // first draw.
    g_live = b;
    setup_captions(b);
    setup_boxes(b);
}

void as_caption_exec(AutoSceneWork* w) {
    AsCaptionBlock* b = block(w);
    if (!b) return;
    const int step = frames_now();
    for (AetObj* c : b->captions)
        if (c) aet_obj_update(c);
    for (int i = 0; i < b->box_count; ++i) {
        AsCaptionBox& box = b->boxes[i];
        if (box.state == 0) {
            // A box without a layout still counts down and requests its sound; just the layout
            // calls are passed over.
            box.countdown -= step;
            if (box.countdown < 1) {
                if (box.obj) box.obj->flags &= ~AET_OBJ_PAUSED;
                aet_node_set_visible_by_name("moto", &box.obj, true);
                snd_se_request_delayed(67245, 240);
                // Leaves state 0 for good, so neither the start nor the sound request is repeated.
                box.state = 1;
            }
        }
        if (box.obj) aet_obj_update(box.obj);
    }
    if (!b->voice_done && b->voice_countdown > 0) {
        b->voice_countdown -= step;
        if (b->voice_countdown <= 0) {
            // Set before the attempt, so the voice is tried once whatever comes of it.
            b->voice_done = 1;
            play_sortie_voice(b);
        }
    }
    bonus_notice(b->inputs);
}

void as_caption_draw(AutoSceneWork* w) {
    AsCaptionBlock* b = block(w);
    if (!b) return;
    // Slot 21 is held back and drawn after the boxes, which puts it on top of them.
    for (int c = 0; c < CAPTION_SLOTS; ++c)
        if (c != 21 && b->captions[c]) aet_obj_draw(b->captions[c]);
    for (int i = 0; i < b->box_count; ++i)
        if (b->boxes[i].obj) aet_obj_draw(b->boxes[i].obj);
    if (b->captions[21]) aet_obj_draw(b->captions[21]);
}

// Releases the layouts but leaves the block in part_block; as_caption_init frees it if the part
// starts again on the same work.
void as_caption_exit(AutoSceneWork* w) {
    AsCaptionBlock* b = block(w);
    if (!b) return;
    for (AetObj*& c : b->captions) aet_obj_release(&c);
    for (AsCaptionBox& box : b->boxes) aet_obj_release(&box.obj);
    adx_stop_voices();
    // Another block may have become the live one by now, and that one must stay.
    if (g_live == b) g_live = nullptr;
}

void caption_install_parts() {
    autoscene_install_part_group(3, as_caption_init, as_caption_exec, as_caption_draw, as_caption_exit);
}
