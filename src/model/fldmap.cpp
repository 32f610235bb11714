// Surface attribute maps: the built-in table of the slots that have maps, the two loaded
// maps (those of the slot loaded last) and the sampling rules.
#include <cmath>
#include <string>

#include "model/fldmap.h"

#include "render/texture.h"
#include "render/spr.h"

namespace {

// One row of the built-in table. One size serves both axes, since build_table copies it into
// size_x and size_z. The origins are fractions of the sprite's width and height and say where
// world (0, 0) falls in the image. Only the B map takes its channel attributes and materials from
// the row; those of the A map are the same for every slot.
struct MapRow {
    int slot;
    int bank;
    const char* area;
    float size_a, origin_au, origin_av;
    float size_b, origin_bu, origin_bv;
    uint32_t attrs_b[4];
    uint32_t mats_b[4];
};

// Rows are found by their slot field, not by position, so their order is free (157 follows 16).
// Each slot must stay within 0..164, because build_table indexes g_table with it unchecked, and
// must appear once, since a later row would overwrite an earlier one. In slots 13, 72 and 73 the
// two maps differ in placement; slot 13 spans 500 units for A but 1500 for B.
const MapRow kRows[] = {
    {3, 20, "TEST02", 2000.0f, 0.5f, 0.5f, 2000.0f, 0.5f, 0.5f, {0x8, 0x10, 0x100, 0x10}, {0, 0, 0, 0}},
    {4, 21, "TEST03", 1000.0f, 0.5f, 0.5f, 1000.0f, 0.5f, 0.5f, {0x10, 0x100, 0x8, 0x10}, {0, 0, 0, 0}},
    {5, 22, "TEST04", 1000.0f, 0.34902f, 0.760784f, 1000.0f, 0.34902f, 0.760784f, {0x8, 0x10, 0x100, 0x10}, {0, 0, 0, 0}},
    {6, 23, "TEST05", 1020.0f, 0.57451f, 0.498039f, 1020.0f, 0.57451f, 0.498039f, {0x8, 0x10, 0x100, 0x10}, {0, 0, 0, 0}},
    {7, 24, "ILND01", 1500.0f, 0.5f, 0.5f, 1500.0f, 0.5f, 0.5f, {0x8, 0x10, 0x100, 0x10}, {0, 0, 0, 0}},
    {8, 25, "ILND02", 1500.0f, 0.5f, 0.5f, 1500.0f, 0.5f, 0.5f, {0x8, 0x10, 0x100, 0x10}, {0, 0, 0, 0}},
    {9, 26, "EURO01", 2000.0f, 0.5f, 0.5f, 2000.0f, 0.5f, 0.5f, {0x100, 0x8, 0x10, 0x10}, {0, 0, 0, 0}},
    {10, 27, "EURO02", 2000.0f, 0.5f, 0.5f, 2000.0f, 0.5f, 0.5f, {0x100, 0x8, 0x10, 0x10}, {0, 0, 0, 0}},
    {11, 28, "CANY01", 1000.0f, 0.5f, 0.5f, 1000.0f, 0.5f, 0.5f, {0x40, 0x40, 0x10, 0x100}, {0, 0, 0, 0}},
    {12, 29, "CANY02", 1000.0f, 0.5f, 0.5f, 1000.0f, 0.5f, 0.5f, {0x40, 0x40, 0x10, 0x100}, {0, 0, 0, 0}},
    {13, 30, "CTST01", 500.0f, 0.5f, 0.5f, 1500.0f, 0.5f, 0.5f, {0x8, 0x10, 0x100, 0x10}, {0, 0, 0, 0}},
    {15, 31, "RUIN01", 778.24f, 0.53125f, 0.652344f, 778.24f, 0.53125f, 0.652344f, {0x100, 0x10, 0x8, 0x40}, {0, 0, 0, 0}},
    {16, 32, "RUIN02", 778.24f, 0.53125f, 0.652344f, 778.24f, 0.53125f, 0.652344f, {0x100, 0x10, 0x8, 0x40}, {0, 0, 0, 0}},
    {157, 221, "RUIN03", 778.24f, 0.53125f, 0.652344f, 778.24f, 0.53125f, 0.652344f, {0x100, 0x10, 0x8, 0x40}, {0, 0, 0, 0}},
    {18, 33, "VALY01", 1000.0f, 0.648438f, 0.445312f, 1000.0f, 0.648438f, 0.445312f, {0x10, 0x40, 0x10, 0x10}, {0, 0, 0, 0}},
    {19, 34, "VALY02", 1000.0f, 0.648438f, 0.445312f, 1000.0f, 0.648438f, 0.445312f, {0x10, 0x40, 0x10, 0x10}, {0, 0, 0, 0}},
    {26, 67, "BILD01", 2000.0f, 0.5f, 0.5f, 2000.0f, 0.5f, 0.5f, {0x1000, 0x10, 0x100, 0x10}, {0, 0, 0, 0}},
    {27, 68, "BILD02", 2000.0f, 0.5f, 0.5f, 2000.0f, 0.5f, 0.5f, {0x1000, 0x10, 0x100, 0x10}, {0, 0, 0, 0}},
    {29, 69, "HABR01", 924.63f, 0.472549f, 0.468627f, 924.63f, 0.472549f, 0.468627f, {0x8, 0x10, 0x100, 0x10}, {0, 0, 0, 0}},
    {30, 70, "HABR02", 924.63f, 0.472549f, 0.468627f, 924.63f, 0.472549f, 0.468627f, {0x8, 0x10, 0x100, 0x10}, {0, 0, 0, 0}},
    {155, 219, "HABR03", 924.63f, 0.472549f, 0.468627f, 924.63f, 0.472549f, 0.468627f, {0x8, 0x10, 0x100, 0x10}, {0, 0, 0, 0}},
    {32, 71, "HILL01", 1239.04f, 0.433594f, 0.457031f, 1239.04f, 0.433594f, 0.457031f, {0x10, 0x100, 0x8, 0x10}, {0, 0, 0, 0}},
    {33, 72, "HILL02", 1239.04f, 0.433594f, 0.457031f, 1239.04f, 0.433594f, 0.457031f, {0x10, 0x100, 0x8, 0x10}, {0, 0, 0, 0}},
    {42, 103, "VOLC01", 1200.0f, 0.501961f, 0.523529f, 1200.0f, 0.501961f, 0.523529f, {0x1000, 0x10, 0x100, 0x10}, {0, 0, 0, 0}},
    {43, 104, "VOLC02", 1200.0f, 0.501961f, 0.523529f, 1200.0f, 0.501961f, 0.523529f, {0x1000, 0x10, 0x100, 0x10}, {0, 0, 0, 0}},
    {45, 105, "ICED01", 1019.44f, 0.488235f, 0.439216f, 1019.44f, 0.488235f, 0.439216f, {0x1000, 0x10, 0x100, 0x10}, {0, 0, 0, 0}},
    {46, 106, "ICED02", 1019.44f, 0.488235f, 0.439216f, 1019.44f, 0.488235f, 0.439216f, {0x1000, 0x10, 0x100, 0x10}, {0, 0, 0, 0}},
    {52, 111, "ARCH01", 1600.0f, 0.5f, 0.5f, 1600.0f, 0.5f, 0.5f, {0x10, 0x8, 0x100, 0x10}, {25, 0, 25, 25}},
    {53, 112, "ARCH02", 1600.0f, 0.5f, 0.5f, 1600.0f, 0.5f, 0.5f, {0x10, 0x8, 0x100, 0x10}, {25, 0, 25, 25}},
    {55, 113, "LAKE01", 1145.97f, 0.482353f, 0.470588f, 1145.97f, 0.482353f, 0.470588f, {0x10, 0x100, 0x8, 0x8}, {0, 0, 0, 0}},
    {56, 114, "LAKE02", 1145.97f, 0.482353f, 0.470588f, 1145.97f, 0.482353f, 0.470588f, {0x10, 0x100, 0x8, 0x8}, {0, 0, 0, 0}},
    {58, 115, "FLOT01", 1307.69f, 0.478431f, 0.501961f, 1307.69f, 0.478431f, 0.501961f, {0x1000, 0x10, 0x100, 0x10}, {0, 0, 0, 0}},
    {59, 116, "FLOT02", 1307.69f, 0.478431f, 0.501961f, 1307.69f, 0.478431f, 0.501961f, {0x1000, 0x10, 0x100, 0x10}, {0, 0, 0, 0}},
    {72, 127, "ROCK01", 1199.98f, 0.456863f, 0.468627f, 1600.0f, 0.5f, 0.5f, {0x10, 0x40, 0x100, 0x10}, {0, 0, 0, 0}},
    {73, 128, "ROCK02", 1199.98f, 0.456863f, 0.468627f, 1600.0f, 0.5f, 0.5f, {0x10, 0x40, 0x100, 0x10}, {0, 0, 0, 0}},
    {75, 129, "CAVE01", 1199.98f, 0.5f, 0.501961f, 1199.98f, 0.5f, 0.501961f, {0x40, 0x10, 0x100, 0x8}, {0, 0, 0, 0}},
    {76, 130, "CAVE02", 1199.98f, 0.5f, 0.501961f, 1199.98f, 0.5f, 0.501961f, {0x40, 0x10, 0x100, 0x8}, {0, 0, 0, 0}},
    {82, 146, "TOCH01", 999.998f, 0.5f, 0.5f, 999.998f, 0.5f, 0.5f, {0x8, 0x10, 0x100, 0x80}, {0, 0, 0, 0}},
    {83, 147, "TOCH02", 999.998f, 0.5f, 0.5f, 999.998f, 0.5f, 0.5f, {0x8, 0x10, 0x100, 0x80}, {0, 0, 0, 0}},
    {163, 230, "TOCH03", 999.998f, 0.5f, 0.5f, 999.998f, 0.5f, 0.5f, {0x8, 0x10, 0x100, 0x80}, {0, 0, 0, 0}},
    {85, 148, "TMPL01", 1323.45f, 0.596078f, 0.484314f, 1323.45f, 0.596078f, 0.484314f, {0x10, 0x100, 0x8, 0x10}, {0, 0, 0, 0}},
    {86, 149, "TMPL02", 1323.45f, 0.596078f, 0.484314f, 1323.45f, 0.596078f, 0.484314f, {0x10, 0x100, 0x8, 0x10}, {0, 0, 0, 0}},
    {88, 150, "URBN01", 1179.12f, 0.6f, 0.45098f, 1179.12f, 0.6f, 0.45098f, {0x100, 0x10, 0x8, 0x10}, {0, 0, 0, 0}},
    {89, 151, "URBN02", 1179.12f, 0.6f, 0.45098f, 1179.12f, 0.6f, 0.45098f, {0x100, 0x10, 0x8, 0x10}, {0, 0, 0, 0}},
    {97, 156, "COST01", 1114.55f, 0.515625f, 0.484375f, 1114.55f, 0.515625f, 0.484375f, {0x100, 0x40, 0x8, 0x10}, {0, 0, 0, 0}},
    {98, 157, "COST02", 1114.55f, 0.515625f, 0.484375f, 1114.55f, 0.515625f, 0.484375f, {0x100, 0x40, 0x8, 0x10}, {0, 0, 0, 0}},
    {100, 158, "VRTL01", 879.954f, 0.5f, 0.696078f, 879.954f, 0.5f, 0.696078f, {0x8, 0x10, 0x100, 0x10}, {0, 0, 0, 0}},
    {101, 159, "VRTL02", 949.977f, 0.184314f, 0.864706f, 949.977f, 0.184314f, 0.864706f, {0x8, 0x10, 0x100, 0x10}, {0, 0, 0, 0}},
    {108, 168, "FREZ01", 1182.11f, 0.447059f, 0.5f, 1182.11f, 0.447059f, 0.5f, {0x1000, 0x10, 0x1000, 0x10}, {0, 0, 0, 0}},
    {109, 169, "FREZ02", 971.04f, 0.417647f, 0.582353f, 971.04f, 0.417647f, 0.582353f, {0x1000, 0x10, 0x1000, 0x10}, {0, 0, 0, 0}},
    {149, 213, "FREZ03", 777.24f, 0.527451f, 0.190196f, 777.24f, 0.527451f, 0.190196f, {0x1000, 0x10, 0x1000, 0x10}, {0, 0, 0, 0}},
    {111, 170, "ALPN01", 1500.0f, 0.5f, 0.5f, 1500.0f, 0.5f, 0.5f, {0x40, 0x100, 0x8, 0x10}, {0, 0, 0, 0}},
    {112, 171, "ALPN02", 1500.0f, 0.5f, 0.5f, 1500.0f, 0.5f, 0.5f, {0x40, 0x100, 0x8, 0x10}, {0, 0, 0, 0}},
    {114, 172, "LNCH01", 1360.17f, 0.5f, 0.5f, 1360.17f, 0.5f, 0.5f, {0x100, 0x10, 0x40, 0x40}, {0, 0, 0, 0}},
    {115, 173, "LNCH02", 1360.17f, 0.5f, 0.5f, 1360.17f, 0.5f, 0.5f, {0x100, 0x10, 0x40, 0x40}, {0, 0, 0, 0}},
    {150, 214, "LNCH03", 802.179f, 0.160784f, 0.454902f, 802.179f, 0.160784f, 0.454902f, {0x100, 0x10, 0x40, 0x40}, {0, 0, 0, 0}},
    {123, 182, "NILD01", 1000.0f, 0.470588f, 0.5f, 1000.0f, 0.470588f, 0.5f, {0x40, 0x10, 0x100, 0x10}, {0, 0, 0, 0}},
    {124, 183, "NILD02", 1000.0f, 0.470588f, 0.5f, 1000.0f, 0.470588f, 0.5f, {0x40, 0x10, 0x100, 0x10}, {0, 0, 0, 0}},
    {126, 184, "HNGR01", 1224.0f, 0.603922f, 0.570588f, 1224.0f, 0.603922f, 0.570588f, {0x100, 0x10, 0x40, 0x40}, {0, 0, 0, 0}},
    {127, 185, "HNGR02", 1071.0f, 0.539216f, 0.439216f, 1071.0f, 0.539216f, 0.439216f, {0x100, 0x10, 0x40, 0x40}, {0, 0, 0, 0}},
    {128, 186, "SVTL01", 1000.0f, 0.5f, 0.5f, 1000.0f, 0.5f, 0.5f, {0x100, 0x10, 0x40, 0x40}, {0, 0, 0, 0}},
    {129, 187, "SVTL02", 1000.0f, 0.5f, 0.5f, 1000.0f, 0.5f, 0.5f, {0x100, 0x10, 0x40, 0x40}, {0, 0, 0, 0}},
    {130, 188, "SVTL03", 749.996f, 0.5f, 0.5f, 749.996f, 0.5f, 0.5f, {0x100, 0x10, 0x40, 0x40}, {0, 0, 0, 0}},
    {138, 206, "SSND01", 1000.0f, 0.5f, 0.5f, 1000.0f, 0.5f, 0.5f, {0x8, 0x10, 0x100, 0x10}, {0, 0, 0, 0}},
    {139, 207, "SSND02", 1000.0f, 0.5f, 0.5f, 1000.0f, 0.5f, 0.5f, {0x8, 0x10, 0x100, 0x10}, {0, 0, 0, 0}},
    {140, 208, "SSND03", 1000.0f, 0.5f, 0.5f, 1000.0f, 0.5f, 0.5f, {0x8, 0x10, 0x100, 0x10}, {0, 0, 0, 0}},
    {153, 217, "SSND04", 1000.0f, 0.5f, 0.5f, 1000.0f, 0.5f, 0.5f, {0x8, 0x10, 0x100, 0x10}, {0, 0, 0, 0}},
    {142, 209, "EOSS01", 1200.0f, 0.5f, 0.5f, 1200.0f, 0.5f, 0.5f, {0x8, 0x10, 0x100, 0x10}, {0, 0, 0, 0}},
    {143, 210, "EOSS02", 1200.0f, 0.5f, 0.5f, 1200.0f, 0.5f, 0.5f, {0x8, 0x10, 0x100, 0x10}, {0, 0, 0, 0}},
    {159, 226, "EOSS03", 1200.0f, 0.5f, 0.5f, 1200.0f, 0.5f, 0.5f, {0x8, 0x10, 0x100, 0x10}, {0, 0, 0, 0}},
    {160, 227, "EOSS04", 1200.0f, 0.5f, 0.5f, 1200.0f, 0.5f, 0.5f, {0x8, 0x10, 0x100, 0x10}, {0, 0, 0, 0}},
};

// Holds the strings that a.sprite_name and b.sprite_name point into. A copied SlotMaps would still
// point at the strings of its source, so entries stay in place in g_table and the names must not
// change once the configs are built.
struct SlotMaps {
    int bank = 256;
    std::string name_a, name_b;
    FldMapConfig a{}, b{};
};

// Indexed directly by slot. Slots without a row keep bank 256, the mark for no maps.
SlotMaps g_table[165];
bool g_table_ready = false;

// Fills g_table on the first call and returns at once afterwards, so every function that reads the
// table calls it first. Config pointers handed out earlier therefore stay valid.
void build_table() {
    if (g_table_ready) return;
    for (SlotMaps& s : g_table) {
        // The default for slots without a row: the null sprite name makes fill stop early, and the
        // sizes of 1 keep a division by them defined.
        s.a = {nullptr, 1.0f, 1.0f, 0.5f, 0.5f, {}};
        s.b = s.a;
    }
    for (const MapRow& r : kRows) {
        SlotMaps& s = g_table[r.slot];
        s.bank = r.bank;
        // The names must be complete before c_str() is taken below, since a later assignment could
        // move the characters. Area TEST02 gives FLD_TEST02_BATTLEAREA and FLD_TEST02_FLDMAP.
        s.name_a = std::string("FLD_") + r.area + "_BATTLEAREA";
        s.name_b = std::string("FLD_") + r.area + "_FLDMAP";
        // In the A map only blue carries an attribute: 0x8000 once the channel reaches 0.5. The
        // other channels have attribute 0 and add nothing even though their threshold of 0 is
        // easily met. Green is read separately, as a weight, by fldcol_battle_area_weight.
        s.a = {s.name_a.c_str(), r.size_a, r.size_a, r.origin_au, r.origin_av,
               {{0, 0, 0}, {0, 0, 0}, {0x8000, 0, 0.5f}, {0, 0, 0}}};
        s.b = {s.name_b.c_str(), r.size_b, r.size_b, r.origin_bu, r.origin_bv, {}};
        // The zero threshold is not consulted for B, where the dominant channel decides.
        for (int c = 0; c < 4; ++c) s.b.channels[c] = {r.attrs_b[c], r.mats_b[c], 0.0f};
    }
    g_table_ready = true;
}

// The sprite's pixel rectangle in its texture; false when the bank keeps no pixels.
bool sprite_region(int32_t sprite, FldMapRegion& out) {
    TexelView view{};
    int b[4];
    if (!spr_get_info(uint32_t(sprite), &view, b) || b[2] < b[0] || b[3] < b[1]) return false;
    // The corners in b are inclusive, hence the + 1: columns 0 to 255 make a width of 256. A
    // sprite of one pixel has equal corners and still passes the test above.
    out = {sprite, b[0], b[1], b[2] - b[0] + 1, b[3] - b[1] + 1};
    return true;
}

// Pixel (x, y) of the region, rows counted from its bottom; the texel reader counts from
// the top of the texture.
bool sample_rgba(const FldMapRegion& r, int x, int y, float out[4]) {
    TexelView view{};
    int b[4];
    // The view is looked up for every sample, as the region keeps only the sprite id and
    // rectangle. A failed lookup makes the sample fail.
    if (!spr_get_info(uint32_t(r.sprite), &view, b)) return false;
    // With r.y 0 and height 256, y = 0 reads texture row 255 and y = 255 reads row 0.
    return texture_get_texel(view, r.x + x, r.y + (r.height - 1 - y), out);
}

// Index 0 is the A map (battle area), index 1 the B map (field). The query functions at the end of
// the file read these, not the table.
FldMapLoaded g_maps[2];
bool g_bank_held[165];  // this slot's bank loaded by fldmap_load and not yet released

// Turns a config into the numbers sampling needs. The map is cleared first and valid is set last,
// so each early return leaves a map that the queries treat as absent, though config is still
// recorded.
void fill(FldMapLoaded& m, const FldMapConfig* cfg) {
    m = FldMapLoaded{};
    m.config = cfg;
    if (!cfg || !cfg->sprite_name) return;
    m.sprite = spr_find_id(cfg->sprite_name);
    if (m.sprite < 0) return;
    const int w = spr_get_width(uint32_t(m.sprite)), h = spr_get_height(uint32_t(m.sprite));
    if (w <= 0 || h <= 0) return;
    // World to pixels is scale * p + origin. A 1000-unit map with origin 0.5 on a 512-pixel sprite
    // gets scale 0.512 and origin 256, so x = -500 lands on pixel 0 and x = 499 on pixel 511.
    m.origin_x = cfg->origin_u * float(w);
    m.origin_z = float(h) * cfg->origin_v;
    m.scale_x = float(w) / cfg->size_x;
    m.scale_z = float(h) / cfg->size_z;
    m.valid = sprite_region(m.sprite, m.region) ? 1 : 0;
}

// The first channel with the largest value (later ones replace only when strictly larger).
int dominant(const float v[4]) {
    // Starting from channel 0 settles ties in favour of the earlier channel: red and alpha both at
    // 1 give red.
    int best = 0;
    for (int c = 1; c < 4; ++c)
        if (v[c] > v[best]) best = c;
    return best;
}

}  // namespace

