// Chip loadouts over the customise item table and the chip table.
#include "hud/chip.h"

#include <cstring>

#include "arms/armstable.h"
#include "hud/hud_imports.h"
#include "model/robparts.h"

namespace {
// Both tables are indexed by chip index, not by item id; chip_of translates.
ChipRow g_rows[CHIP_COUNT] = {};
float g_debug[CHIP_COUNT] = {};

// An item's kind word and second word; false for an id outside the table or no item.
bool item_words(int item, uint32_t* kind, uint32_t* word2) {
    if (item <= 0 || item == 0xFFFF || item >= CSTM_ITEM_COUNT) return false;
    return hud_imports().item_words(uint32_t(item), kind, word2);
}

// The chip index of an item id, -1 when the id is not a chip.
int chip_of(int item) {
    uint32_t kind = 0, word2 = 0;
    // Bit 0x200 of the kind word marks a chip, and only then is the second word a chip index. The
    // unsigned comparison also rejects values that would turn negative as int.
    if (!item_words(item, &kind, &word2) || !(kind & 0x200)) return -1;
    return word2 < uint32_t(CHIP_COUNT) ? int(word2) : -1;
}

// A robot part's chip capacity: the capacity field of the parts-parameter record its second
// word names.
int part_capacity(int item) {
    uint32_t kind = 0, word2 = 0;
    if (!item_words(item, &kind, &word2) || !(kind & 1)) return 0;
    const RobPartRow* row = rob_parts_get(word2);
    return row ? int(row->chip_capacity) : 0;
}

// The arms record's four 16-bit counters the modes are weighed by (its attribute words).
void mode_counters(int arms, uint16_t out[4]) {
    const ArmsRecord& r = get_arms_record(arms, false);
    for (int i = 0; i < 4; ++i) out[i] = r.attr_weight[i];
}

// Chips of types first_type to first_type + 3 mark modes 0 to 3 with their level. The highest
// level wins, then the larger share of the arms record's counters. If modes 0 and 1 both have
// level 2 and the counters are 30, 50, 20, 0, the shares are 0.3 and 0.5, so mode 1 is returned.
// Without a match it returns -1 and the level stays 0.
int pick_mode(const uint16_t* loadout, int arms, int* level, int first_type) {
    if (level) *level = 0;
    int marked[4] = {-1, -1, -1, -1};
    for (int i = 0; i < CHIP_SLOTS; ++i) {
        const int c = chip_of(loadout[i]);
        if (c < 0) continue;
        const int t = g_rows[c].type - first_type;
        if (t >= 0 && t < 4) marked[t] = g_rows[c].level;  // a later chip of the same type overrides
    }
    if (arms > 1010) return -1;
    uint16_t counters[4] = {};
    mode_counters(arms, counters);
    const float sum = float(counters[0]) + float(counters[1]) + float(counters[2]) + float(counters[3]);
    int best = -1, best_level = 0;
    float best_share = 0;
    // The order settles full ties: the comparison is strict, so at equal level and share the mode
    // tried first is kept.
    for (int mode : {3, 1, 0, 2}) {
        // A mode needs both a chip and a counter of at least 2; a chip alone can't choose a mode
        // that the arms hardly weigh.
        if (marked[mode] < 0 || counters[mode] < 2) continue;
        const float share = sum < 1 ? 0.0f : float(counters[mode]) / sum;
        if (best < 0 || marked[mode] > best_level || (marked[mode] == best_level && share > best_share)) {
            best = mode;
            best_level = marked[mode];
            best_share = share;
        }
    }
    if (best >= 0 && level) *level = best_level;
    return best;
}
}  // namespace

// Clears everything first, so rows beyond count read as zero, debug values don't outlive a reload,
// and a null or empty input leaves an empty table.
void chip_table_set(const ChipRow* rows, int count) {
    std::memset(g_rows, 0, sizeof g_rows);
    std::memset(g_debug, 0, sizeof g_debug);
    if (!rows || count <= 0) return;
    if (count > CHIP_COUNT) count = CHIP_COUNT;
    std::memcpy(g_rows, rows, sizeof(ChipRow) * size_t(count));
}

ChipRow* chip_row(int index) { return index >= 0 && index < CHIP_COUNT ? &g_rows[index] : nullptr; }

// Only entries 0, 2, 4 and 6 of the parts list add capacity; an entry that isn't a robot part adds
// 0. The cap of 120 is skipped when no_cap is set.
int chip_param_sum(const uint16_t* parts, bool no_cap) {
    if (!parts) return 0;
    int sum = 0;
    for (int p : {0, 2, 4, 6}) sum += part_capacity(parts[p]);
    return !no_cap && sum > 120 ? 120 : sum;
}

