// Layout bank writer: records are placed first and their offsets patched as their
// contents are appended.
#include "ui2d/aet_write.h"

#include <cstdio>

#include "base/bytes.h"

using namespace bytes;

namespace {
// Turns a plain description of scenes into one little-endian byte buffer in which records refer to
// each other by byte offset from its start. aet_write reserves a zero-filled record or array,
// appends its names, nested arrays and key data behind it, then writes their offsets back, so a
// field left alone stays zero. Offsets are passed around instead of addresses because an append
// may reallocate the buffer. The remaining functions only build or adjust the description: demo
// scenes, bank padding, text ordering, the scene builder and stretching.
struct Out {
    std::vector<uint8_t> b;
    // Does no alignment of its own: the sizes passed here are multiples of 4 and str pads to 4, so
    // records stay 4-byte aligned as long as both hold.
    uint32_t reserve(size_t n) {
        const uint32_t at = uint32_t(b.size());
        b.resize(b.size() + n, 0);
        return at;
    }
    void u32(uint32_t at, uint32_t v) { put_u32le(b.data() + at, v); }
    void f32(uint32_t at, float v) { put_f32le(b.data() + at, v); }
    // Equal strings are written again each time, not shared. "disc" takes 4 bytes and a
    // terminator, padded to 8; an empty string takes 4 zero bytes and still has a nonzero offset.
    uint32_t str(const std::string& s) {
        const uint32_t at = uint32_t(b.size());
        b.insert(b.end(), s.begin(), s.end());
        b.push_back(0);
        while (b.size() % 4) b.push_back(0);
        return at;
    }
    // Fills the 8-byte slot at `at`, key count then data offset, which must already be reserved.
    // Without keys the slot stays zero, and aet_track_eval gives 0 for a count of 0.
    void track(uint32_t at, const AetWTrack& t) {
        const size_t k = t.keys.size();
        if (k == 0) return;
        if (k == 1) {
            const uint32_t d = reserve(4);
            f32(d, t.keys[0]);
            u32(at, 1);
            u32(at + 4, d);
            return;
        }
        // Floats beyond the last whole triple are dropped. A keyed track needs at least two
        // triples, since a count of 1 is read back as a bare constant.
        const uint32_t n = uint32_t(k / 3);
        const uint32_t d = reserve(12 * size_t(n));
        // Splits the triples into the layout aet_track_eval expects: all times, then (value,
        // tangent) pairs. {0, -128, 0, 30, 256, 0} is stored as 0, 30, -128, 0, 256, 0.
        for (uint32_t i = 0; i < n; ++i) {
            f32(d + 4 * i, t.keys[3 * i]);
            f32(d + 4 * n + 8 * i, t.keys[3 * i + 1]);
            f32(d + 4 * n + 8 * i + 4, t.keys[3 * i + 2]);
        }
        u32(at, n);
        u32(at + 4, d);
    }
};
}  // namespace

