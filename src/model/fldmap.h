// Surface attribute maps: two images seen from above that paint ground kinds and battle-area
// bits onto polygons whose attribute word asks for it (bit 0x10000). The images are sprites
// of the sprite banks (ui2d/spr.h), kept in memory and read texel by texel.
#pragma once
#include <cstdint>

#include "base/mat.h"

struct FldMapChannel {
    uint32_t attr;
    uint32_t material;
    float threshold;
};

struct FldMapConfig {
    const char* sprite_name;  // null: no map
    float size_x, size_z;
    float origin_u, origin_v;
    FldMapChannel channels[4];  // red, green, blue, alpha
};

// The pixel rectangle of a sprite inside its texture (`sprite`: the sprite id it came from).
struct FldMapRegion {
    int32_t sprite = -1;
    int32_t x = 0, y = 0, width = 0, height = 0;
};

struct FldMapLoaded {
    const FldMapConfig* config = nullptr;
    int32_t sprite = -1;
    float origin_x = 0, origin_z = 0;
    float scale_x = 0, scale_z = 0;
    FldMapRegion region;
    int32_t valid = 0;
};

// The built-in table: the sprite bank (256 = none) and the two map configs of a slot.
int fldmap_bank_of(int slot);
const FldMapConfig* fldmap_config(int slot, int which);  // 0 = battle area (A), 1 = field (B)

void fldmap_load(int slot);
void fldmap_reset();
void fldmap_release_bank(int slot);
const FldMapLoaded& fldmap_loaded(int which);
bool fldmap_sample(const Vec3& p, const FldMapLoaded& map, float out[4]);
uint32_t fldcol_surface_attr_at(const Vec3& p);
int fldcol_surface_material_at(const Vec3& p);
float fldcol_battle_area_weight(const Vec3& p);
