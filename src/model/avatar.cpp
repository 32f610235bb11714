// Avatars: the data file, part lists from items, loading, composition and drawing.
#include "model/avatar.h"
#include "model/model_imports.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <strings.h>

#include "base/bytes.h"
#include "base/file.h"
#include "base/heap.h"
#include "base/log.h"
#include "model/canvas.h"
#include "model/inst_pool.h"
#include "model/lifecycle.h"
#include "render/render_thread.h"
#include "render/target.h"
#include "render/spr.h"
#include "render/spr_queue.h"
#include "render/texset_write.h"
#include "render/texture.h"

namespace {

// Builds avatars from item numbers and draws them as one picture. The data file is parsed into
// g_data; items map to parts, parts give layers, and layers name the sprites to load from the
// group's bank. avatar_update moves an instance along by its flags: AV_PARTS, then AV_LOADING or
// AV_LOADED, then AV_COMPOSED, with AV_TARGET when a canvas holds the picture. avatar_draw shows
// that canvas, or the separate layers when there is none. Instances keep a pointer into g_data, so
// the data has to outlive them, and canvases are handed out through g_pool.
std::unique_ptr<AvatarData> g_data;
constexpr int kFirstCanvas = 1;  // canvases 1..33
InstPool<AvatarInst, AVATAR_POOL, AV_IN_USE, AV_POOLED> g_pool;

constexpr int16_t kSteps[AVATAR_GROUPS][8] = {
    {-100, -75, -50, -25, 20, 40, 60, 80},   {-120, -80, -50, -25, 25, 50, 75, 100},
    {-150, -110, -70, -25, 25, 50, 75, 100}, {-150, -110, -70, -25, 35, 70, 105, 140},
    {-100, -75, -50, -25, 30, 60, 90, 120},  {0, 0, 0, 0, 0, 0, 0, 0},
    {-120, -90, -60, -25, 20, 40, 65, 90},   {-100, -75, -50, -25, 25, 50, 75, 100},
    {-100, -75, -50, -25, 25, 50, 75, 100},  {-100, -75, -50, -25, 20, 40, 65, 90},
    {-100, -75, -50, -25, 30, 60, 90, 120},  {-100, -75, -50, -25, 20, 40, 60, 80},
    {-100, -75, -50, -25, 20, 40, 60, 80},   {-100, -75, -50, -25, 20, 40, 60, 80},
};

// Gives -1 for no item, an item number out of range (0xFFFF included) or a part the loaded data
// does not have. A result of 0 or more is therefore a valid index for avatar_part_get. Without
// data the part count is 0 and the answer is -1.
int32_t part_of_item(uint16_t item) {
    if (item == 0 || item >= 18527) return -1;
    const int32_t p = model_imports().avatar_part(item);
    return p >= 0 && p < avatar_part_count() ? p : -1;
}

// Frees the bank only when this instance asked for the load itself (AV_OWN_LOADS); otherwise the
// bank belongs to the caller and just the flags go. A second call finds both flags clear and frees
// nothing. The canvas is not touched.
void unload_sprites(AvatarInst* a) {
    if ((a->flags & (AV_LOADED | AV_LOADING)) && (a->flags & AV_OWN_LOADS) && a->bank >= 0) spr_free_bank(a->bank);
    a->flags &= ~(AV_LOADED | AV_LOADING);
}

int take_slot() { return g_pool.take_canvas(kFirstCanvas); }

// Composes `a` into canvas `slot`, taken for it; false (the slot given back) when the work
// target is missing. After a wait for the frame in hand, none at the frame swap.
bool compose_into(AvatarInst* a, int slot) {
    CanvasPass pass;
    // The slot was taken before the call, so it must go back on failure or it would stay marked as
    // used. AV_TARGET is not yet set at this point, so avatar_release_texture could not return it
    // later.
    if (!canvas_begin(RT_AVT_CHARA00, &pass)) {
        avatar_target_slot_free(slot);
        return false;
    }
    a->target = slot;
    a->flags |= AV_TARGET;
    // Each layer is drawn over what is there (the layers in drawing order).
    for (int i = 0; i < a->layer_count; ++i) {
        const AvatarLayer& L = g_data->layers[size_t(a->layers[i])];
        // The data named a sprite that was not found; the other layers are still drawn.
        if (L.sprite_id < 0) continue;
        SprDraw r;
        spr_draw_init(&r);
        r.sprite_id = uint32_t(L.sprite_id);
        r.pos[0] = L.x;
        r.pos[1] = L.y;
        // Tinted layers are multiplied by the group's colour with alpha forced to full; the
        // caller's fade is applied later, when avatar_draw draws the canvas.
        r.color = L.tinted ? (a->colour | 0xFF000000u) : 0xFFFFFFFFu;
        r.blend = 0;
        r.program = 0;
        canvas_draw(r);
    }
    canvas_copy_to(slot, pass);
    canvas_end(&pass);
    return true;
}

// What follows a composition, wherever it ran: the part sprites go once the canvas holds them.
void composed(AvatarInst* a) {
    // Without a canvas the sprites are kept, because avatar_draw then draws the layers one by one
    // from them. AV_COMPOSED is set in both cases, which ends the retries in the update step.
    if (a->flags & AV_TARGET) avatar_unload(a);
    a->flags |= AV_COMPOSED;
}

// Works out the point of the avatar that sits at the draw position. When several alignment bits
// are set, the first match in kOrder wins, not the lowest bit. With a 256 by 256 avatar, bit 6
// gives (128, 128) and bit 9 gives (128, 256). Bit 15 picks the group's own anchor, and with no
// match the record's pivot is kept.
void anchor_of(uint32_t bits, const AvatarInst& a, const SprDraw& r, float* ax, float* ay) {
    static const struct {
        uint32_t bit;
        float fx, fy;
    } kOrder[] = {{1u << 2, 0, 0},   {1u << 6, .5f, .5f}, {1u << 4, 1, 0},   {1u << 8, 0, 1}, {1u << 10, 1, 1},
                  {1u << 5, 0, .5f}, {1u << 7, 1, .5f},   {1u << 9, .5f, 1}, {1u << 3, .5f, 0}};
    for (const auto& o : kOrder)
        if (bits & o.bit) {
            *ax = a.size[0] * o.fx;
            *ay = a.size[1] * o.fy;
            return;
        }
    if ((bits & (1u << 15)) && a.group_rec) {
        *ax = a.group_rec->anchor[0];
        *ay = a.group_rec->anchor[1];
        return;
    }
    *ax = r.pivot[0];
    *ay = r.pivot[1];
}

}  // namespace


