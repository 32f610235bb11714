// The .fit font reader: file header, face header, class and block tables, and glyph
// lookup by code or by index.
#include "ui2d/fonts/fit_font.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "base/bytes.h"
#include "base/log.h"
#include "ui2d/fonts/fit_outline.h"
#include "ui2d/fonts/fit_scaler.h"
#include "ui2d/fonts/fit_stream.h"

namespace {

// Parses a font image into a face that can find and run single glyphs, reading each program from
// the stream when it is asked for. Opening goes from the magic bytes through the file header to
// the face header and its tables, and the results move into the FitFontData once the scaler has
// accepted the face. Lookup has two levels: the high code byte picks one of 256 blocks and the low
// byte is searched inside it. FontFile puts a stream open and close around the face calls, which
// share one stream position and one program buffer, so two loads must not overlap.
const char* const kNames[kFitFontNames] = {
    "FiT1KMatisseV-B-U",        "FiT1KMatisseV-B-U-V",         "FiT1KMatisseV-M-U",
    "FiT1KMatisseV-M-U-V",      "FiT1KNewCezanne-B-U",         "FiT1KNewCezanne-B-U-V",
    "FiT1KNewCezanne-M-U",      "FiT1KNewCezanne-M-U-V",       "FiT1KNewRodG-B-U",
    "FiT1KNewRodin-B-U",        "FiT1KNewRodin-B-U-V",         "FiT1KNewRodin-DB-U",
    "FiT1KNewRodin-DB-U-V",     "FiT1KZarn_KakuGoRom-DB-U",    "FiT1KZarn_KakuGothic-DB-U",
    "FiT1KZarn_KakuGothic-DB-U-V", "FiT1KZarn_MaruGoG-DB-U",   "FiT1KZarn_MaruGoG-DB-U-V",
    "FiT1KZarn_MaruGoRom-DB-U", "FiT1KZarn_MaruGothic-DB-U",   "FiT1KZarn_MaruGothic-DB-U-V",
    "FiTRodinL-U",              "FiTRodinL",
};

// Consulted when a face is read, so a change does not touch the caches of fonts already open.
size_t g_cache_limit = SIZE_MAX;

// The name takes 512 bytes at 20 and the text 1024 bytes at 532, which ends at 1556.
constexpr int kFileHeader = 1556;
// Fifteen width words from 16 end at 76, and the last word used starts at 80.
constexpr int kFaceHeader = 84;
// Glyph offsets are 20 bits, so no program can be longer.
constexpr int32_t kProgramLimit = 1 << 20;

// Keeps a name when its byte length is below `limit`; otherwise leaves it empty.
void keep_name(char* dst, size_t limit, const uint8_t* src, size_t room, bool utf16) {
    std::memset(dst, 0, limit);
    if (!utf16) {
        size_t n = 0;
        while (n < room && src[n]) ++n;
        // The zero fill supplies the terminator: a 63-byte name fits a 64-byte field, a 64-byte
        // one is dropped whole instead of being cut.
        if (n < limit) std::memcpy(dst, src, n);
        return;
    }
    // UTF-16BE units up to the first zero unit, kept as native-order bytes.
    size_t units = 0;
    while (units * 2 + 1 < room && (src[units * 2] | src[units * 2 + 1])) ++units;
    std::vector<uint8_t> native(units * 2 + 2, 0);
    for (size_t i = 0; i < units; ++i) {
        const uint16_t u = bytes::get_u16be(src + i * 2);
        std::memcpy(native.data() + i * 2, &u, 2);
    }
    size_t n = 0;
    while (n < native.size() && native[n]) ++n;
    if (n < limit) std::memcpy(dst, native.data(), n);
}

}  // namespace

const char* fit_font_name(int index) { return index >= 0 && index < kFitFontNames ? kNames[index] : nullptr; }

void fit_set_block_cache_limit(size_t bytes) { g_cache_limit = bytes; }

