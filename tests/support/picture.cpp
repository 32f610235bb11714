/*
 * Turns PPM, BMP and PNG files and the current GL framebuffer into one layout: tightly packed RGB
 * bytes, top row first. The file readers load the whole file into memory, pick a decoder by its
 * leading bytes and check sizes before copying pixels. A false result means the contents of the
 * output picture must not be used, since a decoder may already have filled part of it. The PPM
 * writer emits the same layout, so its files can be read back here.
 */
#include "support/picture.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>

#include <zlib.h>

#include "render/gl_api.h"

namespace {

// Starts just past the two-byte magic and reads width, height and maximum value, skipping white
// space and # comments before each. The caller has checked that the magic is there.
bool read_ppm_bytes(const std::vector<uint8_t>& d, Picture* out) {
    size_t i = 2;
    int v[3] = {};
    for (int k = 0; k < 3; ++k) {
        while (i < d.size() && (std::isspace(d[i]) || d[i] == '#')) {
            if (d[i] == '#')
                while (i < d.size() && d[i] != '\n') ++i;
            else
                ++i;
        }
        // Accumulation stops once a value reaches 100000, so a long run of digits cannot overflow
        // int; the checks below then refuse the value.
        if (i >= d.size() || !std::isdigit(d[i])) return false;
        while (i < d.size() && std::isdigit(d[i]) && v[k] < 100000) v[k] = v[k] * 10 + (d[i++] - '0');
    }
    ++i;  // the one white-space byte before the pixels
    // A maximum of 255 means one byte per sample, which the size computed next relies on.
    if (v[2] != 255 || v[0] <= 0 || v[1] <= 0 || v[0] > 16384 || v[1] > 16384) return false;
    const size_t n = size_t(v[0]) * size_t(v[1]) * 3;
    if (d.size() < i + n) return false;
    out->w = v[0];
    out->h = v[1];
    out->rgb.assign(d.begin() + long(i), d.begin() + long(i + n));
    return true;
}

uint32_t le32(const std::vector<uint8_t>& d, size_t at) {
    return uint32_t(d[at]) | uint32_t(d[at + 1]) << 8 | uint32_t(d[at + 2]) << 16 | uint32_t(d[at + 3]) << 24;
}

// Takes uncompressed 24-bit files only. A positive height means the rows are stored bottom first,
// a negative one top first.
bool read_bmp(const std::vector<uint8_t>& d, Picture* out) {
    if (d.size() < 54) return false;
    const uint32_t off = le32(d, 10);
    const int32_t w = int32_t(le32(d, 18)), h = int32_t(le32(d, 22));
    const int bpp = d[28] | d[29] << 8;
    if (bpp != 24 || le32(d, 30) != 0 || w <= 0 || h == 0 || w > 16384 || std::abs(h) > 16384) return false;
    const int rows = std::abs(h);
    // File rows are padded to a multiple of four bytes: a width of 5 has 15 bytes of pixels and a
    // stride of 16.
    const size_t stride = (size_t(w) * 3 + 3) & ~size_t(3);
    if (d.size() < off + stride * size_t(rows)) return false;
    out->w = w;
    out->h = rows;
    out->rgb.resize(size_t(w) * size_t(rows) * 3);
    for (int y = 0; y < rows; ++y) {
        // With 4 rows stored bottom first, output row 0 comes from file row 3.
        const uint8_t* src = &d[off + stride * size_t(h > 0 ? rows - 1 - y : y)];
        uint8_t* dst = &out->rgb[size_t(y) * size_t(w) * 3];
        for (int x = 0; x < w; ++x) {
            // The file holds blue, green, red; the picture wants red first.
            dst[x * 3] = src[x * 3 + 2];
            dst[x * 3 + 1] = src[x * 3 + 1];
            dst[x * 3 + 2] = src[x * 3];
        }
    }
    return true;
}

uint32_t be32(const std::vector<uint8_t>& d, size_t at) {
    return uint32_t(d[at]) << 24 | uint32_t(d[at + 1]) << 16 | uint32_t(d[at + 2]) << 8 | uint32_t(d[at + 3]);
}

// An 8-bit RGB PNG without interlacing (what the program's captures write), every row
// filter undone; false for any other kind.
bool read_png(const std::vector<uint8_t>& d, Picture* out) {
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (d.size() < 8 + 25 || std::memcmp(d.data(), kSignature, 8) != 0) return false;
    uint32_t w = 0, h = 0;
    std::vector<uint8_t> z;
    for (size_t at = 8; at + 12 <= d.size();) {
        const uint32_t n = be32(d, at);
        // The loop condition guarantees 12 bytes from here, so the subtraction cannot wrap, and
        // passing this check keeps the chunk's body inside the file.
        if (n > d.size() - at - 12) return false;
        const uint8_t* type = &d[at + 4];
        const uint8_t* body = &d[at + 8];
        if (std::memcmp(type, "IHDR", 4) == 0) {
            if (n != 13 || body[8] != 8 || body[9] != 2 || body[12] != 0) return false;
            w = uint32_t(body[0]) << 24 | uint32_t(body[1]) << 16 | uint32_t(body[2]) << 8 | body[3];
            h = uint32_t(body[4]) << 24 | uint32_t(body[5]) << 16 | uint32_t(body[6]) << 8 | body[7];
        } else if (std::memcmp(type, "IDAT", 4) == 0) {
            // The compressed stream may be split over several IDAT chunks, so the pieces are
            // joined before inflating.
            z.insert(z.end(), body, body + n);
        } else if (std::memcmp(type, "IEND", 4) == 0) {
            break;
        }
        at += 12 + n;
    }
    if (w == 0 || h == 0 || w > 16384 || h > 16384) return false;
    const size_t stride = size_t(w) * 3;
    // Each row carries a leading filter byte: a 2 by 2 picture inflates to 2 * (6 + 1) = 14 bytes,
    // and any other length is refused.
    std::vector<uint8_t> raw(size_t(h) * (stride + 1));
    uLongf len = uLongf(raw.size());
    if (uncompress(raw.data(), &len, z.data(), uLong(z.size())) != Z_OK || len != raw.size()) return false;
    out->w = int(w);
    out->h = int(h);
    out->rgb.assign(size_t(h) * stride, 0);
    for (size_t y = 0; y < h; ++y) {
        const uint8_t filter = raw[y * (stride + 1)];
        const uint8_t* src = &raw[y * (stride + 1) + 1];
        uint8_t* row = &out->rgb[y * stride];
        const uint8_t* up = y ? row - stride : nullptr;
        for (size_t x = 0; x < stride; ++x) {
            // Left, above and above-left bytes, read from rows already decoded, so rows and bytes
            // must be handled in order. Neighbours outside the picture count as 0.
            const int a = x >= 3 ? row[x - 3] : 0, b = up ? up[x] : 0, c = up && x >= 3 ? up[x - 3] : 0;
            int pred = 0;
            switch (filter) {
            case 0: break;
            case 1: pred = a; break;
            case 2: pred = b; break;
            case 3: pred = (a + b) / 2; break;
            case 4: {
                const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
                // Paeth picks the neighbour nearest to a + b - c, ties going to a, then b. With a
                // = 10, b = 20, c = 15 the estimate is 15, so c is used.
                pred = pa <= pb && pa <= pc ? a : (pb <= pc ? b : c);
                break;
            }
            default: return false;
            }
            // The cast keeps the sum modulo 256, as the filters require.
            row[x] = uint8_t(src[x] + pred);
        }
    }
    return true;
}

}  // namespace

