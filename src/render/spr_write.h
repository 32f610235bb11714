// Writes sprite bank files and demo sprite art, for romtool and the tests.
#pragma once
#include <cstdint>
#include <functional>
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
// Appends one texture of 32 x 32 cells side by side, cell c's texels from `texel`(c, x, y)
// (y down), and one sprite per name: the cell's middle 16 x 16, so filtering never bleeds
// into the next cell. Answers the texture's index.
int spr_w_add_cells(SprWriteBank& bank, const char* texture_name, const std::vector<const char*>& names,
                    const std::function<uint32_t(int, uint32_t, uint32_t)>& texel);
// The demo banks: plain shapes, colour bars and digits in one texture each.
SprWriteBank spr_demo_common();
// The demo art as sprite bank `bank` gets it: the bank of the white texel that boxes,
// panels and full-screen fills draw with also holds that texel at its index (the records
// between the art and it are empty).
SprWriteBank spr_demo_bank(int bank);
// Appends one w x h texture (at most 1024 square) and sprite `name` showing the screens'
// backdrop: a deep blue falling to near black, a fine diagonal lattice, a glow on the right
// and a lighter band along the top, dark enough for words over it.
void spr_w_add_backdrop(SprWriteBank& bank, const char* name, int w, int h);
