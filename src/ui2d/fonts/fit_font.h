// Outline font files ("FWJ1" and "FWJM" containers under rom/fit/): the name table, the
// opened font (`FontFile` with its `FontFace`) and the per-font data the game keeps
// (`FitFontData`). Files are untrusted: every offset, count and length is checked, and a
// bad file fails to open rather than being half used.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class FontStream;
class GlyphScaler;
struct GlyphOutline;
struct StemHints;

constexpr int kFitFontNames = 23;
constexpr uint16_t kFitNoGlyph = 65535;
// Name of font file `index` (0..22), without folder and extension; null when out of range.
const char* fit_font_name(int index);

enum FitContainer : int32_t { kFitNone = 0, kFitFWJM = 1, kFitFWJ1 = 2 };

struct FontFace {
    int32_t kind = kFitNone;
    FontStream* stream = nullptr;  // the FontFile's stream
    int32_t units_per_em = 1000;
    int32_t ascent = 0;
    int32_t stem_widths[15] = {};
    int32_t largest_program = 0;
    std::vector<uint8_t> glyph_buf;
    int32_t class_count = 0;
    int32_t classes[256][2] = {};  // (vertical, horizontal) standard widths, font units x 64
    uint32_t block_offset[256] = {};
    uint32_t block_count[256] = {};
    uint32_t block_start[256] = {};       // first entry of each block in the cache
    std::vector<uint8_t> block_cache;     // every block's entries, file byte order
    uint8_t fallback[257 * 4] = {};       // one block when the cache could not be had
    int32_t fallback_block = -1;
    int64_t face_offset = 0;

    int32_t read(int64_t f);
    int32_t entry(uint32_t block, uint32_t i, uint32_t* code, uint32_t* selector, uint32_t* offset);
    // Glyph of a 16-bit code by the block's binary search; kFitNoGlyph when absent.
    uint16_t find(uint32_t code);
    int32_t load(uint32_t index, StemHints* hints, GlyphOutline* outline);
    int32_t code_of(uint32_t index);
};

class FontFile {
public:
    ~FontFile();
    std::unique_ptr<FontStream> stream;
    char name[64] = {};
    char text[1024] = {};
    FontFace face;
    uint32_t header_word = 0;
    int32_t code_kind = -1;

    bool supports(int32_t kind) const { return kind == code_kind && kind >= 0; }
    uint16_t glyph_of_code(uint32_t code, int32_t kind);
    int32_t load_glyph(uint32_t index, StemHints* hints, GlyphOutline* outline);
    int32_t load_glyph_by_code(uint32_t code, int32_t kind, StemHints* hints, GlyphOutline* outline);
    // (block << 8 | code byte) of a glyph index; -1 when there is no such glyph.
    int32_t code_of_glyph(uint32_t index);
};

struct FitFontData {
    FitFontData();
    ~FitFontData();
    char name[128] = {};
    std::vector<uint8_t> image;
    bool loaded = false;
    std::unique_ptr<FontStream> stream;
    std::unique_ptr<FontFile> file;
    std::unique_ptr<GlyphScaler> scaler;
    int32_t container = kFitNone;
    int32_t code_kind = -1;
};

// Reads the whole file into `fd`'s image; false (with a logged reason) when it cannot.
bool fit_read_file(const char* path, FitFontData* fd);
// Opens the image as a font; false when it is not one that could be opened.
bool fit_open_font(FitFontData* fd);
// Opens a font from bytes (copied); used by tools and tests that hold an image already.
bool fit_open_image(FitFontData* fd, const uint8_t* data, size_t size);
void fit_data_close(FitFontData* fd);
// Face metrics; -1 when no font is open.
int32_t fit_data_ascent(const FitFontData* fd);
int32_t fit_data_units_per_em(const FitFontData* fd);

// Upper bound, in bytes, for the block cache of a face (default: unlimited). A face whose
// cache would exceed it reads one block at a time, as when memory runs out.
void fit_set_block_cache_limit(size_t bytes);
