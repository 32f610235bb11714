// Text encodings: per-slot readers and writers around a table of code mappers.
// Readers never look past a text's terminator, and a character without an
// equivalent in the target becomes a space rather than a 0 that would end the text.
#include "base/text.h"

#include <cstring>

#include "base/sjis_table.h"

namespace {

constexpr uint32_t kSpace = 0x20;

int clamp_slot(int slot) { return (slot < 0 || slot > 7) ? ENC_UTF8 : slot; }

// ---- readers: take one character off a terminated byte text -------------------

// Continuation bytes stop at a terminator: the partial character reads as a space
// and the terminator stays for the next call.
int read_euc(const uint8_t* p, uint32_t* code) {
    const uint32_t b0 = p[0];
    if (b0 == 0) { *code = 0; return 0; }
    if (b0 < 0x80) { *code = b0; return 1; }
    int n;
    if (b0 == 0x8E || b0 >= 0xA0) n = 2;
    else if (b0 == 0x8F) n = 3;
    else return -1;
    bool ok = true;
    uint32_t packed = b0;
    for (int i = 1; i < n; ++i) {
        if (p[i] == 0) { *code = kSpace; return i; }
        if (p[i] < 0xA0) ok = false;
        packed |= uint32_t(p[i]) << (8 * i);
    }
    *code = ok ? packed : kSpace;
    return n;
}

int read_utf8(const uint8_t* p, uint32_t* code) {
    const uint32_t b0 = p[0];
    if (b0 == 0) { *code = 0; return 0; }
    if (b0 < 0x80) { *code = b0; return 1; }
    int n;
    if (b0 >= 0xC0 && b0 <= 0xDF) n = 2;
    else if (b0 >= 0xE0 && b0 <= 0xEF) n = 3;
    else return -1;
    bool ok = true;
    uint32_t packed = b0;
    for (int i = 1; i < n; ++i) {
        if (p[i] == 0) { *code = kSpace; return i; }
        if (p[i] < 0x80 || p[i] > 0xBF) ok = false;
        packed |= uint32_t(p[i]) << (8 * i);
    }
    *code = ok ? packed : kSpace;
    return n;
}

int read_byte(const uint8_t* p, uint32_t* code) {
    *code = p[0];
    return p[0] ? 1 : 0;
}

// ---- writers: turn one code into bytes (out has room for 4) -----------------------

int write_sjis(uint32_t code, uint8_t* out) {
    if (code == 0) { out[0] = 0; return 0; }
    const uint32_t hi = (code >> 8) & 0xFF;
    if ((hi >= 0x81 && hi <= 0x9F) || (hi >= 0xE0 && hi <= 0xFC)) {
        out[0] = uint8_t(hi);
        out[1] = uint8_t(code);
        return 2;
    }
    // A code with an empty low byte would write a terminator mid-text.
    out[0] = (code & 0xFF) ? uint8_t(code) : uint8_t(kSpace);
    return 1;
}

int utf8_length_of_lead(uint32_t b0) {
    if (b0 < 0x80) return 1;
    if (b0 >= 0xC0 && b0 <= 0xDF) return 2;
    if (b0 >= 0xE0 && b0 <= 0xEF) return 3;
    if (b0 >= 0xF0 && b0 <= 0xF7) return 4;
    return -1;
}

int write_utf8_packed(uint32_t code, uint8_t* out) {
    if (code == 0) { out[0] = 0; return 0; }
    const int n = utf8_length_of_lead(code & 0xFF);
    if (n < 0) return -1;
    if (n < 4 && (code >> (8 * n)) != 0) return -1;
    for (int i = 0; i < n; ++i) {
        const uint32_t b = (code >> (8 * i)) & 0xFF;
        if (i > 0 && (b < 0x80 || b > 0xBF)) return -1;
        out[i] = uint8_t(b);
    }
    return n;
}

int write_utf8_cp(uint32_t cp, uint8_t* out) {
    if (cp == 0) { out[0] = 0; return 0; }
    if (cp < 0x80) { out[0] = uint8_t(cp); return 1; }
    if (cp < 0x800) {
        out[0] = uint8_t(0xC0 | (cp >> 6));
        out[1] = uint8_t(0x80 | (cp & 0x3F));
        return 2;
    }
    if (cp <= 0xFFFF) {
        out[0] = uint8_t(0xE0 | (cp >> 12));
        out[1] = uint8_t(0x80 | ((cp >> 6) & 0x3F));
        out[2] = uint8_t(0x80 | (cp & 0x3F));
        return 3;
    }
    return -1;
}

using ReadFn = int (*)(const uint8_t*, uint32_t*);
using WriteFn = int (*)(uint32_t, uint8_t*);

constexpr ReadFn kReaders[8] = {read_euc, nullptr, nullptr, read_utf8, nullptr, read_byte, nullptr, nullptr};
constexpr WriteFn kWriters[8] = {nullptr, write_sjis, nullptr, write_utf8_packed, nullptr, nullptr, nullptr, write_utf8_cp};

// ---- mapping steps ---------------------------------------------------------------

uint32_t euc_to_jis(uint32_t code) {
    const uint32_t b1 = code & 0xFF, b2 = (code >> 8) & 0xFF;
    if (code < 0x80) return code;
    if (b1 == 0x8E) return (b2 >= 0xA1 && b2 <= 0xDF && code < 0x10000) ? b2 : kSpace;
    if (b1 >= 0xA1 && b2 >= 0xA1 && code < 0x10000) return ((b1 - 0x80) << 8) | (b2 - 0x80);
    return kSpace;  // JIS X 0212 (lead 0x8F) and anything malformed
}

uint32_t jis_to_euc(uint32_t code) {
    if (code < 0x80) return code;
    if (code >= 0xA1 && code <= 0xDF) return 0x8E | (code << 8);
    const uint32_t r = code >> 8, c = code & 0xFF;
    if (r >= 0x21 && r <= 0x7E && c >= 0x21 && c <= 0x7E) return (r + 0x80) | ((c + 0x80) << 8);
    return kSpace;
}

uint32_t utf8_to_ucs(uint32_t code) {
    const uint32_t b0 = code & 0xFF, b1 = (code >> 8) & 0xFF, b2 = (code >> 16) & 0xFF;
    if (b0 < 0xC0) return code;
    if (b0 <= 0xDF) return ((b0 & 0x1F) << 6) | (b1 & 0x3F);
    if (b0 <= 0xEF) return ((b0 & 0x0F) << 12) | ((b1 & 0x3F) << 6) | (b2 & 0x3F);
    return kSpace;
}

uint32_t ucs_to_utf8(uint32_t cp) {
    uint8_t b[4];
    const int n = write_utf8_cp(cp, b);
    if (n < 0) return kSpace;
    uint32_t packed = 0;
    for (int i = 0; i < n; ++i) packed |= uint32_t(b[i]) << (8 * i);
    return packed;
}

uint32_t ucs_table_lookup(uint32_t cp) {
    const uint8_t row = sjis_table::ucs_row_index[(cp >> 8) & 0xFF];
    return row ? sjis_table::ucs_to_jis[row - 1][cp & 0xFF] : 0;
}

uint32_t ucs_to_jis(uint32_t cp) {
    if (cp < 0x100) return cp;
    if (cp >= 0xFF61 && cp <= 0xFF9F) return cp - 0xFF61 + 0xA1;
    if (cp > 0xFFFF) return kSpace;
    const uint32_t jis = ucs_table_lookup(cp);
    return jis ? jis : kSpace;
}

uint32_t jis_to_ucs(uint32_t code) {
    if (code >= 0xA1 && code <= 0xDF) return 0xFF61 + (code - 0xA1);
    if (code < 0x100) return code;
    const uint32_t r = code >> 8, c = code & 0xFF;
    if (code > 0xFFFF || r < 0x21 || r > 0x7E || c < 0x20 || c > 0x7F) return kSpace;
    const uint32_t cp = sjis_table::jis_to_ucs[r - 0x21][c - 0x20];
    return cp ? cp : kSpace;
}

uint32_t jis_to_sjis_step(uint32_t code) {
    if (code < 0x80 || (code >= 0xA1 && code <= 0xDF)) return code;
    const uint32_t r = code >> 8, c = code & 0xFF;
    if (code > 0xFFFF || r < 0x21 || r > 0x7E || c < 0x21 || c > 0x7E) return kSpace;
    uint32_t lead = (r & 1) ? (r + 1) / 2 + 0x70 : r / 2 + 0x70;
    if (lead >= 0xA0) lead += 0x40;
    uint32_t trail = (r & 1) ? c + 0x1F : c + 0x7D;
    if (trail >= 0x7F) trail += 1;  // trail bytes skip 0x7F
    return (lead << 8) | trail;
}

uint32_t sjis_to_jis_step(uint32_t code) {
    if (code < 0x100) return (code < 0x80 || (code >= 0xA1 && code <= 0xDF)) ? code : kSpace;
    if (code > 0xFFFF) return kSpace;
    uint32_t s1 = code >> 8;
    const uint32_t s2 = code & 0xFF;
    if (!((s1 >= 0x81 && s1 <= 0x9F) || (s1 >= 0xE0 && s1 <= 0xEF))) return kSpace;
    if (s2 < 0x40 || s2 > 0xFC || s2 == 0x7F) return kSpace;
    if (s1 >= 0xE0) s1 -= 0x40;
    uint32_t r = (s1 - 0x70) * 2, c;
    if (s2 < 0x9F) {
        r -= 1;
        c = s2 - 0x1F;
        if (s2 > 0x7F) c -= 1;
    } else {
        c = s2 - 0x7E;
    }
    return (r << 8) | c;
}

// Latin-1 code points would otherwise go out as single bytes, which Shift-JIS reads
// as half-width katakana or as the lead byte of the next character: the few with a
// JIS X 0208 form (cent, pound, not, section, degree, ...) take it, the rest a space.
uint32_t ucs_to_sjis(uint32_t cp) {
    if (cp >= 0x80 && cp <= 0xFF) {
        const uint32_t jis = ucs_table_lookup(cp);
        return jis ? jis_to_sjis_step(jis) : kSpace;
    }
    return jis_to_sjis_step(ucs_to_jis(cp));
}

using MapFn = uint32_t (*)(uint32_t);
struct Route {
    MapFn steps[3];
};

// Row = source slot, column = target slot; an empty route leaves the code unchanged.
const Route kRoutes[8][8] = {
    /* 0 EUC-JP */ {{}, {{euc_to_jis, jis_to_sjis_step}}, {{euc_to_jis}}, {{euc_to_jis, jis_to_ucs, ucs_to_utf8}},
                    {}, {{euc_to_jis, jis_to_ucs}}, {}, {}},
    /* 1 SJIS */ {{{sjis_to_jis_step, jis_to_euc}}, {}, {{sjis_to_jis_step}},
                  {{sjis_to_jis_step, jis_to_ucs, ucs_to_utf8}}, {}, {{sjis_to_jis_step, jis_to_ucs}}, {}, {}},
    /* 2 JIS */ {{{jis_to_euc}}, {{jis_to_sjis_step}}, {}, {{jis_to_ucs, ucs_to_utf8}}, {}, {{jis_to_ucs}}, {}, {}},
    /* 3 UTF-8 */ {{{utf8_to_ucs, ucs_to_jis, jis_to_euc}}, {{utf8_to_ucs, ucs_to_sjis}}, {{utf8_to_ucs, ucs_to_jis}},
                   {}, {}, {{utf8_to_ucs}}, {}, {}},
    /* 4 */ {},
    /* 5 UCS-2 */ {{{ucs_to_jis, jis_to_euc}}, {{ucs_to_sjis}}, {{ucs_to_jis}}, {{ucs_to_utf8}}, {}, {}, {}, {}},
    /* 6 */ {},
    /* 7 */ {},
};

}  // namespace

