// Pictures the tests look at: frames the program captured and render targets read back,
// 8-bit RGB with the top row first.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct Picture {
    int w = 0, h = 0;
    std::vector<unsigned char> rgb;  // 3 bytes a pixel
    const unsigned char* at(int x, int y) const { return &rgb[(size_t(y) * size_t(w) + size_t(x)) * 3]; }
    size_t colours() const;  // distinct colours
};

// A binary PPM (P6, maxval 255), an uncompressed 24-bit BMP or an 8-bit RGB PNG (the
// captures' kinds); false when it is none of them.
bool picture_read(const std::string& path, Picture* out);
bool read_ppm(const std::string& path, Picture* out);  // a PPM only
bool picture_write_ppm(const std::string& path, const Picture& pic);
// The bound frame buffer's lower-left w x h pixels (GL rows run upward).
Picture picture_from_gl(int w, int h);
