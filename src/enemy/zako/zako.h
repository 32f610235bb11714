// Zako units: the small drones of a co-operative battle, at most 30, held by value in one
// list. Each unit has one owner cabinet that runs its mind and body; the others follow
// its forms. This header gives the unit record, the list, the movement body and the path
// follower over the bots' navigation mesh.
#pragma once
#include <cstdint>
#include <list>
#include <vector>

#include "base/mat.h"
#include "bot/navi/navi.h"
#include "enemy/ene_data.h"
#include "base/enemy_id_fields.h"
#include "enemy/zako/zako_mind.h"

class BotNavi;
struct SoundRequest;
class AbstractNetForm;
class NetForm_EneZako;
class NetForm_EneNotify;

constexpr int ZAKO_MAX = 30;
constexpr float ZAKO_NO_HEADROOM = 3.4028235e38f;

// body flags
constexpr uint32_t ZAKO_B_GROUND = 1u << 0;
constexpr uint32_t ZAKO_B_FOUND = 1u << 1;
constexpr uint32_t ZAKO_B_KNOCK = 1u << 2;
constexpr uint32_t ZAKO_B_DEAD = 1u << 3;
constexpr uint32_t ZAKO_B_WALKABLE = 1u << 4;
constexpr uint32_t ZAKO_B_CONTACT = 1u << 5;
constexpr uint32_t ZAKO_B_CONTACT_NEW = 1u << 6;
constexpr uint32_t ZAKO_B_SLOW_B = 1u << 7;
constexpr uint32_t ZAKO_B_SLOW_A = 1u << 8;
constexpr uint32_t ZAKO_B_DISABLED = 1u << 9;
constexpr uint32_t ZAKO_B_LIMITED = 1u << 10;

struct ZakoBody {
    Vec3 pos{0, 0, 0}, prev_pos{0, 0, 0};
    Vec3 angles{0, 0, 0}, turret{0, 0, 0};
    Vec3 vel{0, 0, 0}, tilt{0, 0, 0};
    Mat4 tilt_matrix{};
    float vspeed = 0;
    Vec3 command{0, 0, 0}, prev_command{0, 0, 0};
    float ramp = 0;
    Vec3 dash_dir{0, 0, 0};
    float dash_timer = 0, jump_timer = 0, refill_timer = 0, tilt_timer = 0;
    int32_t dashes_max = 5, dashes_left = 5;
    Vec3 contact_normal{0, 0, 0};
    uint8_t walking = 0;
    uint32_t flags = 0;
    Vec3 ground_normal{0, 1, 0}, ground_point{0, 0, 0};
    int32_t ground_surface = 0;
    int32_t upper_surface = 0;      // id of the first field surface straight above (0 none)
    uint32_t upper_material = 0;    // its material bits (0x20 and 0x20000 liquids, 0x40000 lethal)
    int32_t upper_kind = 0;         // its surface kind
    float upper_height = 0;
    int32_t blend_frames = 0;
    Vec3 blend_angles{0, 0, 0}, blend_turret{0, 0, 0};
    EnemyId owner = ENEMY_ID_NONE;
    Vec3 sphere_offset{0, 1.4f, 0};
    float sphere_radius = 1.2f;
    Vec3 stuck_anchor{0, 0, 0};
    int32_t stuck_frames = 0;
    float speed_b = 1.0f, speed_a = 1.0f;
    Vec3 drift{0, 0, 0};
};

struct ZakoPath {
    BotNavi* navi = nullptr;
    BotNaviRoute route;
    Vec3 goal{0, 0, 0};
    float goal_radius = 7.0f;
    int32_t index = 0;
    Vec3 cell_point{0, 0, 0};
    uint8_t pending = 0, has_goal = 0, request = 0;
    std::vector<float> headroom;
    int32_t measured = 0;
    float height_offset = 0;
};

