// Readers of one ranking row (260 bytes, little-endian) from the CSV text of the
// title server's ranking answer. The first three rows carry more values.
#pragma once
#include <cstdint>

class iCsvStreamReader;

constexpr int RANKING_ROW_BYTES = 260;

// Values 1..18; false at the first value that cannot be read (earlier ones stay).
bool ranking_row_read(iCsvStreamReader* csv, uint8_t row[RANKING_ROW_BYTES]);
// Values 1..55.
bool ranking_row_read_top(iCsvStreamReader* csv, uint8_t row[RANKING_ROW_BYTES]);
