// Demo data of the robot assembly: chip effect rows for the demo chips and three demo
// robots made of items of the customise demo table.
#include "customize/robot_assembly.h"

#include <string>

#include "base/bytes.h"
#include "core/strtbl.h"
#include "model/robparts.h"

namespace {

struct DemoChipRow {
    int index;
    ChipEffectRow row;
};
// Chips 0, 1, 2 and 318 are the chips of the customise demo table.
const DemoChipRow kRows[] = {
    {0, {1, 1, 0.0f, {0.2f, 0, 0, 0}, 31}},           // parameter 2
    {1, {1, 2, 0.0f, {0.0001f, 0, 0, 0}, 17}},        // heavy frame bonus
    {2, {1, 1, 0.0f, {0.1f, 0.2f, 0.3f, 0.4f}, 74}},  // parameters 2..5
    {3, {1, 1, 0.0f, {0.5f, 0.25f, 0, 0}, 94}},       // loadout 1 only
    {4, {1, 1, 0.0f, {0.7f, 1.0f, 0, 0}, 88}},
    {5, {1, 1, 0.0f, {0.7f, 2.0f, 0, 0}, 88}},        // index out of 0..1: ignored
    {6, {1, 1, 0.0f, {3.7f, 0, 0, 0}, 24}},
    {7, {1, 1, 0.0f, {0.5f, 0, 0, 0}, 30}},           // parameter 1
    {8, {1, 1, 0.0f, {0.5f, 0, 0, 0}, 8}},            // set bonus scale
    {9, {1, 2, 1.5f, {0.3f, 0, 0, 0}, 25}},
    {10, {1, 1, 0.0f, {0.2f, 0, 0, 0}, 59}},
    {11, {1, 3, 0.0f, {4.0f, 0, 0, 0}, 6}},
    {318, {1, 3, 0.0f, {0.1f, 0.2f, 0.3f, 0.4f}, 137}},
};

}  // namespace

const ChipEffectRow* robot_assembly_demo_chip_effect(int index) {
    for (const DemoChipRow& r : kRows)
        if (r.index == index) return &r.row;
    return nullptr;
}

// Part items 122..125 form the first demo robot (one series), 134..137 the second, a mix
// the third; arms items carry their arms id (9712: arms 90); chips 4459, 4503, 4510 and
// 18173 are chip effects 0, 1, 2 and 318.
const DemoRobot demo_robots[DEMO_ROBOT_COUNT] = {
    {"DEMO_A", {122, 123, 124, 125}, {21, 33, 40, 46}, {4459, 4503}, 0, 4},
    {"DEMO_B", {134, 135, 136, 137}, {47, 53, 65, 68}, {4510, 4510, 18173}, 1, -1},
    {"DEMO_C", {146, 147, 136, 125}, {80, 72, 111, 9712}, {4459, 18173, 0xFFFF, 0, 4503}, 2, 0xFFFF},
};

// Demo robot parts: model m (0..9) in slot s is part code s << 13 | m, row m * 4 + s; every
// model of a slot is drawn with the demo robot's part of that slot. Model 1
// carries parameter 1 values of 1.4 and 1.2 and weighs 3999, model 2 2000; parameter 23 is set
// everywhere (it must never be summed); models are their own series, model 7 is series 9.
// The weights put a robot of one model with its arms inside the customise weight gauge
// (3000..8000), and the legs' weight tolerance (parameter 17, the robot's weight capacity)
// above that.
float robot_assembly_demo_part_param(int m, int s, int k) {
    if (k == 0) {
        static const float kWeights[4] = {900, 1300, 1000, 799}, kOthers[4] = {850, 1250, 950, 850};
        return m == 1 ? kWeights[s] : m == 2 ? 500.0f : kOthers[s] + 25.0f * float(m);
    }
    if (k == 17) return s == 3 ? 6500.0f + 100.0f * float(m) : 0.0f;
    if (k == 1) {
        if (m == 1) return s == 0 ? 1.4f : s == 1 ? 1.2f : 0.0f;
        return 0.05f * float(s);
    }
    if (k == 23) return 5.0f;
    return 0.01f * float(k) * float(m) - 0.02f * float(s);
}

// Series n is named by kSeriesNames[n % 10]; part names are the series name and the slot,
// in the players' own words as the screens print them.
namespace {
const char* const kSeriesNames[10] = {"アスター", "バスティオン", "コルヴィド", "デューン", "エンバー",
                                      "フィヨルド", "グリント",   "ハロウ",    "イオン",   "ジョルト"};
const char* const kSlotNames[4] = {"頭部", "胴部", "腕部", "脚部"};
constexpr uint32_t kStringTable = 7u << 24;
}  // namespace

std::string robot_assembly_demo_part_name(int m, int s) {
    const int series = m == 7 ? 9 : m;
    return std::string(kSeriesNames[(series % 10 + 10) % 10]) + " " + kSlotNames[s & 3];
}