struct ZakoUnit {
    ZakoPath path;
    float hover_now = 0, hover_kind = 0;
    float headroom = ZAKO_NO_HEADROOM;
    ZakoBody body;
    int32_t team = 0;
    int32_t owner_player = -10;
    float damage = 0, delayed = 0;
    int32_t delay_count = 0;   // ticks until delayed damage goes out
    int32_t attacker = -1, attacker_word = -1, killer = -1;
    EnemyId id = ENEMY_ID_NONE;
    EneGroupMember member;
    uint32_t flags = 0;    // bit 0 local, 1 a form waits, 2 retire, 3 appearance phase
    uint32_t status = 0;
    int32_t send_countdown = 0;
    Vec3 hit_centre{0, 1.4f, 0};
    float hit_radius = 1.3f;
    int32_t conquest = -1, conquest_sent = -1;
    int32_t sender = -1;
    int32_t state = 0;
    float state_timer = 0;
    float hp = 0, hp_max = 0;
    int32_t sense_wait = 0;
    int32_t kind = 0;
    // Life cycle and presentation.
    int32_t visual_state = 0;
    float visual_time = 0, visual_duration = 0;
    float stun = 0, disable = 0, third = 0, slow_a = 0, slow_b = 0;
    float factor_a = 1.0f, factor_b = 1.0f;
    float charge = 0, charge_prev = 0;
    uint32_t slowing_now = 0, slowing_prev = 0;
    int32_t disabled_frames = 0;
    float knock_timer = 0, wander = 0;
    int32_t last_attacker = -1;
    uint32_t effect = 0;          // the unit effect (effect reference; 0 none)
    uint32_t model = 0;           // scene-object instance (0 none)
    uint32_t damage_effect = 0;   // the damage effect on the model (0 none)
    int32_t damage_mode = 1;      // 0 destroyed, 1 active, 2 frozen
    uint32_t damage_events = 0;   // bits kept for the damage effect (0x400 the blast)
    Vec3 lean{0, 0, 0};           // the "MOTION" node's last rotation
    float unheard = 0;            // remote: frames without any state form while waiting
    bool kill_seen = false;       // the kill answer was taken
    bool hit_logged = false;      // its first player's hit is in the log
    bool priorities_changed = false;   // targets players 1, items 3, cores 2 (the mind reads it)
    // Mind and weapon.
    ZakoTarget mind;
    ArmsUnit* arms = nullptr;
    int32_t arms_id = 0;
    uint32_t area_object = 0;
    int32_t open_state = 0;    // 0 closed, 1 opening, 2 open, 3 closing
    float area_radius = 0;
    float probe_timer = 0, lift_timer = 0;
    uint8_t area_started = 0;  // the area object has finished its "start" motion
    // Held sound loops: movement, fire held, the area weapon's.
    SoundRequest* move_loop = nullptr;
    SoundRequest* fire_loop = nullptr;
    SoundRequest* area_loop = nullptr;
    // The last state form received (applied in the next update).
    struct {
        Vec3 pos{0, 0, 0};
        float rot[2] = {0, 0};
        float vital = 0;
        uint32_t flag = 0;
        int32_t conquest = -1;
    } form;
};

// Unit flag bits.
constexpr uint32_t ZAKO_F_LOCAL = 1u << 0;
constexpr uint32_t ZAKO_F_FORM = 1u << 1;
constexpr uint32_t ZAKO_F_RETIRE = 1u << 2;
constexpr uint32_t ZAKO_F_PHASE = 1u << 3;
// Status bits.
constexpr uint32_t ZAKO_S_FIRING = 1u << 0;
constexpr uint32_t ZAKO_S_STUN = 1u << 1;
constexpr uint32_t ZAKO_S_HOLD = 1u << 2;
constexpr uint32_t ZAKO_S_THIRD = 1u << 3;
constexpr uint32_t ZAKO_S_SLOW_A = 1u << 4;
constexpr uint32_t ZAKO_S_SLOW_B = 1u << 5;
constexpr uint32_t ZAKO_S_DASH = 1u << 6;
constexpr uint32_t ZAKO_S_JUMP = 1u << 7;
constexpr uint32_t ZAKO_S_KILLED = 1u << 8;
// The previous frame's dash, jump and dead flags (for the sounds' edges).
constexpr uint32_t ZAKO_S_WAS_DASH = 1u << 9, ZAKO_S_WAS_JUMP = 1u << 10, ZAKO_S_WAS_DEAD = 1u << 11;
constexpr uint32_t ZAKO_S_BLAST = 1u << 16;
// A remote copy that hears no state form for this long is dropped (frames).
constexpr float ZAKO_UNHEARD_LIMIT = 60.0f * 30.0f;

