// The stage layout file rom/layout.bin: per stage, the control-point records and eleven
// lists of placement entries, checked once at load and kept for the run; and the
// per-mode display index helpers of teams, object kinds and markers.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

constexpr int LAYOUT_STAGES = 237;
constexpr int LAYOUT_LISTS = 11;
constexpr uint32_t LAYOUT_POINT_SIZE = 96;

// Entries of one list before its end entry.
struct LayoutList {
    const uint8_t* entries = nullptr;
    uint32_t count = 0;
    uint32_t entry_size = 0;
};
struct LayoutPoints {
    const uint8_t* records = nullptr;  // count records of 96 bytes
    uint32_t count = 0;
};

// Record offsets of the lists within a stage's record, in list order.
extern const uint32_t kLayoutListOffsets[LAYOUT_LISTS];

bool layout_file_load();  // rom/layout.bin; false (logged) when missing or refused
bool layout_file_set(const uint8_t* data, size_t size);  // the same from memory (copied)
void layout_file_free();
bool layout_file_loaded();
int layout_stage_count();
// The stage's list of the record offset list_offset (0x00 .. 0x2c); empty when absent.
// Stage ids outside 0..236 read stage 0; stages the file does not hold are empty.
LayoutList layout_stage_list(int stage, uint32_t list_offset);
bool layout_stage_has_list(int stage, uint32_t list_offset);
LayoutPoints layout_control_points(int stage);
// The sub-positions of control point i of a stage (24-byte entries).
LayoutList layout_point_subpositions(int stage, uint32_t i);

// Mode inputs of the index helpers (the play state's, passed in by the caller).
struct LayoutMode {
    int play_type = 0;
    int player_mode = 0;
    int enemy_mode = 0;       // clamped to 0..3
    int enemy_variant = 0;    // 0 or 1; others read 0
    int all_points_owner = -1;
};
int mode_kind_index(const LayoutMode& m, int i, int kind);  // i: the control point's index 0 or 1
int mode_team_index(const LayoutMode& m, int i);
int mode_marker_index(const LayoutMode& m, int kind, int owner);
bool stage_in_special_set(int stage);

// Writer (romtool and tests): per stage the raw control-point records and the raw list
// entries (end entries are added).
struct LayoutWStage {
    std::vector<std::vector<uint8_t>> points;                      // 96 bytes each
    std::vector<std::vector<uint8_t>> lists[LAYOUT_LISTS];          // entries of each list's size
    bool present[LAYOUT_LISTS] = {true, true, true, true, true, true, true, true, true, true, true};
};
std::vector<uint8_t> layout_write(const std::vector<LayoutWStage>& stages);
std::vector<LayoutWStage> layout_demo_stages();
