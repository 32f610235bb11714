// Surface attribute maps: two images seen from above that paint ground kinds and battle-area
// bits onto polygons whose attribute word asks for it (bit 0x10000). The images are sprites;
// their banks and pixels come from the sprite and texture services through FldMapImageIF.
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

// The pixel rectangle of a sprite inside its texture.
struct FldMapRegion {
    int32_t texture = -1;
    int32_t x = 0, y = 0, width = 0, height = 0;
};

// What the maps need of the sprite banks and the texture sampler. The null default finds
// no bank and no sprite, so every map stays invalid.
class FldMapImageIF {
public:
    virtual ~FldMapImageIF() = default;
    virtual void load_bank(int bank, bool keep_pixels) = 0;
    virtual void free_bank(int bank) = 0;
    virtual int32_t find_sprite(const char* name) = 0;                 // -1 when missing
    virtual bool sprite_size(int32_t id, int& width, int& height) = 0;
    virtual bool sprite_region(int32_t id, FldMapRegion& out) = 0;
    // Channels in [0, 1] of pixel (x, y) of the region, rows counted from the bottom.
    virtual bool sample_rgba(const FldMapRegion& region, int x, int y, float out[4]) = 0;
};
void fldmap_set_images(FldMapImageIF* images);  // null restores the null default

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