std::vector<uint8_t> aet_write(const std::vector<AetWScene>& scenes) {
    Out o;
    // The extra word stays zero and ends the list: two scenes reserve 12 bytes, and the third word
    // is 0.
    const uint32_t list = o.reserve(4 * (scenes.size() + 1));
    for (size_t si = 0; si < scenes.size(); ++si) {
        const AetWScene& s = scenes[si];
        const uint32_t sc = o.reserve(56);
        o.u32(list + 4 * uint32_t(si), sc);
        // str runs before u32 takes b.data(), so the patch lands in the buffer as it is after any
        // reallocation.
        o.u32(sc, o.str(s.name));
        o.f32(sc + 4, s.start);
        o.f32(sc + 8, s.end);
        o.f32(sc + 12, s.rate);
        o.u32(sc + 0x14, uint32_t(s.width));
        o.u32(sc + 0x18, uint32_t(s.height));
        // The three arrays are placed before any contents because layers refer to their entries by
        // computed offset, and may name a composition whose own layers are not written yet. An
        // empty array gets offset 0.
        const uint32_t comps = s.comps.empty() ? 0 : o.reserve(8 * s.comps.size());
        const uint32_t pics = s.pictures.empty() ? 0 : o.reserve(20 * s.pictures.size());
        const uint32_t snds = s.sounds.empty() ? 0 : o.reserve(8 * s.sounds.size());
        o.u32(sc + 0x20, uint32_t(s.comps.size()));
        o.u32(sc + 0x24, comps);
        o.u32(sc + 0x28, uint32_t(s.pictures.size()));
        o.u32(sc + 0x2c, pics);
        o.u32(sc + 0x30, uint32_t(s.sounds.size()));
        o.u32(sc + 0x34, snds);
        for (size_t i = 0; i < s.pictures.size(); ++i) {
            const AetWPicture& p = s.pictures[i];
            const uint32_t at = pics + 20 * uint32_t(i);
            put_u16le(o.b.data() + at + 4, p.width);
            put_u16le(o.b.data() + at + 6, p.height);
            o.f32(at + 8, p.rate);
            o.u32(at + 12, uint32_t(p.sources.size()));
            // A picture without sources keeps a count and source offset of 0.
            if (p.sources.empty()) continue;
            const uint32_t src = o.reserve(8 * p.sources.size());
            o.u32(at + 16, src);
            for (size_t k = 0; k < p.sources.size(); ++k) {
                o.u32(src + 8 * uint32_t(k), o.str(p.sources[k]));
                o.u32(src + 8 * uint32_t(k) + 4, 0xFFFFFFFFu);
            }
        }
        for (size_t i = 0; i < s.sounds.size(); ++i) {
            o.u32(snds + 8 * uint32_t(i), o.str(s.sounds[i]));
            o.u32(snds + 8 * uint32_t(i) + 4, 0xFFFFFFFFu);
        }
        for (size_t ci = 0; ci < s.comps.size(); ++ci) {
            const AetWComp& c = s.comps[ci];
            const uint32_t cat = comps + 8 * uint32_t(ci);
            o.u32(cat, uint32_t(c.layers.size()));
            if (c.layers.empty()) continue;
            // A composition's layers lie in one block, so a parent's offset follows from its index
            // even when the parent is written later.
            const uint32_t arr = o.reserve(52 * c.layers.size());
            o.u32(cat + 4, arr);
            for (size_t li = 0; li < c.layers.size(); ++li) {
                const AetWLayer& l = c.layers[li];
                const uint32_t L = arr + 52 * uint32_t(li);
                o.u32(L, o.str(l.name));
                o.f32(L + 4, l.start);
                o.f32(L + 8, l.end);
                o.f32(L + 12, l.offset);
                o.f32(L + 16, l.time_scale);
                put_u16le(o.b.data() + L + 0x14, l.flags);
                o.b[L + 0x17] = l.kind;
                // Resolves the index in the array that kind selects; for example kind 3 with item
                // 1 gives comps + 8. A negative item or another kind leaves 0. The index must lie
                // inside the scene's array, as it goes straight into the offset.
                uint32_t item = 0;
                if (l.item >= 0) {
                    if (l.kind == 1) item = pics + 20 * uint32_t(l.item);
                    if (l.kind == 2) item = snds + 8 * uint32_t(l.item);
                    if (l.kind == 3) item = comps + 8 * uint32_t(l.item);
                }
                o.u32(L + 0x18, item);
                o.u32(L + 0x1c, l.parent >= 0 ? arr + 52 * uint32_t(l.parent) : 0);
                o.u32(L + 0x20, uint32_t(l.markers.size()));
                if (!l.markers.empty()) {
                    const uint32_t m = o.reserve(8 * l.markers.size());
                    o.u32(L + 0x24, m);
                    for (size_t k = 0; k < l.markers.size(); ++k) {
                        o.f32(m + 8 * uint32_t(k), l.markers[k].time);
                        o.u32(m + 8 * uint32_t(k) + 4, o.str(l.markers[k].name));
                    }
                }
                // Without keys the offset at 0x28 stays zero, and the values in l.keys are not
                // written.
                if (l.has_keys) {
                    // 4 header bytes and eight 8-byte track slots make 68; the last 4 bytes stay
                    // zero.
                    const uint32_t k = o.reserve(72);
                    o.u32(L + 0x28, k);
                    o.b[k] = l.keys.blend;
                    o.b[k + 2] = l.keys.matte;
                    // The order here is the slot order in the file: pos_x, at index 2, goes to k +
                    // 20. Reordering the list changes the format.
                    const AetWTrack* t[8] = {&l.keys.anchor_x, &l.keys.anchor_y, &l.keys.pos_x,   &l.keys.pos_y,
                                             &l.keys.rot_z,    &l.keys.scale_x,  &l.keys.scale_y, &l.keys.opacity};
                    for (int i = 0; i < 8; ++i) o.track(k + 4 + 8 * uint32_t(i), *t[i]);
                }
                if (!l.params.empty()) o.u32(L + 0x30, o.str(l.params));
            }
        }
    }
    return o.b;
}

