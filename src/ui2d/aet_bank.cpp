// The layout bank table and the read-only lookups into loaded banks.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/file.h"
#include "base/heap.h"
#include "base/log.h"
#include "ui2d/aet.h"
#include "render/spr.h"
#include "render/spr_names.h"
#include "sound/sound.h"

namespace {
// One table slot per bank number. While a file is held, refs counts its holders and scenes mirrors
// its scene count; a load fills all three fields together, and the last free clears the file and
// its scene count.
struct Row {
    AetFile* file = nullptr;
    uint32_t scenes = 0;
    int32_t refs = 0;
};
Row g_rows[AET_BANK_COUNT];
// Moves only when a row's file may have changed, not when a load or free merely adjusts a
// reference count. A reset adds to it instead of zeroing it, so a caller holding an older number
// still sees a difference.
uint32_t g_changes = 0;

// Turns the -1 that marks an unknown name into the id stored in the file, the result aet_parse
// expects from a lookup.
int32_t sprite_lookup(const char* name, int32_t fallback) {
    const int32_t id = spr_find_id(name);
    return id == -1 ? fallback : id;
}

bool valid(int bank) { return bank >= 0 && bank < AET_BANK_COUNT; }

// Depth bound of the walks below; the loader refuses deeper files already.
constexpr int kDepth = 33;

// Depth-first search in stored order: a layer is tested before its contents, and its contents
// before its later siblings, so the first match in that order wins among duplicates. A layer of
// any kind can match, not just compositions.
const AetLayer* find_comp(const AetComp* c, const char* name, int depth) {
    if (!c || !name || depth > kDepth) return nullptr;
    for (uint32_t i = 0; i < c->layer_count; ++i) {
        const AetLayer* l = &c->layers[i];
        if (l->name && std::strcmp(l->name, name) == 0) return l;
        if (l->kind == AET_ITEM_COMP && l->comp)
            if (const AetLayer* r = find_comp(l->comp, name, depth + 1)) return r;
    }
    return nullptr;
}

// Uses the same order as find_comp. The counter is shared by pointer so that nested layers use up
// positions too: with A holding X and Y, followed by B, the numbers are A 0, X 1, Y 2 and B 3.
const AetLayer* by_order(const AetComp* c, int* n, int depth) {
    if (!c || depth > kDepth) return nullptr;
    for (uint32_t i = 0; i < c->layer_count; ++i) {
        const AetLayer* l = &c->layers[i];
        if ((*n)-- == 0) return l;
        if (l->kind == AET_ITEM_COMP && l->comp)
            if (const AetLayer* r = by_order(l->comp, n, depth + 1)) return r;
    }
    return nullptr;
}

// Counts a composition layer as one plus everything inside it, so the total matches the numbering
// of by_order. A composition used by two layers is counted twice.
int count_layers(const AetComp* c, int depth) {
    if (!c || depth > kDepth) return 0;
    int n = 0;
    for (uint32_t i = 0; i < c->layer_count; ++i) {
        n += 1;
        if (c->layers[i].kind == AET_ITEM_COMP) n += count_layers(c->layers[i].comp, depth + 1);
    }
    return n;
}

// Neither argument is checked here; callers must have ruled out null.
const AetMarker* own_marker(const AetLayer* l, const char* name) {
    for (uint32_t k = 0; k < l->marker_count; ++k)
        if (l->markers[k].name && std::strcmp(l->markers[k].name, name) == 0) return &l->markers[k];
    return nullptr;
}

const AetMarker* marker_in_layers(const AetComp* c, const char* name, int depth) {
    if (!c || !name || depth > kDepth) return nullptr;
    for (uint32_t i = 0; i < c->layer_count; ++i) {
        const AetLayer* l = &c->layers[i];
        if (const AetMarker* m = own_marker(l, name)) return m;
        if (l->kind == AET_ITEM_COMP)
            if (const AetMarker* m = marker_in_layers(l->comp, name, depth + 1)) return m;
    }
    return nullptr;
}
}  // namespace


