// Emblems: definitions (file or built-in), the pool, loading, composition and drawing.
#include "model/emblem.h"
#include "model/model_imports.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "base/bytes.h"
#include "base/file.h"
#include "base/heap.h"
#include "base/log.h"
#include "core/strtbl.h"
#include "model/canvas.h"
#include "model/inst_pool.h"
#include "model/lifecycle.h"
#include "render/render_thread.h"
#include "render/target.h"
#include "render/spr.h"
#include "render/spr_queue.h"

namespace {

// Resolves a base and a mark index into sprites and colours, then composes them into a canvas that
// later draws reuse as one texture. Definitions and palettes come from g_file while it is set,
// otherwise from static built-in tables, and instances keep raw pointers into them. An instance
// advances through its flags: code set, sprite bank requested, loading ended, layers composed,
// bank let go. emblem_pool_update moves pooled instances along that path; a standalone one needs
// its holder to call emblem_update. Without a canvas, emblem_draw draws the layers directly once
// their sprites are in.
struct FileData {
    std::vector<uint8_t> image;
    std::vector<EmblemDef> defs;
    std::vector<EmblemPalette> pals;
};
// Null means the built-in tables are in effect. emblem_def_get hands out pointers into the tables
// behind it, so replacing or deleting it ends the life of those pointers.
FileData* g_file = nullptr;
InstPool<EmblemInst, EMBLEM_POOL, EM_IN_USE, EM_POOLED> g_pool;

std::vector<EmblemDef> build_builtin() {
    std::vector<EmblemDef> d(EMBLEM_DEFS);
    char name[32];
    // Index 227, the first mark, becomes EMBLEM_EMBLEM_M_N_0001 with word4 0x030000E3: string
    // table 3 in the top byte, the definition index below it.
    auto set = [&](int i, const char* kind, int number, uint32_t flags, int32_t palette) {
        std::snprintf(name, sizeof name, "EMBLEM_EMBLEM_%s_N_%04d", kind, number);
        d[size_t(i)] = {uint32_t(i), flags, palette, name, 0x03000000u | uint32_t(i)};
    };
    // Flag bits 0 and 1 decide where a definition may be used: emblem_set_code takes bit 0 for the
    // base and bit 1 for the mark. These 227 entries therefore fit only the base.
    for (int i = 0; i <= 226; ++i) set(i, "B", i + 1, 1, 0);
    // Marks: runs of flags 6 (full colour, palette -1); every other mark has flags 2.
    static const int kFull[][2] = {{358, 379}, {574, 586}, {677, 716}, {777, 821},
                                   {852, 1003}, {1008, 1093}, {1095, 1114}, {1116, 1121}};
    // Both ends of a kFull pair are included, so 358 and 379 are full colour while 380 is again a
    // two-colour mark. Mark numbers restart at 1: index 227 is number 1 and 1121 is number 895.
    for (int i = 227; i <= 1121; ++i) {
        bool full = false;
        for (const auto& r : kFull) full = full || (i >= r[0] && i <= r[1]);
        set(i, "M", i - 226, full ? 6 : 2, full ? -1 : 0);
    }
    set(1122, "T", 1, 9, 0);
    set(1123, "T", 2, 9, 0);
    set(1124, "T", 1001, 10, 0);
    set(1125, "T", 1002, 10, 0);
    // The sprite numbers run on through both loops: 1126..1140 are 2001..2015 and 1141..1193 are
    // 2016..2068. Only the flags differ. Bit 1 is set in both, so all of them count as marks.
    for (int i = 1126; i <= 1140; ++i) set(i, "T", 2001 + (i - 1126), 6, -1);
    for (int i = 1141; i <= 1193; ++i) set(i, "T", 2016 + (i - 1141), 14, -1);
    return d;
}

EmblemPalette build_palette() {
    EmblemPalette p;
    p.colours = {0xFFFFFFFF, 0xFFCD3636, 0xFF39C343, 0xFF397FD3, 0xFFEBED3D, 0xFFEB8F39, 0xFFE2719F, 0xFF606060,
                 0xFF9873EF, 0xFFACDD4D, 0xFF3AC4D0, 0xFF958A00, 0xFF862050, 0xFF203157, 0xFF254C19, 0xFF000000,
                 0xFFFFC0C0, 0xFF4F0000, 0xFFFFDBBA, 0xFF513012, 0xFFFFC600, 0xFFFEFFB7, 0xFFE0FFA3, 0xFF465B1D,
                 0xFF15E824, 0xFFB1FFB7, 0xFFAFF9FF, 0xFF1C585D, 0xFFB0D4FF, 0xFFD4C2FE, 0xFF473670, 0xFFECB3F1,
                 0xFFE573EF, 0xFF6A356F, 0xFFFFC7DE, 0xFFFF0068};
    // The companion of each colour is entry 15, black. Black itself gets entry 0, white, so that a
    // colour and its companion always differ.
    p.remap.assign(p.colours.size(), 15);
    p.remap[15] = 0;
    return p;
}

// A loaded file replaces the built-in palette even if its own palette table is empty; palette_of
// then finds no palette.
const std::vector<EmblemPalette>& palettes() {
    static const std::vector<EmblemPalette> builtin{build_palette()};
    return g_file ? g_file->pals : builtin;
}

// Null tells the callers to leave the colours alone. Full-colour parts get it through their
// palette of -1.
const EmblemPalette* palette_of(const EmblemDef* d) {
    if (!d || d->palette != 0) return nullptr;  // only palette 0 is accepted
    const auto& p = palettes();
    return p.empty() ? nullptr : &p[0];
}

// A negative result means that no canvas slot is free.
int take_slot() { return g_pool.take_canvas(EMBLEM_CANVAS_FIRST); }

// Fills the list that the partial bank load and the loading test work on. A layer whose name is
// unknown or belongs to another bank is left out, so the count is 0 to 2, and emblem_update reads
// 0 as nothing to load.
void collect_sprites(EmblemInst* e) {
    e->sprite_count = 0;
    for (const EmblemDef* d : {e->base, e->mark}) {
        if (!d) continue;
        const int32_t id = spr_find_id(d->name.c_str());
        if (id < 0 || spr_id_bank(uint32_t(id)) != EMBLEM_BANK) continue;
        e->sprites[e->sprite_count++] = uint32_t(id);
    }
}

void unload(EmblemInst* e) {
    // The bank is freed only for an instance that requested it, and clearing both bits afterwards
    // keeps a second call from freeing it twice.
    if (e->flags & (EM_LOADED | EM_LOADING)) spr_free_bank(EMBLEM_BANK);
    e->flags &= ~(EM_LOADED | EM_LOADING);
}

// Anchor offset from the combined bits, as the avatars have it (without bit 15).
void anchor_of(uint32_t bits, float w, float h, const SprDraw& r, float* ax, float* ay) {
    // The first matching row wins, so the row order is the priority when several bits are set: bit
    // 2 beats bit 6. For a 64 x 64 emblem bit 6 gives (32, 32). With no bit set the record's own
    // pivot is used.
    static const struct {
        uint32_t bit;
        float fx, fy;
    } kOrder[] = {{1u << 2, 0, 0},     {1u << 6, .5f, .5f}, {1u << 4, 1, 0},    {1u << 8, 0, 1},   {1u << 10, 1, 1},
                  {1u << 5, 0, .5f},   {1u << 7, 1, .5f},   {1u << 9, .5f, 1},  {1u << 3, .5f, 0}};
    for (const auto& o : kOrder)
        if (bits & o.bit) {
            *ax = w * o.fx;
            *ay = h * o.fy;
            return;
        }
    *ax = r.pivot[0];
    *ay = r.pivot[1];
}

// Scales a layer's draw by (kx, ky) about the emblem's anchor (the pivot is in the layer's
// own pixels).
void fit_layer(SprDraw* l, float kx, float ky) {
    // A matrix record carries its scale in the matrix, so its first two rows are scaled in place
    // of scale[]. kx and ky must not be zero, as the pivot is divided by them.
    if (l->flags & SPR_USE_MATRIX) {
        for (int i = 0; i < 4; ++i) {
            l->matrix[i] *= kx;
            l->matrix[4 + i] *= ky;
        }
    } else {
        // An axis flagged as scaled in pixels keeps its value; only a relative scale takes the
        // factor.
        if (!(l->flags & SPR_SCALE_X_PIXELS)) l->scale[0] *= kx;
        if (!(l->flags & SPR_SCALE_Y_PIXELS)) l->scale[1] *= ky;
    }
    // The pivot takes the inverse factor so that the anchor stays put on screen. A 128-pixel
    // sprite in a 64-pixel emblem has kx 0.5: pivot 32 becomes 64, and 64 * 0.5 is 32 again.
    l->pivot[0] /= kx;
    l->pivot[1] /= ky;
}

}  // namespace