std::vector<AetWScene> aet_demo_scenes() {
    // Scene 0: a root with a spinning, fading "panel" composition (square, disc and a
    // counter node) and colour bars sliding in from the left.
    AetWScene s;
    s.name = "demo_title";
    s.end = 120;
    // Layers name pictures by position in this list, so inserting one means renumbering the items
    // below. The last picture has no source and serves the touch area.
    s.pictures = {{32, 32, 1, {"square"}}, {32, 32, 1, {"disc"}}, {128, 32, 1, {"bars"}},
                  {16, 32, 0.1f, {"digit_0", "digit_1", "digit_2", "digit_3", "digit_4", "digit_5", "digit_6", "digit_7",
                                  "digit_8", "digit_9"}},
                  {200, 60, 1, {}}};
    AetWComp panel;
    AetWLayer disc;
    disc.name = "disc";
    disc.item = 1;
    disc.end = 120;
    disc.keys.pos_x = AetWTrack::constant(48);
    disc.keys.anchor_x = AetWTrack::constant(16);
    disc.keys.anchor_y = AetWTrack::constant(16);
    AetWLayer square;
    square.name = "square";
    square.item = 0;
    square.end = 120;
    square.keys.anchor_x = AetWTrack::constant(16);
    square.keys.anchor_y = AetWTrack::constant(16);
    // A tangent of 3 is the average slope, 360 / 120, which makes the Hermite segment a straight
    // line: 180 at frame 60.
    square.keys.rot_z = AetWTrack{{0, 0, 3, 120, 360, 3}};
    AetWLayer counter;
    counter.name = "counter";
    counter.item = 3;
    counter.end = 120;
    counter.keys.pos_x = AetWTrack::constant(-40);
    counter.keys.anchor_y = AetWTrack::constant(16);
    counter.params = "Trodinbu_CFFFFFFFF_ARC_S16";  // a number node; a text in its place is right-aligned
    panel.layers = {disc, square, counter};
    AetWComp root;
    AetWLayer bars;
    bars.name = "bars";
    bars.item = 2;
    bars.end = 120;
    // Zero tangents ease the bars in and out: at frame 15 they are halfway, at 64, and from frame
    // 30 they hold at 256.
    bars.keys.pos_x = AetWTrack{{0, -128, 0, 30, 256, 0}};
    bars.keys.pos_y = AetWTrack::constant(400);
    bars.markers = {{30, "st_in"}, {90, "st_out"}};
    AetWLayer node;
    node.name = "panel";
    node.kind = 3;
    // Index 0 is the panel only because s.comps lists it before the root.
    node.item = 0;
    node.end = 120;
    node.keys.pos_x = AetWTrack::constant(320);
    node.keys.pos_y = AetWTrack::constant(240);
    node.keys.opacity = AetWTrack{{0, 0, 0, 30, 1, 0}};
    node.keys.scale_x = AetWTrack{{0, 1, 0, 60, 2, 0, 120, 1, 0}};
    node.keys.scale_y = node.keys.scale_x;
    AetWLayer touch;
    touch.name = "p_touch_start";
    touch.item = 4;
    touch.end = 120;
    touch.keys.pos_x = AetWTrack::constant(220);
    touch.keys.pos_y = AetWTrack::constant(300);
    root.layers = {bars, node, touch};
    s.comps = {panel, root};

    // Scene 1, the after-game screen: colour bars seen through a disc matte, a square
    // sliding right while it fades in, and a counter; 120 frames, played once.
    AetWScene a;
    a.name = "demo_after_game";
    a.end = 120;
    a.pictures = {{32, 32, 1, {"square"}}, {32, 32, 1, {"disc"}}, {128, 32, 1, {"bars"}},
                  {16, 32, 0.1f, {"digit_0", "digit_1", "digit_2", "digit_3", "digit_4", "digit_5", "digit_6", "digit_7",
                                  "digit_8", "digit_9"}}};
    AetWLayer score;
    score.name = "score";
    score.item = 3;
    score.end = 120;
    score.keys.pos_x = AetWTrack::constant(520);
    score.keys.pos_y = AetWTrack::constant(40);
    AetWLayer matte;
    matte.name = "matte_disc";
    matte.item = 1;
    matte.end = 120;
    matte.keys.pos_x = AetWTrack::constant(320);
    matte.keys.pos_y = AetWTrack::constant(240);
    matte.keys.anchor_x = matte.keys.anchor_y = AetWTrack::constant(16);
    matte.keys.scale_x = matte.keys.scale_y = AetWTrack::constant(4);
    AetWLayer matted;
    matted.name = "matted_bars";
    matted.item = 2;
    matted.end = 120;
    matted.keys.matte = 1;
    matted.keys.pos_x = AetWTrack::constant(320);
    matted.keys.pos_y = AetWTrack::constant(240);
    // Half of the 128 x 32 picture, so the bars are centred on the same point as the disc. Scaled
    // to 256 x 128 they cover the whole 128 x 128 matte.
    matted.keys.anchor_x = AetWTrack::constant(64);
    matted.keys.anchor_y = AetWTrack::constant(16);
    matted.keys.scale_x = AetWTrack::constant(2);
    matted.keys.scale_y = AetWTrack::constant(4);
    AetWLayer slider;
    slider.name = "slider";
    slider.item = 0;
    slider.end = 120;
    // 576 - 64 = 512 over 120 frames, so both tangents equal the average slope and the motion is
    // even: 320 at frame 60.
    slider.keys.pos_x = AetWTrack{{0, 64, 512.f / 120, 120, 576, 512.f / 120}};
    slider.keys.pos_y = AetWTrack::constant(400);
    slider.keys.anchor_x = slider.keys.anchor_y = AetWTrack::constant(16);
    // A key has one tangent for both of its sides, so the curve runs on past 1 after frame 60, to
    // about 1.15 at frame 80; the hold depends on the clamping.
    slider.keys.opacity = AetWTrack{{0, 0, 1.f / 60, 60, 1, 1.f / 60, 120, 1, 0}};  // linear, then held (clamped)
    a.comps = {AetWComp{{score, matte, matted, slider}}};
    return {s, a};
}

