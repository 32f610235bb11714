// The cockpit HUD: one object per player record, drawn over the battle for the pilot of
// this cabinet (pilot plate, body gauges, prompts, machine panel, direction pointers,
// defeat window, warp and special buttons, escape guidance, looping warning sounds).
// The player code copies a CockpitHudInput into it every frame, then updates and draws
// it. Only an object created for the own, entered player is active. Main thread only.
#pragma once
#include <cstdint>

#include "hud/tgif.h"

struct EmblemInst;
struct SprDraw;

struct CockpitDefeat {
    int32_t killer;         // player index, -1 none
    int32_t defeat_kind;    // 1, 6 killer with weapon; 7 satellite bunker; else no killer
    int32_t defeat_weapon;  // arms id, 1011 none
    int32_t words[5];       // the fourth is -1 after construction
    uint8_t killer_hidden;
    uint8_t spare_byte;
    int32_t spare;
};

struct CockpitHudInput {
    int32_t player, team, state;
    float armor, armor_max, armor_trail;
    float barrier, barrier_max, barrier_trail;
    int32_t lock_word;
    uint32_t lock_mask;
    float boost;
    int32_t overheat;
    int32_t machine_ok, machine_ng, lift_key, catapult_key, bunker_ok, bunker_ng;
    uint8_t giant_weapon;
    int32_t item_target, player_target;
    const char* name_text;
    const char* title_text;
    uint32_t title_colour;
    float position[3], rotation[3];
    int32_t spare_word;
    CockpitDefeat defeat;
    int32_t attacker;
    uint32_t attacker_handle;
    int32_t hit_side;  // 1 right, 2 left, 0 other, 3 no direction
    uint8_t hit;
    int32_t spare_hit;
    uint8_t barrier_hit, other_hit;
    int32_t spare_frame;
    float special_ratio;
    uint8_t special_active, has_special;
    int32_t warp_target, warp_wait, warp_time;
    float barrier_repair;
    int32_t refuge, warp_reset;
    uint32_t flags;
};

// Bits of CockpitHudInput::flags.
enum : uint32_t {
    CKF_OWN = 1u << 0,
    CKF_ENTERED = 1u << 1,
    CKF_REPAIRING = 1u << 3,
    CKF_RECOVERED = 1u << 4,
    CKF_RECOVERED_PLATE = 1u << 5,
    CKF_RECOVERING_6 = 1u << 6,
    CKF_RECOVERING_7 = 1u << 7,
    CKF_HIDE_PROMPT = 1u << 8,
    CKF_HEADSHOT = 1u << 9,
    CKF_HIT = 1u << 11,
    CKF_JAMMING = 1u << 14,
    CKF_WARNING6 = 1u << 15,
    CKF_SLOWED = 1u << 16,
    CKF_STUNNED = 1u << 17,
    CKF_ALERT = 1u << 18,
    CKF_DETECTED = 1u << 19,
    CKF_BOMBARD = 1u << 21,
    CKF_BOUND = 1u << 22,
    CKF_EXPLOSION = 1u << 23,
    CKF_BARRIER = 1u << 24,
    CKF_BARRIER_CHARGING = 1u << 25,
    CKF_BARRIER_REPAIR = 1u << 26,
    CKF_ARMOR_DOWN = 1u << 27,
};

struct MachinePanel {
    int32_t panel_state;  // 0 closed, 1 open
    float seat_points[4][2];
    HudSlot panel_slots[16];
    const char* frame_name;
    int32_t seat_count;
    uint8_t repaired, is_driver, has_shield;
    float life, life_previous, life_trail;
    int32_t trail_hold;
    int32_t vehicle_boost_fade, shield_fade;
    float marker_value;
    int32_t machine_type;
    int32_t name_kind;
    // This frame's readings.
    float boost, shield_ratio, shield_recharge;
    uint8_t shield_up, in_machine, on_marker;
};

struct CockpitHud {
    uint8_t active;
    CockpitHudInput input;
    HudSlot status_slots[24];
    HudSlot prompt_slots[2];
    HudSlot headshot_marker, hit_marker, warp_time_plate;
    HudSlot item_pointer, player_pointer;
    HudSlot defeat_slots[9];
    MachinePanel machine_panel;
    int32_t warp_request;
    HudSlot warp_slots[6];
    float warp_priority;
    int32_t warp_countdown;
    uint8_t warp_accepted, warp_ack, warp_change, warp_refuge;
    int32_t special_state;
    HudSlot special_slots[7];
    float special_priority;
    float special_shown;
    uint8_t special_present, special_pressed, special_cancelled, special_release, special_block;
    HudSlot damage_slots[3];
    AetObj* damage_ring;
    uint8_t damage_ring_shown;
    float damage_ring_angle;
    HudSlot escape_slots[5];
    int32_t escape_target;
    float escape_angle;
    char own_name[128], own_title[128], level_text[128], killer_name[128], killer_title[128], weapon_name[128];
    EmblemInst* own_emblem;
    EmblemInst* killer_emblem;
    int32_t boost_fade, armor_shake, barrier_shake, status_hold, repair_show;
    int32_t warning_sounds[8];  // looping cue handles, -1 none
    uint8_t warning_on[8];
    // This frame's derived values, kept for the draw and for tests.
    float armor_ratio, barrier_ratio;
    int32_t status_kind;  // -1 none
    uint8_t warp_allowed, warp_disabled_plate;
    int32_t warp_wait_count;
    float pointer_angle[2];  // item, player: the turn of the pointer (negated difference)
    // The touch regions of the warp button ("t_jump") and the special button ("region").
    struct TouchRegion* warp_touch;
    struct TouchRegion* special_touch;
};