int32_t FontFace::read(int64_t f) {
    // Table offsets in the file count from here, so entry() and load() need it again after this
    // call.
    face_offset = f;
    uint8_t h[kFaceHeader];
    int32_t r = stream->read_exact(h, kFaceHeader);
    if (r) return r;
    const uint32_t class_off = bytes::get_u32be(h), block_off = bytes::get_u32be(h + 4);
    // The value is cut to 16 bits, so 0x10000 becomes 0 and is refused just below.
    const uint16_t upm = uint16_t(bytes::get_u32be(h + 8));
    if (upm != 1000) units_per_em = upm;
    if (units_per_em == 0) return kFitBadData;  // every scale divides by it
    ascent = uint16_t(bytes::get_u32be(h + 12));
    for (int i = 0; i < 15; ++i) stem_widths[i] = int32_t(bytes::get_u32be(h + 16 + 4 * i));
    const uint32_t largest = bytes::get_u32be(h + 80);
    if (largest > uint32_t(kProgramLimit)) return kFitBadData;
    largest_program = int32_t(largest);

    // One class per possible selector: a whole byte in front of an FWJ1 program, four bits in an
    // FWJM block entry.
    class_count = kind == kFitFWJ1 ? 256 : 16;
    std::vector<uint8_t> tab(size_t(class_count) * 8);
    if ((r = stream->seek(f + class_off)) || (r = stream->read_exact(tab.data(), int64_t(tab.size())))) return r;
    // The factor 64 is applied in unsigned arithmetic, where a huge file value wraps instead of
    // overflowing a signed int.
    for (int i = 0; i < class_count; ++i)
        for (int a = 0; a < 2; ++a)
            classes[i][a] = int32_t(uint32_t(bytes::get_u32be(tab.data() + i * 8 + a * 4)) * 64u);

    uint8_t bt[2048];
    if ((r = stream->seek(f + block_off)) || (r = stream->read_exact(bt, sizeof bt))) return r;
    uint64_t total = 0;
    for (int b = 0; b < 256; ++b) {
        block_offset[b] = bytes::get_u32be(bt + b * 8);
        block_count[b] = bytes::get_u32be(bt + b * 8 + 4);
        // Entries are keyed by a single byte, and the fallback buffer holds 256 of them plus the
        // closing one.
        if (block_count[b] > 256) return kFitBadData;
        total += block_count[b];
    }
    if (total >= kFitNoGlyph + 1u) return kFitBadData;  // indexes must stay below 65535

    // Each block stores one entry more than its count, hence 256 * 4 = 1024 extra bytes. The size
    // is thus never 0, which lets an empty cache mean that there is none.
    const size_t want = size_t(total) * 4 + 1024;
    block_cache.clear();
    if (want <= g_cache_limit) {
        try {
            block_cache.resize(want);
        } catch (const std::bad_alloc&) {
            block_cache.clear();
        }
    }
    if (!block_cache.empty()) {
        // Counts of 3 and 5 give starts 0, 4 and 10, because closing entries take a slot too.
        uint32_t run = 0;
        for (int b = 0; b < 256; ++b) {
            block_start[b] = run;
            const int64_t n = (int64_t(block_count[b]) + 1) * 4;
            if ((r = stream->seek(f + block_offset[b])) || (r = stream->read_exact(block_cache.data() + run * 4, n)))
                return r;
            run += block_count[b] + 1;
        }
        fallback_block = -1;
    } else {
        const int64_t n = (int64_t(block_count[0]) + 1) * 4;
        if ((r = stream->seek(f + block_offset[0])) || (r = stream->read_exact(fallback, n))) return r;
        fallback_block = 0;
    }
    return 0;
}