// Checks counts and offsets against the file size before reading through them, and copies
// everything out, so the caller may free the bytes afterwards. On failure out is left empty and
// err says why. A null sprite_of gives every layer sprite id -1.
bool avatar_parse(const uint8_t* d, size_t n, int32_t (*sprite_of)(const char*), AvatarData& out, std::string& err) {
    out = AvatarData{};
    auto fail = [&](const char* why) {
        err = why;
        out = AvatarData{};
        return false;
    };
    // The header is five pairs of count and offset, 8 bytes each, which makes 40.
    if (!d || n < 40) return fail("file shorter than its header");
    // An empty table passes whatever its offset says. The product is taken in 64 bits so that a
    // large count cannot wrap, and comparing with n - off avoids an overflowing sum.
    auto table = [&](int k, size_t rec, uint32_t max, uint32_t* count, uint32_t* off) {
        *count = bytes::get_u32le(d + 8 * k);
        *off = bytes::get_u32le(d + 8 * k + 4);
        if (*count == 0) return true;
        return *count <= max && *off != 0 && *off < n && uint64_t(*count) * rec <= n - *off;
    };
    uint32_t gc, go, dc, dof, pc, po, lc, lo, yc, yo;
    if (!table(0, 32, 256, &gc, &go)) return fail("bad group table");
    if (!table(1, 16, 65536, &dc, &dof)) return fail("bad default-set table");
    // The limit keeps part numbers within 16 bits, with 0xFFFF free to mean no part in the default
    // sets.
    if (!table(2, 24, 65534, &pc, &po)) return fail("bad part table");
    // This table is only range-checked; the parts reach their layer lists by file offset through
    // list_at.
    if (!table(3, 8, 1u << 20, &lc, &lo)) return fail("bad list table");
    if (!table(4, 20, 1u << 20, &yc, &yo)) return fail("bad layer table");
    // The terminator must lie within 128 bytes and inside the file, so a name has at most 127
    // characters and the assign below cannot run past the end.
    auto text = [&](uint32_t off, std::string& s) {
        if (off == 0 || off >= n) return false;
        const void* z = std::memchr(d + off, 0, std::min<size_t>(n - off, 128));
        if (!z) return false;
        s.assign(reinterpret_cast<const char*>(d + off));
        return true;
    };
    for (uint32_t i = 0; i < yc; ++i) {
        const uint8_t* r = d + yo + 20 * size_t(i);
        AvatarLayer l;
        l.order = int32_t(bytes::get_u32le(r + 4));
        if (l.order < 0 || l.order > 99) return fail("bad layer draw order");
        if (!text(bytes::get_u32le(r + 8), l.name)) return fail("bad layer sprite name");
        l.x = int16_t(bytes::get_u16le(r + 12));
        l.y = int16_t(bytes::get_u16le(r + 14));
        l.filter = int8_t(r[16]);
        l.tinted = r[18];
        l.first_blend = r[19];
        l.sprite_id = sprite_of ? sprite_of(l.name.c_str()) : -1;
        out.layers.push_back(std::move(l));
    }
    // A layer list {count, offset of count layer offsets}; each layer offset names a record
    // of the layer table.
    auto list_at = [&](uint32_t off, std::vector<int32_t>& lst) {
        if (off == 0 || off >= n || n - off < 8) return false;
        const uint32_t c = bytes::get_u32le(d + off), a = bytes::get_u32le(d + off + 4);
        if (c > AVATAR_LAYERS * 4) return false;
        if (c > 0 && (a == 0 || a >= n || uint64_t(c) * 4 > n - a)) return false;
        for (uint32_t k = 0; k < c; ++k) {
            const uint32_t lay = bytes::get_u32le(d + a + 4 * k);
            // Turns a file offset into a layer index: an offset of yo + 40 is layer 2. Offsets
            // before the table, between two records or past the last one refuse the file, so the
            // indices stored in a part can be used on layers without a further check.
            if (lay < yo || (lay - yo) % 20 != 0 || (lay - yo) / 20 >= yc) return false;
            lst.push_back(int32_t((lay - yo) / 20));
        }
        return true;
    };
    for (uint32_t i = 0; i < pc; ++i) {
        const uint8_t* r = d + po + 24 * size_t(i);
        AvatarPart p;
        const uint32_t c = bytes::get_u32le(r + 4), a = bytes::get_u32le(r + 8);
        if (c > 64 || (c > 0 && (a == 0 || a >= n || uint64_t(c) * 4 > n - a))) return fail("bad part lists");
        for (uint32_t k = 0; k < c; ++k) {
            std::vector<int32_t> lst;
            if (!list_at(bytes::get_u32le(d + a + 4 * k), lst)) return fail("bad layer list");
            p.lists.push_back(std::move(lst));
        }
        p.kind = r[12];
        p.group = r[13];
        p.variant = r[14];
        p.flags = r[16];
        // The kind is an index into the six entries of a default set, hence the limit of 5.
        if (p.kind > 5) return fail("bad part kind");
        out.parts.push_back(std::move(p));
    }
    for (uint32_t i = 0; i < dc; ++i) {
        std::array<uint16_t, 6> s{};
        // A set takes 16 bytes in the file, of which the first 12 are read: six part numbers, one
        // per kind. They are not checked against the part table here; users go through
        // avatar_part_get, which gives null for a bad one.
        for (int k = 0; k < 6; ++k) s[size_t(k)] = bytes::get_u16le(d + dof + 16 * size_t(i) + 2 * size_t(k));
        out.defaults.push_back(s);
    }
    for (uint32_t i = 0; i < gc; ++i) {
        const uint8_t* r = d + go + 32 * size_t(i);
        AvatarGroup g;
        if (!text(bytes::get_u32le(r + 4), g.bank)) return fail("bad group bank name");
        g.default_set = int32_t(bytes::get_u32le(r + 8));
        // A bad set number does not refuse the file; the group just has no defaults, and
        // avatar_group_defaults returns null for it.
        if (g.default_set < -1 || g.default_set >= int32_t(dc)) g.default_set = -1;
        g.anchor[0] = int16_t(bytes::get_u16le(r + 20));
        g.anchor[1] = int16_t(bytes::get_u16le(r + 22));
        const uint32_t cc = bytes::get_u32le(r + 24), co = bytes::get_u32le(r + 28);
        if (cc > 256 || (cc > 0 && (co == 0 || co >= n || uint64_t(cc) * 4 > n - co))) return fail("bad group colours");
        for (uint32_t k = 0; k < cc; ++k) g.colours.push_back(bytes::get_u32le(d + co + 4 * k));
        out.groups.push_back(std::move(g));
    }
    (void)lc;
    (void)lo;
    return true;
}

