// Avatars: a player's portrait assembled from layered sprite parts (base, face, hair,
// clothes...) chosen through customise items. Data from rom/avatar_data.bin, checked and
// kept parsed; avatars live in a pool of 33 (keyed, reference counted) or stand alone. Once
// the layers' sprites are in, they are composed into one of the 256 x 256 canvas textures
// (slots 1..33), drawn from then on as one sprite, and the part sprites are released.
// Game thread; composition waits for the render thread.
#pragma once
#include <cstddef>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct SprDraw;
struct Texture;

constexpr int AVATAR_POOL = 33;
constexpr int AVATAR_GROUPS = 21;
constexpr int AVATAR_LAYERS = 64;
constexpr uint16_t AVATAR_LIST_END = 0xFFFE;

struct AvatarLayer {
    int32_t sprite_id = -1;
    int32_t order = 0;
    std::string name;
    int16_t x = 0, y = 0;
    int8_t filter = -1;  // -1 any colour variant
    uint8_t tinted = 0, first_blend = 0;
};
struct AvatarPart {
    std::vector<std::vector<int32_t>> lists;  // layer indices per layer list
    uint8_t kind = 0, group = 0, variant = 0, flags = 0;
};
struct AvatarGroup {
    std::string bank;
    int32_t default_set = -1;
    int16_t anchor[2] = {0, 0};
    std::vector<uint32_t> colours;
};
struct AvatarData {
    std::vector<AvatarGroup> groups;
    std::vector<std::array<uint16_t, 6>> defaults;
    std::vector<AvatarPart> parts;
    std::vector<AvatarLayer> layers;
};

// A pilot's avatar is keyed by its player index under the player mark, so it never shares a
// key with the enemy units' pilots (21..31) or a screen's own avatars (small numbers).
constexpr int32_t AVATAR_PLAYER_MARK = 0x504C0000;  // "PL"
constexpr int32_t avatar_player_key(int player) { return AVATAR_PLAYER_MARK | (player & 0xFFFF); }
// The player index of a pilot's key; -1 for any other key.
constexpr int avatar_key_player(int32_t key) { return (key & ~0xFFFF) == AVATAR_PLAYER_MARK ? key & 0xFFFF : -1; }

enum : uint32_t {
    AV_OWN_LOADS = 0x1, AV_LOADED = 0x2, AV_LOADING = 0x4, AV_TARGET = 0x8, AV_COMPOSED = 0x10, AV_POOLED = 0x20,
    AV_IN_USE = 0x40, AV_PARTS = 0x80,
};

struct AvatarInst {
    uint32_t flags = 0;
    uint32_t draw_flags = 0;
    uint8_t group = 255, variant = 255;
    uint32_t colour = 0;
    uint16_t parts[8] = {AVATAR_LIST_END, 0, 0, 0, 0, 0, 0, 0};
    int32_t layer_count = 0;
    int32_t layers[AVATAR_LAYERS] = {};
    float size[2] = {256, 256};
    int32_t target = -1;
    int32_t key = -1;
    int32_t refs = 0;
    const AvatarGroup* group_rec = nullptr;
    int32_t bank = -1;
    std::vector<uint32_t> sprites;
};

// The customise item table: the avatar part an item names (-1 none) and the item of a part
// (0 none).

bool avatar_parse(const uint8_t* data, size_t size, int32_t (*sprite_of)(const char*), AvatarData& out,
                  std::string& err);
bool avatar_data_load();
bool avatar_data_load_from(const uint8_t* data, size_t size, int32_t (*sprite_of)(const char*));
const AvatarData* avatar_data();
void avatar_data_reset();  // forgets the loaded data, as at start-up

const AvatarPart* avatar_part_get(int index);
int avatar_part_count();
const uint16_t* avatar_group_defaults(int group);
// The six part codes of avatar preset `code` (0..20, the web service's avatar settings); null
// above 20 or when the loaded data holds no such preset.
const uint16_t* avatar_preset_get(int code);
uint16_t avatar_default_part(const AvatarPart* part, int group);
const uint32_t* avatar_group_colour(int group, int variant);
int avatar_bank_index(int group);
int avatar_group_step(int level, int group);

void avatar_pool_construct();
void avatar_pool_enable();
void avatar_pool_update();
// At the frame swap (main thread, the render thread idle): composes the pooled avatars the
// step's pool update would compose now, so that composition does not wait for a frame in
// hand; never into a canvas the frame about to be handed over may draw.
void avatar_pool_compose_at_swap();
void avatar_clear(AvatarInst* a);
AvatarInst* avatar_create(int32_t key);
AvatarInst* avatar_find(int32_t key);
bool avatar_destroy(AvatarInst* a);
bool avatar_release(AvatarInst** holder);
void avatar_delete(AvatarInst* a);
bool avatar_create_for(AvatarInst** holder, int32_t key, const uint16_t items[6]);
bool avatar_create_from_default(int set, AvatarInst** holder, int32_t key);
// From a pilot's six avatar items (mended first), or the first default set when they make none;
// a pilot without any item takes default set `key` modulo the sets' count.
bool avatar_create_from_items_or_default(AvatarInst** holder, int32_t key, const uint16_t items[6]);
bool avatar_create_from_parts(AvatarInst** holder, int32_t key, uint16_t item, bool immediate, bool own_loads);
void avatar_set_parts(AvatarInst** holder, const uint16_t items[6]);
void avatar_set_part_list(AvatarInst** holder, int base, const int32_t* list, int count);
void avatar_fill_part_list(int base, AvatarInst* a, const int32_t* list, int count);
int avatar_collect_sprites(AvatarInst* a);
bool avatar_update(AvatarInst* a, bool immediate);
bool avatar_draw(AvatarInst* a, const SprDraw* rec, uint32_t anchor);
bool avatar_render_to_texture(AvatarInst* a);
bool avatar_release_texture(AvatarInst* a);
bool avatar_target_slot_free(int slot);
bool avatar_load(AvatarInst* a, bool immediate);
bool avatar_is_loading(AvatarInst* a);
void avatar_unload(AvatarInst* a);
int avatar_group_of_items(const uint16_t items[6]);
// The customise item that carries an avatar part (0 none).
uint16_t avatar_part_item(int32_t part);
uint16_t avatar_item_for_group(uint16_t item, int group);
int avatar_fix_items(uint16_t items[6]);
void avatar_migrate_items(uint8_t record[12]);
const Texture* avatar_get_texture(const AvatarInst* a);
int avatar_pool_used();