const std::vector<EmblemDef>& emblem_builtin_defs() {
    static const std::vector<EmblemDef> d = build_builtin();
    return d;
}
std::vector<std::string> emblem_demo_names() {
    std::vector<std::string> names(EMBLEM_DEFS);
    char n[40];
    for (int i = 0; i < EMBLEM_DEFS; ++i) {
        // Bases and marks carry the same number as their sprites, while the specials are simply
        // counted 1 to 72. Index 1124 is thus スペシャル03 although its sprite is number 1001.
        if (i <= 226) std::snprintf(n, sizeof n, "ベース%03d", i + 1);
        else if (i <= 1121) std::snprintf(n, sizeof n, "エンブレム%03d", i - 226);
        else std::snprintf(n, sizeof n, "スペシャル%02d", i - 1121);
        names[size_t(i)] = n;
    }
    return names;
}

const EmblemPalette& emblem_builtin_palette() {
    static const EmblemPalette p = build_palette();
    return p;
}

// Accepts the whole file or nothing: on failure both tables are emptied and err holds the reason.
// Everything is little-endian. The 20-byte header holds the magic, then count and offset of the
// definitions, then count and offset of the palettes.
bool emblem_parse(const uint8_t* d, size_t n, std::vector<EmblemDef>& defs, std::vector<EmblemPalette>& pals,
                  size_t* strings_at, std::string& err) {
    defs.clear();
    pals.clear();
    auto fail = [&](const char* why) {
        err = why;
        defs.clear();
        pals.clear();
        return false;
    };
    if (!d || n < 20) return fail("file shorter than its header");
    if (bytes::get_u32le(d) != EMBLEM_MAGIC) return fail("bad magic");
    const uint32_t dc = bytes::get_u32le(d + 4), doff = bytes::get_u32le(d + 8);
    const uint32_t pc = bytes::get_u32le(d + 12), poff = bytes::get_u32le(d + 16);
    if (doff == 0 || poff == 0) return fail("missing table offset");
    // The offset is compared with n first, so n - doff cannot wrap, and the product is taken in 64
    // bits so that a huge count cannot overflow. At most 1194 * 20 = 23880 bytes pass.
    if (dc > uint32_t(EMBLEM_DEFS) || doff >= n || uint64_t(dc) * 20 > n - doff) return fail("bad definition table");
    if (pc > 256 || poff >= n || uint64_t(pc) * 16 > n - poff) return fail("bad palette table");
    auto text = [&](uint32_t off, std::string& out) {
        if (off == 0 || off >= n) return false;
        // The terminator must lie inside the file and within 128 bytes, so a name has at most 127
        // characters. The assign below relies on this to stop in time.
        const void* z = std::memchr(d + off, 0, std::min<size_t>(n - off, 128));
        if (!z) return false;
        out.assign(reinterpret_cast<const char*>(d + off));
        return true;
    };
    for (uint32_t i = 0; i < dc; ++i) {
        // A record is five words: index, flags, palette, name offset and word4. The index is
        // stored as read; lookups go by the position in the table.
        const uint8_t* r = d + doff + 20 * size_t(i);
        EmblemDef e;
        e.index = bytes::get_u32le(r);
        e.flags = bytes::get_u32le(r + 4);
        e.palette = int32_t(bytes::get_u32le(r + 8));
        e.word4 = bytes::get_u32le(r + 16);
        if (!text(bytes::get_u32le(r + 12), e.name)) return fail("bad sprite name");
        defs.push_back(std::move(e));
    }
    for (uint32_t i = 0; i < pc; ++i) {
        const uint8_t* r = d + poff + 16 * size_t(i);
        const uint32_t cc = bytes::get_u32le(r), co = bytes::get_u32le(r + 4), ro = bytes::get_u32le(r + 8);
        if (cc > 256) return fail("bad palette colour count");
        EmblemPalette p;
        // A palette without colours is valid and skips the offset checks. Otherwise colours (4
        // bytes each) and remap (1 byte each) have the same count, so both vectors end up equally
        // long.
        if (cc > 0) {
            if (co == 0 || co >= n || uint64_t(cc) * 4 > n - co) return fail("bad palette colours");
            if (ro == 0 || ro >= n || cc > n - ro) return fail("bad palette remap");
            for (uint32_t k = 0; k < cc; ++k) p.colours.push_back(bytes::get_u32le(d + co + 4 * k));
            p.remap.assign(d + ro, d + ro + cc);
        }
        pals.push_back(std::move(p));
    }
    // The string block has no field in the header: it is taken to start right behind the palette
    // table, which is where emblem_write puts it.
    if (strings_at) *strings_at = poff + 16 * size_t(pc);
    return true;
}