// Parses into a new object, so a refused file leaves the current data in use.
bool avatar_data_load_from(const uint8_t* data, size_t size, int32_t (*sprite_of)(const char*)) {
    auto d = std::make_unique<AvatarData>();
    std::string err;
    if (!avatar_parse(data, size, sprite_of, *d, err)) {
        log_print(1, "avatar_data.bin refused: %s\n", err.c_str());
        return false;
    }
    // This frees the former data. AvatarInst::group_rec and the pointers returned by the getters
    // below point into it, so none of them may be used after this.
    g_data = std::move(d);
    return true;
}

bool avatar_data_load() {
    if (g_data) return true;
    if (!file_exists("rom/avatar_data.bin")) return false;
    uint8_t* data = load_file("rom/avatar_data.bin");
    if (!data) return false;
    // The size is the one recorded by the last file load, so it has to be read before another file
    // is loaded.
    const bool ok = avatar_data_load_from(data, fs_state()->file_last_size, spr_find_id);
    mem_free(data);
    return ok;
}

const AvatarData* avatar_data() { return g_data.get(); }
void avatar_data_reset() { g_data.reset(); }

const AvatarPart* avatar_part_get(int i) {
    return g_data && i >= 0 && size_t(i) < g_data->parts.size() ? &g_data->parts[size_t(i)] : nullptr;
}
int avatar_part_count() { return g_data ? int(g_data->parts.size()) : 0; }

const uint16_t* avatar_group_defaults(int group) {
    if (!g_data || group < 0 || group >= AVATAR_GROUPS || size_t(group) >= g_data->groups.size()) return nullptr;
    const int s = g_data->groups[size_t(group)].default_set;
    return s >= 0 ? g_data->defaults[size_t(s)].data() : nullptr;
}

