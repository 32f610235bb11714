// Generated JIS X 0208 <-> Unicode tables (tools/gen_sjis_table.py writes the .cpp).
// Private to the text encodings module; other code converts through base/text.h.
#pragma once
#include <cstdint>

namespace sjis_table {
extern const int char_count;                 // characters in the set (6879)
extern const uint16_t jis_to_ucs[94][96];    // [row - 0x21][cell - 0x20], 0 = none
extern const int ucs_row_count;
extern const uint8_t ucs_row_index[256];     // code point >> 8 -> 1 + row, 0 = absent
extern const uint16_t ucs_to_jis[][256];     // [row][code point & 0xFF], 0 = none
}  // namespace sjis_table