// A collision body near a unit: its centre, owner (the unit's id for a zako), category
// (bits 15..17 of its flags) and facing.
struct ZakoNearBody {
    Vec3 centre{0, 0, 0};
    uint32_t owner = 0xFFFFFFFFu;
    int32_t category = 0;
    Vec3 facing{0, 0, 1};
};
constexpr int ZAKO_NEAR_MAX = 16;

// The field under and over a unit, and the bodies about it (field collision and the
// collision world). The first surface below a point within `depth` (hit point, normal and
// surface id; false none).
bool zako_ground(const Vec3& from, float depth, Vec3& point, Vec3& normal, int32_t& surface);
// The first field surface straight above a point, lethal surfaces included: its id (non-zero),
// material bits, surface kind and height (false: nothing above).
bool zako_surface_above(const Vec3& from, int32_t& surface, uint32_t& material, int32_t& kind, float& height);
// The collision bodies in play overlapping a cylinder (horizontal reach, half height) about
// a centre, the body owned by `skip` left out: up to `max` written, their count answered.
int zako_bodies_near(const Vec3& centre, float reach, float half_height, uint32_t skip, ZakoNearBody* out, int max);
// Friendly fire of the battle's rule.
bool zako_friendly_fire();

struct ZakoList {
    std::list<ZakoUnit> units;
    BotNavi* navi = nullptr;   // owned
    int32_t navi_users = 0;
    int32_t send_countdown = 0;
};

ZakoList* zako_list();
void zako_list_create();
void zako_list_destroy();
void zako_list_update(ZakoList& list);
bool zako_spawn(ZakoList* list, EnemyId id, int team, bool local);
ZakoUnit* ene_find_zako(ZakoList* list, EnemyId id);
ZakoUnit* ene_zako_at(ZakoList* list, int n);
BotNavi* zako_take_navi();
void zako_drop_navi(ZakoPath& path);
// One unit's frame (movement and life; the mind is the sensing step's).
void zako_unit_update(ZakoUnit& u, int send_countdown);

// Body.
void zako_body_init(ZakoBody& b, EnemyId owner, bool walking);
void zako_body_reset(ZakoBody& b);
void zako_body_move(ZakoBody& b, bool local, float step);
// The sideways push out of the bodies about the predicted centre (pushes divided by the
// step); other units push only on the owner, the larger id yielding.
Vec3 zako_body_separate(const ZakoBody& b, const Vec3& disp, float step, bool local);
void zako_body_step(ZakoBody& b);
void zako_body_set_command(const Vec3& dir, ZakoBody& b, float speed, bool add);
bool zako_body_dash(ZakoBody& b, const Vec3& dir);
bool zako_body_jump(ZakoBody& b, bool short_jump);
float zako_body_speed_ramp(ZakoBody& b, const Vec3& wanted, float step);
void zako_body_blend_to(const Vec3& angles, ZakoBody& b, const Vec3& turret);
Vec3 zako_body_facing(const ZakoBody& b);

// Path following.
void zako_path_set_goal(ZakoPath& p, const Vec3& point, bool request);
void zako_path_step(const Vec3& point, ZakoPath& p, const Vec3& aim);
bool zako_path_next_point(const ZakoPath& p, Vec3& out);
bool zako_path_arrived(const ZakoPath& p, const Vec3& point);
void zako_path_drop(ZakoPath& p);
void zako_mark_danger(ZakoPath& p, const Vec3& point);
// The centre of the navigation cell under a point (false: none).
bool zako_navi_point(ZakoPath& p, const Vec3& point, Vec3& out);

