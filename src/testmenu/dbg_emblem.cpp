// The emblem test screen: assemble an emblem from a base and a main part, pick their colours,
// and move, scale and rotate it over a choice of backgrounds.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "ui2d/debug_console.h"
#include "base/heap.h"
#include "base/log.h"
#include "base/task.h"
#include "input/pad_state.h"
#include "model/emblem.h"
#include "render/render_core.h"
#include "render/screen.h"
#include "testmenu/dbg_menu.h"
#include "testmenu/dbg_screens.h"
#include "testmenu/tm_frame.h"
#include "render/spr.h"
#include "render/spr_queue.h"

// Runs a debug screen that puts an emblem together from two layers and shows it under a free
// transform. Setup lists the definitions that fit each layer; each update hands the pad to
// emb_test_step, and a true result makes emb_test_build turn the selection into a code and replace
// the loaded emblem. Position, scale, rotation and edge line are read at draw time and need no
// rebuild. Two globals outlive the task: the last selection built, and the debug display switch,
// which also decides whether the next setup brings that selection back.
static_assert(EMB_TEST_DEFS == EMBLEM_DEFS, "the candidate lists hold every definition");

namespace {

enum : uint32_t {
    kU = 0x20, kD = 0x10, kL = 0x80, kR = 0x40, kU2 = 1u << 25, kD2 = 1u << 24, kL2s = 1u << 27, kR2s = 1u << 26,
    kShot0 = 0x100, kShot1 = 0x200, kShot2 = 0x400, kShot3 = 0x800, kL2 = 0x1000, kR2 = 0x2000, kL1 = 0x4000,
    kR1 = 0x8000, kThumbL = 0x10000, kThumbR = 0x20000, kStart = 0x1, kSelect = 0x8,
};
constexpr uint32_t kEdgeLine = 0x10000000u;
constexpr float kDeg = 0.017453292f;
const char* const kLayerNames[2] = {"BASE", "MAIN"};
const uint32_t kLayerBits[2] = {0x1, 0x2};

// Kept for the whole run: the last emblem built and whether the next open restores it.
uint32_t g_memory[2] = {0xFFFFu, 0xFFFFu};
bool g_debug_display = false;

// The view refers to the work's own fields, so what the transform functions change lands in the
// work without being copied back.
DbgTransform transform_of(EmblemTestWork& w) { return DbgTransform{w.trans, w.centre, w.scale, &w.rot}; }

void reset_transform(EmblemTestWork& w) {
    DbgTransform t = transform_of(w);
    dbg_transform_reset(t);
}

// The layer's part, name and a copy of its colour table from its candidate index.
void resolve(EmblemTestLayer& l) {
    // Cleared first, so that each early return leaves an empty layer: no part, no name and no
    // colours. Index -1 is the regular way to get there.
    l.part = 0xFFFF;
    l.name[0] = 0;
    l.table_size = 0;
    if (l.index < 0 || l.index >= l.count) return;
    const int def = l.list[l.index];
    const EmblemDef* d = emblem_def_get(def);
    if (!d) return;
    l.part = uint16_t(def);
    // The part's display name (the string tables'), as the player's screens name it; none
    // without the emblem file's names.
    const char* name = emblem_def_name(d);
    std::snprintf(l.name, sizeof l.name, "%s", name ? name : "");
    if (const EmblemPalette* p = emblem_palette_of(def)) {
        // The table is cut to the room in the layer, and a remap shorter than the colour list is
        // filled up with zeros.
        l.table_size = int32_t(std::min<size_t>(p->colours.size(), EMB_TEST_TABLE_MAX));
        for (int i = 0; i < l.table_size; ++i) {
            l.colours[i] = p->colours[size_t(i)];
            l.values[i] = i < int(p->remap.size()) ? p->remap[size_t(i)] : 0;
        }
    }
    // The colour index may come from another part or from the remembered word. Bringing it back
    // into the table here is what lets colour_value read without a check of its own beyond the
    // empty case.
    if (l.colour >= l.table_size) l.colour = 0;
}

int wrap(int v, int lo, int hi) {  // inclusive bounds
    const int n = hi - lo + 1;
    if (n <= 0) return lo;
    // The second modulo is for negative values, where % keeps the sign. With bounds -1 and 4 there
    // are six values, and -2 gives 4. A jump of ten also lands inside: 13 gives 1.
    return lo + ((v - lo) % n + n) % n;
}

uint8_t colour_value(const EmblemTestLayer& l) { return l.table_size > 0 ? l.values[l.colour] : 0; }

void task_init(void* p) {
    EmblemTestWork& w = *static_cast<EmblemTestWork*>(p);
    // Setup clears the work, so it has to come before the build, which releases and then fills
    // w.emblem.
    emb_test_setup(w);
    spr_load_bank(EMBLEM_BANK);
    emb_test_build(w);
}

void task_update(void* p) {
    EmblemTestWork& w = *static_cast<EmblemTestWork*>(p);
    if (dbg_exit_pressed()) {
        close_current_task();
        return;
    }
    if (emb_test_step(w, tm_sys_pad())) emb_test_build(w);
}

void task_exit(void* p) {
    EmblemTestWork& w = *static_cast<EmblemTestWork*>(p);
    // The emblem is released before the sprite bank is freed, the reverse of the order in
    // task_init.
    emblem_release(&w.emblem);
    spr_free_bank(EMBLEM_BANK);
    dbg_screen_wake_parent(p);
    dbg_reset_background();
}

void draw_layer_line(const EmblemTestWork& w, int li) {
    const EmblemTestLayer& l = w.layers[li];
    con_printf("%s", li == w.layer ? "> " : "  ");
    con_printf("%-8s[%d/%d] %10s  [%02d/%02d] ", kLayerNames[li], l.index, l.count - 1, l.name, int(l.colour),
               l.table_size - 1);
    if (w.table_mode) {
        con_printf("%d ", int(colour_value(l)));
    } else {
        const uint32_t c = l.table_size > 0 ? l.colours[l.colour] : 0;
        for (int k = 0; k < 3; ++k) {
            const bool sel = li == w.layer && k == w.component && w.value_mode;
            if (sel) con_set_color(0xFFC0C0C0u);
            // Prints the three low bytes of the colour from the highest down, so 0xFF8040C0 reads
            // 80 40 c0. The chosen component is greyed while the value button is held.
            con_printf("%02x", unsigned((c >> (16 - 8 * k)) & 0xFF));
            if (sel) con_set_color(0xFFFFFFFFu);
        }
        con_printf(" ");
    }
    for (int i = 0; i < l.table_size; ++i) {
        // The top byte is forced to full so that each swatch shows whatever the table stores
        // there. The colour stays set for later text, which is why white is restored after the
        // loop.
        con_set_color(l.colours[i] | 0xFF000000u);
        con_printf("%s", i == l.colour ? "▼" : "■");
    }
    con_set_color(0xFFFFFFFFu);
    con_printf("\n");
}

void task_draw(void* p) {
    const EmblemTestWork& w = *static_cast<const EmblemTestWork*>(p);
    if (w.emblem) {
        SprDraw r;
        spr_draw_init(&r);
        r.pos[0] = w.trans[0];
        r.pos[1] = w.trans[1];
        r.pivot[0] = w.centre[0];
        r.pivot[1] = w.centre[1];
        r.scale[0] = w.scale[0];
        r.scale[1] = w.scale[1];
        r.rot[2] = w.rot;
        r.flags |= w.edge_flags & kEdgeLine;
        emblem_draw(w.emblem, &r, 0);
    }
    // Page 0 is the status, page 1 the help. Page 2 has no text and leaves the emblem alone on the
    // background.
    if (w.page == 0) {
        con_locate_cell(1, 2);
        con_printf("EMBLEM(DEBUG_DISP:%s COLOR_TABLE:%s)", g_debug_display ? "ON" : "OFF",
                   w.table_mode ? "OUTLINE" : "INSIDE");
        con_locate_cell(2, 3);
        for (int li = 0; li < 2; ++li) draw_layer_line(w, li);
        con_locate_cell(1, 27);
        con_printf("trans  X : %0.0f\n", double(w.trans[0]));
        con_printf("trans  Y : %0.0f\n", double(w.trans[1]));
        con_printf("center X : %0.0f\n", double(w.centre[0]));
        con_printf("center Y : %0.0f\n", double(w.centre[1]));
        con_printf("scale  X : %0.2f\n", double(w.scale[0]));
        con_printf("scale  Y : %0.2f\n", double(w.scale[1]));
        con_printf("rot      : %0.0f\n", double(w.rot / kDeg));
    } else if (w.page == 1) {
        static const char* const kHelp[] = {
            "EMB MODE\n",
            "CHANGE CATEGORY         : [UP  or DOWN]\n",
            "CHANGE ID               : [LEFT or RIGHT]\n",
            "CHANGE COLOR            : [BATSU or MARU]\n",
            "CHANGE COLOR VALUE      : [SANKAKU + UP or DOWN or LEFT or RIGHT]\n",
            "CHANGE COLOR TABLE      : [SANKAKU DOUBLE CLICK]\n",
            "DEBUG DISP ON/OFF       : [SHIKAKU]\n",
            "\n",
            "TRANS                   : [L1 + RIGHT STICK]\n",
            "XY SCALE                : [RIGHT STICK]\n",
            "SCALE                   : [R1 + R2 + RIGHT STICK]\n",
            "CENTER                  : [R1 + LEFT STICK]\n",
            "RESET CENTER            : [R1 + LEFT THUMB]\n",
            "ROT                     : [R1 + RIGHT STICK]\n",
            "RESET ROT               : [R1 + RIGHT THUMB]\n",
            "ALL RESET               : [LEFT THUMB]\n",
            "DISP EDGELINE           : [L2]\n",
            "CHANGE BACK COLOR       : [SELECT]\n",
            "\n",
        };
        con_locate_cell(1, 5);
        for (const char* s : kHelp) con_printf("%s", s);
    }
}

}  // namespace