bool emblem_load_from(const uint8_t* data, size_t size) {
    // The parse runs on the new object's own copy, so a refused file leaves g_file and its
    // definitions as they were.
    auto* f = new FileData;
    f->image.assign(data, data + size);
    std::string err;
    size_t strings = 0;
    if (!emblem_parse(f->image.data(), f->image.size(), f->defs, f->pals, &strings, err)) {
        log_print(1, "emblem.bin refused: %s; the built-in emblems are used\n", err.c_str());
        delete f;
        return false;
    }
    emblem_unload_file();
    g_file = f;
    // The registered range runs to the end of the image and must point into g_file's copy, because
    // the caller may free its buffer on return.
    if (strings < g_file->image.size())
        strtbl_register(g_file->image.data() + strings, g_file->image.data() + g_file->image.size(), 3);
    return true;
}

bool emblem_load_file() {
    // A second call keeps the loaded file, so pointers into its tables stay good.
    if (g_file) return true;
    if (!file_exists("rom/emblem.bin")) return false;
    uint8_t* data = load_file("rom/emblem.bin");
    if (!data) return false;
    // The size comes from the file system's record of the last load, so no other file may be
    // loaded between load_file and this line.
    const bool ok = emblem_load_from(data, fs_state()->file_last_size);
    mem_free(data);
    return ok;
}

