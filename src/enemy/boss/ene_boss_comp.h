// The boss's component blocks: lethal areas, core, threat table, vital object, part
// weapons, main gun, aimed arms, mortar and launcher, with the damage intake and the
// attack requests that drive them. The boss record owns one `BossComponents`.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "base/mat.h"
#include "enemy/boss/ene_boss_parts.h"

struct BossRecord;
struct SoundRequest;

// ---- lethal areas ----

struct BossAreaShape {
    BossPartRef ref;
    Mat4 world{};
    Mat4 inverse{};
};
void ene_area_shape_clear(BossAreaShape& s);

// The main gun's strike arc; lethal areas carry a copy.
struct BossBeam {
    int32_t enabled = 0;
    Vec3 a{0, 0, 0};        // the target point (the edge of the opposing core)
    float distance = 1.0f;  // horizontal, from B to the core's centre
    Mat4 matrix{};
    Vec3 b{0, 0, 0};        // the start at the gun's turret node
    float apex = 0;
};

constexpr uint32_t BOSS_AF_LETHAL = 1u << 0, BOSS_AF_ACTIVATION = 1u << 1, BOSS_AF_WARNING = 1u << 2;
constexpr int BOSS_AREA_SHAPES = 20;
constexpr float BOSS_LETHAL_DAMAGE = 50000.0f;

struct BossArea {
    int32_t kind = 1;   // 0 body contact, 1 ray, 2 sphere, 3 extra shapes only
    uint32_t activation = 0, end = 0, start = 0;
    Mat4 matrix{};
    uint32_t object = 0;
    int32_t node = 0;
    int32_t owner = -1;
    int32_t team = -1;
    int32_t core_damage = 0;
    BossBeam arc;
    int32_t shape_count = 0;
    BossAreaShape shapes[BOSS_AREA_SHAPES];
    uint32_t flags = 0;
};

// Areas are owned by the list; their addresses stay valid while they live.
struct BossAreaList {
    std::vector<std::unique_ptr<BossArea>> areas;
};

struct BossDamageInfo {
    int32_t attacker = 0, cause = 0, source = 0;
    uint8_t byte0 = 0;
    int32_t word0 = 0, word1 = 0;
    int32_t owner = 0;
    int32_t word2 = 0;
    uint8_t byte1 = 0;
    uint8_t flag = 0;
    int32_t word3 = 0;
};

// What the boss effect receives from the components this frame (the effect draws it).
struct BossEffectState {
    uint32_t flags = 0;
    Mat4 target{};
    int32_t countdown[2] = {0, 0};
    Vec3 arc_point{0, 0, 0};
    float fan_angle = 0;
    float vital = 0;
    bool present = false;   // an effect exists (writes are kept only then)
};

void ene_area_init(BossArea& a);
void ene_area_start(int kind, BossArea& a, uint32_t object, int node, int32_t owner, uint32_t start, float span);
bool ene_area_add_shape(const BossPartRef& ref, BossArea& a);
bool ene_area_update(BossArea& a, bool authority, BossEffectState* effect);
void ene_areas_update(BossAreaList* list, bool authority, BossEffectState* effect);
void ene_areas_draw(BossAreaList* list);
BossArea* ene_first_boss_area(BossAreaList* list);
BossArea* ene_next_boss(BossAreaList* list, const BossArea* a);
float ene_boss_area_damage(const BossArea& a, const Vec3& p, float radius);
BossDamageInfo& ene_area_damage_info(const BossArea& a, BossDamageInfo& out);
void ene_damage_info_init(BossDamageInfo& out, int32_t attacker, int32_t cause, int32_t source, int32_t owner,
                          uint8_t flag);
void ene_area_shape_update(BossAreaShape& s);
bool ene_area_shape_contains(const BossAreaShape& s, const Vec3& p, float margin);
void ene_area_core_hit_point(Mat4& out, const BossArea& a);
// The strike's arc point at a fraction (0 at B, 1 at A).
void ene_arc_point(const BossBeam& r, Vec3& out, float f);

// ---- core, threat table, vital object ----

constexpr uint32_t BOSS_CORE_HANDLE = 0xB0000003u;

