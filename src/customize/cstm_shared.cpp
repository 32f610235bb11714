// Shared customise routines (see cstm_shared.h).
#include "customize/chip_table.h"
#include "customize/cstm_shared.h"

#include <cmath>
#include <cstring>

#include "arms/armstable.h"
#include "base/bytes.h"
#include "card/pdata.h"
#include "customize/cstm_records.h"
#include "customize/cstm_table.h"
#include "customize/custom_data.h"
#include "customize/shop.h"
#include "model/avatar.h"
#include "render/spr.h"
#include "render/spr_queue.h"

using bytes::get_u16le;
using bytes::put_u16le;

// The columns are value slots, not parameter kinds; kind_slot() translates between them. A 0 in
// the enabled row switches a slot off whatever its limits say, so slot 17 is not tested although
// it carries 2500 and 7500. Keep the three rows aligned when a slot is edited.
const RobParamLimits rob_param_limits = {
    {0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 1, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0},
    {0, -0.5f, -0.5f, -1.0f, -1.0f, -1.0f, -0.75f, -1.0f, -0.6f, -0.9f, -0.5f, -0.6f, -0.5f, -0.1f, 0, -0.65f, -0.65f,
     2500, -0.9f, 0, 0, 0, 0, 0, 0, 0},
    {0, 1.0f, 0.6f, 2.0f, 1.0f, 2.0f, 1.0f, 1.5f, 1.0f, 7.0f, 1.0f, 1.0f, 1.0f, 0.9f, 0, 0.225f, 0, 7500, 0.82f, 0, 0, 0, 0,
     0, 0, 0},
};

namespace {

// The id is unsigned, so a negative number arrives as a huge one and, like anything above 1010,
// reads record 0. The word index counts 32-bit words: word 8 starts at byte 32 of the raw record.
uint32_t arms_word(uint32_t arms_id, int word) {
    const ArmsRecord& r = get_arms_record(arms_id <= 1010 ? int(arms_id) : 0, false);
    return bytes::get_u32le(r.raw + 4 * size_t(word));
}

bool chip_row(int chip, CstmChipRow* out) {
    return chip >= 0 && chip <= 318 && chip_table_row(chip, out);
}

bool part_record(uint32_t id, CstmPartRecord* out) {
    const CustomItem* it = cstm_get_item(id);
    return it && (it->kind_word & CSTM_KIND_MASK) == CSTM_KIND_PART && cstm_part_record_of_part(it->kind_value, out);
}

// A valid chip: kind code exactly 0x200 and a chip number 0..318; its number or -1.
int chip_number(uint32_t id) {
    const CustomItem* it = cstm_get_item(id);
    if (!it || (it->kind_word & CSTM_KIND_MASK) != CSTM_KIND_CHIP || it->kind_value > 318) return -1;
    return int(it->kind_value);
}

bool counter_record(int index, CstmCounterInfo* out) {
    return index >= 1 && index <= 34 && cstm_counter_info_of_material(index, out);
}

// Parameter kind -> value slot; -1 for kinds never tested.
int kind_slot(int kind) {
    if (kind >= 1 && kind <= 16 && kind != 14) return kind;
    // Kinds 19 and 20 map crosswise, to slots 18 and 17, so a kind must not be used to index a
    // value group directly.
    if (kind == 19) return 18;
    if (kind == 20) return 17;
    return -1;
}
// Result 1 means the parameter is tested against its lower limit, 0 against its upper one. For
// kinds 1, 8, 11 and 19 it is therefore a fall that reaches the limit.
int kind_direction(int kind) { return kind == 0 || kind == 1 || kind == 8 || kind == 11 || kind == 19 ? 1 : 0; }

// units interleaves two ids per body unit: the even entries are parts and the odd ones colours, as
// cstm_colour_list_index() reads them. Only the parts count for the set test.
bool set_bonus(const uint16_t* units, float b[26]) {
    const uint16_t parts[4] = {units[0], units[2], units[4], units[6]};
    return cstm_set_bonus(parts, b);
}

}  // namespace