// Instances that point into the file's definitions must be cleared first, as emblem_free does for
// the pool.
void emblem_unload_file() {
    delete g_file;
    g_file = nullptr;
}
bool emblem_file_in_use() { return g_file != nullptr; }

const EmblemDef* emblem_def_get(int index) {
    if (index < 0 || index >= EMBLEM_DEFS) return nullptr;
    // A file may hold fewer than EMBLEM_DEFS definitions; an index past its end gives null and
    // does not fall back to the built-in entry.
    if (g_file) return size_t(index) < g_file->defs.size() ? &g_file->defs[size_t(index)] : nullptr;
    return &emblem_builtin_defs()[size_t(index)];
}

const char* emblem_def_name(const EmblemDef* d) {
    const char* n = d ? strtbl_get(d->word4) : nullptr;
    // An empty text counts as no name, so callers need only test for null.
    return n && *n ? n : nullptr;
}

const EmblemPalette* emblem_palette_of(int index) { return palette_of(emblem_def_get(index)); }

int emblem_colour_remap(int def, int colour) {
    const EmblemPalette* p = palette_of(emblem_def_get(def));
    // Colour 0 is the answer for a part without a palette and for a colour outside it. With the
    // built-in palette, 3 gives 15 and 15 gives 0.
    if (!p || colour < 0 || size_t(colour) >= p->remap.size()) return 0;
    return p->remap[size_t(colour)];
}

