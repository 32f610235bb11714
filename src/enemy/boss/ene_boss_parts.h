// The boss's parts (weapon parts and sub-cores on named nodes of the boss model) and the
// part list the rest of the game walks: lookups by key, positions, state tests and the
// group requests the boss update makes when its state changes.
#pragma once
#include <cstdint>
#include <vector>

#include "base/mat.h"

struct BossPartWeapon;
struct SoundRequest;
struct OsoFade;

// A shape bound to a node of a scene object.
struct BossPartRef {
    int32_t shape_kind = 0;   // 1 sphere, 2 cylinder, 3 box
    uint8_t placed = 0;
    uint8_t turned = 0;
    uint32_t object = 0;
    int32_t node = 0;
    float size_x = 0, size_y = 0, size_z = 0;
};
void ene_part_ref_clear(BossPartRef& r);

// flags (bit 0: the field object was seen set by the room)
constexpr uint32_t BOSS_PF_FIELD_SET_SEEN = 1u << 0, BOSS_PF_HELD_CLOSED = 1u << 1, BOSS_PF_GUARDED = 1u << 2,
                   BOSS_PF_SUBCORE = 1u << 3, BOSS_PF_ALWAYS_COLLIDE = 1u << 4, BOSS_PF_HIDDEN = 1u << 5,
                   BOSS_PF_HIDE_CLOSED = 1u << 6;
// state bits (bit 1: the field object is set, its refresh is over)
constexpr uint32_t BOSS_PS_AUTHORITY = 1u << 0, BOSS_PS_FIELD_SET = 1u << 1, BOSS_PS_CLOSE = 1u << 2,
                   BOSS_PS_OPEN = 1u << 3, BOSS_PS_REPAIR = 1u << 4, BOSS_PS_KIND2 = 1u << 5,
                   BOSS_PS_SUBCORE = 1u << 6;

struct BossPart {
    uint32_t object = 0;
    int32_t id = -1;
    uint32_t boss_object = 0;
    int32_t node = 0;
    Vec3 shape_offset{0, 0, 0};
    float radius = 0;
    int32_t motion_state = 1;   // 0 attack, 1 closed, 2 closing, 3 opening, 4 stopped
    BossPartWeapon* weapon = nullptr;
    void* damage_effect = nullptr;
    float start_delay = 0;
    uint32_t flags = 0;
    float prev_hit_ratio = 1.0f;
    int32_t phase = 0;
    float repair_timer = 0, hold_timer = 0;
    SoundRequest* loop_sound = nullptr;
    uint32_t due_time = 0, phase_start = 0;
    uint32_t state_bits = 0;
    int32_t key = -1;
    int32_t kind = 0;
    int32_t index = 0;
    int32_t boss_damage = 0;
    int32_t team = 0;
    int32_t phase_threshold = 0;
    int32_t subcore_need = 0;
    int32_t link = -1;
    int32_t hit_points = 0;
    float refresh_timer = 0;
    // This frame's presentation and the destruction events seen (for the HUD and tests).
    bool collidable = false, shown = false;
    int32_t destructions = 0;
};

// The list owns its parts; creation order is kept and part addresses stay valid.
struct BossPartList {
    std::vector<BossPart*> parts;
};

BossPartList* ene_part_list_create();
void ene_part_list_free(BossPartList* list);
void ene_part_release(BossPart& part);

bool ene_parts_build(BossPartList* list, uint32_t boss_object, int team, uint32_t boss_handle, float hit_divisor,
                     uint32_t subcore_mask);
bool ene_part_add(int index, BossPartList* list, int kind, uint32_t boss_object, int team, uint32_t boss_handle,
                  float hit_divisor, int need);
// The part's field object, created or refreshed (its hit points set back to the part's):
// key kind x 32 + index, the per-hit damage cap of the enemy parameters, and a sub-core's
// fall announcement. -1 while the plant registry refuses.
int ene_part_make_plant(bool authority, BossPart& part);

// Field objects for the parts that have none yet (their hit sphere then owned by it); with
// `share` every part's hit points again with another divisor and its field object set to
// them. Answers the parts still without a field object.
int ene_parts_attach_field_objects(BossPartList* list, float hit_divisor, bool share, bool authority);

BossPart* ene_find_boss(BossPartList* list, int key);
void ene_get_boss(int key, BossPart** out);
BossPart* ene_next_boss_part(BossPartList* list, const BossPart* part);
BossPart* ene_find_part_slot(BossPartList* list, int kind, int index);
int ene_count_lost_subcores(BossPartList* list);

bool ene_part_get_position(const BossPart& part, Vec3& out);
bool ene_part_get_matrix(const BossPart& part, Mat4& out);
bool ene_part_get_center(const BossPart& part, Vec3& out);
bool ene_part_get_base(const BossPart& part, Vec3& out);
bool ene_part_get_aim_point(const BossPart& part, int kind, Vec3& out);
void ene_part_node_transform(const BossPart& part, Vec3* rot, Vec3* pos);

bool ene_part_is_inactive(const BossPart& part);
bool ene_part_is_threat(const BossPart& part);

void ene_parts_request_repair(BossPartList* list, int counter);
void ene_parts_request_open(BossPartList* list, int counter);
void ene_parts_close_all(BossPartList* list);
void ene_parts_set_hidden(BossPartList* list, bool hidden);
void ene_parts_set_placement(BossPartList* list, const OsoFade* fade);   // null: the defaults

// The per-frame cycle (open, close, repair), the motion-state machine, the presentation.
void ene_parts_update(BossPartList* list, bool blocked);
void ene_part_update(BossPart& part, bool blocked);
void ene_part_present(BossPart& part, int team);
void ene_part_motion_step(BossPart& part, float hit_ratio);

// The kind tables (0..5).
int ene_part_threshold(int kind, int index);
int ene_part_link(int kind, int index);