void cstm_draw_mark_sprite(const float* point) {
    if (!point) return;
    SprDraw r;
    spr_draw_init(&r);
    r.sprite_id = 0xB0159;
    r.pos[0] = point[0];
    r.pos[1] = point[1];
    r.flags |= 0x40;
    r.priority = 19.0f;
    // The alpha in the top byte is replaced and the colour below it kept. A fade of 0.5 gives
    // int(127.5) = 127, or 0x7F.
    r.color = (r.color & 0x00FFFFFFu) | (uint32_t(int(255.0f * spr_fade())) << 24);
    spr_draw(&r);
}

bool spr_draw_swap_centred(const SprDraw* rec, uint32_t sprite_id, float x_shift) {
    if (!rec) return false;
    // With a record sprite 40 wide and a replacement 60 wide, dx is 10, so the copy moves 10 less
    // than x_shift. A sprite placed by its left edge then keeps its centre.
    const float dx = float(double(spr_get_width(sprite_id)) * 0.5 - double(spr_get_width(rec->sprite_id)) * 0.5);
    // Moved along the record's own x axis: a row of such pieces (a figure's digits) stands
    // side by side, however the record is placed.
    SprDraw copy = spr_draw_moved(rec, x_shift - dx, 0.0f);
    copy.sprite_id = sprite_id;
    spr_draw(&copy);
    return true;
}

int32_t cstm_exchange_icon_sprite(int index) {
    switch (cstm_exchange_type(index)) {
    case 1: {
        const CustomItem* it = cstm_get_item(cstm_exchange_item(index));
        if (!it) return -1;
        const int arms = int(it->kind_value);
        return int32_t(arms < 0 ? 0x2027B : arms_info_icon(arms > 1010 ? 1010 : arms));
    }
    case 2: {
        static const int32_t kIcons[8] = {-1, 0xB044F, 0xB0448, 0xB045B, 0xB0446, 0xB0450, 0xB0447, 0xB0445};
        const int v = cstm_exchange_box_value(index);
        return v >= 1 && v <= 7 ? kIcons[v] : -1;
    }
    case 3:
    case 4: {
        CstmCounterInfo info;
        return counter_record(cstm_exchange_counter(index), &info) ? info.icon : -1;
    }
    default: return -1;
    }
}

const char* cstm_exchange_button_comp(int index) {
    static const char* const kFamily[4] = {"btn_metal", "btn_ena", "btn_rare", "btn_paint"};
    switch (cstm_exchange_type(index)) {
    case 1: return "btn_wep";
    case 2: {
        static const char* const kBox[8] = {nullptr,     "btn_metal", "btn_ena", "btn_rare",
                                            "btn_paint", "btn_paint", "btn_wep", "btn_ava"};
        const int v = cstm_exchange_box_value(index);
        return v >= 1 && v <= 7 ? kBox[v] : nullptr;
    }
    case 3:
    case 4: {
        const int c = cstm_exchange_counter(index);
        CstmCounterInfo info;
        if (!counter_record(c, &info)) return nullptr;
        // Counters whose family lies outside 0..3 have a button only if their number is 29 to 34.
        // For the others the result is null, which callers must handle.
        if (info.family >= 0 && info.family <= 3) return kFamily[info.family];
        return c >= 29 && c <= 34 ? "btn_wep" : nullptr;
    }
    default: return nullptr;
    }
}

// Orders higher rarity first and, within a rarity, lower family first. Equal entries give false
// both ways, as std::sort requires. A counter without a record also gives false both ways, so sort
// only lists of numbers that have one.
bool cstm_cmp_counter_rarity(int a, int b) {
    CstmCounterInfo x, y;
    if (!counter_record(a, &x) || !counter_record(b, &y)) return false;
    if (x.rarity != y.rarity) return x.rarity > y.rarity;
    return x.family < y.family;
}