// Out-of-range slots also give 256, so callers need only that one test.
int fldmap_bank_of(int slot) {
    build_table();
    return slot >= 0 && slot < 165 ? g_table[slot].bank : 256;
}

// Null only for a slot out of range. A slot without maps gives a config whose sprite_name is null,
// and any nonzero which selects B.
const FldMapConfig* fldmap_config(int slot, int which) {
    build_table();
    if (slot < 0 || slot >= 165) return nullptr;
    return which == 0 ? &g_table[slot].a : &g_table[slot].b;
}

// Loads the slot's bank if it is not yet held, then rebuilds both maps. A slot without a bank
// returns before the fills, leaving the previous maps in force; fldmap_reset is what clears them.
void fldmap_load(int slot) {
    build_table();
    if (slot < 0 || slot > 164 || g_table[slot].bank == 256) return;
    // The maps are read on the processor: the bank keeps its pixels after the upload. One
    // reference per slot, so that a release never drops a reference another owner holds.
    if (!g_bank_held[slot]) {
        // The keep flag has to be set before the load, as it governs what happens to the pixels
        // during it.
        spr_set_keep_data(g_table[slot].bank, true);
        // Records the result of the load, so a failed load is tried again next time and is never
        // released.
        g_bank_held[slot] = spr_load_bank(g_table[slot].bank);
    }
    fill(g_maps[0], &g_table[slot].a);
    fill(g_maps[1], &g_table[slot].b);
}

