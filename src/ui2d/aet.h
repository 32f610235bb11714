// Layout banks: rom/2d/aet_*.bin with their scenes, compositions, layers, key tracks,
// markers and picture and sound items; the bank table with reference counts, loading
// with name resolution, and the read-only lookups the animation objects use.
// A loaded bank is checked and read into the records below; every offset of the file
// is bounded before it is followed.
#pragma once
#include <cstddef>
#include <cstdint>

#include "ui2d/curve.h"

constexpr int AET_BANK_COUNT = 55;

constexpr uint32_t aet_make_id(int bank, int scene) { return uint32_t(bank) << 16 | uint32_t(scene & 0xFFFF); }

struct AetComp;
struct AetLayer;

struct AetMarker {
    float time;
    const char* name;
};
struct AetKeys3D {
    AetTrack anchor_z, pos_z, orient_x, orient_y, orient_z, rot_x, rot_y, scale_z;
};
struct AetKeys {
    uint8_t blend;
    uint8_t matte;
    AetTrack anchor_x, anchor_y, pos_x, pos_y, rot_z, scale_x, scale_y, opacity;
    const AetKeys3D* k3d;
};
struct AetSource {
    const char* name;
    uint32_t sprite_id;
};
struct AetPicture {
    uint16_t width, height;
    float rate;
    uint32_t source_count;
    AetSource* sources;
};
struct AetSound {
    const char* name;
    uint32_t cue;
};
enum : uint16_t {
    AET_LAYER_PICTURE = 0x1, AET_LAYER_SOUND = 0x2, AET_LAYER_CROSSFADE = 0x8, AET_LAYER_FACE_CAMERA = 0x2000,
};
enum : uint8_t { AET_ITEM_PICTURE = 1, AET_ITEM_SOUND = 2, AET_ITEM_COMP = 3 };
struct AetLayer {
    const char* name;
    float start, end, offset, time_scale;
    uint16_t flags;
    uint8_t kind;
    const AetPicture* picture;  // kind 1
    const AetSound* sound;      // kind 2
    const AetComp* comp;        // kind 3
    const AetLayer* parent;
    uint32_t marker_count;
    const AetMarker* markers;
    const AetKeys* keys;
    const char* params;
};
struct AetComp {
    uint32_t layer_count;
    const AetLayer* layers;
};
struct AetCamera {
    AetTrack eye_x, eye_y, eye_z;
};
struct AetScene {
    const char* name;
    float start, end, rate;
    int32_t width, height;
    const AetCamera* camera;
    uint32_t comp_count;
    const AetComp* comps;  // the root is the last one
    uint32_t picture_count;
    const AetPicture* pictures;
    uint32_t sound_count;
    const AetSound* sounds;
};

struct AetNodeParams {
    int32_t font = -1;
    uint32_t color = 0;
    uint32_t align = 0;
    float size = 0;
    float spacing_x = 0;
    float spacing_y = 0;
    uint32_t shadow = 0;
    int32_t style = 0;
};

// A parsed bank image (owned by the bank table or by the caller of aet_parse).
struct AetFile;
using AetNameLookup = int32_t (*)(const char* name, int32_t fallback);
// Null with *why set when the file is refused. Names are resolved through the lookups
// (null: ids stay as stored).
AetFile* aet_parse(const uint8_t* data, size_t size, AetNameLookup sprites, AetNameLookup sounds, const char** why);
void aet_file_free(AetFile* f);
uint32_t aet_file_scene_count(const AetFile* f);
const AetScene* aet_file_scene(const AetFile* f, uint32_t index);

void aet_banks_reset();
bool aet_load_bank(int bank);
bool aet_free_bank(int bank);
int aet_unload_bank(int bank);
void aet_release_common_banks();
int32_t aet_bank_refs(int bank);
uint32_t aet_bank_scene_count(int bank);
// Counts every load, free and reset of a bank's file: what resolves may have changed since.
uint32_t aet_banks_changes();
// Loads resolve the sound names through the cue sheet (unknown names keep their stored ids).

const AetScene* aet_find_scene(uint32_t layout_id);
const AetComp* aet_root_comp(const AetScene* scene);
const AetLayer* aet_find_comp(const AetComp* comp, const char* name);
const AetLayer* aet_layer_find(const AetLayer* layer, const char* name);
const AetLayer* aet_find_comp_layer(uint32_t layout_id, const char* name);
const AetComp* aet_comp_of_layer(const AetScene* scene, const AetLayer* layer);
int aet_count_layers(const AetComp* comp, int start);
const AetLayer* aet_layer_by_order(const AetComp* comp, int n);
const AetMarker* aet_find_marker_in_layers(const AetComp* comp, const char* name);
const AetMarker* aet_comp_find_marker(const AetLayer* layer, const char* name);
const AetMarker* aet_find_marker(const AetLayer* layer, uint32_t layout_id, const char* name);
bool aet_parse_params(const char* text, AetNodeParams* out);
