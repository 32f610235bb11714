// Robot parts data (rom/robot_parts_data.bin): per part its slot kind, name, models per
// character, series and 26 parameters; per series the per-level increments. Parsed once
// with every offset, count and row number checked; the parameter ranges over all parts
// and chips are computed after each load. Main thread only.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

constexpr int ROB_PARAMS = 26, ROB_PARAM_RECORD = 30, ROB_SERIES = 31, ROB_CHARACTERS = 230;
constexpr size_t ROB_PART_ROW = 152, ROB_SERIES_ROW = 120, ROB_MODEL_ENTRY = 40;

struct RobPartRow {
    int32_t kind = 0;
    int32_t default_entry = 0;
    int32_t name = 0;  // string id
    uint16_t series = 0;
    uint16_t chip_capacity = 0;  // in tenths of a chip slot
    float params[ROB_PARAMS] = {};
    int32_t model_list = -1;  // index into the image's model lists; -1 = none
    const uint8_t* raw = nullptr;  // the 152-byte row, for the fields other readers own
};
struct RobSeriesRow {
    float inc[ROB_PARAMS] = {};
    int32_t sprite = -1;
    uint32_t name = 0;  // string id of the series' display name, 0 none
};
struct RobParamRecord {
    float v[ROB_PARAM_RECORD] = {};
};

// The customise item lookup: false for ids 0, 0xFFFF and 18527 or more, or an item not in use.
bool rob_parts_item_lookup(uint32_t item, uint32_t* value);

struct RobPartsImage;
// Names resolve through `model_name` (default: rob_part_id_from_name; unresolved = 0) and
// `sprite_name` (default: the sprite dictionary; unresolved = -1).
bool rob_parts_parse(const uint8_t* data, size_t size, int32_t (*model_name)(const char*),
                     int32_t (*sprite_name)(const char*), RobPartsImage& out, const char** err);

const RobPartsImage* rob_parts_data_load();
bool rob_parts_data_load_from(const uint8_t* data, size_t size, int32_t (*model_name)(const char*),
                              int32_t (*sprite_name)(const char*));
bool rob_parts_data_reload();
void rob_parts_data_free();

const RobPartRow* rob_parts_get(uint32_t part);
int32_t rob_parts_model_id(uint32_t part, int character, bool alternative);
const RobSeriesRow* rob_parts_series_params(uint32_t part);
uint16_t rob_parts_item_series(uint32_t item);
// The display name of series 0..30; null without an image, series table or name.
const char* rob_parts_series_name(int series);
bool rob_parts_full_set(const uint32_t items[4], float out[ROB_PARAMS]);
void rob_parts_default_params(RobParamRecord out[4]);
void rob_parts_copy_params(const float* params, int kind, RobParamRecord* out);
void rob_parts_compute_ranges();
// 0 base maximum, 1 base minimum, 2 tuned maximum, 3 tuned minimum.
const RobParamRecord& rob_parts_range(int which);
