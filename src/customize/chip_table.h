// The chip table: 319 rows of chip parameters by chip number (a chip item's kind value),
// copied at start-up from the static rows of chip_table.cpp. Rows are 40 bytes, read field
// by field: cost (i32 at 0; 0 = no chip), grade (byte 4), family (byte 5, 0..2; bit 0x2 an
// action chip), stars (byte 6), action kind (byte 7, 0xFF none), the extra value of
// the slot effects (f32 at 8), four effect values (f32 at
// 12..27), type number (i32 at 28, 0..141), power source (i32 at 32: an arms id, -2 the fixed
// power, -1 none), power (f32 at 36). Names and descriptions are kept beside the rows.
// Main thread only.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

struct CstmChipRow;

constexpr int CHIP_TABLE_ROWS = 319;
constexpr size_t CHIP_TABLE_ROW = 40;

// Takes a table image of 319 rows (false, and the table left as it was, for any other size).
bool chip_table_load(const uint8_t* data, size_t size);
// The built-in rows, loaded once; true once a table is held.
bool chip_table_load_builtin();
void chip_table_free();
// Row `chip` as customise reads it; false for a chip outside 0..318, no table or cost 0.
bool chip_table_row(int chip, CstmChipRow* out);
// Row `chip`'s four effect values and its type number (the robot parts' parameter ranges);
// false as for chip_table_row.
bool chip_table_values(int chip, float values[4], int* type);
// The built-in table image (for the loader and for tests).
std::vector<uint8_t> chip_table_builtin_image();
