// Robot parts data: lookups by part id and item, full sets, refused files, ranges.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "base/bytes.h"
#include "base/mtxstack.h"
#include "model/model_imports.h"
#include "model/robact.h"
#include "model/robbody.h"
#include "model/robmodel.h"
#include "model/robparts.h"

namespace {

// A file of `rows` part rows (row r: kind (r / 4) % 4, series r % 3, parameters r + k / 100),
// a part map naming row p for part number p variant 0, model lists of 2 entries whose
// names "M<r>_<e>_<k>" resolve through the test resolver, and the 31 series rows.
std::vector<uint8_t> parts_file(int rows) {
    std::vector<uint8_t> f(0x18, 0);
    auto put = [&](size_t at, uint32_t v) { bytes::put_u32le(&f[at], v); };
    auto str = [&](const std::string& s) {
        const uint32_t at = uint32_t(f.size());
        f.insert(f.end(), s.begin(), s.end());
        f.push_back(0);
        return at;
    };
    const uint32_t table = uint32_t(f.size());
    f.resize(f.size() + ROB_PART_ROW * size_t(rows), 0);
    put(0, table);
    put(4, uint32_t(rows));
    put(0x10, 2);
    for (int r = 0; r < rows; ++r) {
        const size_t row = table + ROB_PART_ROW * size_t(r);
        put(row, uint32_t((r / 4) % 4));
        put(row + 8, 1);  // default entry
        put(row + 0x10, uint32_t(100 + r));
        bytes::put_u16le(&f[row + 0x14], uint16_t(r % 3));
        for (int k = 0; k < ROB_PARAMS; ++k) bytes::put_f32le(&f[row + 0x24 + 4 * size_t(k)], float(r) + k / 100.0f);
        const uint32_t list = uint32_t(f.size());
        f.resize(f.size() + ROB_MODEL_ENTRY * 2, 0);
        for (int e = 0; e < 2; ++e)
            for (int k = 0; k < 5; ++k) {
                const uint32_t name = str("M" + std::to_string(r) + "_" + std::to_string(e) + "_" + std::to_string(k));
                put(list + ROB_MODEL_ENTRY * size_t(e) + 4 * size_t(k), uint32_t(-1));
                put(list + ROB_MODEL_ENTRY * size_t(e) + 20 + 4 * size_t(k), name);
            }
        put(row + 4, list);
    }
    const uint32_t map = uint32_t(f.size());
    put(8, map);
    for (int p = 0; p < rows; ++p)
        for (int v = 0; v < 4; ++v) {
            f.push_back(uint8_t(v == 0 ? p : 0xFF));
            f.push_back(v == 0 ? 0 : 0xFF);
        }
    const uint32_t series = uint32_t(f.size());
    put(0x14, series);
    f.resize(f.size() + ROB_SERIES_ROW * ROB_SERIES, 0);
    for (int s = 0; s < ROB_SERIES; ++s)
        for (int k = 0; k < ROB_PARAMS; ++k) bytes::put_f32le(&f[series + ROB_SERIES_ROW * size_t(s) + 4 + 4 * size_t(k)], 0.01f * float(s));
    return f;
}

// "M<r>_<e>_<k>" -> r * 100 + e * 10 + k, except entry 0 of row 4 (unresolved).
int32_t model_of(const char* n) {
    int r = 0, e = 0, k = 0;
    if (std::sscanf(n, "M%d_%d_%d", &r, &e, &k) != 3 || (r == 4 && e == 0)) return 0;
    return r * 100 + e * 10 + k;
}

uint32_t g_item_parts[8] = {0, 0, 4, 8, 12, 1, 0, 0};  // item id -> part number; 0 = not in use
bool item_of(uint32_t item, uint32_t* part) {
    if (item >= 8 || !g_item_parts[item]) return false;
    *part = g_item_parts[item];
    return true;
}

class RobPartsTest : public ::testing::Test {
protected:
    void SetUp() override {
        img = parts_file(16);
        ASSERT_TRUE(rob_parts_data_load_from(img.data(), img.size(), model_of, nullptr));
        model_imports().part_of_item = item_of;
    }
    void TearDown() override {
        rob_parts_data_free();
        model_imports() = model_imports_defaults();
    }
    std::vector<uint8_t> img;
};

TEST_F(RobPartsTest, ModelIdsByCharacterAndKind) {
    const struct {
        uint32_t part;
        int character;
        bool alternative;
        int32_t want;
    } cases[] = {
        {0, 1, false, 10},       // row 0, kind 0: entry 1, index 0
        {4, 0, false, 0},        // an unresolved name gives 0, which is used (not -1)
        {4, 1, false, 411},      // kind 1 -> index 1
        {12, 0, true, 1204},     // kind 3 alternative -> index 4
        {12, 0, false, 1203},
        {8, 230, false, 812},    // no such character: the default entry (1)
        {1, 0, false, -1},       // only every fourth row's names are resolved; row 1 keeps -1
        {0x2000, 0, false, -1},  // variant 1 maps to no row
        {5000, 0, false, -1},    // past the map
    };
    for (const auto& c : cases) EXPECT_EQ(rob_parts_model_id(c.part, c.character, c.alternative), c.want) << c.part;
}

// A model built from four item pairs: the first item names the parts row, the second the
// character; legs also set the booster from the alternative entry; a booster action is pushed.
TEST_F(RobPartsTest, ModelSetUpFromItemPairs) {
    mtx_init();
    motion_bodies_init();
    ASSERT_TRUE(rob_act_pool_init());
    RobModel* m = rob_model_create();
    ASSERT_NE(m, nullptr);
    const uint16_t items[4][2] = {{2, 5}, {3, 5}, {0, 5}, {4, 5}};  // arms: no item
    const uint32_t booster = rob_model_setup_parts(m, items);
    EXPECT_NE(booster, 0u);
    EXPECT_EQ(rob_act_get_props(booster), 2);
    EXPECT_EQ(m->parts[0], 411u);   // row 4 (kind 1), character 1
    EXPECT_EQ(m->parts[1], 812u);   // row 8 (kind 2)
    EXPECT_EQ(m->parts[2], 0xFFFFFFFFu);
    EXPECT_EQ(m->parts[3], 1213u);  // row 12 (kind 3)
    EXPECT_EQ(m->parts[6], 1214u);  // its alternative entry
    // A second set-up replaces the booster action instead of adding one.
    const uint32_t again = rob_model_setup_parts(m, items);
    EXPECT_EQ(m->action_count, 1);
    EXPECT_EQ(rob_act_get(booster), nullptr);
    EXPECT_NE(again, 0u);
    rob_model_destroy(m);
    rob_act_pool_free();
    motion_bodies_free_all();
}

// The kind of the part a pair makes (the demo ids are small: kind 0), 2 when none results.
TEST_F(RobPartsTest, KindOfAnItemPair) {
    const struct {
        uint16_t a, b;
        int want;
    } cases[] = {
        {2, 5, 0},       // row 4, character 1: part 411
        {0, 5, 2},       // no item
        {2, 0xFFFF, 2},  // no character item
        {6, 5, 2},       // an item not in use
        {18527, 5, 2},   // past the table
        {5, 5, 2},       // row 1 names no model: no part id
    };
    for (const auto& c : cases) {
        const uint16_t pair[2] = {c.a, c.b};
        EXPECT_EQ(rob_model_kind_of_items(pair), c.want) << c.a << "," << c.b;
    }
    EXPECT_EQ(rob_model_kind_of_items(nullptr), 2);
}

TEST_F(RobPartsTest, SeriesOfItemsAndFullSets) {
    // Items 2, 3, 4 name parts 4, 8, 12 (series 1, 2, 0); item 5 part 1 (series 1).
    EXPECT_EQ(rob_parts_item_series(2), 1);
    EXPECT_EQ(rob_parts_item_series(6), 0xFFFF);  // not in use
    EXPECT_EQ(rob_parts_item_series(0), 0xFFFF);
    EXPECT_EQ(rob_parts_item_series(18527), 0xFFFF);
    float out[ROB_PARAMS] = {};
    const uint32_t same[4] = {2, 5, 2, 5};
    ASSERT_TRUE(rob_parts_full_set(same, out));
    EXPECT_FLOAT_EQ(out[7], 0.01f);
    for (uint32_t bad : {0u, 0xFFFFu, 18527u, 3u}) {
        const uint32_t items[4] = {2, 5, bad, 5};
        EXPECT_FALSE(rob_parts_full_set(items, out)) << bad;
    }
}

TEST_F(RobPartsTest, DefaultParamsAndRanges) {
    RobParamRecord d[4];
    rob_parts_default_params(d);
    EXPECT_FLOAT_EQ(d[2].v[3], 0.03f);   // part 0 is row 0 of kind 0: parameters 2..5
    EXPECT_FLOAT_EQ(d[2].v[26], 0.01f);  // its parameter 1 in word 26
    EXPECT_FLOAT_EQ(d[2].v[7], 0.0f);    // other groups untouched
    // Row 15 (kind 3) has the largest parameters; the tuned maximum of parameter 15 is capped.
    EXPECT_FLOAT_EQ(rob_parts_range(0).v[15], 15.15f);
    EXPECT_FLOAT_EQ(rob_parts_range(2).v[15], 0.225f);
    EXPECT_FLOAT_EQ(rob_parts_range(3).v[1], 0.01f);  // parameter 1's smallest over all rows
    EXPECT_FLOAT_EQ(rob_parts_range(2).v[27], 1.0f);
}

TEST(RobPartsFile, BadFilesAreRefused) {
    const std::vector<uint8_t> good = parts_file(4);
    struct Case {
        const char* what;
        size_t at;
        uint32_t value;
    } cases[] = {
        {"row count past the end", 4, 1000},
        {"part table past the end", 0, uint32_t(good.size())},
        {"model list past the end", 0x18 + 4, uint32_t(good.size() - 8)},
        {"series table cut", 0x14, uint32_t(good.size() - 100)},
        {"model-list length huge", 0x10, 0x7FFFFFFF},
        {"model name past the end", 0x18 + ROB_PART_ROW * 4 + 20, uint32_t(good.size() + 3)},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bad = good;
        bytes::put_u32le(&bad[c.at], c.value);
        EXPECT_FALSE(rob_parts_data_load_from(bad.data(), bad.size(), model_of, nullptr)) << c.what;
    }
    EXPECT_EQ(rob_parts_get(0), nullptr);
    EXPECT_EQ(rob_parts_model_id(0, 0, false), -1);
}

}  // namespace