void emb_test_setup(EmblemTestWork& w) {
    // Zeroes the emblem pointer without releasing anything, so call this on a work that holds no
    // emblem. The counts have to be zero as well, because the loop below appends through them.
    std::memset(static_cast<void*>(&w), 0, sizeof w);
    for (int li = 0; li < 2; ++li) {
        EmblemTestLayer& l = w.layers[li];
        for (int def = 0; def < EMBLEM_DEFS; ++def) {
            const EmblemDef* d = emblem_def_get(def);
            // A definition carrying both bits is listed in both layers. The lists can't overflow,
            // as their size equals the number of definitions scanned.
            if (d && (d->flags & kLayerBits[li])) l.list[l.count++] = int16_t(def);
        }
        l.index = -1;
        l.part = 0xFFFF;
    }
    reset_transform(w);
    if (g_debug_display) {
        for (int li = 0; li < 2; ++li) {
            EmblemTestLayer& l = w.layers[li];
            const uint32_t word = g_memory[li];
            const int part = int(word & 0xFFFF);
            // The remembered part is looked up again in the list. The initial 0xFFFF matches no
            // entry, so the index stays at -1 and the layer starts empty.
            for (int i = 0; i < l.count; ++i)
                if (l.list[i] == part) l.index = i;
            l.colour = uint8_t(word >> 16);
            resolve(l);
            if (l.table_size > 0) l.values[l.colour] = uint8_t(word >> 24);
        }
    }
    for (EmblemTestLayer& l : w.layers)
        if (l.part == 0xFFFF) resolve(l);
}