// Decodes entry i of block b. The caller keeps b below 256 and i at or below the block's count; i
// equal to the count is the closing entry, whose offset tells where the last program ends. As an
// example, 0x41300120 splits into code byte 0x41, selector 3 and offset 0x120.
int32_t FontFace::entry(uint32_t b, uint32_t i, uint32_t* code, uint32_t* selector, uint32_t* offset) {
    const uint8_t* p;
    if (!block_cache.empty()) {
        p = block_cache.data() + (size_t(block_start[b]) + i) * 4;
    } else {
        if (int32_t(b) != fallback_block) {
            // Forgotten before the read, so that a read failing half way cannot leave a damaged
            // buffer marked as a loaded block.
            fallback_block = -1;
            const int64_t n = (int64_t(block_count[b]) + 1) * 4;
            int32_t r;
            if ((r = stream->seek(face_offset + block_offset[b])) || (r = stream->read_exact(fallback, n))) return r;
            fallback_block = int32_t(b);
        }
        p = fallback + size_t(i) * 4;
    }
    const uint32_t e = bytes::get_u32be(p);
    *code = e >> 24;
    *selector = (e >> 20) & 15;
    *offset = e & 0xFFFFF;
    return 0;
}

// Relies on ascending code bytes within a block. The result is the position in the block plus the
// counts of the blocks before it: with counts 3 and 5, position 2 of block 1 is glyph 5. A failed
// read gives the same answer as an absent code.
uint16_t FontFace::find(uint32_t code) {
    const uint32_t b = (code >> 8) & 255, lo_code = code & 255;
    uint32_t lo = 0, hi = block_count[b];
    while (lo < hi) {
        const uint32_t mid = (lo + hi) / 2;
        uint32_t c, s, o;
        if (entry(b, mid, &c, &s, &o)) return kFitNoGlyph;
        if (c == lo_code) {
            uint32_t index = mid;
            for (uint32_t k = 0; k < b; ++k) index += block_count[k];
            return uint16_t(index);
        }
        if (c < lo_code) lo = mid + 1; else hi = mid;
    }
    return kFitNoGlyph;
}

// Reverses find(): with counts 3 and 5, index 5 loses 3 and leaves position 2 of block 1. Empty
// blocks are stepped over, as no index is below 0.
int32_t FontFace::code_of(uint32_t index) {
    uint32_t b = 0;
    while (b < 256 && index >= block_count[b]) index -= block_count[b++];
    if (b >= 256) return -1;
    uint32_t c, s, o;
    if (entry(b, index, &c, &s, &o)) return -1;
    return int32_t(b << 8 | c);
}

int32_t FontFace::load(uint32_t index, StemHints* hints, GlyphOutline* outline) {
    uint32_t b = 0;
    while (b < 256 && index >= block_count[b]) index -= block_count[b++];
    if (b >= 256) return kFitBadData;
    uint32_t c0, s0, o0, c1, s1, o1;
    int32_t r;
    // A program's length is the distance to the next entry's offset; for the last glyph of a block
    // that next entry is the closing one.
    if ((r = entry(b, index, &c0, &s0, &o0)) || (r = entry(b, index + 1, &c1, &s1, &o1))) return r;
    if (o1 < o0 || o1 - o0 > uint32_t(largest_program)) return kFitBadData;
    const uint32_t len = o1 - o0;
    // The buffer gets its size in open_font_file, after read(), so both must have run before a
    // glyph can be loaded.
    if (glyph_buf.size() < len) return kFitBadData;
    // Program offsets count from the start of the block's own entry table, not from the face.
    if ((r = stream->seek(face_offset + block_offset[b] + o0)) || (r = stream->read_exact(glyph_buf.data(), len)))
        return r;
    // Clearing waits until the reads have succeeded. An earlier failure leaves the caller's old
    // contents, while a program that fails later leaves partial ones.
    if (outline) outline->clear(), outline->units_per_em = units_per_em;
    if (hints) hints->clear();
    if (kind == kFitFWJ1) {
        if (len < 1) return kFitBadData;
        if (hints) hints->class_selector = glyph_buf[0];
        return fwj1_run_glyph(glyph_buf.data() + 1, len - 1, hints, outline, stem_widths);
    }
    if (hints) hints->class_selector = int32_t(s0);
    return fwjm_run_glyph(glyph_buf.data(), len, hints, outline, stem_widths, units_per_em - ascent);
}

