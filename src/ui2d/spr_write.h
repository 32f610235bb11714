// Writes sprite bank files and demo sprite art, for romtool and the tests.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "render/texset_write.h"

struct SprWriteSprite {
    std::string name;
    int32_t texture;
    float x, y, width, height;
};
struct SprWriteBank {
    uint32_t flags = 0;
    std::vector<std::string> texture_names;  // one per texture
    std::vector<TexsetTexture> textures;
    std::vector<SprWriteSprite> sprites;
};

std::vector<uint8_t> spr_write_bank(const SprWriteBank& bank);
// An RGBA texture (format 2 of the texture sets) from rows given top first.
TexsetLevel spr_rgba_level(uint32_t w, uint32_t h, const std::vector<uint32_t>& argb_top_first);
// The demo banks: plain shapes, colour bars and digits in one texture each.
SprWriteBank spr_demo_common();
// The demo art as sprite bank `bank` gets it: the bank of the white texel that boxes,
// panels and full-screen fills draw with also holds that texel at its index (the records
// between the art and it are empty).
SprWriteBank spr_demo_bank(int bank);