const uint16_t* avatar_preset_get(int code) {
    if (!g_data || code < 0 || code > 20 || size_t(code) >= g_data->defaults.size()) return nullptr;
    return g_data->defaults[size_t(code)].data();
}

// The group's default part of the same kind as the given part, or 0xFFFF when the part, the group
// or its default set is missing.
uint16_t avatar_default_part(const AvatarPart* part, int group) {
    const uint16_t* d = avatar_group_defaults(group);
    if (!part || !d || part->kind > 5) return 0xFFFF;
    return d[part->kind];
}

const uint32_t* avatar_group_colour(int group, int variant) {
    if (!g_data || group < 0 || size_t(group) >= g_data->groups.size()) return nullptr;
    const auto& c = g_data->groups[size_t(group)].colours;
    return variant >= 0 && size_t(variant) < c.size() ? &c[size_t(variant)] : nullptr;
}

// Finds the bank by name without regard to case. It walks the bank names on each call, so
// avatar_fill_part_list keeps the result in the instance. -1 makes avatar_update finish with
// nothing to show.
int avatar_bank_index(int group) {
    if (!g_data || group < 0 || size_t(group) >= g_data->groups.size()) return -1;
    const std::string& want = g_data->groups[size_t(group)].bank;
    for (int b = 0; b < SPR_BANK_COUNT; ++b)
        if (const char* n = spr_bank_name(b))
            if (strcasecmp(n, want.c_str()) == 0) return b;
    return -1;
}

// Looks up a signed step. Levels -4 to -1 use columns 0 to 3 and levels 1 to 4 use columns 4 to 7,
// so group 0 gives -100 for level -4 and 20 for level 1. Level 0, a level out of range and groups
// from 14 up give 0.
int avatar_group_step(int level, int group) {
    if (group < 0 || group >= AVATAR_GROUPS || level == 0 || level < -4 || level > 4) return 0;
    if (group >= 14) return 0;
    return kSteps[group][level < 0 ? level + 4 : level + 3];
}

// ---- pool ----

void avatar_clear(AvatarInst* a) {
    if (a) *a = AvatarInst{};
}

void avatar_pool_construct() { g_pool.reset(); }

void avatar_pool_enable() {
    avatar_pool_construct();
    g_pool.enabled = true;
}

int avatar_pool_used() { return g_pool.used(); }

// Frame step: advances the pooled instances that have their parts but are not composed yet.
// Finished ones are skipped, so they cost a flag test.
void avatar_pool_update() {
    if (!g_pool.enabled) return;
    for (AvatarInst& a : g_pool.items)
        if ((a.flags & AV_IN_USE) && (a.flags & AV_POOLED) && (a.flags & AV_PARTS) && !(a.flags & AV_COMPOSED))
            avatar_update(&a, false);
}

// Composes at the frame swap what avatar_update would otherwise do in the step. It does not start
// a load, and an instance it cannot handle now is left for the step.
void avatar_pool_compose_at_swap() {
    // Without a render thread the step's own composition waits for nothing.
    if (!g_pool.enabled || !g_data || !render_thread_running()) return;
    for (AvatarInst& a : g_pool.items) {
        if (!(a.flags & AV_IN_USE) || !(a.flags & AV_POOLED) || !(a.flags & AV_PARTS) || (a.flags & AV_COMPOSED))
            continue;
        // Only what the step would compose now, its sprites asked for and in; loads start
        // at the step, as before.
        if (!(a.flags & (AV_LOADED | AV_LOADING)) || avatar_is_loading(&a)) continue;
        // A canvas given back since the last kick may be drawn by the frame about to be
        // handed over; with no other free, the step composes after the frame in hand.
        const int slot = g_pool.take_canvas_settled(kFirstCanvas, render_thread_kicks());
        if (slot < 0) continue;
        // The result needs no test: without a canvas composed() keeps the sprites, and avatar_draw
        // uses the layers.
        compose_into(&a, slot);
        composed(&a);
    }
}

AvatarInst* avatar_create(int32_t key) { return g_pool.create(key); }

AvatarInst* avatar_find(int32_t key) { return g_pool.find(key); }

// The order matters: the clear wipes the flags, bank and canvas number that the two calls before
// it need to give things back.
bool avatar_destroy(AvatarInst* a) {
    if (!a) return false;
    unload_sprites(a);
    avatar_release_texture(a);
    avatar_clear(a);
    return true;
}

void avatar_delete(AvatarInst* a) {
    if (!a) return;
    unload_sprites(a);
    avatar_release_texture(a);
    delete a;
}

// Gives up one holder's hold and empties the holder. A pooled instance is destroyed when its last
// reference goes, so with two references the first release leaves it alive. Others were made with
// new and are deleted at once.
bool avatar_release(AvatarInst** holder) {
    if (!holder || !*holder) return false;
    AvatarInst* a = *holder;
    *holder = nullptr;
    if (a->flags & AV_POOLED) {
        if (--a->refs <= 0) avatar_destroy(a);
    } else {
        avatar_delete(a);
    }
    return true;
}