// Whole tens only: a sum of 57 gives 5, and the cap makes 12 the highest result.
int chip_capacity(const uint16_t* parts) { return chip_param_sum(parts, false) / 10; }

int chip_cost_sum(const uint16_t* loadout) {
    int sum = 0;
    for (int i = 0; loadout && i < CHIP_SLOTS; ++i) {
        const int c = chip_of(loadout[i]);
        if (c >= 0) sum += g_rows[c].cost;
    }
    return sum;
}

// Counts non-zero entries whether or not they are chips, unlike chip_cost_sum, which passes over
// ids that aren't.
int chip_count(const uint16_t* loadout) {
    int n = 0;
    for (int i = 0; loadout && i < CHIP_SLOTS; ++i) n += loadout[i] != 0;
    return n;
}

// Returns the chip index, not the slot. Bit 0 of the row's flags must be set for its key to count,
// and the first match in slot order wins.
int chip_find_by_key(const uint16_t* loadout, int key) {
    for (int i = 0; loadout && i < CHIP_SLOTS; ++i) {
        const int c = chip_of(loadout[i]);
        if (c >= 0 && (g_rows[c].flags & 1) && g_rows[c].key == key) return c;
    }
    return -1;
}

// Returns the slot used, or -1 when the item isn't a chip, is already in the list or finds no free
// slot. Capacity isn't checked here; chip_list_fill trims to it.
int chip_list_add(int item, uint16_t* loadout) {
    if (!loadout || chip_of(item) < 0) return -1;
    for (int i = 0; i < CHIP_SLOTS; ++i)
        if (loadout[i] == item) return -1;
    for (int i = 0; i < CHIP_SLOTS; ++i)
        if (loadout[i] == 0) {
            loadout[i] = uint16_t(item);
            return i;
        }
    return -1;
}

bool chip_list_remove(uint16_t* loadout, int entry) {
    if (!loadout || entry > 15) return false;
    // A negative entry empties the whole list.
    if (entry < 0) {
        std::memset(loadout, 0, sizeof(uint16_t) * CHIP_SLOTS);
        return true;
    }
    // Moving the later entries down keeps the list free of gaps, which chip_list_fill needs.
    for (int i = entry; i < CHIP_SLOTS - 1; ++i) loadout[i] = loadout[i + 1];
    loadout[CHIP_SLOTS - 1] = 0;
    return true;
}

// Drops chips from the end until the cost fits. With capacity 5 and costs 2, 2 and 3, the total of
// 7 is too high, so the last chip goes and 1 is returned. The work is done on a copy, so in and
// out may be the same list, and a null out only counts the removals.
int chip_list_fill(const uint16_t* parts, uint16_t* out, const uint16_t* in) {
    uint16_t list[CHIP_SLOTS] = {};
    if (in) std::memcpy(list, in, sizeof list);
    const int capacity = chip_capacity(parts);
    int removed = 0;
    // Uses the count as the position of the last chip, which holds only for a list without gaps.
    for (int i = chip_count(list) - 1; i >= 0 && capacity < chip_cost_sum(list); --i) {
        chip_list_remove(list, i);
        ++removed;
    }
    if (out) std::memcpy(out, list, sizeof list);
    return removed;
}

// Types 14 to 17 stand for modes 0 to 3 here, 18 to 21 in the second variant. A null loadout
// returns -1 and leaves level untouched.
int chip_pick_weapon_mode(const uint16_t* loadout, int arms, int* level) {
    return loadout ? pick_mode(loadout, arms, level, 14) : -1;
}
int chip_pick_weapon_mode2(const uint16_t* loadout, int arms, int* level) {
    return loadout ? pick_mode(loadout, arms, level, 18) : -1;
}

int chip_value_if_flagged(int index) {
    const ChipRow* r = chip_row(index);
    return r && (r->flags & 2) ? r->value : -1;
}

// Writes into the live row, so a new cost counts from the next chip_cost_sum and lasts until
// chip_table_set is called again. The cost is cut to a whole number; code '2' goes to the separate
// debug table instead of the row.
bool chip_debug_set(int index, char code, float value) {
    ChipRow* r = chip_row(index);
    if (!r) return false;
    switch (code) {
    case '1': r->cost = int32_t(value); return true;
    case '2': g_debug[index] = value; return true;
    case '3': r->f[4] = value; return true;
    case '4': r->f[5] = value; return true;
    case '5': r->f[6] = value; return true;
    default: return false;
    }
}

float chip_debug_float(int index) { return index >= 0 && index < CHIP_COUNT ? g_debug[index] : 0.0f; }
