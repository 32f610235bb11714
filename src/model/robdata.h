// Robot data (rom/rob_data.bin): per model kind and part slot the exchangeable parts with
// their objects, texture swaps, booster props and locators. The file is parsed once into
// records (every offset and count checked; a bad file is refused whole) and its names are
// resolved to object, texture, sprite and prop ids at load. Main thread only.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct ObjTexOverride;

constexpr int ROB_KINDS = 6, ROB_PART_SLOTS = 7, ROB_BONES = 31;
constexpr uint32_t ROB_NO_PART = 0x60000000u;  // part ids at or above it name no part
constexpr int ROB_RESOURCES_MAX = 12;

extern const char* const kRobKindNames[ROB_KINDS];  // "CRW01" .. "RBD"
extern const char* const kRobPartSlotNames[ROB_PART_SLOTS];  // "HEAD" .. "BOOSTER"

struct RobSwapItem {
    std::string texture, suffix;
    int32_t texture_id = -1, sprite_id = -1;
};

struct RobSwapGroup {
    std::string name;
    std::vector<RobSwapItem> a, b;
    uint32_t word = 0;  // bits 8 variant, 12 marked slot, 20.. part value
    int variant() const { return (word >> 8) & 1; }
};

struct RobLocator {
    int16_t type = 0, bone = 0;
    float pos[3] = {0, 0, 0}, angles[3] = {0, 0, 0};
};

struct RobPartEntry {
    std::string name;
    int32_t object[2] = {-1, -1};  // "c000" and "c999" objects
    std::vector<RobSwapGroup> groups;
    bool has_booster = false;
    std::string booster_name;
    int32_t booster_ids[4] = {0, 0, 0, 0};
    std::vector<RobLocator> locators;
};

struct RobKindData {
    bool present = false;
    std::vector<RobPartEntry> slots[ROB_PART_SLOTS];
};

struct RobDataImage {
    RobKindData kinds[ROB_KINDS];
};

// Names resolve at parse through the object, texture, sprite and scene-object dictionaries
// as loaded then (a name they do not hold: -1, or 0 for props).
bool rob_data_parse(const uint8_t* data, size_t size, RobDataImage& out, std::string& err);

bool rob_data_load();  // once; false when the file is missing or refused
bool rob_data_load_from(const uint8_t* data, size_t size);
void rob_data_free();
const RobDataImage* rob_data();

int rob_part_kind(uint32_t part);
int rob_part_slot(uint32_t part);
const RobPartEntry* rob_part_entry(int slot, uint32_t part);
const RobSwapGroup* rob_part_group(int slot, uint32_t part, const RobPartEntry** entry = nullptr);
int32_t rob_part_id_from_name(const char* text);
void rob_part_swap_list(ObjTexOverride* list, int which, const RobSwapGroup* group);
int32_t rob_part_booster_id(uint32_t part, int slot, int which, ObjTexOverride* list);

struct RobResourceList {
    int count = 0;
    struct Item {
        int32_t kind, value;
    } item[ROB_RESOURCES_MAX] = {};
};
bool rob_resource_add(RobResourceList* list, int kind, int32_t value);
int rob_part_resources(uint32_t part, int slot, RobResourceList* list);
// The resources of a customise pair {part id, booster part id} in slot group 0..3 (LEGS
// also takes its booster's, first); other groups give 0.
int rob_part_resources_of_item(int group, RobResourceList* list, const uint32_t pair[2]);
bool rob_part_is_loading(int slot, uint32_t part);
// A motion's id by its name in the motion dictionary; -1 without dictionary, text or entry.
int32_t rob_motion_id_by_name(const char* text);
void rob_common_part_load();
void rob_common_part_free();
constexpr uint32_t ROB_COMMON_PART = 0x211C0000u;