// base counts only if it is a part of kind 0; it then sets the group, variant, colour and bank and
// takes the first place. Otherwise those fields keep their values. In list, -1 skips an entry, -2
// ends it, and unknown parts are passed over.
void avatar_fill_part_list(int base, AvatarInst* a, const int32_t* list, int count) {
    if (!a) return;
    int n = 0;
    const AvatarPart* b = avatar_part_get(base);
    if (b && b->kind == 0) {
        a->group = b->group;
        a->variant = b->variant;
        const uint32_t* c = avatar_group_colour(b->group, b->variant);
        a->colour = c ? *c : 0;
        a->group_rec = b->group < g_data->groups.size() ? &g_data->groups[b->group] : nullptr;
        a->bank = avatar_bank_index(b->group);
        a->parts[n++] = uint16_t(base);
    }
    for (int i = 0; i < count && i < 7 && n < 7; ++i) {
        if (list[i] == -1) continue;
        if (list[i] == -2) break;
        if (!avatar_part_get(list[i])) continue;
        a->parts[n++] = uint16_t(list[i]);
    }
    // Up to seven parts are stored, so the end mark can land at index 7 and a->parts needs eight
    // places.
    a->parts[n] = AVATAR_LIST_END;
    a->size[0] = a->size[1] = 256.0f;
    a->flags |= AV_PARTS;
    // Has to come last, since it reads the part list and filters the layers by the variant set
    // above.
    avatar_collect_sprites(a);
}

void avatar_set_part_list(AvatarInst** holder, int base, const int32_t* list, int count) {
    if (!holder) return;
    // An empty holder gets an instance outside the pool, which avatar_release deletes.
    if (!*holder) *holder = new AvatarInst;
    avatar_fill_part_list(base, *holder, list, count);
}

// Sorts the items into one base (kind 0) and the rest. If several items are of kind 0 the last one
// is used; the rest keep their order, which later decides between layers of equal draw order.
void avatar_set_parts(AvatarInst** holder, const uint16_t items[6]) {
    int base = -1;
    int32_t others[7];
    int n = 0;
    for (int i = 0; i < 6; ++i) {
        const int32_t p = part_of_item(items[i]);
        if (p < 0) continue;
        if (avatar_part_get(p)->kind == 0) base = p;
        else if (n < 7) others[n++] = p;
    }
    avatar_set_part_list(holder, base, others, n);
}

// Rebuilds the layer list and the sprite list from the parts and returns the number of layers. A
// layer counts if its filter is -1 or equals the avatar's variant.
int avatar_collect_sprites(AvatarInst* a) {
    if (!a || !g_data) return 0;
    struct Taken {
        int32_t layer, order, seq;
    };
    std::vector<Taken> taken;
    int seq = 0;
    for (int i = 0; i < 7 && a->parts[i] != AVATAR_LIST_END; ++i) {
        const AvatarPart* p = avatar_part_get(a->parts[i]);
        if (!p) continue;
        for (const auto& lst : p->lists)
            for (int32_t l : lst) {
                const AvatarLayer& L = g_data->layers[size_t(l)];
                if (L.filter == -1 || L.filter == int8_t(a->variant)) taken.push_back({l, L.order, seq++});
            }
    }
    // The sort must be stable: draw orders 5, 2, 5 become 2, 5, 5 with the earlier part's 5 still
    // first, and so underneath.
    std::stable_sort(taken.begin(), taken.end(), [](const Taken& x, const Taken& y) { return x.order < y.order; });
    a->layer_count = 0;
    a->sprites.clear();
    for (const Taken& t : taken) {
        // Past the limit the layers with the highest draw order, which would be on top, are
        // dropped.
        if (a->layer_count >= AVATAR_LAYERS) break;
        a->layers[a->layer_count++] = t.layer;
        const int32_t id = g_data->layers[size_t(t.layer)].sprite_id;
        // A layer without a sprite stays in the layer list, where drawing skips it, but is not
        // asked for from the bank.
        if (id >= 0) a->sprites.push_back(uint32_t(id));
    }
    return a->layer_count;
}

bool avatar_create_for(AvatarInst** holder, int32_t key, const uint16_t items[6]) {
    if (!holder || *holder) return false;
    AvatarInst* a = avatar_create(key);
    if (!a) return false;
    // Must be set before avatar_update, because avatar_load reads it to choose between loading the
    // sprites and relying on a bank held by the caller.
    a->flags |= AV_OWN_LOADS;
    *holder = a;
    // The holder has to be filled by now; with an empty one avatar_set_part_list would make a
    // second instance outside the pool.
    avatar_set_parts(holder, items);
    avatar_update(a, false);
    return true;
}