void cockpit_input_construct(CockpitHudInput* in);
void cockpit_input_copy(CockpitHudInput* dst, const CockpitHudInput* src);
CockpitHud* hud_create(const CockpitHudInput* initial, CockpitHud** out);
void cockpit_hud_construct(CockpitHud* h);
void cockpit_hud_setup(CockpitHud* h);
void cockpit_hud_update(CockpitHud* h);
void cockpit_hud_draw(CockpitHud* h);
void cockpit_hud_teardown(CockpitHud* h);
void cockpit_hud_destruct(CockpitHud* h);
// Teardown, destruct, free and clear the pointer.
void hud_destroy(CockpitHud** h);

bool cockpit_hud_warp_requested(CockpitHud* const* h);
void cockpit_hud_ack_warp(CockpitHud* const* h);
bool cockpit_hud_warp_change_requested(CockpitHud* const* h);
bool cockpit_hud_special_pressed(CockpitHud* const* h);
bool cockpit_hud_special_cancelled(CockpitHud* const* h);
bool cockpit_hud_special_release(CockpitHud* const* h);
void cockpit_hud_special_block(CockpitHud* const* h);
bool cockpit_hud_special_armed(CockpitHud* const* h);

// Pieces (each set up, updated and drawn by the object in its fixed order).
void cockpit_plate_setup(CockpitHud* h);
void cockpit_body_update(CockpitHud* h);
void cockpit_plate_draw(CockpitHud* h);
void cockpit_plate_release(CockpitHud* h);
// Node callbacks of the plate (and the defeat window): the user value is the player id.
bool cockpit_draw_class_icon(SprDraw* sprite, uintptr_t player);
bool cockpit_draw_rank_icon(SprDraw* sprite, uintptr_t player);
bool cockpit_draw_ribbons(SprDraw* sprite, uintptr_t player);
bool cockpit_draw_class_ribbons(SprDraw* sprite, uintptr_t player);
// The pilot's avatar at the node, 64 pixels wide before the node's scale (nothing while the
// pool holds none); -2 or -3 name this cabinet's pilot.
bool cockpit_draw_avatar(SprDraw* sprite, uintptr_t player);
// The defeat window's: the killer's rank icon (user: the rank), the bunker's icon, and the
// weapon's icon and stars (user: the arms id).
bool cockpit_draw_defeat_rank(SprDraw* sprite, uintptr_t rank);
bool cockpit_draw_special_weapon_icon(SprDraw* sprite, uintptr_t);
bool cockpit_draw_weapon_icon(SprDraw* sprite, uintptr_t arms);
bool cockpit_draw_weapon_stars(SprDraw* sprite, uintptr_t arms);
// The gauge ratio: value / maximum, 0 for a maximum of 0 or less, raised to 0.01 when
// above 0 and at most 0.01.
float cockpit_gauge_ratio(float value, float maximum);
void cockpit_prompt_setup(CockpitHud* h);
void cockpit_prompt_update(CockpitHud* h);
void cockpit_prompt_draw(CockpitHud* h);
void cockpit_prompt_release(CockpitHud* h);
// The prompt's kind (-1 none), its "ng" flag and the bunker reason of this frame's input.
int cockpit_prompt_kind(const CockpitHudInput& in, bool* ng, int* reason);
void cockpit_panel_setup(CockpitHud* h);
void cockpit_panel_update(CockpitHud* h);
void cockpit_panel_draw(CockpitHud* h);
void cockpit_panel_release(CockpitHud* h);
void cockpit_damage_setup(CockpitHud* h);
void cockpit_damage_update(CockpitHud* h);
void cockpit_damage_draw(CockpitHud* h);
void cockpit_damage_release(CockpitHud* h);
void cockpit_item_pointer_setup(CockpitHud* h);
void cockpit_item_pointer_update(CockpitHud* h);
void cockpit_player_pointer_setup(CockpitHud* h);
void cockpit_player_pointer_update(CockpitHud* h);
// The heading difference to a target, wrapped into [-pi, pi].
float cockpit_heading_difference(const float position[3], float heading, const Vec3& target);
void cockpit_defeat_setup(CockpitHud* h);
void cockpit_defeat_update(CockpitHud* h);
void cockpit_warp_setup(CockpitHud* h);
void cockpit_warp_update(CockpitHud* h);
void cockpit_warp_draw(CockpitHud* h);
void cockpit_special_setup(CockpitHud* h);
void cockpit_special_update(CockpitHud* h);
void cockpit_escape_setup(CockpitHud* h);
void cockpit_escape_update(CockpitHud* h);
// The co-operative escape area the own robot stands in (1 and above; 0 none) with its four
// points and the areas they belong to, posted by the enemy side each frame.
void cockpit_escape_post(int area, const Vec3 points[4], const int point_areas[4]);
float cockpit_hud_opacity();
// Draws the slots that have their draw bit with exactly this opacity (clamped to 0..1).
void cockpit_slots_draw(HudSlot* slots, int n, float alpha);