// Defined here because deleting through unique_ptr needs the complete FontStream, which the header
// only forward-declares.
FontFile::~FontFile() = default;

uint16_t FontFile::glyph_of_code(uint32_t code, int32_t kind) {
    // find() uses just the low 16 bits, so a larger code would otherwise match some unrelated
    // glyph.
    if (!supports(kind) || code > 0xFFFF) return kFitNoGlyph;
    if (stream->open(1)) return kFitNoGlyph;
    const uint16_t g = face.find(code);
    stream->close();
    return g;
}

int32_t FontFile::load_glyph(uint32_t index, StemHints* hints, GlyphOutline* outline) {
    // Also turns away kFitNoGlyph itself, so the result of a failed lookup can be passed in
    // directly.
    if (index >= kFitNoGlyph) return kFitBadData;
    int32_t r = stream->open(1);
    if (r) return r;
    r = face.load(index, hints, outline);
    stream->close();
    return r;
}

int32_t FontFile::load_glyph_by_code(uint32_t code, int32_t kind, StemHints* hints, GlyphOutline* outline) {
    const uint16_t g = glyph_of_code(code, kind);
    return g == kFitNoGlyph ? kFitBadData : load_glyph(g, hints, outline);
}

int32_t FontFile::code_of_glyph(uint32_t index) {
    if (stream->open(1)) return -1;
    const int32_t c = face.code_of(index);
    stream->close();
    return c;
}

FitFontData::FitFontData() = default;
FitFontData::~FitFontData() { fit_data_close(this); }

bool fit_read_file(const char* path, FitFontData* fd) {
    fd->image.clear();
    std::FILE* f = path ? std::fopen(path, "rb") : nullptr;
    if (!f) {
        dbg_print("cannot open file\n");
        log_print(11, "font: cannot open %s\n", path ? path : "(null)");
        return false;
    }
    // Stays negative if seeking or telling fails; the check after the size limit handles that.
    long size = -1;
    if (std::fseek(f, 0, SEEK_END) == 0) size = std::ftell(f);
    // A real font (a full CJK set) is a few megabytes; anything far beyond is not one.
    constexpr long kMaxFontBytes = 64L << 20;
    if (size > kMaxFontBytes) {
        log_print(11, "font: %s is too large to be a font (%ld bytes)\n", path, size);
        std::fclose(f);
        return false;
    }
    if (size < 0 || std::fseek(f, 0, SEEK_SET) != 0) {
        dbg_print("cannot seek file\n");
        log_print(11, "font: cannot seek %s\n", path);
        std::fclose(f);
        return false;
    }
    try {
        fd->image.resize(size_t(size));
    } catch (const std::bad_alloc&) {
        dbg_print("cannot allocate memory\n");
        log_print(11, "font: no memory for %s (%ld bytes)\n", path, size);
        std::fclose(f);
        return false;
    }
    const size_t got = size ? std::fread(fd->image.data(), 1, size_t(size), f) : 0;
    std::fclose(f);
    if (got != size_t(size)) {
        dbg_print("cannot read file\n");
        log_print(11, "font: cannot read %s\n", path);
        fd->image.clear();
        return false;
    }
    return true;
}