bool cstm_cmp_item_code(uint16_t a, uint16_t b) {
    const CustomItem* x = cstm_get_item(a);
    const CustomItem* y = cstm_get_item(b);
    return (x ? int32_t(x->code) : 0) < (y ? int32_t(y->code) : 0);
}

bool cstm_weapon_has_linked_arms(uint32_t id) {
    const CustomItem* it = cstm_get_item(id);
    return it && (it->kind_word & CSTM_KIND_MASK) == CSTM_KIND_ARMS && arms_word(it->kind_value, 8) != 1011;
}

bool cstm_weapon_default_type(uint32_t id) {
    const CustomItem* it = cstm_get_item(id);
    // The order of the tests matters: only a true first test proves that the item pointer is not
    // null before kind_value is read.
    return cstm_weapon_has_linked_arms(id) && arms_word(it->kind_value, 9) == 0;
}

int cstm_item_medal_index(uint32_t id) {
    const CustomItem* it = cstm_get_item(id);
    // An item with an unlock row reports no medal, whatever its own condition holds. A stored
    // 0xFFFF also comes back as -1 through the 16-bit cast.
    if (!it || cstm_item_unlock_row(id)) return -1;
    return int16_t(it->cond.medals[0][0]);
}

bool cstm_item_has_union_condition(uint32_t id) {
    const CustomItem* it = cstm_get_item(id);
    if (!it || cstm_item_unlock_row(id) || it->cond.next < 0) return false;
    const CustomCondition* c = cstm_item_condition(id, it->cond.next);
    return c && (c->acquire & 0x800000);
}

bool cstm_avatar_part_is_exclusive(uint32_t id) {
    const CustomItem* it = cstm_get_item(id);
    if (!it || (it->kind_word & CSTM_KIND_MASK) != CSTM_KIND_AVATAR || int(it->kind_value) >= avatar_part_count()) return false;
    const AvatarPart* p = avatar_part_get(int(it->kind_value));
    return p && (p->flags & 0x08);
}

bool cstm_avatar_part_is_expression(uint32_t id) {
    const CustomItem* it = cstm_get_item(id);
    if (!it || (it->kind_word & CSTM_KIND_MASK) != CSTM_KIND_AVATAR || int(it->kind_value) >= avatar_part_count()) return false;
    const AvatarPart* p = avatar_part_get(int(it->kind_value));
    return p && p->kind == 2 && (p->flags & 0x10);
}

int cstm_colour_list_index(int unit, const uint16_t* units, const std::vector<uint32_t>* list) {
    if (!units || !list || unit < 0 || unit > 3) return -1;
    const CustomItem* colour = cstm_get_item(units[2 * unit + 1]);
    if (!colour) return -1;
    // Matching goes by kind_value rather than id, so an entry with another id but the same value
    // is found as well.
    for (size_t i = 0; i < list->size(); ++i) {
        const CustomItem* it = cstm_get_item((*list)[i] & 0xFFFF);
        if (it && it->kind_value == colour->kind_value) return int(i);
    }
    return -1;
}

int cstm_emblem_list_index(int n, const std::vector<uint32_t>* list, const CustomData* cd) {
    if (!list || !cd || n < 0 || n > 2) return -1;
    // 0 and 1 look up one emblem each, 2 looks for the current pair. An emblem id with no item
    // yields 0, the first entry, while a known emblem missing from the list yields -1.
    if (n < 2) {
        const CustomItem* e = cstm_get_item(cd_u16(*cd, cdoff::EMBLEM + 4 * size_t(n)));
        if (!e) return 0;
        for (size_t i = 0; i < list->size(); ++i) {
            const CustomItem* it = cstm_get_item((*list)[i] & 0xFFFF);
            if (it && it->kind_value == e->kind_value) return int(i);
        }
        return -1;
    }
    const uint16_t id0 = cd_u16(*cd, cdoff::EMBLEM), id1 = cd_u16(*cd, cdoff::EMBLEM + 4);
    for (size_t i = 0; i < list->size(); ++i) {
        // Entries from 0x10000 up stand for a stored pair instead of an item. The low half is the
        // pair number, so 0x10002 means the 8 bytes at EMBLEM + 16; numbers from 8 up are skipped.
        // Both ids and the bytes at offsets 2 and 6 must equal those of the current pair, which is
        // itself pair 0.
        const uint32_t v = (*list)[i];
        if (v >= 0x10000) {
            const size_t e = v & 0xFFFF;
            if (e >= 8) continue;
            const uint8_t* pair = cd->b + cdoff::EMBLEM + 8 * e;
            const uint8_t* cur = cd->b + cdoff::EMBLEM;
            if (get_u16le(pair) == get_u16le(cur) && pair[2] == cur[2] && get_u16le(pair + 4) == get_u16le(cur + 4) &&
                pair[6] == cur[6])
                return int(i);
        } else if (v == id0 || v == id1) {
            return int(i);
        }
    }
    return -1;
}