AetWScene aet_w_unused_scene(size_t index) {
    AetWScene pad;
    pad.name = "unused_" + std::to_string(index);
    // The single empty composition gives the scene a root, although nothing is in it.
    pad.comps = {AetWComp{}};
    return pad;
}

// Names follow the final index: a bank of 2 padded to 4 gains unused_2 and unused_3. A bank
// already at `count` or above is left alone.
void aet_w_pad(std::vector<AetWScene>& scenes, size_t count) {
    while (scenes.size() < count) scenes.push_back(aet_w_unused_scene(scenes.size()));
}

void aet_w_place(std::vector<AetWScene>& scenes, size_t index, AetWScene scene) {
    // Makes sure the slot exists before the assignment; a scene already at that index is replaced.
    aet_w_pad(scenes, index + 1);
    scenes[index] = std::move(scene);
}

// The anchor tracks stay empty, so (x, y) is the picture's top left. A width of 200 gives a scale
// of 12.5.
AetWLayer aet_w_rect(const std::string& name, int pic, float x, float y, float w, float h) {
    AetWLayer l;
    l.name = name;
    l.item = pic;
    l.keys.pos_x = AetWTrack::constant(x);
    l.keys.pos_y = AetWTrack::constant(y);
    l.keys.scale_x = AetWTrack::constant(w / 16.0f);
    l.keys.scale_y = AetWTrack::constant(h / 16.0f);
    return l;
}

