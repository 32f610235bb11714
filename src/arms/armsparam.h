// Arms parameter accessors: small pure reads of the arms table with the id clamping,
// the normal/alternate record choice, damage per target kind and the id lists the
// weapon and movement code ask about.
#pragma once
#include <cstdint>

struct ArmsRecord;
struct Vec3;

int arms_level_of_stage(int stage);  // 0, 0, 1, 2, 0 for stages 0..4

// Damage and attributes. Attacker bonuses are the attribute bonuses of a player's
// robot assembly (players 0..23 only).
int get_arms_attr_sum(int arms_id, int target_kind, bool alt);
int get_arms_param_value(int arms_id, int attacker, int target_kind, bool alt);
float compute_arms_param(int attacker, float base, int target_kind, int arms_id, bool alt, bool keep_bonus);
float get_arms_group_damage(int arms_id, int target_kind, int attacker, bool alt);
uint32_t get_arms_attr_mask(int arms_id, bool alt);
float get_arms_attr_ratio(int arms_id, int attr, bool alt);
// Target kind of an object-handle kind with its sub-class (machine type class, field
// object type, enemy class); the handle look-up itself belongs to the object owners.
int arms_target_kind(int handle_kind, int sub_class);
// The damage factor of a target kind for a wave's or a blast's plain damage (1 outside 0..11).
float arms_target_factor(int target_kind);

// Plain fields.
const char* get_arms_name(int arms_id);
// The arms' description text (its record's description string), "" when it has none.
const char* get_arms_description(int arms_id);
int get_arms_mag_size(int arms_id);
int get_arms_record_class(int arms_id);
int get_arms_group(int arms_id);
uint32_t get_arms_flags(int arms_id, bool alt);
float get_arms_value_a(int arms_id, bool alt);
float get_arms_shot_range(int arms_id, bool alt);
float get_arms_bullet_speed(int arms_id, bool alt);
float get_arms_value_d(int arms_id, bool alt);
int32_t get_arms_param8(int arms_id);
const char* get_arms_block_a(int arms_id);
const char* get_arms_family_name(int arms_id);
int64_t get_arms_family_icon(int arms_id);
uint32_t get_arms_icon_id(int arms_id);
bool get_arms_info_bit6(int arms_id);
bool get_arms_info_bit9(int arms_id);

// Level and variants.
bool arms_uses_alternate(int arms_id, int level);
const ArmsRecord& get_arms_record_for_level(int level, int arms_id);
float get_arms_level_scale(int arms_id, int level, bool alt);
float get_arms_level_width(bool alt, int arms_id, int level);
bool arms_side_vector(Vec3& out, const Vec3& dir, int level, int arms_id);
bool get_arms_info_bit4(int arms_id, int level, bool alt);
int get_arms_total_rounds(int arms_id, float ammo_mul);

// Group-dependent parameters.
float get_arms_group_param_a(int arms_id, bool alt, bool c, bool d);
float get_arms_group_param_b(int arms_id, bool alt);
float get_arms_group_param_c(int arms_id, bool alt);
float get_arms_group_param_sum(int arms_id, bool alt);
float get_arms_group_param_d(bool alt, int arms_id);
float get_arms_group_param_e(bool alt, int arms_id);
bool get_arms_pair_params(int arms_id, float* a, float* b, bool alt);

// Id relations and lists.
int get_arms_follow_up_id(int arms_id);
int get_arms_partner_id(int arms_id);
int get_arms_id_category(int arms_id);
bool arms_in_id_list_a(int arms_id);
bool arms_in_id_list_b(int arms_id);
bool arms_in_id_list_c(int arms_id);
bool arms_in_id_list_d(int arms_id);
bool arms_has_alt_pair_params(int arms_id);
bool arms_is_group58_mode2(int arms_id, int mode);