// Layout by byte: four parts at 0, 4, 8 and 12, sixteen arms from 16, sixteen chips from 48 and
// one more arms id at 80. Each part must also belong to the slot it stands in, and only chip cells
// may be empty.
bool cstm_net_set_is_valid(const uint8_t* set) {
    if (!set) return false;
    for (int p = 0; p < 4; ++p) {
        CstmPartRecord rec;
        if (!part_record(get_u16le(set + 4 * size_t(p)), &rec) || rec.slot != p) return false;
    }
    for (int k = 0; k < 16; ++k) {
        const CustomItem* it = cstm_get_item(get_u16le(set + 16 + 2 * size_t(k)));
        if (!it || it->kind_value == 1011) return false;
        const uint32_t mask = cstm_arms_usage(it->kind_value);
        // The arms form four groups of four. Bit k / 4 of the usage mask allows the group and bit
        // 4 + k % 4 the place in it: k = 6 needs bits 1 and 6. Bit 8 must be clear, because it
        // marks arms for the separate entry at byte 80.
        if (!(mask & (1u << (k / 4))) || !(mask & (1u << (4 + k % 4))) || (mask & 0x100)) return false;
    }
    for (int c = 0; c < 16; ++c) {
        const uint16_t id = get_u16le(set + 48 + 2 * size_t(c));
        if (id == 0) continue;
        const CustomItem* it = cstm_get_item(id);
        if (!it || it->kind_value > 318) return false;
    }
    const CustomItem* req = cstm_get_item(get_u16le(set + 80));
    return req && req->kind_value != 1011 && (cstm_arms_usage(req->kind_value) & 0x100);
}

int cstm_chip_action_group(int chip) {
    CstmChipRow r;
    if (!chip_row(chip, &r) || !(r.family & 0x2)) return -1;
    const float g = r.effects[1];
    // Converting a float outside the int range is undefined, so the bounds come first. A NaN fails
    // both comparisons and gives -1 as well.
    return g > -2147483648.0f && g < 2147483648.0f ? int(g) : -1;
}

// Empty or invalid cells add nothing. Costs are on the scale of capacity divided by 10, so compare
// the sum with cstm_item_param_sum() / 10 and not with the raw value.
int cstm_chip_cost_sum(const uint16_t chips[16]) {
    if (!chips) return 0;
    int sum = 0;
    for (int i = 0; i < 16; ++i) {
        CstmChipRow r;
        const int n = chip_number(chips[i]);
        if (n >= 0 && chip_row(n, &r)) sum += r.cost;
    }
    return sum;
}

int cstm_chip_count(const uint16_t chips[16]) {
    if (!chips) return 0;
    int n = 0;
    for (int i = 0; i < 16; ++i)
        if (chips[i] != 0) ++n;
    return n;
}

// Returns the chip number, not the cell. Chip number 0 is valid, so test the result against -1 and
// not for truth.
int cstm_chip_find_system(int key, const uint16_t chips[16]) {
    if (!chips) return -1;
    for (int i = 0; i < 16; ++i) {
        CstmChipRow r;
        const int n = chip_number(chips[i]);
        if (n >= 0 && chip_row(n, &r) && r.type == key) return n;
    }
    return -1;
}