uint32_t enc_map_code(uint32_t code, int src, int dst) {
    const Route& route = kRoutes[clamp_slot(src)][clamp_slot(dst)];
    uint32_t out = code;
    for (MapFn step : route.steps)
        if (step) out = step(out);
    // Only the terminator may map to 0.
    return (code != 0 && out == 0) ? kSpace : out;
}

uint32_t utf16_to_jis(uint32_t code) { return ucs_to_jis(code); }
uint32_t jis_to_utf16(uint32_t code) { return jis_to_ucs(code); }
uint32_t jis_to_sjis(uint32_t code) { return jis_to_sjis_step(code); }
uint32_t sjis_to_jis(uint32_t code) { return sjis_to_jis_step(code); }

bool enc_is_single_byte(uint32_t code) { return code <= 0xFF; }

int enc_decode_char(uint32_t* code, const char* text, int dst, int src) {
    if (!code || !text) return -1;
    src = clamp_slot(src);
    const ReadFn read = kReaders[src];
    if (!read) return -1;
    uint32_t raw = 0;
    const int n = read(reinterpret_cast<const uint8_t*>(text), &raw);
    if (n < 0) return -1;
    *code = n == 0 ? 0 : enc_map_code(raw, src, dst);
    return n;
}

int enc_encode_char(uint32_t code, int src, char* out, int dst) {
    if (!out) return -1;
    dst = clamp_slot(dst);
    const WriteFn write = kWriters[dst];
    if (!write) return -1;
    return write(enc_map_code(code, src, dst), reinterpret_cast<uint8_t*>(out));
}