AetWLayer aet_w_text(const std::string& name, int pic, float x, float y, float cell, uint32_t colour, const char* align,
                     const char* font) {
    // A size of 16 x 16 yields a scale of exactly 1.
    AetWLayer l = aet_w_rect(name, pic, x, y, 16, 16);
    char p[96];
    // With the default arguments and a cell of 16 this gives "Trodinbu_CFFFFFFFF_ALT_S16". Text
    // beyond 95 characters is cut off.
    std::snprintf(p, sizeof p, "T%s_C%08X_A%s_S%g", font, unsigned(colour), align, double(cell));
    l.params = p;
    return l;
}

std::vector<AetWLayer> aet_w_texts_first(std::vector<AetWLayer> layers) {
    std::vector<int> order;
    // The first pass collects layers with params, the second those without, each in their old
    // order.
    for (int pass = 0; pass < 2; ++pass)
        for (size_t i = 0; i < layers.size(); ++i)
            if (layers[i].params.empty() == (pass == 1)) order.push_back(int(i));
    // Inverse of `order`, from old index to new. For two pictures followed by a text, order is {2,
    // 0, 1} and at is {1, 2, 0}, so a parent of 0 becomes 1.
    std::vector<int> at(layers.size());
    for (size_t k = 0; k < order.size(); ++k) at[size_t(order[k])] = int(k);
    std::vector<AetWLayer> out;
    out.reserve(layers.size());
    for (int i : order) {
        AetWLayer l = std::move(layers[size_t(i)]);
        // A negative or out-of-range parent is kept as it is.
        if (l.parent >= 0 && size_t(l.parent) < at.size()) l.parent = at[size_t(l.parent)];
        out.push_back(std::move(l));
    }
    return out;
}

void AetWSceneBuilder::comp(const std::string& name, std::vector<AetWLayer> layers) {
    comp(name, std::move(layers), markers);
}

void AetWSceneBuilder::comp(const std::string& name, std::vector<AetWLayer> layers, std::vector<AetWMarker> own) {
    AetWLayer c;
    c.name = name;
    c.kind = 3;
    // Read before the push_back below, while the size is still the index the new composition will
    // get.
    c.item = int(scene.comps.size());
    c.markers = std::move(own);
    scene.comps.push_back(AetWComp{aet_w_texts_first(std::move(layers))});
    root.layers.push_back(c);
}

// Call once, after the last comp and region: it appends to scene.comps and returns a copy, so a
// second call would add the region and root compositions again.
AetWScene AetWSceneBuilder::done(const std::string& name, std::vector<AetWPicture> pictures, int32_t width,
                                 int32_t height) {
    if (!regions.layers.empty()) {
        AetWLayer c;
        c.name = "region";
        c.kind = 3;
        c.item = int(scene.comps.size());
        scene.comps.push_back(regions);
        root.layers.push_back(c);
    }
    scene.name = name;
    scene.width = width;
    scene.height = height;
    scene.pictures = std::move(pictures);
    // Must stay the last append, because the root is by convention the scene's last composition.
    scene.comps.push_back(root);
    return scene;
}

namespace {
// Scales values and tangents but not times, since a tangent is value per unit of time; the curve
// keeps its shape and timing. An empty track is left alone.
void stretch_track(AetWTrack& t, float k) {
    if (t.keys.size() == 1) t.keys[0] *= k;
    else
        for (size_t i = 0; i + 2 < t.keys.size(); i += 3) t.keys[i + 1] *= k, t.keys[i + 2] *= k;
}
}  // namespace

void aet_w_stretch_layer(AetWLayer& l, float sx, float sy) {
    stretch_track(l.keys.pos_x, sx);
    stretch_track(l.keys.pos_y, sy);
    const bool node = !l.params.empty() || (l.name.size() > 3 && l.name.compare(l.name.size() - 3, 3, "_DM") == 0);
    // Instances keep their scale because aet_w_stretch also stretches the layers inside the
    // composition they show; scaling both would apply the factor twice.
    if (l.kind == 3 || node) return;
    stretch_track(l.keys.scale_x, sx);
    stretch_track(l.keys.scale_y, sy);
}

void aet_w_stretch(AetWScene& scene, float sx, float sy, int32_t width, int32_t height) {
    for (AetWComp& c : scene.comps)
        for (AetWLayer& l : c.layers) aet_w_stretch_layer(l, sx, sy);
    scene.width = width;
    scene.height = height;
}
