// Shared drawing of the sub-monitor windows: parameter sheets of a weapon, a robot part or
// a chip, the comparison marks between two sheets, the damage categories of a weapon, the
// robot's five-axis ability chart, the category icons, and the bindings of sheet rows,
// window headers and count lines to named layout nodes. They read the item tables, the
// arms table and the shared block; none changes customise data. Main thread only.
#pragma once
#include <cstdint>

#include "customize/cstm_sheet.h"

struct AetSlot;
struct CustomItemWork;
struct PlayerStats;
struct CustomizeShared;
struct CstmChipRow;
struct RobotAssembly;

// Every row empty, `kind` as given, `mark` 2; categories none.
void sheet_clear(ParamSheet* s, int kind);
// A weapon's sheet; false (sheet cleared) for no item or no weapon.
bool sheet_fill_arms(uint32_t item, ParamSheet* s, const RobotAssembly* a, bool keep_own, bool remaining_ammo);
// A robot part's sheet: type row, four grade rows by the part's slot, chip capacity, weight.
bool sheet_fill_part(uint32_t item, ParamSheet* s, int leg_type);
// A grade row: label k, the value of slot j graded 1..18 between the slot's ends.
void sheet_fill_part_grade(ParamTextRow* row, int label, float value, int slot);
int sheet_grade(float value, int slot);
const char* sheet_grade_name(int grade);  // 1..18; "" otherwise
const char* sheet_param_label(int k);     // 0..21; "" otherwise
bool sheet_fill_chip_cost(const CstmChipRow* chip, int chip_index, ParamSheet* s);
// Marks of both sheets: the candidate S against the equipped E, rows paired by kind.
void sheet_compare(ParamSheet* e, ParamSheet* s);
void sheet_damage_categories(int arms_id, ParamSheet* s);
// The arms id whose rows a weapon without its own borrows (itself when none).
int sheet_row_donor(int arms_id);

// The chart's vertex i (0..4) for a value (clamped to 0..1 when drawn).
void robot_chart_vertex(int i, float value, float out[2]);
// The chart values, weights and set bonuses: sheet 1 of the edited set, sheet 2 of the
// saved set (with the chip under the cursor tried in it in the chip view).
void robot_chart_fill(ParamSheet* s1, ParamSheet* s2, const CustomizeShared& sh);
void robot_chart_draw(const ParamSheet* s, uint32_t argb);

// Category icons of a sheet in window kind 0..3: four slots, one per category shown.
void category_icons_show(const ParamSheet* s, int kind, AetSlot slots[4]);

// Node bindings; each binds when its slot was not bound yet (state 0) or an event asks.
void window_header_bind(const CustomizeShared& sh, AetSlot* slot);
void window_count_bind(const CustomizeShared& sh, AetSlot* slot);
void rows_bind_arms(AetSlot* slot, const ParamSheet* s);
void rows_bind_reqarms(AetSlot* slot, const ParamSheet* s, int cls);
void rows_bind_parts(AetSlot* slot, const ParamSheet* s);
void rows_bind_chip(AetSlot* slot, const ParamSheet* s);

// An item's unlock conditions: entries 0 and 1 the conditions (kind 1024 a class level, 1
// battle score, 5 a class's battle score, 2 battle time), 2..4 the required items (kind 32).
struct CstmUnlockRecord {
    CstmInfoRow entries[5];
};
// The medal (entry 0), three materials (1..3) and the union level (4) an item asks for.
struct CstmMaterialRecord {
    CstmCountRow entries[5];
};
void unlock_conditions_fill(uint32_t item, CstmUnlockRecord* rec, const PlayerStats* stats, const CustomItemWork* work);
void unlock_conditions_bind(AetSlot* slot, const CstmUnlockRecord* rec);
// The two-condition form of the development window.
void two_conditions_bind(AetSlot* slot, const CstmUnlockRecord* rec);
void materials_fill(AetSlot* slot, CstmMaterialRecord* rec, const PlayerStats* stats, uint32_t item);
// Shown only for items whose acquire condition asks for a union level.
void union_level_bind(AetSlot* slot, CstmMaterialRecord* rec, const PlayerStats* stats, uint32_t item);