// Life cycle (zako_life.cpp).
void zako_update(ZakoUnit& u, int send_countdown);
void zako_set_visual_state(ZakoUnit& u, int state, float duration);
void zako_reset_for_respawn(ZakoUnit& u);
// Ends what the unit holds outside the list (its effect); the list calls it at removal.
void zako_unit_gone(ZakoUnit& u);
// The unit's model (instance, collision spheres, damage and unit effects); skipped when it
// has one. The object id of the unit's kind (0 none).
void zako_create_visual(ZakoUnit& u);
uint32_t zako_model_object_id(const ZakoUnit& u);
// The model's matrix: turned and leaned about the point 1.0 above the body position.
void zako_model_matrix(const ZakoBody& b, Mat4& out);
// The lean of the "MOTION" node from the node's world matrix and the previous position.
Vec3 zako_lean_angles(const Mat4& node, const Vec3& prev_pos, bool walking, int disabled_frames);
// The weapon's node callbacks by the unit's id: the world matrix of preset node `index`
// (taken round the model's count) of preset table `table` (0 muzzles, 2 the weapon's root);
// false without the unit, its model or such nodes.
bool zako_weapon_node(int table, uint32_t unit_id, uint8_t index, Mat4* out);
// The unit's target-info entry for this frame (kind 13 of the battle HUD).
void zako_update_target_info(ZakoUnit& u);
// The unit's sounds for this frame (held loops and edge cues); none during a cut-scene.
void zako_update_sounds(ZakoUnit& u);
// The idle check of a local active unit: far from the boss while heading for its core.
void zako_idle_check(ZakoUnit& u, float step);

// Forms and damage (zako_forms.cpp). Forms reach the zako list through the enemy
// manager's dispatch; zako_receive_form takes kinds 115 and 116 only.
bool zako_receive_form(const AbstractNetForm* form);
bool zako_add_damage(int attacker, ZakoUnit& u, float damage, int word, bool delayed);
void zako_send_damage(ZakoUnit& u);
void zako_fill_form(const ZakoUnit& u, NetForm_EneZako& f);
void zako_send_form(ZakoUnit& u);
int zako_apply_form(ZakoUnit& u);
bool zako_item_effect(int player, EnemyId id, int item_kind, int arms_id, int extra);
// The charge weapon's blast when the kill answer names the unit itself (every cabinet): an
// impact and the arms' cue at the unit, and a shock wave of the owner; status bit 16 always.
void zako_blast(ZakoUnit& u);
// A received hit of a shot fired by a unit another cabinet owns: its impact and cue at the
// hit point (direction from the shot's velocity); false for a local or unknown shooter or
// values that are not sound.
bool zako_shot_hit_effect(EnemyId shooter, int arms_id, const Vec3& pos, const Vec3& dir, float time);
bool zako_report(EnemyId id);

// Queries the hit routing uses.
bool zako_get_velocity(EnemyId id, Vec3& out);
bool zako_get_node_matrix(EnemyId id, Mat4& out);
bool zako_damage(int shooter, EnemyId id, float damage, int value, int part);

// Frame damage and hit status effects (zako_hits.cpp). The target kind of a zako for arms
// damage; the status effect of an arms hit on a local, fully shown unit; the shock waves
// and timed damage of a unit in state 2 (only what this cabinet's players cause).
int zako_target_kind();
void zako_apply_hit_effect(ZakoUnit& u, int attacker, int arms_id, bool alt, float factor);
void zako_take_frame_damage(ZakoUnit& u);
// The liquid over a local unit: a lethal surface (material bit 0x40000) kills it, 0x20000
// wears 0.3 and 0x20 0.1 of its maximum a second (surface kind 19 neither), delayed.
void zako_take_liquid_damage(ZakoUnit& u);
// Items of the players in `here` (a bit per player), armed and hostile to the unit (or with
// friendly fire): mines and blasts hit it through the item's own hit, fields (kind 8) give
// their arms' status effect.
void zako_take_item_hits(ZakoUnit& u, uint32_t here);

// Queries other subsystems use (zako_query.cpp).
bool zako_is_alive(const ZakoUnit* u);
bool zako_is_present(const ZakoUnit* u);
const char* zako_get_name(const ZakoUnit* u);
bool zako_get_aim_pos(Vec3* out, int part, const ZakoUnit* u);
bool zako_area_covers(const ZakoUnit& u, const Vec3& centre, float radius, int arms_category);
// Each angle into -pi..pi.
void angles_wrap(Vec3& out, const Vec3& in);