// Reserves header and tables first, appends the variable data behind them and writes each offset
// once it is known. With the built-in data the palette table starts at 20 + 23880 = 23900 and the
// strings at 23916.
std::vector<uint8_t> emblem_write(const std::vector<EmblemDef>& defs_in, const std::vector<EmblemPalette>& pals_in,
                                  const std::vector<uint8_t>& strings) {
    const std::vector<EmblemDef>& defs = defs_in.empty() ? emblem_builtin_defs() : defs_in;
    const std::vector<EmblemPalette> pals = pals_in.empty() ? std::vector<EmblemPalette>{build_palette()} : pals_in;
    std::vector<uint8_t> out(20, 0);
    // Takes out.data() anew on each call, because the appends below can move the buffer.
    auto put32 = [&](size_t at, uint32_t v) { bytes::put_u32le(out.data() + at, v); };
    const size_t doff = out.size();
    out.resize(doff + 20 * defs.size());
    const size_t poff = out.size();
    out.resize(poff + 16 * pals.size());
    out.insert(out.end(), strings.begin(), strings.end());
    put32(0, EMBLEM_MAGIC);
    put32(4, uint32_t(defs.size()));
    put32(8, uint32_t(doff));
    put32(12, uint32_t(pals.size()));
    put32(16, uint32_t(poff));
    for (size_t i = 0; i < pals.size(); ++i) {
        const size_t co = out.size();
        for (uint32_t c : pals[i].colours) {
            out.resize(out.size() + 4);
            bytes::put_u32le(out.data() + out.size() - 4, c);
        }
        const size_t ro = out.size();
        out.insert(out.end(), pals[i].remap.begin(), pals[i].remap.end());
        put32(poff + 16 * i, uint32_t(pals[i].colours.size()));
        put32(poff + 16 * i + 4, uint32_t(co));
        put32(poff + 16 * i + 8, uint32_t(ro));
    }
    for (size_t i = 0; i < defs.size(); ++i) {
        const size_t name = out.size();
        out.insert(out.end(), defs[i].name.begin(), defs[i].name.end());
        // emblem_parse looks for this zero and refuses the file without it.
        out.push_back(0);
        const size_t r = doff + 20 * i;
        put32(r, defs[i].index);
        put32(r + 4, defs[i].flags);
        put32(r + 8, uint32_t(defs[i].palette));
        put32(r + 12, uint32_t(name));
        put32(r + 16, defs[i].word4);
    }
    return out;
}

// ---- pool ----

void emblem_pool_construct() { g_pool.reset(); }

void emblem_pool_init() {
    emblem_pool_construct();
    g_pool.enabled = true;
}

int emblem_pool_used() { return g_pool.used(); }

void emblem_pool_update() {
    if (!g_pool.enabled) return;
    // Only pooled instances with a code and no finished composition are taken, so finished ones
    // cost just the flag test. The load is not immediate and may spread over several calls.
    for (EmblemInst& e : g_pool.items)
        if ((e.flags & EM_IN_USE) && (e.flags & EM_POOLED) && (e.flags & EM_SET) && !(e.flags & EM_COMPOSED))
            emblem_update(&e, false);
}

EmblemInst* emblem_create(int32_t key) { return g_pool.create(key); }

bool emblem_find(int32_t key, EmblemInst** holder) {
    // A holder that already points to an instance is refused, as overwriting it would lose that
    // reference.
    if (!holder || *holder || !g_pool.enabled) return false;
    *holder = g_pool.find(key);
    return *holder != nullptr;
}

void emblem_clear(EmblemInst* e) {
    if (!e) return;
    // Both calls read the flags and the canvas slot, so they must come before the reset, which
    // also drops EM_IN_USE and with it the pool entry.
    unload(e);
    emblem_release_texture(e);
    *e = EmblemInst{};
}

bool emblem_destroy(EmblemInst* e) {
    if (!e) return false;
    emblem_clear(e);
    return true;
}