int mb_to_wide(const char* text, uint16_t* out, int capacity, int src, int dst) {
    if (!text || !out) return -1;
    const char* p = text;
    for (int i = 0; i < capacity; ++i) {
        uint32_t code = 0;
        const int n = enc_decode_char(&code, p, dst, src);
        if (n < 0) return -1;
        if (n == 0) {
            out[i] = 0;
            return i;
        }
        out[i] = uint16_t(code);
        p += n;
    }
    return capacity < 0 ? 0 : capacity;
}

int wide_to_mb(int out_size, char* out, const uint16_t* codes, int src, int dst) {
    if (!out || !codes) return -1;
    int used = 0;
    for (const uint16_t* c = codes; used < out_size; ++c) {
        char scratch[16];
        const int n = enc_encode_char(*c, src, scratch, dst);
        if (n < 0) return -1;
        if (n == 0 || n > out_size - used) {
            out[used] = 0;
            return used + 1;
        }
        std::memcpy(out + used, scratch, size_t(n));
        used += n;
    }
    return out_size < 0 ? 0 : out_size;
}

int text_cut_to_10(char* text) {
    if (!text) return -1;
    const size_t len = std::strlen(text);
    if (len >= 257) return -1;
    uint16_t codes[256];
    const int n = mb_to_wide(text, codes, 256, ENC_UTF8, ENC_UCS2);
    if (n < 0) return -1;
    if (n <= 10) return 0;
    codes[10] = 0;
    std::memset(text, 0, len);
    wide_to_mb(int(len), text, codes, ENC_UCS2, ENC_UTF8);
    return n - 10;
}

bool utf8_to_sjis_256(char* out, const char* text) {
    if (!out || !text) return false;
    static_assert(sizeof(uint16_t) == 2);
    uint16_t codes[1025];
    const int n = mb_to_wide(text, codes, 1025, ENC_UTF8, ENC_UCS2);
    if (n < 0) {
        out[0] = 0;
        return false;
    }
    codes[n < 1025 ? n : 1024] = 0;
    wide_to_mb(255, out, codes, ENC_UCS2, ENC_SJIS);
    out[255] = 0;
    return true;
}