// Drops every file whatever its reference count, so scene, layer and marker pointers obtained
// earlier must not be used afterwards.
void aet_banks_reset() {
    g_changes += 1;
    for (Row& r : g_rows) {
        aet_file_free(r.file);
        r = Row{};
    }
}

// True means that this call read and parsed the file. False also covers a bank already loaded,
// where the call still adds a reference that needs its own aet_free_bank.
bool aet_load_bank(int bank) {
    if (!valid(bank)) return false;
    Row& r = g_rows[bank];
    if (r.file) {
        r.refs += 1;
        return false;
    }
    char path[512];
    std::snprintf(path, sizeof path, "rom/2d/%s", kAetBankNames[bank]);
    uint8_t* data = load_file(path);
    if (!data) {
        log_print(3, "aet : %s could not be read\n", path);
        return false;
    }
    // The size comes from shared file-system state describing the last load, so it has to be read
    // before anything loads another file.
    const uint32_t size = fs_state()->file_last_size;
    const char* why = nullptr;
    r.file = aet_parse(data, size, sprite_lookup, snd_cue_find_or, &why);
    // The raw bytes go away whether or not parsing succeeded; the parsed records have to stand on
    // their own.
    mem_free(data);
    if (!r.file) {
        log_print(3, "aet : %s refused: %s\n", path, why);
        return false;
    }
    r.scenes = aet_file_scene_count(r.file);
    r.refs = 1;
    g_changes += 1;
    return true;
}

bool aet_free_bank(int bank) {
    if (!valid(bank)) return false;
    Row& r = g_rows[bank];
    r.refs -= 1;
    // Other holders remain, so the file stays: with two references the first free returns false
    // and the second returns true.
    if (r.refs > 0) return false;
    aet_file_free(r.file);
    r.file = nullptr;
    r.scenes = 0;
    g_changes += 1;
    return true;
}

// Gives back one reference and returns the companion bank's table entry, even if the file stays
// loaded for other holders. The companion itself is not freed here.
int aet_unload_bank(int bank) {
    if (!valid(bank)) return -1;
    aet_free_bank(bank);
    return kAetCompanionBank[bank];
}

void aet_release_common_banks() {
    aet_free_bank(1);
    aet_free_bank(2);
}

int32_t aet_bank_refs(int bank) { return valid(bank) ? g_rows[bank].refs : 0; }
uint32_t aet_bank_scene_count(int bank) { return valid(bank) ? g_rows[bank].scenes : 0; }
uint32_t aet_banks_changes() { return g_changes; }

// The upper 16 bits select the bank and the lower 16 the scene: 0x00030002 is scene 2 of bank 3.
// The result belongs to the bank's file and lasts no longer than it.
const AetScene* aet_find_scene(uint32_t id) {
    const int bank = int(id >> 16);
    if (!valid(bank) || !g_rows[bank].file) return nullptr;
    return aet_file_scene(g_rows[bank].file, id & 0xFFFF);
}

const AetComp* aet_root_comp(const AetScene* s) {
    return s && s->comp_count ? &s->comps[s->comp_count - 1] : nullptr;
}

const AetLayer* aet_find_comp(const AetComp* c, const char* name) { return find_comp(c, name, 0); }

const AetLayer* aet_layer_find(const AetLayer* l, const char* name) {
    if (!l || !name) return nullptr;
    if (l->name && std::strcmp(l->name, name) == 0) return l;
    return l->kind == AET_ITEM_COMP ? aet_find_comp(l->comp, name) : nullptr;
}

const AetLayer* aet_find_comp_layer(uint32_t id, const char* name) {
    return aet_find_comp(aet_root_comp(aet_find_scene(id)), name);
}

// Finds the owner by address, testing whether the pointer falls inside a composition's layer
// array. It therefore needs the layer record itself; a copy gives null.
const AetComp* aet_comp_of_layer(const AetScene* s, const AetLayer* l) {
    if (!s || !l) return nullptr;
    for (uint32_t i = 0; i < s->comp_count; ++i) {
        const AetComp* c = &s->comps[i];
        if (c->layers && l >= c->layers && l < c->layers + c->layer_count) return c;
    }
    return nullptr;
}

int aet_count_layers(const AetComp* c, int start) { return start + count_layers(c, 0); }