bool emblem_release(EmblemInst** holder) {
    if (!holder || !*holder) return false;
    EmblemInst* e = *holder;
    *holder = nullptr;
    // A pooled instance is cleared only when its last reference goes; a standalone one came from
    // new and is deleted at once. In both cases the holder is already null.
    if (e->flags & EM_POOLED) {
        if (--e->refs <= 0) emblem_destroy(e);
    } else {
        emblem_clear(e);
        delete e;
    }
    return true;
}

// Resets both layers first, so a layer that is refused is absent and does not keep its old
// definition. EM_SET is raised even when both are absent.
bool emblem_set_code(EmblemInst* e, const EmblemCode& c) {
    if (!e) return false;
    e->base = e->mark = nullptr;
    e->base_colour = e->mark_colour = 0xFFFFFFFFu;
    e->base_colour2 = e->mark_colour2 = 0;
    auto layer = [](uint16_t index, uint32_t flag, uint8_t ci, uint8_t ci2, const EmblemDef** def, uint32_t* col,
                    uint32_t* col2) {
        // The default index 0xFFFF fails the range test, which is how a code says that it has no
        // such layer.
        const EmblemDef* d = index < EMBLEM_DEFS ? emblem_def_get(index) : nullptr;
        if (!d || !(d->flags & flag)) return;
        *def = d;
        // Without a palette, or with a colour number past its end, the layer keeps white as first
        // colour and 0 as second.
        if (const EmblemPalette* p = palette_of(d)) {
            if (ci < p->colours.size()) *col = p->colours[ci];
            if (ci2 < p->colours.size()) *col2 = p->colours[ci2];
        }
    };
    layer(c.base, 1, c.base_colour, c.base_colour2, &e->base, &e->base_colour, &e->base_colour2);
    layer(c.mark, 2, c.mark_colour, c.mark_colour2, &e->mark, &e->mark_colour, &e->mark_colour2);
    e->flags |= EM_SET;
    e->width = e->height = 64;
    return true;
}

void emblem_set_code_into(const EmblemCode& code, EmblemInst** holder) {
    if (!holder) return;
    // Made outside the pool and without EM_POOLED, which is what makes emblem_release delete it.
    if (!*holder) *holder = new EmblemInst;
    emblem_set_code(*holder, code);
}

// Translates customise items into a code. An item that is out of range or has no definition leaves
// the layer at 0xFFFF, so the emblem is built without it.
void emblem_set(EmblemInst** holder, const EmblemItems& items) {
    EmblemCode c;
    auto def_of = [](uint16_t item) -> int32_t {
        if (item == 0 || item == 0xFFFF || item >= 18527) return -1;
        const int32_t d = model_imports().emblem_definition(item);
        return d >= 0 && d < EMBLEM_DEFS ? d : -1;
    };
    const int32_t a = def_of(items.item_a), b = def_of(items.item_b);
    if (a >= 0) {
        c.base = uint16_t(a);
        c.base_colour = items.colour_a;
        // The second colour is not the caller's choice but the companion of the first: colour 3
        // with the built-in palette gives 0xFF397FD3 over companion 15, black.
        c.base_colour2 = uint8_t(emblem_colour_remap(a, items.colour_a));
    }
    if (b >= 0) {
        c.mark = uint16_t(b);
        c.mark_colour = items.colour_b;
        c.mark_colour2 = uint8_t(emblem_colour_remap(b, items.colour_b));
    }
    emblem_set_code_into(c, holder);
}

bool emblem_create_for(EmblemInst** holder, int32_t key, const EmblemItems& items) {
    if (!holder || *holder) return false;
    EmblemInst* e = emblem_create(key);
    if (!e) return false;
    *holder = e;
    emblem_set(holder, items);
    // Requests the sprites at once; later pool updates finish the work.
    emblem_update(e, false);
    return true;
}

bool emblem_load(EmblemInst* e, bool immediate) {
    // An instance holds at most one request on the bank, which unload later gives back.
    if (!e || (e->flags & (EM_LOADED | EM_LOADING))) return false;
    collect_sprites(e);
    if (!spr_load_bank_partial(EMBLEM_BANK, e->sprites, e->sprite_count, immediate)) return false;
    e->flags |= EM_LOADING;
    return true;
}