bool avatar_create_from_items_or_default(AvatarInst** holder, int32_t key, const uint16_t items[6]) {
    // A pilot with no avatar item at all (a bot) takes a default set by its key, so that the
    // pilots of a battle do not all wear the first one.
    if (g_data && !g_data->defaults.empty() && key >= 0 &&
        std::all_of(items, items + 6, [](uint16_t it) { return it == 0 || it == 0xFFFF; }))
        return avatar_create_from_default(int(uint32_t(key) % g_data->defaults.size()), holder, key);
    uint16_t fixed[6];
    std::memcpy(fixed, items, sizeof fixed);
    // Works on a copy because the correction writes into the array, and the caller's items must
    // stay as they are.
    avatar_fix_items(fixed);
    return (avatar_group_of_items(fixed) != 255 && avatar_create_for(holder, key, fixed)) ||
           avatar_create_from_default(0, holder, key);
}

bool avatar_create_from_default(int set, AvatarInst** holder, int32_t key) {
    if (!holder || *holder || !g_data || set < 0 || size_t(set) >= g_data->defaults.size()) return false;
    AvatarInst* a = avatar_create(key);
    if (!a) return false;
    a->flags |= AV_OWN_LOADS;
    *holder = a;
    const auto& s = g_data->defaults[size_t(set)];
    int32_t list[5];
    // Entry 0 of a set is the base and 1 to 5 are the other kinds. 0xFFFF (none) becomes -1, which
    // avatar_fill_part_list skips.
    for (int k = 0; k < 5; ++k) list[k] = s[size_t(k + 1)] == 0xFFFF ? -1 : s[size_t(k + 1)];
    avatar_fill_part_list(s[0], a, list, 5);
    avatar_update(a, false);
    return true;
}

// Makes an avatar that shows a single item. The first base of the item's group with the wanted
// flag is put under it: flag 2 for an item of kind 4, flag 1 for other kinds. An item that is
// itself a base is refused.
bool avatar_create_from_parts(AvatarInst** holder, int32_t key, uint16_t item, bool immediate, bool own_loads) {
    if (!holder || *holder || item == 0 || item == 0xFFFF) return false;
    const int32_t p = part_of_item(item);
    const AvatarPart* part = avatar_part_get(p);
    if (!part || part->kind == 0) return false;
    int base = -1;
    for (int i = 0; i < avatar_part_count(); ++i) {
        const AvatarPart* b = avatar_part_get(i);
        const uint8_t bit = part->kind == 4 ? 2 : 1;
        if (b->kind == 0 && b->group == part->group && (b->flags & bit)) {
            base = i;
            break;
        }
    }
    int32_t list[2] = {p, -1};
    // Such a part is shown on the group's default base with its default part of kind 1. A default
    // of 0xFFFF is above the highest possible part number, so the fill drops it.
    if (part->kind == 2 && (part->flags & 0x10))
        if (const uint16_t* d = avatar_group_defaults(part->group)) {
            list[1] = d[1];
            base = d[0];
        }
    AvatarInst* a = avatar_create(key);
    if (!a) return false;
    if (own_loads) a->flags |= AV_OWN_LOADS;
    *holder = a;
    avatar_fill_part_list(base, a, list, 2);
    avatar_update(a, immediate);
    return true;
}

// Starts the load and returns false when there is nothing to start: already loading or loaded, no
// group, no bank, or the bank call refused. An immediate load is marked loaded at once; otherwise
// avatar_is_loading notices the end.
bool avatar_load(AvatarInst* a, bool immediate) {
    if (!a || (a->flags & (AV_LOADED | AV_LOADING)) || a->group == 255 || a->bank < 0) return false;
    if (!(a->flags & AV_OWN_LOADS)) {
        a->flags |= AV_LOADED;  // the caller holds the bank
        return true;
    }
    if (!spr_load_bank_partial(a->bank, a->sprites.data(), int(a->sprites.size()), immediate)) return false;
    a->flags |= immediate ? AV_LOADED : AV_LOADING;
    if (immediate) spr_bank_step();
    return true;
}

// Not a plain query: when the sprites have arrived it changes AV_LOADING to AV_LOADED. Without
// this poll an instance would stay in the loading state.
bool avatar_is_loading(AvatarInst* a) {
    if (!a || !(a->flags & AV_LOADING)) return false;
    if (spr_bank_is_loading(a->bank, a->sprites.data(), int(a->sprites.size()))) return true;
    a->flags = (a->flags & ~AV_LOADING) | AV_LOADED;
    return false;
}

void avatar_unload(AvatarInst* a) {
    if (a) unload_sprites(a);
}

// Takes the instance as far as it can go now and returns true once it is composed. If the sprites
// are already in, loading and composing happen in the same call; otherwise later calls carry on.
// Calling it again after that does nothing.
bool avatar_update(AvatarInst* a, bool immediate) {
    if (!a || !(a->flags & AV_PARTS)) return false;
    if (a->flags & AV_COMPOSED) return true;
    if (!(a->flags & (AV_LOADED | AV_LOADING)) && !avatar_load(a, immediate)) {
        // Marking it composed stops the pool step from trying again in later frames.
        if (a->bank < 0) a->flags |= AV_COMPOSED;  // nothing to load: nothing to show
        return a->flags & AV_COMPOSED;
    }
    if (avatar_is_loading(a)) return false;
    if (a->flags & AV_LOADING) return false;
    avatar_render_to_texture(a);
    composed(a);
    return true;
}

