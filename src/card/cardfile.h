// A card kept as a file (demo cards, the reader emulator's deck): card id,
// serial word and block count (u32 LE each), then the 4032-byte block images.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "card/cardrec.h"

struct CardFile {
    uint32_t card_id = 0;
    uint32_t serial = 0;
    std::vector<CardImage> blocks;   // 1 or 2
};

// Replaced whole or not at all (a reader of the file never sees half a card).
bool card_file_save(const CardFile& c, const std::string& path);
// False (and an empty card) for a missing, short or malformed file.
bool card_file_load(CardFile& c, const std::string& path);
// A registered card holding a valid record (condition 2 = registered).
CardImage card_image_valid(uint32_t card_id, const char* name, uint32_t condition = 2);