namespace {

// Builds the file and scaler in locals and hands them over last, so an early return frees them and
// leaves fd's pointers null. The name and code kind are written before that, and the caller resets
// them on failure.
int32_t open_font_file(FitFontData* fd, int32_t container) {
    auto ff = std::make_unique<FontFile>();
    ff->stream = fd->stream->clone();
    ff->face.kind = container;
    // A plain pointer into the same FontFile. It survives the later move, which transfers
    // ownership without relocating the object.
    ff->face.stream = ff->stream.get();
    FontStream* s = ff->stream.get();
    int32_t r = s->open(1);
    if (r) return r;
    uint8_t h[kFileHeader];
    r = s->seek(0);
    if (!r) r = s->read_exact(h, kFileHeader);
    const uint32_t encoding = bytes::get_u32be(h + 12);
    if (!r) {
        // Encoding 0 is accepted in both containers, 1 in FWJ1 alone. Callers must pass the
        // resulting kind, 2 or 3, to look up a code.
        if (encoding == 0) ff->code_kind = 2;
        else if (encoding == 1 && container == kFitFWJ1) ff->code_kind = 3;
        else r = kFitBadData;
    }
    if (!r) {
        keep_name(ff->name, sizeof ff->name, h + 20, 512, encoding == 1);
        keep_name(ff->text, sizeof ff->text, h + 532, 1024, encoding == 1);
        ff->header_word = bytes::get_u32be(h + 4);
        const int64_t f = bytes::get_u32be(h + 8);
        r = s->seek(f);
        if (!r) r = ff->face.read(f);
    }
    if (!r) {
        try {
            ff->face.glyph_buf.assign(size_t(ff->face.largest_program), 0);
        } catch (const std::bad_alloc&) {
            r = kFitNoMemory;
        }
    }
    s->close();
    if (r) return r;
    std::snprintf(fd->name, sizeof fd->name, "%.127s", ff->name);
    fd->code_kind = ff->code_kind;
    auto sc = std::make_unique<GlyphScaler>();
    if ((r = sc->init(ff->face))) return r;
    // This open stays in force while the font is loaded; fit_data_close makes the matching close.
    if ((r = s->open(1))) return r;
    fd->file = std::move(ff);
    fd->scaler = std::move(sc);
    return 0;
}

}  // namespace

// May be repeated on the same image: earlier objects go first, the scaler before the file and the
// file before the stream it was cloned from.
bool fit_open_font(FitFontData* fd) {
    fd->scaler.reset();
    fd->file.reset();
    fd->stream.reset();
    fd->loaded = false;
    if (fd->image.empty()) return false;
    fd->stream = std::make_unique<MemFontStream>(fd->image.data(), int64_t(fd->image.size()));
    uint8_t magic[4];
    int32_t r = fd->stream->open(1);
    if (!r) r = fd->stream->read_exact(magic, 4);
    if (!r) r = fd->stream->seek(0);
    fd->stream->close();
    if (!r) {
        if (std::memcmp(magic, "FWJ1", 4) == 0) fd->container = kFitFWJ1;
        else if (std::memcmp(magic, "FWJM", 4) == 0) fd->container = kFitFWJM;
        else fd->container = kFitNone, r = kFitBadData;
    }
    if (!r) r = open_font_file(fd, fd->container);
    if (r) {
        log_print(11, "font: cannot open font image (%d)\n", r);
        fd->file.reset();
        fd->scaler.reset();
        fd->stream.reset();
        fd->container = kFitNone;
        fd->code_kind = -1;
        fd->name[0] = 0;
        return false;
    }
    fd->loaded = true;
    return true;
}

bool fit_open_image(FitFontData* fd, const uint8_t* data, size_t size) {
    fit_data_close(fd);
    // The source bytes must lie outside fd->image, which the close has just emptied.
    fd->image.assign(data, data + size);
    return fit_open_font(fd);
}

// Works on an object that was never opened or is already closed, and the destructor relies on
// that. The image goes last because the stream was built on its bytes.
void fit_data_close(FitFontData* fd) {
    fd->scaler.reset();
    if (fd->file) {
        fd->file->stream->close();
        fd->file.reset();
    }
    fd->stream.reset();
    fd->image.clear();
    fd->image.shrink_to_fit();
    fd->loaded = false;
}

int32_t fit_data_ascent(const FitFontData* fd) {
    if (!fd || !fd->file || (fd->container != kFitFWJM && fd->container != kFitFWJ1)) return -1;
    return fd->file->face.ascent;
}

int32_t fit_data_units_per_em(const FitFontData* fd) {
    if (!fd || !fd->file) return -1;
    return fd->file->face.units_per_em;
}
