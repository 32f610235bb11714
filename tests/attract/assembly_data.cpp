/*
 * Installs demo data in the item, parts, arms and chip tables before a test and empties those
 * tables again afterwards. Tests take their expected weights from demo_arms_weight, the function
 * that also fills the arms table, so a change to its formula moves both sides together. The chip
 * loader stands apart from SetUp so that a test can swap chip tables and return to the demo rows.
 */
#include "assembly_data.h"

#include <algorithm>
#include <cstdio>

#include "arms/armstable.h"
#include "customize/robot_assembly.h"
#include "base/bytes.h"
#include "customize/chip_table.h"
#include "customize/cstm_table.h"
#include "model/model_imports.h"
#include "model/robparts.h"
#include "support/chip_rows.h"

float demo_part_param(int m, int s, int k) { return robot_assembly_demo_part_param(m, s, k); }

float demo_series_inc(int n, int k) { return robot_assembly_demo_series_inc(n, k); }

// Record 0 gets 7 instead of the 10 the formula would give, so a sum that wrongly or rightly
// includes it can be told apart. Arms 21 weighs 10 + 10.5 = 20.5.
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
    add(kItemSearchDevice, CSTM_KIND_ARMS, kSearchDeviceArms);
    for (uint16_t e = 3; e <= 11; ++e) add(uint16_t(kItemChipBase + e), CSTM_KIND_CHIP, e);
    add(kItemOddPart, CSTM_KIND_PART, uint32_t(3 << 13 | 7));
    std::sort(t.items.begin(), t.items.end(), [](const CustomItem& a, const CustomItem& b) { return a.id < b.id; });
    ASSERT_TRUE(cstm_table_install(t));

    // Kept in a member, so the bytes handed to the loader stay alive until TearDown has freed the
    // parts data.
    parts_file = robot_assembly_demo_parts_file();  // the demo data set's file
    ASSERT_TRUE(rob_parts_data_load_from(parts_file.data(), parts_file.size(), nullptr, nullptr));
    model_imports().part_of_item = cstm_part_of_item;  // the item table installed above

    ArmsTableImage img;
    img.records.assign(ARMS_COUNT, arms_record_blank());
    img.alts.assign(ARMS_ALT_COUNT, arms_record_blank());
    for (int a = 0; a < ARMS_COUNT; ++a) img.records[size_t(a)].weight = demo_arms_weight(a);
    img.records[kSearchDeviceArms].group = 55;
    arms_table_install(img);

    use_demo_chip_rows();
}

void use_demo_chip_rows() {
    chip_table_use([](int chip, ChipRowSpec& out) {
        const ChipEffectRow* r = robot_assembly_demo_chip_effect(chip);
        if (!r) return false;
        out.grade = uint8_t(r->grade);
        out.extra = r->extra;
        for (int k = 0; k < 4; ++k) out.effects[k] = r->value[k];
        out.type = r->type;
        return true;
    });
}

void AssemblyData::TearDown() {
    chip_table_free();
    arms_table_clear();
    model_imports() = model_imports_defaults();
    rob_parts_data_free();
    cstm_table_release();
}
