// Text encodings: conversions between UTF-8 (the game's own text), UCS-2 (what the
// text printer lays out) and Shift-JIS (for the few consumers that want bytes of it),
// with JIS X 0208 row/cell codes as the pivot for Japanese characters.
// Not a general Unicode library: UCS-2 only (no surrogates), and no normalisation.
// A character without an equivalent in the target set becomes a space; it never
// ends the text early.
#pragma once
#include <cstddef>
#include <cstdint>

// Encoding slots. A number outside 0..7 means ENC_UTF8.
enum EncSlot : int {
    ENC_EUCJP = 0,     // reader only
    ENC_SJIS = 1,      // writer only
    ENC_JIS = 2,       // pivot codes, no reader or writer
    ENC_UTF8 = 3,      // reader and writer; codes are the bytes packed, first byte lowest
    ENC_NONE4 = 4,
    ENC_UCS2 = 5,      // reader takes one byte per character
    ENC_NONE6 = 6,
    ENC_UTF8_CP = 7,   // writer from code points
};

// Converts a terminated byte text into 16-bit codes. Returns the number of codes
// before the terminator (also written when it fits), `capacity` when the text did
// not end within it (no terminator written), or -1 at an unreadable character.
int mb_to_wide(const char* text, uint16_t* out, int capacity, int src, int dst);

// Converts terminated 16-bit codes into bytes. Returns the bytes used including the
// terminator, `out_size` when the characters filled it exactly (then unterminated),
// or -1 when a code cannot be written.
int wide_to_mb(int out_size, char* out, const uint16_t* codes, int src, int dst);

// One character: read from `text` in `src` and map to `dst`. Returns the bytes
// consumed (0 at the terminator) or -1.
int enc_decode_char(uint32_t* code, const char* text, int dst, int src);
// One character: map `code` from `src` to `dst` and write it. `out` needs room for
// 4 bytes. Returns the bytes written (0 for the terminator, which is written) or -1.
int enc_encode_char(uint32_t code, int src, char* out, int dst);

// Maps one code between two slots (the conversion table behind the two above).
uint32_t enc_map_code(uint32_t code, int src, int dst);
uint32_t utf16_to_jis(uint32_t code);  // codes below 0x100 unchanged, 0x20 when unmapped
uint32_t jis_to_utf16(uint32_t code);
uint32_t jis_to_sjis(uint32_t code);
uint32_t sjis_to_jis(uint32_t code);

// True for codes the text printer draws half width (up to 0xFF).
bool enc_is_single_byte(uint32_t code);
inline bool char_is_single_width(uint32_t code) { return enc_is_single_byte(code); }

// Cuts a UTF-8 text (at most 256 bytes) in place to its first 10 characters.
// Returns the number of characters removed, 0 when it had at most 10, -1 for a null
// or too long text or one that cannot be read.
int text_cut_to_10(char* text);

// UTF-8 -> Shift-JIS into a 256-byte buffer (at most 255 bytes and a terminator).
// False for null pointers or an unreadable text (then `out` holds an empty text).
bool utf8_to_sjis_256(char* out, const char* text);

// Copies a fixed text field of at most `max` characters (and of the room `out` has),
// stopping at the source's terminator or its end, and zero-fills the rest of `out`:
// a record's text field from another record's, never unterminated.
template <size_t N, size_t M>
void copy_text_field(char (&out)[N], const char (&in)[M], size_t max) {
    size_t n = 0;
    const size_t limit = max < N - 1 ? max : N - 1;
    for (; n < limit && n < M && in[n] != '\0'; ++n) out[n] = in[n];
    for (size_t k = n; k < N; ++k) out[k] = '\0';
}
