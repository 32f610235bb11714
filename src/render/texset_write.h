// Writes texture sets (the format the texture registry loads), for romtool's demo data
// and for tests.
#pragma once
#include <cstdint>
#include <vector>

struct TexsetLevel {
    uint32_t width, height, format;
    std::vector<uint8_t> data;  // rows from the bottom
};
struct TexsetTexture {
    bool cube = false;                // levels hold the six faces in file order, each largest first
    std::vector<TexsetLevel> levels;
};

std::vector<uint8_t> texset_write(const std::vector<TexsetTexture>& textures, bool compressed);
std::vector<TexsetTexture> texset_demo();  // a checker with mips, a DXT1 tile and a small cube map
TexsetLevel texset_solid(uint32_t w, uint32_t h, uint32_t format, const uint8_t* texel);