struct BossCore {
    uint32_t handle = 0xFFFFFFFFu;
    uint32_t object = 0;
    uint32_t boss_object = 0;
    int32_t node = 0;
    float radius = 0;
    int32_t effect = 0;   // the core effect is drawn by the effect system; 0 none
    SoundRequest* loop_sound = nullptr;
    bool registered = false;
    bool has_pos_override = false;   // tests and models without the core node
    Vec3 pos_override{0, 0, 0};
};

struct BossThreatTable {
    float threat[24] = {};
    float jitter[24] = {};
    Vec3 boss_pos{0, 0, 0};
};

struct BossVitalObject {
    uint32_t object = 0;
    float speed = 0;
};

void ene_core_setup(BossCore& c, uint32_t boss_object, int boss_kind);
void ene_core_update(BossCore& c);
// The core effect: the core life ratio as its level, shown unless the boss is hidden. The
// body and "EFC_BOTTOM" points and the boss effect's material are not in the effect
// services yet.
void ene_bottom_effect_update(BossCore& c, float ratio, bool hidden);
void ene_core_register(BossCore& c, int team);
void ene_core_release(BossCore& c);
bool ene_core_node_transform(const BossCore& c, Vec3* rot, Vec3* pos);
bool ene_core_is_hidden(const BossCore& c);
void ene_boss_threat_update(BossThreatTable& t, int boss_team, const Vec3& boss_pos);
void ene_boss_add_threat(uint32_t object_id, int player, BossThreatTable& t, float amount);
void ene_vital_object_setup(BossVitalObject& v, int boss_kind);
void ene_vital_object_update(BossVitalObject& v, float target, const Mat4& m, BossEffectState* effect);

// ---- weapons ----

struct ArmsUnit;

// A target's position: players 0..23 from the player records (their aim point with `aim`
// when the robot gives one), other objects through their handles.
bool ene_boss_target_pos(uint32_t handle, Vec3& out, bool aim = false);

struct BossPartWeapon {
    ArmsUnit* arms = nullptr;
    int32_t team = -1;
    float range = 0;
    float cone = 0;
    float countdown = 0;
    uint8_t latch = 0;
    float interval = 0;
    SoundRequest* turn_sound = nullptr;
    int32_t id = -1;
    uint32_t flags = 0;   // bit 1 aim point, bit 2 turret, bit 3 turning this frame
    int32_t arms_id = 0;
    Vec3 turret_forward{0, 0, -1};   // the turret's aim when it has no scene node
};
constexpr uint32_t BOSS_WF_AIM = 1u << 1, BOSS_WF_TURRET = 1u << 2, BOSS_WF_TURNING = 1u << 3;

struct EneTargetCandidate {
    int32_t id = -1;
    float value = 0;
};
void ene_target_candidate_init(EneTargetCandidate& c);

void ene_part_weapon_init(BossPartWeapon& w, int part_key, uint32_t part_object, int team, int kind,
                          uint32_t boss_handle);
void ene_part_weapon_free(BossPart& part);
void ene_part_weapon_step(BossPart& part, bool authority, bool blocked);
void ene_weapon_fire(BossPartWeapon& w, uint32_t part_object, bool authority);
// The firing frame of a part: where it aims from and its forward (the part object's node
// 0, or its "TURRET" node for a turret). Set for parts without a scene object by tests.
struct BossWeaponFrame {
    Vec3 ref{0, 0, 0};
    Vec3 forward{0, 0, -1};
    Vec3 muzzle{0, 0, 0};
};
int ene_weapon_pick_targets(BossPartWeapon& w, int32_t* out, int max_count, const BossWeaponFrame& frame,
                            const BossThreatTable* threat);
int ene_weapon_filter_visible(int32_t* ids, const BossWeaponFrame& frame, const BossPartWeapon& w, int count);
bool ene_turret_aim(const Vec3& point, BossPartWeapon& w, BossWeaponFrame& frame);
void ene_weapon_turn_sound(uint32_t part_object, BossPartWeapon& w);
float ene_level_interval_factor(int level);