// Drops the two maps but no bank reference; those go one slot at a time through
// fldmap_release_bank.
void fldmap_reset() {
    g_maps[0] = FldMapLoaded{};
    g_maps[1] = FldMapLoaded{};
}

void fldmap_release_bank(int slot) {
    const int bank = fldmap_bank_of(slot);
    // The bank test comes first because it also rejects slots outside the array, which must not
    // index g_bank_held.
    if (bank == 256 || !g_bank_held[slot]) return;
    // Clearing the flag makes a second release do nothing and lets a later fldmap_load take a new
    // reference. The loaded maps are not touched here.
    g_bank_held[slot] = false;
    spr_free_bank(bank);
}

const FldMapLoaded& fldmap_loaded(int which) { return g_maps[which ? 1 : 0]; }

// Samples the map straight down: p.y plays no part. False means that there is no map, that the
// point lies outside the image or that the texel could not be read.
bool fldmap_sample(const Vec3& p, const FldMapLoaded& m, float out[4]) {
    if (!m.valid) return false;
    // Truncation toward zero: a scaled coordinate in (-1, 0) still selects pixel 0.
    const float fx = std::trunc(m.scale_x * p.x + m.origin_x);
    const float fz = std::trunc(m.scale_z * p.z + m.origin_z);
    // Compared as floats before the conversion to int, since converting a huge value would be
    // undefined. The negated form also turns away NaN, for which every comparison is false.
    if (!(fx >= 0.0f && fx < float(m.region.width) && fz >= 0.0f && fz < float(m.region.height)))
        return false;
    return sample_rgba(m.region, int(fx), int(fz), out);
}