// The series' frame types in turn: standard, heavy (the demo's heavy frame, バスティオン),
// light, long range, hover.
int robot_assembly_demo_part_type(int m) {
    static const int kTypes[5] = {3, 1, 2, 4, 10};
    return kTypes[((m == 7 ? 9 : m) % 5 + 5) % 5];
}

// Tenths of a chip slot: a demo robot of one model holds 10 to 12 chip slots.
int robot_assembly_demo_chip_capacity(int m, int s) { return 25 + 5 * s + (m % 3) * 5; }

float robot_assembly_demo_series_inc(int n, int k) { return n <= 1 ? 0.0f : 0.02f * float(n) + 0.001f * float(k); }

std::vector<uint8_t> robot_assembly_demo_parts_file() {
    constexpr int kModels = 10;
    const size_t rows = size_t(kModels) * 4;
    std::vector<uint8_t> f(0x18, 0);
    auto put = [&](size_t at, uint32_t v) { bytes::put_u32le(&f[at], v); };
    const uint32_t table = uint32_t(f.size());
    f.resize(f.size() + ROB_PART_ROW * rows, 0);
    put(0, table);
    put(4, uint32_t(rows));
    for (int m = 0; m < kModels; ++m)
        for (int s = 0; s < 4; ++s) {
            const size_t row = table + ROB_PART_ROW * size_t(m * 4 + s);
            put(row, uint32_t(s));
            bytes::put_u32le(&f[row + 0x10], kStringTable | uint32_t(ROB_SERIES + m * 4 + s));
            bytes::put_u16le(&f[row + 0x14], uint16_t(m == 7 ? 9 : m));
            bytes::put_u16le(&f[row + 0x16], uint16_t(robot_assembly_demo_chip_capacity(m, s)));
            // The part's type, which the results' supply window describes (the word at 0x0C).
            put(row + 0x0C, uint32_t(robot_assembly_demo_part_type(m)));
            for (int k = 0; k < ROB_PARAMS; ++k)
                bytes::put_f32le(&f[row + 0x24 + 4 * size_t(k)], robot_assembly_demo_part_param(m, s, k));
        }
    // One model list per slot, shared by the ten models' rows of that slot: a single entry
    // (every colour takes the default entry 0) naming the demo robot's part of the slot,
    // "X_RBA_<SLOT>_DEMO_A" of the demo robot data (kind RBA, entry DEMO, group A: part id
    // 2 << 28 | slot << 24); the legs have no second (booster) model. Only the head rows'
    // names are resolved at load, the other rows use the stored ids, so both are written.
    static const char* const kModelNames[4] = {"X_RBA_HEAD_DEMO_A", "X_RBA_BODY_DEMO_A", "X_RBA_ARMS_DEMO_A",
                                               "X_RBA_LEGS_DEMO_A"};
    uint32_t lists[4], name_at[4];
    for (int s = 0; s < 4; ++s) {
        name_at[s] = uint32_t(f.size());
        for (const char* c = kModelNames[s]; *c; ++c) f.push_back(uint8_t(*c));
        f.push_back(0);
    }
    while (f.size() % 4) f.push_back(0);
    for (int s = 0; s < 4; ++s) {
        lists[s] = uint32_t(f.size());
        f.resize(f.size() + ROB_MODEL_ENTRY, 0);
        for (int k = 0; k < 5; ++k) {
            const bool own = k == s;
            put(lists[s] + 4 * size_t(k), own ? (2u << 28 | uint32_t(s) << 24) : 0xFFFFFFFFu);
            put(lists[s] + 20 + 4 * size_t(k), own ? name_at[s] : 0);
        }
    }
    put(0x10, 1);
    for (int m = 0; m < kModels; ++m)
        for (int s = 0; s < 4; ++s) put(table + ROB_PART_ROW * size_t(m * 4 + s) + 4, lists[s]);
    // The part map before the series table (the map runs to the next table).
    const uint32_t map = uint32_t(f.size());
    put(8, map);
    for (size_t r = 0; r < rows; ++r) {
        f.push_back(uint8_t(r));
        f.push_back(0);
    }
    const uint32_t series = uint32_t(f.size());
    put(0x14, series);
    f.resize(f.size() + ROB_SERIES_ROW * ROB_SERIES, 0);
    for (int n = 0; n < ROB_SERIES; ++n) {
        bytes::put_u32le(&f[series + ROB_SERIES_ROW * size_t(n)], kStringTable | uint32_t(n));
        for (int k = 0; k < ROB_PARAMS; ++k)
            bytes::put_f32le(&f[series + ROB_SERIES_ROW * size_t(n) + 4 + 4 * size_t(k)],
                             robot_assembly_demo_series_inc(n, k));
    }
    // The string table after the series rows: the series names, then the part names by row.
    std::vector<std::string> names;
    for (int n = 0; n < ROB_SERIES; ++n) names.push_back(kSeriesNames[n % 10]);
    for (int m = 0; m < kModels; ++m)
        for (int s = 0; s < 4; ++s) names.push_back(robot_assembly_demo_part_name(m, s));
    const std::vector<uint8_t> block = strtbl_write_block(names);
    f.insert(f.end(), block.begin(), block.end());
    return f;
}

