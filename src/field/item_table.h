// The item tables: the 160 item definitions and the 35 behaviour kinds, read from
// rom/item.bin (written by romtool from our own rows), with their codec and the demo
// rows. Reads clamp the index, so a bad key or row never reads outside the tables.
// Behaviour hooks are code: they are registered per kind, never read from the file.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr int ITEM_DEF_COUNT = 160;
constexpr int ITEM_KIND_COUNT = 35;
constexpr int ITEM_SHAPE_MAX = 8;  // spheres in one shape
constexpr int ITEM_LABEL_MAX = 64; // bytes of a label, UTF-8

struct ItemWork;
using ItemHook = void (*)(ItemWork& item);

struct ItemShape {
    int32_t count = 0;      // 0: no shape
    uint32_t category = 0;  // collision-category word of the bodies made from it
    float spheres[ITEM_SHAPE_MAX][4] = {};  // x, y, z, radius in model space
};

struct ItemDef {
    uint32_t flags = 0;
    int32_t arms_id = 1011;
    int32_t kind = 0;
    uint32_t model_id = 0;
    std::string label;
    int32_t icon_class = 0;
    float icon_height = 0;
    uint32_t target_flags = 0;
    float stick_angle = 45;
    float bounce = 0.3f;
    int32_t gun_arms_id = 1011;
    int32_t owner_limit = 1;
    ItemShape shape;
    ItemShape shape2;
    float radius = 0;
    float arm_delay = 1;
};

// Definition flag bits.
enum : uint32_t {
    ITEM_DEF_EXTRA_MODEL = 1u << 0,
    ITEM_DEF_REST_AT_ONCE = 1u << 1,
    ITEM_DEF_APPLICABLE = 1u << 2,
    ITEM_DEF_NEVER_STICKS = 1u << 3,
    ITEM_DEF_DISTANCE_LIMITED = 1u << 4,
};

struct ItemKindOps {
    int32_t cue1 = -1;
    uint8_t loop1 = 0;
    int32_t cue2 = -1;
    uint8_t loop2 = 0;
    ItemHook init = nullptr;
    ItemHook active = nullptr;
    ItemHook clear = nullptr;
};

struct ItemTables {
    std::vector<ItemDef> defs;        // ITEM_DEF_COUNT rows
    std::vector<ItemKindOps> kinds;   // ITEM_KIND_COUNT rows (hooks ignored by the codec)
};

// Row access, clamped (definition 0..159, kind 0..34). Before a load every row is blank.
const ItemDef* item_def_get(int def_index);
const ItemKindOps* item_kind_get(int kind);
int item_def_limit(int def_index);
// The behaviour kind of the first definition whose arms id is `arms_id`, -1 when none.
int item_kind_of_arms(int arms_id);
// The first definition index whose arms id is `arms_id`, -1 when none.
int item_def_of_arms(int arms_id);

// Behaviour hooks of a kind (kept across loads); out-of-range kinds are ignored.
void item_kind_set_hooks(int kind, ItemHook init, ItemHook active, ItemHook clear);

// rom/item.bin: load at start-up (a missing or bad file keeps the tables, logged).
void item_table_load();
bool item_table_parse(const uint8_t* data, size_t size, ItemTables& out, std::string& err);
std::vector<uint8_t> item_table_write(const ItemTables& t);
void item_table_install(const ItemTables& t);
void item_table_clear();

// The demo rows romtool writes: every definition with its arms id and kind, the rows
// the game fixes as they stand, a box shape and the demo box model.
ItemTables item_table_demo(uint32_t box_model_id);
