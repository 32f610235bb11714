// The caption part: everything is decided at init; exec only advances the layouts, the
// seed boxes' countdowns (each box starts once) and the one-shot sortie voice.
#include "attract/as_caption.h"

#include <cstdio>
#include <new>

#include "attract/as_result.h"
#include "attract/as_work.h"
#include "base/heap.h"
#include "core/frametiming.h"
#include "core/gameflow.h"
#include "sound/sound.h"
#include "ui2d/aet_obj.h"

namespace {

constexpr uint32_t kLayout = 0x20041;
CaptionLinks g_links;

AsCaptionBlock* block(AutoSceneWork* w) { return w ? static_cast<AsCaptionBlock*>(w->part_block) : nullptr; }

int frames_now() { return frame_step_scale > 0 ? int(frame_step_scale) : 1; }

bool row_allowed() {
    const GameFlowState& g = game_flow();
    const int sub = g.event_code >> 12;
    if (g.play_type == 6 && g.event_code != 0 && sub != 2 && sub != 5) return false;
    if (g.flags & 0x80004100u) return false;
    const uint32_t rf = g_links.rule_flags ? g_links.rule_flags() : 0;
    return !(rf & 0x8) && (rf & 0x4000);
}

void setup_boxes(AsCaptionBlock* b) {
    if (!row_allowed() || !g_links.seed_boxes) return;
    SeedBoxEntry list[CAPTION_BOXES];
    const int got = g_links.seed_boxes(list, CAPTION_BOXES);
    const int n = got < 0 ? 0 : got > CAPTION_BOXES ? CAPTION_BOXES : got;  // ten boxes at most
    b->box_count = n;
    for (int i = 0; i < n; ++i) {
        AsCaptionBox& box = b->boxes[i];
        char comp[16], marker[8];
        std::snprintf(comp, sizeof comp, "sb_box%02d", list[i].new_kind + 1);
        std::snprintf(marker, sizeof marker, "%02d", i + 1);
        aet_obj_setup_segment(kLayout, 0, &box.obj, comp, nullptr, marker, 23.0f);
        if (box.obj) box.obj->flags |= AET_OBJ_LOOP | AET_OBJ_PAUSED;
        box.x = float(caption_box_x(i, n));
        aet_obj_set_pos(&box.obj, box.x, 0, 0);
        box.countdown = caption_box_countdown(i, n);
        box.state = 0;
    }
}

}  // namespace

void caption_set_links(const CaptionLinks& links) { g_links = links; }

int32_t caption_box_countdown(int i, int n) { return 28 * n - 26 - 28 * i; }
int32_t caption_box_x(int i, int n) { return 43 * (i + 1 - n); }

void as_caption_init(AutoSceneWork* w) {
    if (!w) return;
    void* p = mem_calloc_tagged(1, sizeof(AsCaptionBlock), make_tag("ASSB"));
    if (!p) return;
    if (w->part_block) mem_free(w->part_block);
    w->part_block = p;
    auto* b = new (p) AsCaptionBlock();
    b->voice_countdown = int(nominal_fps) * (is_coop_battle() ? 1 : 3);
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
            box.countdown -= step;
            if (box.countdown < 1) {
                if (box.obj) box.obj->flags &= ~AET_OBJ_PAUSED;
                aet_node_set_visible_by_name("moto", &box.obj, true);
                snd_se_request_delayed(67245, 240);
                box.state = 1;
            }
        }
        if (box.obj) aet_obj_update(box.obj);
    }
    if (!b->voice_done && b->voice_countdown > 0) {
        b->voice_countdown -= step;
        if (b->voice_countdown <= 0) {
            b->voice_done = 1;
            if (g_links.sortie_voice) g_links.sortie_voice();
        }
    }
}

void as_caption_draw(AutoSceneWork* w) {
    AsCaptionBlock* b = block(w);
    if (!b) return;
    for (int c = 0; c < CAPTION_SLOTS; ++c)
        if (c != 21 && b->captions[c]) aet_obj_draw(b->captions[c]);
    for (int i = 0; i < b->box_count; ++i)
        if (b->boxes[i].obj) aet_obj_draw(b->boxes[i].obj);
    if (b->captions[21]) aet_obj_draw(b->captions[21]);
}

void as_caption_exit(AutoSceneWork* w) {
    AsCaptionBlock* b = block(w);
    if (!b) return;
    for (AetObj*& c : b->captions) aet_obj_release(&c);
    for (AsCaptionBox& box : b->boxes) aet_obj_release(&box.obj);
}

void caption_install_parts() {
    autoscene_install_part_group(3, as_caption_init, as_caption_exec, as_caption_draw, as_caption_exit);
}
