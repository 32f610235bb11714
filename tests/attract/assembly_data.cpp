#include "assembly_data.h"

#include <algorithm>
#include <cstdio>

#include "arms/armstable.h"
#include "attract/robot_assembly.h"
#include "base/bytes.h"
#include "customize/cstm_table.h"
#include "model/robparts.h"

namespace {

using namespace robot_asm;

constexpr int kModels = 8;  // row index = model * 4 + slot

// Model 1: parameter 1 of 1.4 and 1.2 on the head and body (the compression example) and
// 2600 in weight; model 2: 500 a part; others heavier. Parameter 23 is set everywhere so
// a test sees it is never summed.
std::vector<uint8_t> build_parts() {
    const size_t rows = size_t(kModels) * 4;
    std::vector<uint8_t> f(0x18, 0);
    auto put = [&](size_t at, uint32_t v) { bytes::put_u32le(&f[at], v); };
    const uint32_t table = uint32_t(f.size());
    f.resize(f.size() + ROB_PART_ROW * rows, 0);
    put(0, table);
    put(4, uint32_t(rows));
    put(0x10, 0);
    for (int m = 0; m < kModels; ++m)
        for (int s = 0; s < 4; ++s) {
            const size_t row = table + ROB_PART_ROW * size_t(m * 4 + s);
            put(row, uint32_t(s));
            bytes::put_u16le(&f[row + 0x14], uint16_t(m == 7 ? 9 : m));
            for (int k = 0; k < ROB_PARAMS; ++k) bytes::put_f32le(&f[row + 0x24 + 4 * size_t(k)], demo_part_param(m, s, k));
        }
    const uint32_t series = uint32_t(f.size());
    put(0x14, series);
    f.resize(f.size() + ROB_SERIES_ROW * ROB_SERIES, 0);
    for (int n = 0; n < ROB_SERIES; ++n)
        for (int k = 0; k < ROB_PARAMS; ++k)
            bytes::put_f32le(&f[series + ROB_SERIES_ROW * size_t(n) + 4 + 4 * size_t(k)], demo_series_inc(n, k));
    const uint32_t map = uint32_t(f.size());
    put(8, map);
    for (size_t r = 0; r < rows; ++r) {
        f.push_back(uint8_t(r));
        f.push_back(0);
    }
    return f;
}

bool part_item(uint32_t item, uint32_t* part) {
    const CustomItem* it = cstm_get_item(item);
    if (!it || !(it->kind_word & CSTM_KIND_PART)) return false;
    if (part) *part = it->kind_value;
    return true;
}

}  // namespace

float demo_part_param(int m, int s, int k) {
    if (k == 0) {
        static const float kWeights[4] = {700, 600, 500, 799};  // 2599 + the reset 1.0
        return m == 1 ? kWeights[s] : m == 2 ? 500.0f : 550.0f + 25.0f * float(s);
    }
    if (k == 1) {
        if (m == 1) return s == 0 ? 1.4f : s == 1 ? 1.2f : 0.0f;
        return 0.05f * float(s);
    }
    if (k == 23) return 5.0f;
    return 0.01f * float(k) * float(m) - 0.02f * float(s);
}

float demo_series_inc(int n, int k) { return n <= 1 ? 0.0f : 0.02f * float(n) + 0.001f * float(k); }

float demo_arms_weight(int arms) { return arms == 0 ? 7.0f : 10.0f + float(arms) * 0.5f; }

void AssemblyData::SetUp() {
    CustomTableImage t = cstm_table_demo();
    auto add = [&](uint16_t id, uint32_t kind, uint32_t value) {
        CustomItem it;
        it.id = id;
        it.kind_word = kind;
        it.kind_value = value;
        std::snprintf(it.name, sizeof it.name, "TEST_%u", unsigned(id));
        t.items.push_back(it);
    };
    add(kItemArms1011, CSTM_KIND_ARMS, 1011);
    add(kItemChip319, CSTM_KIND_CHIP, 319);
    for (uint16_t e = 3; e <= 11; ++e) add(uint16_t(kItemChipBase + e), CSTM_KIND_CHIP, e);
    add(kItemOddPart, CSTM_KIND_PART, uint32_t(3 << 13 | 7));
    std::sort(t.items.begin(), t.items.end(), [](const CustomItem& a, const CustomItem& b) { return a.id < b.id; });
    ASSERT_TRUE(cstm_table_install(t));

    parts_file = build_parts();
    ASSERT_TRUE(rob_parts_data_load_from(parts_file.data(), parts_file.size(), nullptr, nullptr));
    RobPartsLinks l;
    l.item = part_item;
    rob_parts_set_links(l);

    ArmsTableImage img;
    img.records.assign(ARMS_COUNT, arms_record_blank());
    img.alts.assign(ARMS_ALT_COUNT, arms_record_blank());
    for (int a = 0; a < ARMS_COUNT; ++a) img.records[size_t(a)].weight = demo_arms_weight(a);
    arms_table_install(img);

    robot_assembly_set_chip_source(robot_assembly_demo_chip_effect);
}

void AssemblyData::TearDown() {
    robot_assembly_set_chip_source(nullptr);
    arms_table_clear();
    rob_parts_set_links({});
    rob_parts_data_free();
    cstm_table_release();
}
