// Emblems: a player's badge, a base shape and a mark laid over it, each a sprite of bank 94
// drawn in two colours of a palette. Definitions come from rom/emblem.bin or, when that is
// missing or malformed, from the built-in table. Emblems live in a pool of 33 (keyed and
// reference counted) or stand alone; once their sprites are in, the two layers are composed
// into one of the 64 x 64 canvas textures (slots 34..66) and drawn as one sprite.
// Game thread; composition waits for the render thread.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct SprDraw;
struct Texture;

constexpr int EMBLEM_POOL = 33;
constexpr int EMBLEM_DEFS = 1194;
constexpr int EMBLEM_BANK = 94;
constexpr int EMBLEM_CANVAS_FIRST = 34;  // canvas slots 34..66
constexpr uint32_t EMBLEM_MAGIC = 0x12061415u;

struct EmblemDef {
    uint32_t index = 0;
    uint32_t flags = 0;  // bit 0 base, bit 1 mark
    int32_t palette = 0;
    std::string name;
    uint32_t word4 = 0;
};
struct EmblemPalette {
    std::vector<uint32_t> colours;  // 0xAARRGGBB
    std::vector<uint8_t> remap;     // companion colour of each
};

// The 8-byte code of the callers' data.
struct EmblemCode {
    uint16_t base = 0xFFFF;
    uint8_t base_colour = 0, base_colour2 = 0;
    uint16_t mark = 0xFFFF;
    uint8_t mark_colour = 0, mark_colour2 = 0;
};
// The customise data's item record.
struct EmblemItems {
    uint16_t item_a = 0;
    uint8_t colour_a = 0, spare_a = 0;
    uint16_t item_b = 0;
    uint8_t colour_b = 0, spare_b = 0;
};

enum : uint32_t {
    EM_LOADED = 0x1, EM_LOADING = 0x2, EM_TARGET = 0x4, EM_COMPOSED = 0x8, EM_POOLED = 0x10, EM_IN_USE = 0x20,
    EM_SET = 0x40,
};

struct EmblemInst {
    uint32_t flags = 0;
    uint32_t draw_flags = 0;
    int32_t target = -1;  // canvas slot
    int32_t key = -1;
    int32_t refs = 0;
    const EmblemDef* base = nullptr;
    const EmblemDef* mark = nullptr;
    uint32_t base_colour = 0xFFFFFFFFu, mark_colour = 0xFFFFFFFFu;
    uint32_t base_colour2 = 0, mark_colour2 = 0;
    int32_t width = 64, height = 64;
    uint32_t sprites[2] = {0, 0};
    int32_t sprite_count = 0;
    // Two further part words beside the base and the mark; either set means the emblem carries
    // extra parts, and plates that show it move the name and alias to their second nodes.
    uint32_t extra_parts[2] = {0, 0};
};

// The customise item table's answer for an emblem item: its definition index (-1 none).

// Data.
bool emblem_parse(const uint8_t* data, size_t size, std::vector<EmblemDef>& defs, std::vector<EmblemPalette>& pals,
                  size_t* strings_at, std::string& err);
bool emblem_load_file();
bool emblem_load_from(const uint8_t* data, size_t size);
void emblem_unload_file();
bool emblem_file_in_use();
const EmblemDef* emblem_def_get(int index);
// A definition's display name: the string-table text its fifth word names (table 3, our
// emblem.bin's string block); null when it names none. The sprite name is only the layer's key.
const char* emblem_def_name(const EmblemDef* d);
const EmblemPalette* emblem_palette_of(int index);  // null for full-colour parts
int emblem_colour_remap(int def, int colour);
// Writer of the file layout (romtool and tests); the built-in table when defs is empty.
std::vector<uint8_t> emblem_write(const std::vector<EmblemDef>& defs, const std::vector<EmblemPalette>& pals,
                                  const std::vector<uint8_t>& strings);
const std::vector<EmblemDef>& emblem_builtin_defs();
// Our data's display names of the built-in definitions, one by index (the string block our
// rom/emblem.bin carries for table 3, which each definition's fifth word points into):
// ベース001.. for the bases, エンブレム001.. for the marks by their number, スペシャル01.. for the
// special shapes. The sprite names stay the layers' keys into bank 94.
std::vector<std::string> emblem_demo_names();
const EmblemPalette& emblem_builtin_palette();

// Pool and records.
void emblem_pool_construct();
void emblem_pool_init();
void emblem_pool_update();
EmblemInst* emblem_create(int32_t key);
bool emblem_find(int32_t key, EmblemInst** holder);
bool emblem_destroy(EmblemInst* e);
bool emblem_release(EmblemInst** holder);
bool emblem_create_for(EmblemInst** holder, int32_t key, const EmblemItems& items);
void emblem_set(EmblemInst** holder, const EmblemItems& items);
bool emblem_set_code(EmblemInst* e, const EmblemCode& code);
void emblem_set_code_into(const EmblemCode& code, EmblemInst** holder);
void emblem_clear(EmblemInst* e);
bool emblem_update(EmblemInst* e, bool immediate);
bool emblem_load(EmblemInst* e, bool immediate);
bool emblem_is_loading(EmblemInst* e);
bool emblem_release_texture(EmblemInst* e);
bool emblem_target_slot_free(int slot);
bool emblem_draw(EmblemInst* e, const SprDraw* rec, uint32_t anchor);
bool emblem_render_to_texture(EmblemInst* e);
bool emblem_is_empty(EmblemInst* const* holder);
bool emblem_has_extra_parts(const EmblemInst* e);
const Texture* emblem_get_texture(EmblemInst* const* holder);
int emblem_pool_used();
