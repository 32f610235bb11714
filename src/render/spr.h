// Sprite banks: the 256-row bank table with reference counts, full and partial loads of
// rom/2d/spr_*.bin, sprite id lookups, the sprite-name dictionary and the start-up and
// teardown of the sprite system. Not the draw queue (spr_queue.h).
#pragma once
#include <cstdint>

struct Texture;

constexpr int SPR_BANK_COUNT = 256;
constexpr uint32_t SPR_TEXTURE_ID = 0x10000000u;  // any of bits 28..31: the id names a texture

constexpr uint32_t spr_make_id(int bank, int index) { return uint32_t(bank) << 16 | uint32_t(index & 0xFFFF); }
constexpr uint32_t spr_make_texture_id(int bank, int index) { return SPR_TEXTURE_ID | spr_make_id(bank, index); }
constexpr int spr_id_bank(uint32_t id) { return int((id >> 16) & 0xFFF); }
constexpr int spr_id_index(uint32_t id) { return int(id & 0xFFFF); }
constexpr bool spr_id_is_texture(uint32_t id) { return (id & 0xF0000000u) != 0; }

// The fields of a sprite record that are read (the rest is carried in the file).
struct SprRec {
    int32_t texture;
    float x, y, width, height;
};

void spr_init();
void spr_term();
const char* spr_bank_name(int bank);  // null above 255

bool spr_load_bank(int bank);
bool spr_load_bank_partial(int bank, const uint32_t* ids, int n, bool immediate);
bool spr_bank_is_loading(int bank, const uint32_t* ids, int n);
bool spr_bank_is_busy(int bank);
bool spr_free_bank(int bank);
bool spr_release_sprites(int bank, const uint32_t* ids, int n);
bool spr_set_bank_path(int bank, const char* path);
void spr_set_keep_data(int bank, bool keep);
int32_t spr_bank_refs(int bank);
int spr_bank_sprite_count(int bank);  // 0 when not loaded

const SprRec* spr_get_sprite_rec(uint32_t id);
Texture* spr_get_entry(uint32_t id);
struct TexelView;
bool spr_get_info(uint32_t id, TexelView* view, int bounds[4]);
int spr_get_width(uint32_t id);
int spr_get_height(uint32_t id);
int32_t spr_find_id(const char* name);
// The GL name of a sprite's texture, by id or by name; 0 when it does not resolve.
uint32_t spr_texture_gl_name(int32_t id);
uint32_t spr_texture_gl_name_of(const char* name);

// The name dictionary for tests and tools that bring their own (null frees it).
bool spr_db_load(const char* path);
void spr_db_unload();

uint32_t color_apply_fade(uint32_t argb);
void spr_set_fade(float factor);
float spr_fade();

// Steps background texture reads of partial banks (one texture a bank); main thread, once
// per frame. spr_bank_step_at_swap is the frame swap's (the render thread idle, the frame
// about to be handed over built without the texture, so it is not drawn in that frame);
// spr_bank_step reads after a wait for the frame in hand.
void spr_bank_step();
void spr_bank_step_at_swap();