bool emb_test_step(EmblemTestWork& w, const PadState& pad) {
    const auto rep = [&](uint32_t b) { return (pad.repeat & b) != 0; };
    const auto pressed = [&](uint32_t b) { return (pad.pressed & b) != 0; };
    const auto held = [&](uint32_t b) { return (pad.held & b) != 0; };
    bool rebuild = false;

    // Parts and colours.
    w.value_mode = held(kShot0);
    if (pad.double_tap & kShot0) w.table_mode ^= 1;
    if (!w.value_mode) {
        if (pressed(kD)) w.layer = std::min(w.layer + 1, 1);
        if (pressed(kU)) w.layer = std::max(w.layer - 1, 0);
        EmblemTestLayer& sel = w.layers[w.layer];
        const int step = held(kR2) ? 10 : 1;
        int index = sel.index;
        if (rep(kL)) index -= step;
        if (rep(kR)) index += step;
        if (index != sel.index) {
            // Index -1, no part, belongs to the cycle: going left from the first part reaches it,
            // and one more step reaches the last part. With an empty list the index stays at -1.
            sel.index = wrap(index, -1, sel.count - 1);
            // Another part has another colour table, so the old colour index means nothing there
            // and the choice starts at the first entry.
            sel.colour = 0;
            resolve(sel);
            rebuild = true;
        }
    }
    EmblemTestLayer& cur = w.layers[std::clamp(w.layer, 0, 1)];
    if (!w.table_mode) {
        int c = cur.colour;
        if (pressed(kShot2)) --c;
        if (pressed(kShot1)) ++c;
        if (c != cur.colour) {
            // Wraps at both ends of the table. A layer without colours stays at 0, which also
            // keeps -1 from being stored in the unsigned index.
            cur.colour = uint8_t(cur.table_size > 0 ? wrap(c, 0, cur.table_size - 1) : 0);
            rebuild = true;
        }
    } else if (cur.table_size > 0) {
        int v = cur.values[cur.colour];
        if (pressed(kShot1)) ++v;
        if (pressed(kShot2)) --v;
        v = wrap(v, 0, cur.table_size - 1);
        if (v != cur.values[cur.colour]) {
            cur.values[cur.colour] = uint8_t(v);
            rebuild = true;
        }
    }
    if (w.value_mode) {
        if (pressed(kL)) w.component = std::max(w.component - 1, 0);
        if (pressed(kR)) w.component = std::min(w.component + 1, 2);
        if (rep(kU) || rep(kD)) rebuild = true;
    }
    if (pressed(kShot3)) {
        g_debug_display = !g_debug_display;
        rebuild = true;
    }

    // Transform.
    DbgTransform t = transform_of(w);
    // Runs each frame whatever else is pressed. It doesn't touch rebuild, since task_draw reads
    // the transform directly from the work.
    dbg_transform_step(t, pad, false);
    if (pressed(kL2)) w.edge_flags ^= kEdgeLine;
    if (pressed(kStart)) w.page = (w.page + 1) % 3;
    if (pressed(kSelect)) {
        w.bg = (w.bg + 1) % 7;
        dbg_set_background(w.bg);
    }
    return rebuild;
}