bool emblem_is_loading(EmblemInst* e) {
    if (!e || !(e->flags & EM_LOADING)) return false;
    if (spr_bank_is_loading(EMBLEM_BANK, e->sprites, e->sprite_count)) return true;
    // The test itself moves the instance from loading to loaded, so emblem_update relies on this
    // call and not on the flag alone.
    e->flags = (e->flags & ~EM_LOADING) | EM_LOADED;
    return false;
}

// Returns true once the emblem is composed and can be called again until then. A call starts the
// load if needed, returns false while sprites are coming in, and otherwise composes and frees the
// bank.
bool emblem_update(EmblemInst* e, bool immediate) {
    if (!e || !(e->flags & EM_SET)) return false;
    if (e->flags & EM_COMPOSED) return true;
    if (!(e->flags & (EM_LOADED | EM_LOADING)) && !emblem_load(e, immediate)) {
        // Nothing to load (no layer sprite found): composed empty.
        if (e->sprite_count == 0) e->flags |= EM_COMPOSED;
        return e->flags & EM_COMPOSED;
    }
    if (immediate) spr_bank_step();
    if (emblem_is_loading(e)) return false;
    emblem_render_to_texture(e);
    // The sprites are needed only while the layers are drawn, so the bank goes after the
    // composition and not before.
    unload(e);
    e->flags |= EM_COMPOSED;
    return true;
}

bool emblem_release_texture(EmblemInst* e) {
    if (!e || !(e->flags & EM_TARGET)) return false;
    // Only the slot's mark goes: the canvas stays, and a new composition into it waits for
    // the frame in hand first (canvas_begin), so the release itself need not.
    emblem_target_slot_free(e->target);
    e->flags &= ~EM_TARGET;
    e->target = -1;
    return true;
}

bool emblem_target_slot_free(int slot) {
    // A negative slot counts as freed. The render thread's kick count goes along with the slot to
    // the pool.
    return slot < 0 || g_pool.free_canvas(EMBLEM_CANVAS_FIRST, slot, render_thread_kicks());
}

bool emblem_render_to_texture(EmblemInst* e) {
    if (!e) return false;
    const int slot = take_slot();
    if (slot < 0) return false;
    CanvasPass pass;
    if (!canvas_begin(RT_EMBLEM00, &pass)) {
        // The slot was marked as taken above, so it is given back when the pass cannot start.
        emblem_target_slot_free(slot);
        return false;
    }
    e->target = slot;
    e->flags |= EM_TARGET;
    // The base, then the mark over it, each in two colours (texel white: the colour, black:
    // the second colour), scaled to fill the canvas.
    for (int layer = 0; layer < 2; ++layer) {
        const EmblemDef* d = layer == 0 ? e->base : e->mark;
        if (!d) continue;
        const int32_t id = spr_find_id(d->name.c_str());
        const SprRec* s = id >= 0 ? spr_get_sprite_rec(uint32_t(id)) : nullptr;
        // Skips a layer without usable size, which also protects the divisions below. The other
        // layer is still drawn.
        if (!s || s->width <= 0 || s->height <= 0) continue;
        SprDraw r;
        spr_draw_init(&r);
        r.sprite_id = uint32_t(id);
        r.color = layer == 0 ? e->base_colour : e->mark_colour;
        r.color2 = layer == 0 ? e->base_colour2 : e->mark_colour2;
        // A 128-pixel sprite in a 64-pixel pass gets 0.5 and a 32-pixel one 2.0, each axis on its
        // own.
        r.scale[0] = float(pass.width) / s->width;
        r.scale[1] = float(pass.height) / s->height;
        r.program = 6;
        r.blend = 0;
        canvas_draw(r);
    }
    // Both layers are drawn in the shared pass target and reach the emblem's own slot only with
    // this copy.
    canvas_copy_to(slot, pass);
    canvas_end(&pass);
    return true;
}

