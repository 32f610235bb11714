// The material box of the player data as the scoring tables describe it: the 35
// material descriptors, their counter caps and the seed conversion rows. Small on
// purpose: the customise screens include it.
#pragma once
#include <cstdint>

constexpr int kMaterialCount = 35;       // descriptor rows 0..34 (row 0 is blank)
constexpr int kMaterialCap = 9999;       // materials 0..28
constexpr int kSeedFirst = 29;           // materials 29..34 are seeds
constexpr int kSeedLast = 34;
constexpr int kSeedRows = 48;            // seed conversion rows 1..47
constexpr int kMaterialBlockOffset = 12; // counters at block offset 12 + 2 x index

// The materials' icons: sprites of their own in the card entry's sprite bank, material m at
// kMaterialIconFirst + m (rows 1..34), well past the cells the entry's and results' art hold.
constexpr int32_t kMaterialIconBank = 0x40;
constexpr int32_t kMaterialIconFirst = 0x700;

enum MaterialFamily : uint8_t { kFamMetal = 0, kFamCrystal = 1, kFamChip = 2, kFamCircuit = 3, kFamSeed = 255 };

struct MaterialDesc {
    uint16_t index = 0;
    uint8_t family = 0;
    uint8_t tier = 0;
    int32_t icon = -1;     // sprite id, -1 none
    uint16_t value = 0;
    uint16_t rank = 0;
    int32_t amount = 0;
    const char* name = "";
    const char* description = "";
};

struct SeedRow {
    int32_t seed_kind = 0;  // 29..33
    int32_t count = 0;
    const char* text = "";
    int32_t kind = 0;
    int32_t index = 0;
    int32_t extra[2] = {0, 0};  // rows 1..12
    const char* extra_text = "";
};

// The descriptor's name of the index clamped to 1..34.
const char* material_name(int index);
// The counter cap: 9999 for 0..28, the seed cap of the general parameters for 29..34; 0
// outside 0..34.
int material_cap(int index);
// The descriptor of 1..34, else null.
const MaterialDesc* material_descriptor(int index);
// Seeds 29..34: on offer up to the highest seed kind of the general parameters; other
// indexes: false.
bool material_allowed(int index);
// The seed conversion row 1..47, else null.
const SeedRow* seed_table_row(int index);
// Adds to one 16-bit material counter of a material block (counter at 12 + 2 x index,
// little-endian), keeping it under its cap; false for a null block or an index
// outside 0..34.
bool pdata_add_counter(int index, int amount, uint8_t* block);