void emb_test_build(EmblemTestWork& w) {
    for (EmblemTestLayer& l : w.layers) resolve(l);
    EmblemCode code;
    const EmblemTestLayer &b = w.layers[0], &m = w.layers[1];
    // An empty layer goes into the code with part 0xFFFF and both colour bytes 0.
    code.base = b.part;
    code.base_colour = b.colour;
    code.base_colour2 = colour_value(b);
    code.mark = m.part;
    code.mark_colour = m.colour;
    code.mark_colour2 = colour_value(m);
    // The previous emblem is given back before the same pointer is filled again; otherwise each
    // rebuild would lose one.
    emblem_release(&w.emblem);
    emblem_set_code_into(code, &w.emblem);
    emblem_load(w.emblem, false);
    for (int li = 0; li < 2; ++li) {
        const EmblemTestLayer& l = w.layers[li];
        // Packs the layer into one word: the part in the low 16 bits, the colour index above it
        // and the table value in the top byte. Part 5 with colour 3 and value 7 is 0x07030005.
        // emb_test_setup unpacks the same layout, so change both together.
        g_memory[li] = uint32_t(l.part) | uint32_t(l.colour) << 16 | uint32_t(colour_value(l)) << 24;
    }
}

// A layer outside 0 and 1 gives 0. That differs from an empty layer, whose word has 0xFFFF in its
// low half.
uint32_t emb_test_memory(int layer) { return layer >= 0 && layer < 2 ? g_memory[layer] : 0; }
bool emb_test_debug_display() { return g_debug_display; }

TaskInfo* emb_test_open() {
    return dbg_screen_open({int32_t(make_tag("EMBT")), 6, true, int(sizeof(EmblemTestWork)), task_init, task_update,
                            task_exit, task_draw});
}
