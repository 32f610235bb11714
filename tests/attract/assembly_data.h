// Data for the robot assembly tests: the customise demo table (with a few extra rows), a
// robot parts file for the demo part codes, an arms table with known weights and the demo
// chip effects, installed and removed by one fixture.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

// Parameter k of the part of demo model m (1..6) in slot s (0..3).
float demo_part_param(int model, int slot, int k);
// Set-bonus increment k of series n.
float demo_series_inc(int series, int k);
// Weight of arms record n.
float demo_arms_weight(int arms);

// Extra items beside the demo table: an arms item naming arms 1011, a chip naming effect
// 319, chips naming demo effects 3..11 and a part of another series.
constexpr uint16_t kItemArms1011 = 9800, kItemChip319 = 9801, kItemChipBase = 9810;  // + effect index
constexpr uint16_t kItemOddPart = 9830;  // slot 3 of model 7: series 9
// An arms item naming arms 253, a search device (arms group 55).
constexpr uint16_t kItemSearchDevice = 9802;
constexpr int kSearchDeviceArms = 253;

// Loads the demo chip effects as the chip table (a table image).
void use_demo_chip_rows();

class AssemblyData : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    std::vector<uint8_t> parts_file;
};