// Returns false when no canvas is free or the work target is missing. The instance must not hold a
// canvas already, since compose_into overwrites its canvas number.
bool avatar_render_to_texture(AvatarInst* a) {
    if (!a || !g_data) return false;
    const int slot = take_slot();
    return slot >= 0 && compose_into(a, slot);
}

bool avatar_release_texture(AvatarInst* a) {
    if (!a || !(a->flags & AV_TARGET)) return false;
    // Only the slot's mark goes: the canvas stays, and a new composition into it waits for
    // the frame in hand first (canvas_begin), so the release itself need not.
    avatar_target_slot_free(a->target);
    a->flags &= ~AV_TARGET;
    a->target = -1;
    return true;
}

// The kick count is stored with the freed canvas so that avatar_pool_compose_at_swap can tell one
// given back since the last kick. A negative slot counts as already free.
bool avatar_target_slot_free(int slot) {
    return slot < 0 || g_pool.free_canvas(kFirstCanvas, slot, render_thread_kicks());
}

const Texture* avatar_get_texture(const AvatarInst* a) {
    return a && (a->flags & AV_TARGET) ? rt_canvas(a->target) : nullptr;
}

// Draws the avatar at the record's position without changing the record. Alignment bits from the
// instance, the argument and the record are combined. Returns false while there is nothing to show
// yet.
bool avatar_draw(AvatarInst* a, const SprDraw* rec, uint32_t anchor) {
    if (!a || !rec) return false;
    SprDraw r = *rec;
    float ax = 0, ay = 0;
    anchor_of(a->draw_flags | anchor | r.flags, *a, r, &ax, &ay);
    // The anchor was worked out from the size of the whole avatar and goes into the pivot. With
    // the bits left in, they could align the picture or a single layer a second time.
    r.flags &= ~(SPR_ALIGN_LT | SPR_ALIGN_CT | SPR_ALIGN_RT | SPR_ALIGN_LC | SPR_ALIGN_CC | SPR_ALIGN_RC |
                 SPR_ALIGN_LB | SPR_ALIGN_CB | SPR_ALIGN_RB);
    r.pivot[0] = ax;
    r.pivot[1] = ay;
    if (a->flags & AV_TARGET) {
        const Texture* t = rt_canvas(a->target);
        if (!t) return false;
        r.texture = const_cast<Texture*>(t);
        r.sprite_id = 0;
        r.u0 = r.v0 = 0;
        // The source rectangle covers the whole avatar in texels, 256 by 256 as set by
        // avatar_fill_part_list.
        r.u1 = a->size[0];
        r.v1 = a->size[1];
        r.flags |= SPR_RECT_BOUND;
        if (a->draw_flags & 0x800) r.flags |= 0x10000000u;
        spr_draw(&r);
        return true;
    }
    // Fallback when composing got no canvas: the sprites were kept and are drawn layer by layer.
    if (!(a->flags & AV_COMPOSED) || a->group == 255 || !g_data) return false;
    if (a->bank >= 0 && spr_bank_is_loading(a->bank, a->sprites.data(), int(a->sprites.size()))) return false;
    for (int i = 0; i < a->layer_count; ++i) {
        const AvatarLayer& L = g_data->layers[size_t(a->layers[i])];
        if (L.sprite_id < 0) continue;
        SprDraw l = r;
        l.sprite_id = uint32_t(L.sprite_id);
        l.pos[0] += L.x;
        l.pos[1] += L.y;
        l.blend = (i == 0 && L.first_blend) ? 9 : 10;
        // The colour comes from the group and the alpha from the caller, so a fade covers tinted
        // layers too.
        if (L.tinted) l.color = (a->colour & 0x00FFFFFFu) | (r.color & 0xFF000000u);
        spr_draw(&l);
    }
    return true;
}

// The group of the first item of kind 0, wherever it stands in the array. 255 means no such item,
// or a group above 20.
int avatar_group_of_items(const uint16_t items[6]) {
    for (int i = 0; i < 6; ++i) {
        const AvatarPart* p = avatar_part_get(part_of_item(items[i]));
        if (p && p->kind == 0) return p->group <= 20 ? p->group : 255;
    }
    return 255;
}

uint16_t avatar_part_item(int32_t part) {
    return part >= 0 ? model_imports().avatar_item(part) : 0;
}

// Finds the item that fills the same place in another group: item to part, the group's default
// part of that kind, and back to an item. 0 means there is none.
uint16_t avatar_item_for_group(uint16_t item, int group) {
    const AvatarPart* p = avatar_part_get(part_of_item(item));
    const uint16_t d = avatar_default_part(p, group);
    if (d == 0xFFFF) return 0;
    return model_imports().avatar_item(d);
}