const AetLayer* aet_layer_by_order(const AetComp* c, int n) {
    // A negative start would be counted further down and never meet the zero test in by_order.
    if (n < 0) return nullptr;
    return by_order(c, &n, 0);
}

const AetMarker* aet_find_marker_in_layers(const AetComp* c, const char* name) { return marker_in_layers(c, name, 0); }

const AetMarker* aet_comp_find_marker(const AetLayer* l, const char* name) {
    if (!l || !name) return nullptr;
    // Nested markers win over the layer's own here, the reverse of the order marker_in_layers uses
    // at each layer.
    if (l->kind == AET_ITEM_COMP)
        if (const AetMarker* m = marker_in_layers(l->comp, name, 0)) return m;
    return own_marker(l, name);
}

// A given layer confines the search to itself and its contents, and the id is then ignored; only a
// null layer searches the whole scene.
const AetMarker* aet_find_marker(const AetLayer* l, uint32_t id, const char* name) {
    if (l) return aet_comp_find_marker(l, name);
    return aet_find_marker_in_layers(aet_root_comp(aet_find_scene(id)), name);
}

namespace {
// The position in this table is the font number stored in the parameters, so reordering entries
// changes what existing texts select.
const char* const kFonts[21] = {"12x12",   "12x12ld", "10x16",    "8x12",     "16x16gp", "matissevbu", "matissevmu",
                                "cezannebu", "cezannemu", "rodgbu", "rodinbu", "rodindbu", "goromdbu", "gothicdbu",
                                "gogdbu",  "goromdbu", "gothic",   "rodinlu",  "rodinl",  "bitmap9x15", "bitmap8x13"};
struct Anchor {
    const char* name;
    uint32_t value;
};
// aet_node_draw_sprite ORs these values straight into the sprite flags, so they must agree with
// the flag bits used there.
const Anchor kAlign[] = {{"left", 0}, {"center", 1}, {"right", 2}, {"LT", 4},    {"CT", 8},    {"RT", 16},
                         {"LC", 32},  {"CC", 64},    {"RC", 128},  {"LB", 256},  {"CB", 512},  {"RB", 1024}};

// The first character picks the field and the rest is its value. Unknown letters, fonts and
// alignments leave the field as it was, while a number that cannot be read becomes 0.
void apply_item(const std::string& item, AetNodeParams* p) {
    if (item.empty()) return;
    const std::string v = item.substr(1);
    switch (item[0]) {
    case 'T':
        for (int i = 0; i < 21; ++i)
            if (v == kFonts[i]) {
                p->font = i;
                break;
            }
        break;
    case 'C': p->color = uint32_t(std::strtoul(v.c_str(), nullptr, 16)); break;
    case 'A':
        for (const Anchor& a : kAlign)
            if (v == a.name) p->align = a.value;
        break;
    case 'S': p->size = std::strtof(v.c_str(), nullptr); break;
    case 'X': p->spacing_x = std::strtof(v.c_str(), nullptr); break;
    case 'Y': p->spacing_y = std::strtof(v.c_str(), nullptr); break;
    case 'B': p->shadow = uint32_t(std::strtoul(v.c_str(), nullptr, 16)); break;
    case 'I': p->style = int32_t(std::strtol(v.c_str(), nullptr, 10)); break;
    default: break;
    }
}
}  // namespace

// Splits the text at underscores: "T10x16_ACC_S24" gives font 2, align 64 and size 24, with the
// other fields at their defaults. A repeated letter overwrites the earlier value if its own is
// recognised. True means only that there was text to read.
bool aet_parse_params(const char* text, AetNodeParams* out) {
    if (!out) return false;
    *out = AetNodeParams{};
    if (!text || !text[0]) return false;
    std::string s(text);
    size_t at = 0;
    // Reaching the very end is allowed: after a trailing underscore the last item is empty, and
    // apply_item ignores it.
    while (at <= s.size()) {
        const size_t end = s.find('_', at);
        apply_item(s.substr(at, end == std::string::npos ? std::string::npos : end - at), out);
        if (end == std::string::npos) break;
        at = end + 1;
    }
    return true;
}