// The whole list is searched for the id before a cell is filled, so a duplicate is refused. Cost,
// system and action group are not checked here; ask cstm_chip_can_install() first.
int cstm_chip_insert(uint16_t id, uint16_t chips[16]) {
    if (!chips || chip_number(id) < 0) return -1;
    for (int i = 0; i < 16; ++i)
        if (chips[i] == id) return -1;
    for (int i = 0; i < 16; ++i)
        if (chips[i] == 0) {
            chips[i] = id;
            return i;
        }
    return -1;
}

void cstm_chip_remove_at(uint16_t chips[16], int n) {
    if (!chips) return;
    if (n < 0) {
        std::memset(chips, 0, 16 * sizeof(uint16_t));
        return;
    }
    if (n >= 16) return;
    // Removing cell 2 moves cells 3..15 to 2..14 and clears 15. The order of the rest is kept,
    // which matters because cstm_item_list_fill() drops chips from the back.
    for (int i = n; i + 1 < 16; ++i) chips[i] = chips[i + 1];
    chips[15] = 0;
}

int cstm_item_param_sum(const uint16_t* units, bool uncapped) {
    if (!units) return 0;
    float sum = 0;
    for (int p = 0; p < 4; ++p) {
        CstmPartRecord rec;
        if (part_record(units[2 * p], &rec)) sum += rec.chip_capacity;
    }
    // The 1e9 bound keeps the conversion to int in range, and a negative sum becomes 0. Four parts
    // of 35 sum to 140, returned as it is when uncapped and as 120 otherwise.
    int total = sum > 1e9f ? 1000000000 : sum > 0 ? int(sum) : 0;
    if (!uncapped && total > 120) total = 120;
    return total;
}

// out must not be the same array as chips, because it is cleared before chips is copied.
void cstm_item_list_fill(const uint16_t* units, uint16_t out[16], const uint16_t chips[16]) {
    if (!out) return;
    std::memset(out, 0, 16 * sizeof(uint16_t));
    if (!chips) return;
    std::memcpy(out, chips, 16 * sizeof(uint16_t));
    const int capacity = cstm_item_param_sum(units, false) / 10;
    // Cells are dropped from the back until the rest fits, so the front has priority. A sum of 95
    // gives capacity 9; costs 4, 3 and 3 total 10, so the third chip goes and 7 remains.
    for (int i = 15; i >= 0 && cstm_chip_cost_sum(out) > capacity; --i) out[i] = 0;
}

bool cstm_chips_set_initial(uint16_t chips[16]) {
    if (!chips) return false;
    std::memset(chips, 0, 16 * sizeof(uint16_t));
    cstm_chip_insert(4503, chips);
    return true;
}

bool cstm_chips_are_initial(const uint16_t chips[16]) {
    if (!chips || cstm_chip_count(chips) != 1) return false;
    for (int i = 0; i < 16; ++i)
        if (chips[i] == 4503) return true;
    return false;
}

int cstm_chip_index_in_list(uint32_t id, const uint16_t chips[16]) {
    if (!chips || !(cstm_item_kind_word(id) & CSTM_KIND_CHIP)) return -1;
    for (int i = 0; i < 16; ++i)
        if (chips[i] == id) return i;
    return -1;
}

int cstm_chip_same_action_in_list(uint32_t id, const uint16_t chips[16]) {
    const int n = chip_number(id);
    const int group = n >= 0 ? cstm_chip_action_group(n) : -1;
    // Group -1 means the chip belongs to none. Without this exit, two chips with no group would
    // count as sharing one.
    if (group == -1 || !chips) return -1;
    for (int i = 0; i < 16; ++i) {
        const int c = chip_number(chips[i]);
        if (c >= 0 && cstm_chip_action_group(c) == group) return c;
    }
    return -1;
}