size_t Picture::colours() const {
    std::set<uint32_t> seen;
    // Packs each pixel into one 24-bit key so that the set counts distinct colours.
    for (size_t i = 0; i + 2 < rgb.size(); i += 3) seen.insert(uint32_t(rgb[i]) | uint32_t(rgb[i + 1]) << 8 | uint32_t(rgb[i + 2]) << 16);
    return seen.size();
}

bool read_ppm(const std::string& path, Picture* out) {
    std::ifstream in(path, std::ios::binary);
    if (!in || !out) return false;
    const std::vector<uint8_t> d((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return d.size() > 2 && d[0] == 'P' && d[1] == '6' && read_ppm_bytes(d, out);
}

// Goes by content, not by the file's extension; read_png checks the rest of its signature itself.
bool picture_read(const std::string& path, Picture* out) {
    std::ifstream in(path, std::ios::binary);
    if (!in || !out) return false;
    const std::vector<uint8_t> d((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (d.size() > 2 && d[0] == 'P' && d[1] == '6') return read_ppm_bytes(d, out);
    if (d.size() > 2 && d[0] == 'B' && d[1] == 'M') return read_bmp(d, out);
    if (d.size() > 8 && d[0] == 0x89 && d[1] == 'P') return read_png(d, out);
    return false;
}

bool picture_write_ppm(const std::string& path, const Picture& pic) {
    std::ofstream out(path, std::ios::binary);
    // Exactly one newline follows 255, because the reader skips a single byte before the pixels.
    out << "P6 " << pic.w << " " << pic.h << " 255\n";
    out.write(reinterpret_cast<const char*>(pic.rgb.data()), std::streamsize(pic.rgb.size()));
    return bool(out);
}

// Needs a current GL context, and leaves the pack alignment at 1.
Picture picture_from_gl(int width, int height) {
    Picture p;
    p.w = width;
    p.h = height;
    std::vector<uint8_t> up(size_t(width) * size_t(height) * 3);
    // The default alignment of 4 would pad rows whose byte count is not a multiple of four, and
    // the buffer has no room for that.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, up.data());
    p.rgb.resize(up.size());
    // GL returns the bottom row first, so the rows are copied in reverse.
    for (int y = 0; y < height; ++y)
        std::memcpy(&p.rgb[size_t(y) * size_t(width) * 3], &up[size_t(height - 1 - y) * size_t(width) * 3],
                    size_t(width) * 3);
    return p;
}