struct BossMainGun {
    uint32_t object = 0;
    uint32_t strike_end = 0;
    uint8_t strike = 0;
    uint32_t cue_time = 0;
    int32_t gun_node = 0, muzzle_node = 0, turret_node = 0;
    int32_t boss_kind = 0;
    BossBeam beam;
    uint8_t walker = 0;
    uint8_t charging = 0;
    SoundRequest* charge_sound = nullptr;
    int32_t motion_state = 0;
    uint8_t attack_mode = 0;
    bool beam_on = false;
};
void ene_main_gun_init(BossMainGun& g);
void ene_main_gun_setup(int boss_kind, BossMainGun& g);
void ene_main_gun_update(BossMainGun& g, const Mat4& m, int boss_state);
void ene_main_gun_motion(BossMainGun& g, int boss_state);
void ene_beam_aim(BossBeam& r);

struct BossAimedArms {
    ArmsUnit* aimed = nullptr;
    ArmsUnit* point = nullptr;
    uint32_t boss_object = 0;
    float countdown = 0;
    float base_interval = 0;
    float setup_interval = 0;
    int32_t team = -1;
};
void ene_aimed_arms_setup(uint32_t boss_object, BossAimedArms& a, uint32_t boss_handle, int owner, int team);
// The winner of the aimed gun's search (-1 none): fighting hostile players 160..1000 away.
int ene_aimed_arms_pick(const BossAimedArms& a, const Vec3& origin, const BossThreatTable& t);
void ene_aimed_arms_update(BossAimedArms& a, bool authority, bool run, BossThreatTable& t);
void ene_aimed_arms_fire_at(BossAimedArms& a, const Vec3& point);
void ene_aimed_arms_free(BossAimedArms& a);

constexpr int BOSS_MORTAR_SLOTS = 18;
struct BossMortarShot {
    uint32_t due = 0;
    Vec3 point{0, 0, 0};
};
struct BossMortar {
    ArmsUnit* arms = nullptr;
    int32_t pattern = 0;
    uint32_t boss_object = 0;
    int32_t muzzle_node = 0;
    uint32_t salvo_time = 0;
    int32_t mode = 0, last_mode = 0, pending_mode = 0;
    float countdown = 0;
    uint8_t direction = 0;
    BossMortarShot shots[BOSS_MORTAR_SLOTS];
    bool has_muzzle_override = false;   // tests and models without "DMZL01"
    Mat4 muzzle_override{};
};
void ene_mortar_init(BossMortar& m);
void ene_mortar_setup(BossMortar& m, int pattern, uint32_t boss_handle, int owner, uint32_t boss_object);
void ene_mortar_update(BossMortar& m, bool authority, BossEffectState* effect, bool automatic);
void ene_mortar_plan_rings(BossMortar& m, const Vec3& muzzle, uint32_t time, const Vec3& forward);
void ene_mortar_plan_spread(const Vec3& forward, const Vec3& muzzle, BossMortar& m, uint32_t time);
int ene_weighted_pick(const float* weights, int count);

struct BossLauncher {
    ArmsUnit* arms = nullptr;
    uint8_t effect_state[4] = {5, 1, 0, 0};
    int32_t zero[2] = {0, 0};
    uint32_t boss_object = 0;
    int32_t muzzle_node = 0;
    int32_t team = -1;
    int32_t boss_handle = -1;
    int32_t phase_threshold = 0;
    float charge = 0;
    int32_t effect_level = 0;
};
void ene_launcher_init(BossLauncher& l);
void ene_launcher_setup(uint32_t boss_object, uint32_t boss_handle, BossLauncher& l, int owner, int team);
void ene_launcher_update(BossLauncher& l, bool authority, bool allowed, BossThreatTable& t);
void ene_launcher_muzzle_effect(int level, BossLauncher& l, int key, uint8_t flag);

// ---- the record's blocks ----

struct BossComponents {
    BossAreaList areas;
    BossCore core;
    BossMainGun gun;
    BossMortar mortar;
    BossAimedArms aimed;
    BossLauncher launcher;
    BossVitalObject vital;
    BossThreatTable threat;
    BossEffectState effect;
};
BossComponents* ene_boss_components();   // null without a boss
inline uint32_t ene_boss_effect_flags(const BossComponents& c) { return c.effect.flags; }

