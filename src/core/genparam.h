// General game parameters: one 0x3800-byte block (rule templates, events, rank
// tables, tuning entries and a header read by many subsystems), filled from a
// built-in default image at launch and replaced whole when a new image arrives.
// Main thread only.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr size_t GEN_PARAM_SIZE = 0x3800;
constexpr size_t GP_TUNING_OFS = 0x0698;
constexpr int GP_TUNING_COUNT = 50;
constexpr size_t GP_RULE_OFS = 0x0828;
constexpr size_t GP_RULE_SIZE = 320;
constexpr int GP_RULE_COUNT = 16;
constexpr size_t GP_EVENT_OFS = 0x1c28;
constexpr size_t GP_EVENT_SIZE = 888;
constexpr int GP_EVENT_COUNT = 6;
constexpr size_t GP_RANK_RULE_OFS = 0x30f8;
constexpr size_t GP_RANK_RULE2_OFS = 0x3128;
constexpr int GP_RANKS = 48;
constexpr size_t GP_EVENT_RULE_INDEX_OFS = 785;
// An event record's fields as the title server's attend answer places them (little-endian):
// the texts zero-ended within their fields (the name, the catch line, the information),
// the first and last day (64-bit seconds), the daily opening and closing time (hour << 8 |
// minute), three time windows (from, to), the flag byte (the low byte of the event's
// attributes), the entry class, the days of results after the event, the days of notice
// and the revision. The result mode has no place in the answer: a byte of ours that the
// answer leaves alone.
constexpr size_t GP_EVENT_NAME_OFS = 0x002, GP_EVENT_NAME_LEN = 64, GP_EVENT_CATCH_OFS = 0x042, GP_EVENT_CATCH_LEN = 128,
                 GP_EVENT_INFO_OFS = 0x0C2, GP_EVENT_INFO_LEN = 384;
constexpr size_t GP_EVENT_START_OFS = 0x2E4, GP_EVENT_END_OFS = 0x2EC, GP_EVENT_OPEN_OFS = 0x2F4,
                 GP_EVENT_CLOSE_OFS = 0x2F6, GP_EVENT_WINDOWS_OFS = 0x2F8, GP_EVENT_FLAGS_OFS = 0x304,
                 GP_EVENT_CLASS_OFS = 0x306, GP_EVENT_AFTER_DAYS_OFS = 0x307, GP_EVENT_NOTICE_DAYS_OFS = 0x309,
                 GP_EVENT_RESULT_MODE_OFS = 0x30C, GP_EVENT_REVISION_OFS = 0x313;
constexpr uint32_t GEN_PARAM_BACKUP_VERSION = 9000;

// Writes the built-in default image (our own defaults; rule template 0 is playable).
void gen_param_build_defaults(uint8_t* out);

const uint8_t* gen_param_get(uint8_t* out);  // copies the live block out when out is set
uint8_t* gen_param_live();                   // the live block, for its owners' writers
bool gen_param_load(const uint8_t* image);   // null: re-apply and validate only
const uint8_t* gen_param_rule(int index);    // out of 0..15 reads template 0
const uint8_t* gen_param_rule_enemy_block(uint8_t* out, int index);
// The maximum union level of a rule: the co-op level cap plus 1 of its co-op row (the
// rule row's 16-bit word at byte 12).
int gen_param_rule_coop_max_level(int index);
int gen_param_first_rank_change();
int gen_param_find_event(uint8_t* out, uint16_t id);
int gen_param_apply_tuning(int kind);
int gen_param_apply_all();
int gen_param_validate();
int current_rule_index();

// The tuning entries go to their owners: the arms table and the score tables (imports of
// the core, core_imports.h) and the live game settings.

// Little-endian field readers over the live block.
int16_t gen_param_i16(size_t ofs);
uint16_t gen_param_u16(size_t ofs);
uint32_t gen_param_u32(size_t ofs);