bool cstm_chip_exceeds_capacity(uint32_t id, const uint16_t chips[16], const uint16_t* units) {
    CstmChipRow r;
    const int n = chip_number(id);
    if (n < 0 || !chip_row(n, &r) || r.cost <= 0) return false;
    // A sum of 120 gives 12; with 10 used, a chip of cost 2 still fits and one of cost 3 does not.
    // An invalid chip has already returned false, so false alone does not mean installable.
    return cstm_item_param_sum(units, false) / 10 - cstm_chip_cost_sum(chips) < r.cost;
}

bool cstm_chip_can_install(uint32_t id, const uint16_t chips[16], const uint16_t* units) {
    CstmChipRow r;
    const int n = chip_number(id);
    if (n < 0 || !chip_row(n, &r) || r.cost <= 0) return false;
    return !cstm_chip_exceeds_capacity(id, chips, units) && cstm_chip_find_system(r.type, chips) == -1 &&
           cstm_chip_same_action_in_list(id, chips) == -1;
}

bool cstm_part_exceeds_capacity_cap(const uint16_t* units, uint32_t part_id) {
    if (!units) return false;
    // The two sums differ only when the present parts already pass 120. Going from 110 to 125
    // therefore returns true, while a swap made at 125 returns false.
    if (cstm_item_param_sum(units, false) < cstm_item_param_sum(units, true)) return false;
    CstmPartRecord rec;
    if (!part_record(part_id, &rec) || rec.slot < 0 || rec.slot > 3) return false;
    uint16_t copy[8];
    std::memcpy(copy, units, sizeof(copy));
    copy[2 * rec.slot] = uint16_t(part_id);
    return cstm_item_param_sum(copy, true) > 120;
}

bool cstm_param_over_limit(const RobParamLimits* limits, const float group[26], int kind) {
    (void)limits;  // always the built-in limits
    const int s = kind_slot(kind);
    if (s < 0 || !group) return false;
    const RobParamLimits& l = rob_param_limits;
    const float v = group[s];
    if (l.enabled[s] == 0) return false;
    // The tolerance absorbs float rounding, so a value on the limit is not over it. Kind 2 has an
    // upper limit of 0.6, so 0.61 is over; kind 1 is tested downwards against -0.5, so -0.6 is
    // over.
    return kind_direction(kind) == 0 ? v - l.upper[s] > 0.00001f : v - l.lower[s] < -0.00001f;
}

