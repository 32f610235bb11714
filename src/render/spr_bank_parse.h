// Checks and reads the head of a sprite bank file (header, sprite records, name tables).
// Shared by the loader, the fuzz target and the tests.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "render/spr.h"

struct SprBankHead {
    uint32_t flags = 0;
    uint32_t head_size = 0;
    uint32_t texture_count = 0;
    std::vector<SprRec> sprites;
};

constexpr uint32_t SPR_MAX_TEXTURES = 4096;
constexpr uint32_t SPR_MAX_SPRITES = 65536;  // the index field of a sprite id

// Null when the head is sound, else why it was refused.
const char* spr_bank_parse(const uint8_t* file, size_t size, SprBankHead* out);

// Table start-up for spr_init / spr_term and tests.
void spr_banks_reset();
void spr_banks_load_resident();
void spr_banks_free_resident();