// Makes the six items a set that can be worn together: slot s must hold a part of kind s, and all
// must be of the base's group. Slots 0, 1 and 3 may not be empty, while 2, 4 and 5 may. Without a
// base, group 0 is used. Returns how many entries changed.
int avatar_fix_items(uint16_t items[6]) {
    if (!items) return 0;
    int group = avatar_group_of_items(items);
    if (group == 255) group = 0;
    const uint16_t* d = avatar_group_defaults(group);
    auto deflt = [&](int slot) -> uint16_t {
        return d && d[slot] != 0xFFFF ? model_imports().avatar_item(d[slot]) : 0;
    };
    int replaced = 0;
    bool force_2_5 = false;
    for (int s = 0; s < 6; ++s) {
        const uint16_t it = items[s];
        const bool none = it == 0 || it == 0xFFFF || it >= 18527;
        const AvatarPart* p = avatar_part_get(part_of_item(it));
        bool bad = false;
        if (none) bad = s == 0 || s == 1 || s == 3;
        else bad = !p || p->kind != s || p->group != group;
        // A valid part of kind 2 with this flag sends slots 2 and 5 to the group's defaults after
        // the loop, even if both passed the check.
        if (p && p->kind == 2 && (p->flags & 0x8) && !bad) force_2_5 = true;
        if (bad) {
            const uint16_t v = deflt(s);
            if (items[s] != v) {
                items[s] = v;
                ++replaced;
            }
        }
    }
    if (force_2_5)
        for (int s : {2, 5}) {
            const uint16_t v = deflt(s);
            // An entry that already holds the default is not counted, so a slot corrected in the
            // loop above does not count twice.
            if (items[s] != v) {
                items[s] = v;
                ++replaced;
            }
        }
    return replaced;
}

// Brings saved items up to date in place. The record holds 16-bit items, so bytes 4 and 10 are
// slots 2 and 5. The move of a kind 5 part needs the avatar data; the number tables below work
// without it.
void avatar_migrate_items(uint8_t rec[12]) {
    if (!rec) return;
    uint16_t a = bytes::get_u16le(rec + 4);
    const AvatarPart* p = avatar_part_get(part_of_item(a));
    if (p && p->kind == 5) {
        bytes::put_u16le(rec + 10, a);
        // Clearing the local copy as well keeps the first table from matching an item that has
        // just moved.
        a = 0;
        bytes::put_u16le(rec + 4, a);
    }
    static const uint16_t kFrom4[6] = {1893, 1894, 1895, 5518, 5519, 5520};
    static const uint16_t kTo10[6] = {9354, 9355, 9356, 9318, 9319, 9320};
    for (int i = 0; i < 6; ++i)
        if (a == kFrom4[i]) bytes::put_u16le(rec + 10, kTo10[i]);
    // Read again because the steps above may have written it: item 7341 moved here from byte 4
    // then puts 9366 into byte 4.
    const uint16_t b = bytes::get_u16le(rec + 10);
    static const uint16_t kFrom10[3] = {7341, 7342, 7343};
    static const uint16_t kTo4[3] = {9366, 9367, 9368};
    for (int i = 0; i < 3; ++i)
        if (b == kFrom10[i]) bytes::put_u16le(rec + 4, kTo4[i]);
}

namespace {

// A composition's drawing state, drawn at set-up so that the software driver's compiles of it
// (at its first draw and again a few draws later) fall before any battle instead of on the
// first portraits composed in one (30 ms, then 12 to 18 ms of the main thread). The stand-in
// layer is a texture of the part banks' kind, made the way the banks make theirs (an
// uncompressed RGBA texture of one level, partly clear, so drawn blended as a part is).
void warm_composition() {
    const RenderTarget* work = rt_get(RT_AVT_CHARA00);
    // Without a complete work target there is nothing to draw into, and start-up goes on without
    // the warm-up.
    if (!work || !work->fb.complete) return;
    constexpr uint32_t kSide = 16;
    TexsetLevel level{kSide, kSide, 2, std::vector<uint8_t>(size_t(kSide) * kSide * 4, 0)};
    for (size_t i = 0; i < level.data.size(); i += 8) std::memset(&level.data[i], 0xFF, 4);  // every other texel
    const std::vector<uint8_t> set = texset_write({TexsetTexture{false, {level}}}, false);
    Texture** textures = nullptr;
    if (texture_set_create_all(set.data(), &textures, nullptr, false, set.size()) && textures[0]) {
        SprDraw r;
        spr_draw_init(&r);
        r.texture = textures[0];
        r.color = 0xFFFFFFFFu;
        r.blend = 0;
        r.program = 0;
        canvas_warm(RT_AVT_CHARA00, r, 8);
    }
    texture_set_free(textures, 1);
}

}  // namespace

// Start-up, frame step and teardown.
void avatar_pool_init() {
    // A missing or refused file does not stop start-up: the part count stays 0, so items map to no
    // part.
    avatar_data_load();
    avatar_pool_enable();
    warm_composition();
}
void avatar_step() { avatar_pool_update(); }
void avatar_data_free() {
    // The instances go first, because they point into g_data and still hold banks and canvases
    // that must be given back; the data goes last.
    for (AvatarInst& a : g_pool.items)
        if (a.flags & AV_IN_USE) avatar_destroy(&a);
    g_pool.enabled = false;
    g_data.reset();
}