// Tries the candidate on copies of the units and chips, recomputes the four body groups from
// parts, chips and set bonus, and then tests only the parameters the candidate affects. A
// candidate that cannot be installed also gives false.
bool cstm_chip_effect_capped(const uint16_t* units_in, uint32_t candidate, const uint16_t chips_in[16]) {
    if (!units_in || !chips_in) return false;
    uint16_t units[8], chips[16];
    std::memcpy(units, units_in, sizeof(units));
    std::memcpy(chips, chips_in, sizeof(chips));
    const CustomItem* cand = cstm_get_item(candidate);
    if (!cand) return false;
    const uint32_t kind = cand->kind_word & CSTM_KIND_MASK;
    CstmPartRecord cand_part;
    CstmChipRow cand_chip;
    bool is_part = false;
    if (kind == CSTM_KIND_PART && part_record(candidate, &cand_part) && cand_part.slot >= 0 && cand_part.slot <= 3) {
        units[2 * cand_part.slot] = uint16_t(candidate);
        is_part = true;
    } else if (kind == CSTM_KIND_CHIP && cand->kind_value <= 318 && chip_row(int(cand->kind_value), &cand_chip)) {
        if (!cstm_chip_can_install(candidate, chips, units) || cstm_chip_insert(uint16_t(candidate), chips) < 0) return false;
    } else {
        return false;
    }
    uint16_t eff[16];
    // The list is trimmed to the capacity of the changed units. A part with less capacity can push
    // chips off the back, and their effects then do not count.
    cstm_item_list_fill(units, eff, chips);

    float g[4][26] = {};
    // Besides slots 0 and 1, each group takes only its own range: 2..5, 6..9, 10..14 or 15..25.
    // Other values of a part are ignored.
    static const int kFrom[4] = {2, 6, 10, 15}, kTo[4] = {5, 9, 14, 25};
    for (int p = 0; p < 4; ++p) {
        CstmPartRecord rec;
        if (!part_record(units[2 * p], &rec)) continue;
        g[p][0] += rec.values[0];
        g[p][1] += rec.values[1];
        for (int s = kFrom[p]; s <= kTo[p]; ++s) g[p][s] += rec.values[s];
    }
    // Scales the set bonus; chips of type 8 add to it, so an effect of 0.5 makes the bonus count
    // 1.5 times. The bonus is applied after the loop because such a chip may stand anywhere in the
    // list.
    float m = 1.0f;
    for (int i = 0; i < 16; ++i) {
        CstmChipRow r;
        const int n = chip_number(eff[i]);
        if (n < 0 || !chip_row(n, &r)) continue;
        const float* e = r.effects;
        // Single-value types map by their offset within a run: type 35 adds to g[1][6 + 35 - 34],
        // slot 7. Types 113 to 116 reach the last tested slot of a group, and 74 to 77 fill all
        // four from effects 0 to 3. A type added here needs a matching case in the flag switch
        // below, or its effect goes untested.
        switch (r.type) {
        case 8: m += e[0]; break;
        case 30: for (auto& grp : g) grp[1] += e[0]; break;
        case 31: case 32: case 33: g[0][2 + r.type - 31] += e[0]; break;
        case 34: case 35: case 36: g[1][6 + r.type - 34] += e[0]; break;
        case 37: case 38: case 39: g[2][10 + r.type - 37] += e[0]; break;
        case 40: case 41: case 42: g[3][15 + r.type - 40] += e[0]; break;
        case 74: for (int k = 0; k < 4; ++k) g[0][2 + k] += e[k]; break;
        case 113: g[0][5] += e[0]; break;
        case 75: for (int k = 0; k < 4; ++k) g[1][6 + k] += e[k]; break;
        case 114: g[1][9] += e[0]; break;
        case 76: for (int k = 0; k < 4; ++k) g[2][10 + k] += e[k]; break;
        case 115: g[2][13] += e[0]; break;
        case 77: for (int k = 0; k < 4; ++k) g[3][15 + k] += e[k]; break;
        case 116: g[3][18] += e[0]; break;
        default: break;
        }
    }
    float b[26] = {};
    const bool is_set = set_bonus(units, b);
    if (is_set)
        for (int p = 0; p < 4; ++p) {
            g[p][0] += b[0] * m;
            g[p][1] += b[1] * m;
            for (int s = kFrom[p]; s <= kTo[p]; ++s) g[p][s] += b[s] * m;
        }

    // Kinds tested per group, in order, and which of them the change touches.
    static const int kKinds[4][5] = {{1, 2, 3, 4, 5}, {1, 6, 7, 8, 9}, {1, 10, 11, 12, 13}, {1, 15, 16, 20, 19}};
    bool flag[4][5] = {};
    auto bonus_flags = [&] {
        if (!is_set) return;
        for (int p = 0; p < 4; ++p) flag[p][0] = flag[p][0] || b[1] != 0;
        for (int k = 0; k < 4; ++k) {
            flag[0][1 + k] = flag[0][1 + k] || b[2 + k] != 0;
            flag[1][1 + k] = flag[1][1 + k] || b[6 + k] != 0;
            flag[2][1 + k] = flag[2][1 + k] || b[10 + k] != 0;
        }
        flag[3][1] = flag[3][1] || b[15] != 0;
        flag[3][2] = flag[3][2] || b[16] != 0;
        flag[3][3] = flag[3][3] || b[17] != 0;
        flag[3][4] = flag[3][4] || b[18] != 0;
    };
    if (is_part) {
        const int p = cand_part.slot;
        for (int k = 0; k < 5; ++k) flag[p][k] = true;
        if (p == 3) flag[3][2] = false;  // dash is not touched by a leg change
        // Runs after the dash flag is cleared, so a set bonus in slot 16 can raise that flag
        // again.
        bonus_flags();
    } else {
        switch (cand_chip.type) {
        case 8: bonus_flags(); break;
        case 30: for (auto& f : flag) f[0] = true; break;
        case 31: case 32: case 33: flag[0][1 + cand_chip.type - 31] = true; break;
        case 34: case 35: case 36: flag[1][1 + cand_chip.type - 34] = true; break;
        case 37: case 38: case 39: flag[2][1 + cand_chip.type - 37] = true; break;
        case 40: case 41: case 42: flag[3][1 + cand_chip.type - 40] = true; break;
        case 74: for (int k = 1; k < 5; ++k) flag[0][k] = true; break;
        case 113: flag[0][4] = true; break;
        case 75: for (int k = 1; k < 5; ++k) flag[1][k] = true; break;
        case 114: flag[1][4] = true; break;
        case 76: for (int k = 1; k < 5; ++k) flag[2][k] = true; break;
        case 115: flag[2][4] = true; break;
        case 77: for (int k = 1; k < 5; ++k) flag[3][k] = true; break;
        case 116: flag[3][4] = true; break;
        default: break;
        }
    }
    // One hit is enough. Kind 20 can be flagged but not hit, because its slot 17 is disabled.
    for (int p = 0; p < 4; ++p)
        for (int k = 0; k < 5; ++k)
            if (flag[p][k] && cstm_param_over_limit(&rob_param_limits, g[p], kKinds[p][k])) return true;
    return false;
}