bool emblem_is_empty(EmblemInst* const* holder) { return !holder || !*holder || (!(*holder)->base && !(*holder)->mark); }

bool emblem_has_extra_parts(const EmblemInst* e) { return e && (e->extra_parts[0] || e->extra_parts[1]); }

const Texture* emblem_get_texture(EmblemInst* const* holder) {
    if (!holder || !*holder || !((*holder)->flags & EM_TARGET)) return nullptr;
    return rt_canvas((*holder)->target);
}

bool emblem_draw(EmblemInst* e, const SprDraw* rec, uint32_t anchor) {
    if (!e || !rec) return false;
    SprDraw r = *rec;
    float ax = 0, ay = 0;
    // The alignment bits of the instance, the argument and the record are merged, and the row
    // order in anchor_of settles conflicts.
    anchor_of(e->draw_flags | anchor | r.flags, float(e->width), float(e->height), r, &ax, &ay);
    // The anchor now sits in the pivot, so the alignment flags are removed to keep it from being
    // applied again.
    r.flags &= ~(SPR_ALIGN_LT | SPR_ALIGN_CT | SPR_ALIGN_RT | SPR_ALIGN_LC | SPR_ALIGN_CC | SPR_ALIGN_RC |
                 SPR_ALIGN_LB | SPR_ALIGN_CB | SPR_ALIGN_RB);
    r.pivot[0] = ax;
    r.pivot[1] = ay;
    if (e->flags & EM_TARGET) {
        const Texture* t = rt_canvas(e->target);
        if (!t) return false;
        r.texture = const_cast<Texture*>(t);
        r.sprite_id = 0;
        r.u0 = r.v0 = 0;
        r.u1 = float(e->width);
        r.v1 = float(e->height);
        r.flags |= SPR_RECT_BOUND;
        if (e->draw_flags & 0x800) r.flags |= 0x10000000u;
        spr_draw(&r);
        return true;
    }
    if (!(e->flags & EM_SET)) return false;
    // The list is rebuilt since the code may have changed after the last load. Nothing is drawn
    // while these sprites are still loading.
    collect_sprites(e);
    if (spr_bank_is_loading(EMBLEM_BANK, e->sprites, e->sprite_count)) return false;
    for (int layer = 0; layer < 2; ++layer) {
        const EmblemDef* d = layer == 0 ? e->base : e->mark;
        if (!d) continue;
        const int32_t id = spr_find_id(d->name.c_str());
        if (id < 0) continue;
        const uint32_t col = layer == 0 ? e->base_colour : e->mark_colour;
        // The record's alpha is multiplied by the layer's: 128 and 255 give about 0.502, written
        // back as 128. The record's red, green and blue are not used here.
        const float a = std::clamp(float(rec->color >> 24) / 255.0f * float(col >> 24) / 255.0f, 0.0f, 1.0f);
        SprDraw l = r;
        l.sprite_id = uint32_t(id);
        // Each layer covers the emblem's size, as the composition fills the canvas with it, so
        // the drawn layers and the composed picture show the same.
        if (const SprRec* sr = spr_get_sprite_rec(uint32_t(id)); sr && sr->width > 0 && sr->height > 0)
            fit_layer(&l, float(e->width) / sr->width, float(e->height) / sr->height);
        l.color = (col & 0x00FFFFFFu) | uint32_t(std::lround(a * 255.0f)) << 24;
        l.color2 = layer == 0 ? e->base_colour2 : e->mark_colour2;
        l.program = 6;
        l.blend = 6;
        spr_draw(&l);
    }
    return true;
}

// Start-up, frame step and teardown.
void emblem_init() {
    // The definitions come first, so that the first emblem set already finds the file's table.
    emblem_load_file();
    emblem_pool_init();
}
void emblem_step() { emblem_pool_update(); }
void emblem_free() {
    // The instances are cleared while their definitions still exist; the file goes last.
    for (EmblemInst& e : g_pool.items)
        if (e.flags & EM_IN_USE) emblem_clear(&e);
    g_pool.enabled = false;
    emblem_unload_file();
}
