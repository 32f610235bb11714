// The watch view's drawing (height scale, buttons) and its per-stage camera paths.
#include <cstring>

#include "ui2d/txt.h"
#include "testmenu/watch_view.h"
#include "render/spr_queue.h"
#include "ui2d/touch.h"

namespace {

// Draws the watch view's touch buttons as boxes with centred text, draws the height scale, and
// looks up a stage's camera paths. The button pass takes mode, flags, region state and panel
// offset from the shared work and changes none of it. box() and label() receive the same shifted
// x, so a button's text moves with its box.
constexpr uint32_t kBoxSprite = 0x202C4;
constexpr uint32_t kSelected = 0x2, kPanelOpen = 0x4, kRegionHeld = 0x20;

void box(const WatchButton& b, float x, uint32_t alpha) {
    SprDraw r;
    spr_draw_init(&r);
    r.sprite_id = kBoxSprite;
    r.pos[0] = x;
    r.pos[1] = b.y;
    r.scale[0] = b.width;
    r.scale[1] = b.height;
    r.color = alpha << 24 | 0xFFFFFFu;
    r.flags |= 0x1800;
    spr_draw(&r);
}

void label(const WatchButton& b, float x, float size, uint32_t colour, float alpha) {
    txt_reset(11);
    txt_set_size(size, size);
    txt_set_color(colour);
    txt_set_alpha(alpha);
    txt_set_flags(TXT_CENTRE | TXT_MIDDLE);
    txt_locate(x + b.width * 0.5f, b.y + b.height * 0.5f);
    txt_print(b.label);
}

// Stage 4's three paths: a pan on the spot, a slow dolly in, a track sideways. Our other
// stages have none yet, so their first entry carries marker -1.
const WatchStageCamera kStage4[3] = {
    {{-82.48f, 32.25f, 338.4f}, {-0.57f, -0.51f, 0}, {-82.48f, 32.25f, 338.4f}, {-0.57f, -0.19f, 0}, 0},
    {{120.0f, 55.0f, 300.0f}, {-0.35f, 0.6f, 0}, {100.0f, 48.0f, 280.0f}, {-0.3f, 0.6f, 0}, 1},
    {{307.83f, 70.98f, 255.93f}, {-0.43f, -0.08f, 0}, {329.54f, 70.98f, 257.71f}, {-0.43f, -0.08f, 0}, 2},
};

}  // namespace

const WatchStageCamera* watch_stage_cameras(int stage, int* count) {
    stage = stage < 0 ? 0 : stage >= WATCH_STAGES ? WATCH_STAGES - 1 : stage;
    if (stage == 4) {
        if (count) *count = 3;
        return kStage4;
    }
    // Null goes with count 0, so a caller must test for it before reading a first entry.
    if (count) *count = 0;
    return nullptr;
}

void watch_view_draw_scale() {
    txt_reset(11);
    txt_locate(1, 96);
    txt_print("[+]");
    // Seventeen marks, 128 to 384 in steps of 16, cover the knob range that watch_knob_height()
    // takes.
    for (int y = 128; y <= 384; y += 16) {
        txt_locate(1, float(y - 3));
        txt_print(" - ");
    }
    txt_locate(1, 416);
    txt_print("[-]");
}

void watch_view_buttons_draw(WatchViewWork* w) {
    if (!w->regions_created) return;
    for (int i = 0; i < WATCH_BUTTONS; ++i) {
        const WatchButton& b = w->buttons[i];
        if (!b.enabled) continue;
        // Buttons from 11 on slide left with the panel: at panel_offset 80, one with x 700 is
        // drawn at 620.
        const float x = i >= 11 ? b.x - w->panel_offset : b.x;
        if (i == 6) {
            // 0.5f * 255 is 127.5, cut to 127, the alpha of the other boxes; outside mode 1 or
            // during a flight it is 0.
            box(b, x, w->mode == 1 && !w->flying ? uint32_t(0.5f * 255) : 0);
            continue;
        }
        box(b, x, 127);
        if (!b.label[0]) continue;
        if (i <= 2) {
            label(b, x, 16, 0xFFFFFFFFu, 0.5f);
        } else if (i <= 5) {
            // Buttons 3 to 5 stand for modes 0 to 2, so mode 1 colours button 4.
            label(b, x, 16, i == w->mode + 3 ? 0xFFFF0000u : 0xFFFFFFFFu, 1);
        } else {
            uint32_t c = (b.flags & kSelected) ? 0xFFFF0000u : 0xFFFFFFFFu;
            // This and the next test come after the selected colour and therefore override it.
            if (i == 10 && (b.flags & kPanelOpen)) c = 0xFFFFFF00u;
            if (i == 11 && b.region && (b.region->state & kRegionHeld)) c = 0xFFFFFF00u;
            label(b, x, 12, c, 1);
        }
    }
}