// Combines both maps: B gives the attribute of a single channel, then A adds bits for each channel
// at its threshold. In slot 3, a B texel with green largest gives 0x10, and an A texel with blue
// 0.6 adds 0x8000, making 0x8010. Outside both maps the result is 0.
uint32_t fldcol_surface_attr_at(const Vec3& p) {
    uint32_t r = 0;
    float v[4];
    if (g_maps[1].valid && fldmap_sample(p, g_maps[1], v)) {
        const int c = dominant(v);
        // A texel that is black in all four channels has no real winner; without this floor,
        // dominant would return red and its attribute would be applied.
        if (v[c] > 1e-5f) r = g_maps[1].config->channels[c].attr;
    }
    if (g_maps[0].valid && fldmap_sample(p, g_maps[0], v)) {
        for (int c = 0; c < 4; ++c)
            if (v[c] >= g_maps[0].config->channels[c].threshold) r |= g_maps[0].config->channels[c].attr;
    }
    return r;
}

// Uses the same dominant channel and floor as the attribute query, so material and ground kind
// come from the same channel. In slot 52 red, blue and alpha give 25 and green gives 0, which is
// also the answer where there is no map.
int fldcol_surface_material_at(const Vec3& p) {
    float v[4];
    if (!g_maps[1].valid || !fldmap_sample(p, g_maps[1], v)) return 0;
    const int c = dominant(v);
    return v[c] > 1e-5f ? int(g_maps[1].config->channels[c].material) : 0;
}

// One minus the A map's green: green 0.25 gives 0.75. Without a map or outside it the weight is
// the full 1.
float fldcol_battle_area_weight(const Vec3& p) {
    float v[4];
    if (!g_maps[0].valid || !fldmap_sample(p, g_maps[0], v)) return 1.0f;
    return 1.0f - v[1];
}
