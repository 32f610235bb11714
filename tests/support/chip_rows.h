// A chip table holding only the rows a test names, written as the table file lays them out
// (40-byte rows, little-endian), loaded into the real chip table.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <vector>

#include "base/bytes.h"
#include "customize/chip_table.h"

struct ChipRowSpec {
    int chip = 0;
    int32_t cost = 1;  // 0 would read as no chip
    uint8_t grade = 0, family = 0, stars = 0;
    uint8_t action = 0xFF;  // none
    float extra = 0;
    float effects[4] = {};
    int32_t type = 0;
    int32_t power_source = -1;
    float power = 0;
};

inline std::vector<uint8_t> chip_table_image(std::initializer_list<ChipRowSpec> rows) {
    std::vector<uint8_t> img(size_t(CHIP_TABLE_ROWS) * CHIP_TABLE_ROW, 0);
    for (const ChipRowSpec& r : rows) {
        if (r.chip < 0 || r.chip >= CHIP_TABLE_ROWS) continue;
        uint8_t* p = img.data() + size_t(r.chip) * CHIP_TABLE_ROW;
        bytes::put_u32le(p, uint32_t(r.cost));
        p[4] = r.grade;
        p[5] = r.family;
        p[6] = r.stars;
        p[7] = r.action;
        bytes::put_f32le(p + 8, r.extra);
        for (int k = 0; k < 4; ++k) bytes::put_f32le(p + 12 + 4 * k, r.effects[k]);
        bytes::put_u32le(p + 28, uint32_t(r.type));
        bytes::put_u32le(p + 32, uint32_t(r.power_source));
        bytes::put_f32le(p + 36, r.power);
    }
    return img;
}

// A table whose row of each chip is what `row` makes of it (false: no chip).
inline std::vector<uint8_t> chip_table_image(const std::function<bool(int chip, ChipRowSpec& out)>& row) {
    std::vector<uint8_t> img = chip_table_image(std::initializer_list<ChipRowSpec>{});
    for (int chip = 0; chip < CHIP_TABLE_ROWS; ++chip) {
        ChipRowSpec r;
        r.chip = chip;
        if (!row(chip, r)) continue;
        const std::vector<uint8_t> one = chip_table_image({r});
        std::copy_n(one.begin() + std::ptrdiff_t(size_t(chip) * CHIP_TABLE_ROW), CHIP_TABLE_ROW,
                    img.begin() + std::ptrdiff_t(size_t(chip) * CHIP_TABLE_ROW));
    }
    return img;
}
inline void chip_table_use(const std::function<bool(int chip, ChipRowSpec& out)>& row) {
    const std::vector<uint8_t> img = chip_table_image(row);
    ASSERT_TRUE(chip_table_load(img.data(), img.size()));
}

// Loads the rows as the chip table (until chip_table_free or another load).
inline void chip_table_use(std::initializer_list<ChipRowSpec> rows) {
    const std::vector<uint8_t> img = chip_table_image(rows);
    ASSERT_TRUE(chip_table_load(img.data(), img.size()));
}