// ---- damage, threat and attack requests ----

bool ene_boss_add_hate(int player, float amount, int core_flag, bool tally);
bool ene_boss_damage_core(BossRecord& b, int player, float amount, int core_flag, bool tally);
bool ene_boss_add_hate_only(int player, int part_id, float amount);
// Threat from an arms hit on a part: the arms damage for the part's target kind × factor
// (false for an id that is neither a part of this boss nor an enemy object).
bool ene_boss_add_hate_arms(uint8_t flag, int player, int part_id, int arms_id, float factor);
// The arms target kind of a part id (a part: field object of plant kind 6; a hopper: an
// enemy object); -1 unknown.
int ene_boss_part_target_kind(int part_id);
// Shock waves and timed damage on a part (each cabinet damages for its own players and
// counts everyone's threat).
void ene_part_hit_by_blasts(BossPart& p);
void ene_part_blasts_at(BossPart& p, const Vec3& centre);   // the part's centre given
void ene_part_hit_by_timed(BossPart& p);
// Burning markers (kind 9) in reach of a part: threat for every deployer, the field object's
// damage for deployers simulated here, and the marker told of the hit.
void ene_part_hit_by_markers(BossPart& p);
void ene_part_markers_at(BossPart& p, const Vec3& centre);
// The explosive arms' bullets (arms groups 28, 65, 80, 98 of the bullet kinds 1, 3, 7 and 11)
// that meet a sphere this frame: `hit` gets each with its owner (-1 none), arms and base
// amount (a first touch the arms value over the frame tick, a lasting one its range a second).
struct ExplosiveHit {
    int owner = -1, arms = 0;
    bool alt = false;
    float base = 0, tick = 1;
};
void ene_boss_explosive_hits(int team, const Vec3& centre, float radius, uint32_t key,
                             void (*hit)(void* user, const ExplosiveHit& h), void* user);
// Continuous bullets (beams, sprays) on a part.
void ene_part_hit_by_bullets(BossPart& p);
void ene_part_bullets_at(BossPart& p, const Vec3& centre);
bool ene_boss_on_hit(uint32_t target, float amount, int player, uint32_t attacker, bool tally);
bool ene_boss_damage_vital(BossRecord& b, int player, float amount, bool keep_alive);
bool ene_boss_scaled_part_damage(float amount, int player);
bool ene_boss_subcore_lost(BossRecord& b, int player);
float ene_boss_damage_tally(int player);
void ene_boss_damage_markers(BossRecord& b);
// The core's shock-wave intake (states 4 and 5): a wave of an owner simulated here that
// reaches the core deals its strength there times its power, once per wave.
void ene_boss_hit_by_shockwaves(BossRecord& b);
// Explosive bullets on the core (states 4 and 5): each hit deals its arms damage against the
// core's target kind, through the threat and core damage rule.
void ene_boss_hit_by_explosions(BossRecord& b);
// Timed damage on the core (states 4 and 5): the continuing entries of the core's timed
// list deal their arms damage for the frame, through the threat and core damage rule.
void ene_boss_hit_by_timed(BossRecord& b);
// A foot landing: the impact effect, sound and shock wave of arms 552 at the point, owned by
// the boss side (-5/-6), which never hurts the boss itself.
void ene_boss_impact_at(const Vec3& point, const BossRecord& b);
// The launcher's fire event (the arms units give none yet): its muzzle effect level.
void ene_boss_arms_event(int level, int key, uint8_t flag);
void ene_boss_add_efx02_area(BossRecord& b);
void ene_boss_add_lethal_area(BossRecord& b, const BossPartRef& ref, int32_t owner, float value);
void ene_boss_collect_areas(BossRecord& b);
void ene_boss_add_gun_area(BossRecord& b, uint32_t time, float value, bool special);
void ene_boss_set_mortar_time(BossRecord& b, uint32_t time);
void ene_boss_schedule_subcores(BossRecord& b, uint32_t time);
void ene_boss_start_strike();
void ene_boss_pick_barrage_point(BossRecord& b);
const BossBeam* ene_boss_active_beam();