bool cstm_chipdev_is_developing(uint32_t chip, const uint8_t* rec) {
    return rec && chip != 0 && cstm_item_is_chip(chip) && get_u16le(rec + 10) == chip;
}

int cstm_chipdev_reserve_index(const uint8_t* rec, uint32_t chip) {
    if (!rec || chip == 0 || !cstm_item_is_chip(chip)) return -1;
    if (get_u16le(rec + 12) == chip) return 0;
    if (get_u16le(rec + 14) == chip) return 1;
    return -1;
}

bool cstm_chipdev_idle(const uint8_t* rec) { return rec && get_u16le(rec + 10) == 0; }

bool cstm_chipdev_can_reserve(const uint8_t* rec) {
    return rec && get_u16le(rec + 10) != 0 && (get_u16le(rec + 12) == 0 || get_u16le(rec + 14) == 0);
}

bool cstm_chipdev_unreserve(uint32_t chip, uint8_t* rec) {
    const int slot = cstm_chipdev_reserve_index(rec, chip);
    if (slot < 0) return false;
    // Removing the first reserve moves the second up, and the second place is cleared in both
    // cases: A, B without A becomes B, 0.
    if (slot == 0) put_u16le(rec + 12, get_u16le(rec + 14));
    put_u16le(rec + 14, 0);
    return true;
}

bool cstm_fab_slots_contain(uint32_t chip, const uint16_t slots[12]) {
    if (!slots || chip == 0 || !cstm_item_is_chip(chip)) return false;
    for (int i = 0; i < 12; ++i)
        if (slots[i] == chip) return true;
    return false;
}

// -1 stands for a chip already in a slot as well as for no free slot or an invalid id. The slot is
// only found here, not filled.
int cstm_fab_slots_free_index(const uint16_t slots[12], uint32_t chip) {
    if (!slots || chip == 0 || !cstm_item_is_chip(chip) || cstm_fab_slots_contain(chip, slots)) return -1;
    for (int i = 0; i < 12; ++i)
        if (slots[i] == 0) return i;
    return -1;
}

bool cstm_fab_slots_remove(uint32_t chip, uint16_t slots[12]) {
    if (!slots || chip == 0 || !cstm_item_is_chip(chip)) return false;
    for (int i = 0; i < 12; ++i)
        if (slots[i] == chip) {
            for (int k = i; k + 1 < 12; ++k) slots[k] = slots[k + 1];
            slots[11] = 0;
            return true;
        }
    return false;
}
