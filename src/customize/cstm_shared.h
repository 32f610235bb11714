// Small shared customise routines: item tests, list lookups, the net-set check, the chip
// rules (capacity, same system, same action group, the initial set), the over-performance
// test, the chip development record and fab slots, exchange-entry icons and buttons, two
// sort comparators, the owned mark and a recentred sprite swap. Stateless; they write only
// into records passed to them.
#pragma once
#include <cstdint>
#include <vector>

struct SprDraw;
struct CustomData;

// The robot parameter limits: enable flag, lower and upper offset by value slot.
struct RobParamLimits {
    float enabled[26];
    float lower[26];
    float upper[26];
};
extern const RobParamLimits rob_param_limits;

// Drawing.
void cstm_draw_mark_sprite(const float* point);
bool spr_draw_swap_centred(const SprDraw* rec, uint32_t sprite_id, float x_shift);

// Exchange entries.
int32_t cstm_exchange_icon_sprite(int index);
const char* cstm_exchange_button_comp(int index);

// Comparators.
bool cstm_cmp_counter_rarity(int a, int b);
bool cstm_cmp_item_code(uint16_t a, uint16_t b);

// Item tests.
bool cstm_weapon_has_linked_arms(uint32_t id);
bool cstm_weapon_default_type(uint32_t id);
int cstm_item_medal_index(uint32_t id);
bool cstm_item_has_union_condition(uint32_t id);
bool cstm_avatar_part_is_exclusive(uint32_t id);
bool cstm_avatar_part_is_expression(uint32_t id);

// List lookups (entries carry item ids in their low 16 bits).
int cstm_colour_list_index(int unit, const uint16_t* units, const std::vector<uint32_t>* list);
int cstm_emblem_list_index(int n, const std::vector<uint32_t>* list, const CustomData* cd);

// Net set (84 bytes).
bool cstm_net_set_is_valid(const uint8_t* set);

// Chips of the chip table (a chip list is 16 ids packed from the front).
int cstm_chip_action_group(int chip);
int cstm_chip_cost_sum(const uint16_t chips[16]);
int cstm_chip_count(const uint16_t chips[16]);
int cstm_chip_find_system(int key, const uint16_t chips[16]);
int cstm_chip_insert(uint16_t id, uint16_t chips[16]);
void cstm_chip_remove_at(uint16_t chips[16], int n);
int cstm_item_param_sum(const uint16_t* units, bool uncapped);
void cstm_item_list_fill(const uint16_t* units, uint16_t out[16], const uint16_t chips[16]);
bool cstm_chips_set_initial(uint16_t chips[16]);
bool cstm_chips_are_initial(const uint16_t chips[16]);
int cstm_chip_index_in_list(uint32_t id, const uint16_t chips[16]);
int cstm_chip_same_action_in_list(uint32_t id, const uint16_t chips[16]);
bool cstm_chip_exceeds_capacity(uint32_t id, const uint16_t chips[16], const uint16_t* units);
bool cstm_chip_can_install(uint32_t id, const uint16_t chips[16], const uint16_t* units);
bool cstm_part_exceeds_capacity_cap(const uint16_t* units, uint32_t part_id);
bool cstm_param_over_limit(const RobParamLimits* limits, const float group[26], int kind);
bool cstm_chip_effect_capped(const uint16_t* units, uint32_t candidate, const uint16_t chips[16]);

// Chip development record (16 bytes: developing chip at 10, reserves at 12 and 14) and
// the twelve fab slots.
bool cstm_chipdev_is_developing(uint32_t chip, const uint8_t* rec);
int cstm_chipdev_reserve_index(const uint8_t* rec, uint32_t chip);
bool cstm_chipdev_idle(const uint8_t* rec);
bool cstm_chipdev_can_reserve(const uint8_t* rec);
bool cstm_chipdev_unreserve(uint32_t chip, uint8_t* rec);
bool cstm_fab_slots_contain(uint32_t chip, const uint16_t slots[12]);
int cstm_fab_slots_free_index(const uint16_t slots[12], uint32_t chip);
bool cstm_fab_slots_remove(uint32_t chip, uint16_t slots[12]);
