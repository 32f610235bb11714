/*
 * Builds sprite banks and layout layers in memory and puts a hand-set touch panel behind the 2D
 * layer's touch import. The panel is held by plain pointer, so it must be detached before it goes
 * away.
 */
#include "support/layout_art.h"

#include "ui2d/ui2d_imports.h"

#include <utility>

#include "render/spr_bank_parse.h"

SprWriteBank colour_cells_bank(const uint32_t* argb, const char* const* names, int count, const char* texture_name) {
    SprWriteBank b;
    const uint32_t w = 16u * uint32_t(count), h = 16;
    std::vector<uint32_t> px(size_t(w) * h);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) px[size_t(y) * w + x] = argb[x / 16];
    TexsetTexture t;
    t.levels.push_back(spr_rgba_level(w, h, px));
    b.textures.push_back(t);
    b.texture_names.push_back(texture_name);
    // Each sprite starts 4 pixels inside its 16 pixel cell, leaving a margin of its own colour
    // against filtering from the next cell. Sprite 2 covers x 36 to 43 of the cell 32 to 47.
    for (int c = 0; c < count; ++c) b.sprites.push_back({names[c], 0, float(16 * c) + 4, 4, 8, 8});
    return b;
}

AetWLayer layout_picture(const std::string& name, int item, float x, float y, float scale) {
    AetWLayer l;
    l.name = name;
    l.item = item;
    l.end = 120;
    l.keys.pos_x = AetWTrack::constant(x);
    l.keys.pos_y = AetWTrack::constant(y);
    l.keys.scale_x = AetWTrack::constant(scale);
    l.keys.scale_y = AetWTrack::constant(scale);
    return l;
}

AetWLayer layout_comp(const std::string& name, int item, std::vector<AetWMarker> markers) {
    AetWLayer l;
    l.name = name;
    // Kind 3 marks a composition; layout_picture keeps the default kind.
    l.kind = 3;
    l.item = item;
    l.end = 120;
    l.markers = std::move(markers);
    return l;
}

namespace {
// One panel at a time: attaching a second replaces the first.
const TestTouchPanel* g_attached = nullptr;
bool attached_state(TouchDeviceState& out) {
    // With no panel attached, out is left untouched.
    if (!g_attached) return false;
    out = g_attached->now;
    return true;
}
}  // namespace

void TestTouchPanel::attach() {
    g_attached = this;
    ui2d_imports().touch_state = attached_state;
}

void TestTouchPanel::detach() {
    g_attached = nullptr;
    ui2d_imports().touch_state = ui2d_imports_defaults().touch_state;
}
