/*
 * Builds a whole ranking answer in memory with the cache's layout constants: the marker at offset
 * 4, then 51 reset rows, then up to 50 filled ranks over them, whose grade, class and parts cycle
 * with the rank inside the ranges rank_answer_vet accepts.
 */
#include "attract/rank_demo.h"

#include <cstdio>
#include <cstring>

#include "attract/rank_cache.h"
#include "base/bytes.h"

std::vector<uint8_t> rank_demo_answer(int kind, int rows, int32_t top_score, int32_t step) {
    std::vector<uint8_t> a(RANK_ANSWER_SIZE, 0);
    bytes::put_u64le(a.data() + 4, 1);
    for (int i = 0; i < RANK_ROWS; ++i) rank_row_reset(a.data() + RANK_ROWS_OFS + size_t(i) * RANK_ROW_SIZE, i);
    for (int rank = 1; rank <= rows && rank <= 50; ++rank) {
        uint8_t* r = a.data() + RANK_ROWS_OFS + size_t(rank) * RANK_ROW_SIZE;
        bytes::put_u16le(r + RROW_RANK, uint16_t(rank));
        bytes::put_u16le(r + RROW_PREV_RANK, uint16_t(rank + 1));
        bytes::put_u32le(r + RROW_SCORE, uint32_t(top_score - step * (rank - 1)));
        char text[82];
        std::memset(r + RROW_NAME, 0, RROW_NAME_LEN);
        std::snprintf(text, sizeof text, "PILOT%02d", rank);
        std::memcpy(r + RROW_NAME, text, std::strlen(text));
        std::memset(r + RROW_SHOP, 0, RROW_SHOP_LEN);
        std::snprintf(text, sizeof text, "DEMO STORE %d", kind);
        std::memcpy(r + RROW_SHOP, text, std::strlen(text));
        bytes::put_u16le(r + RROW_GRADE, uint16_t(rank % 46));
        bytes::put_u16le(r + RROW_LEVEL, uint16_t(rank + 9));
        for (int p = 0; p < 4; ++p) {
            // Rank 1 gives 122 + 12 * 1 = 134, so parts 134..137 with colour 219; rank 3 wraps
            // round to parts 122..125 with colour 218.
            bytes::put_u16le(r + RROW_PARTS + 4 * size_t(p), uint16_t(122 + 12 * (rank % 3) + p));
            bytes::put_u16le(r + RROW_PARTS + 4 * size_t(p) + 2, uint16_t(218 + rank % 3));
        }
        bytes::put_u32le(r + RROW_CLASS, uint32_t(rank % 4));
    }
    return a;
}
