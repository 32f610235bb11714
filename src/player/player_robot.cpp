// A player's robot: the robot model built from its customise parts, its arms unit with
// the weapons' part models, and the movement controller, made at the player's entry and
// freed with the record; each frame the controller runs on the player's controls, the
// weapon fires on the fire button and the model follows the controller.
#include <cmath>
#include <limits>
#include <new>

#include "arms/arms.h"
#include "arms/armstable.h"
#include "player/player_mend.h"
#include "base/log.h"
#include "base/log_levels.h"
#include "base/objhandle.h"
#include "core/battlesetup.h"
#include "core/gamerule.h"
#include "effect/efc_rob.h"
#include "enemy/ene_record.h"
#include "field/item.h"
#include "model/robmodel.h"
#include "movectrl/robctrl.h"
#include "movectrl/robholder.h"
#include "movectrl/robmove.h"
#include "objective/ctpt_query.h"
#include "player/player_imports.h"
#include "player/player_system.h"
#include "effect/shockwave.h"
#include "stage/scnev.h"
#include "model/colworld.h"

namespace {

constexpr int kRobotKind = 2;  // a piloted robot
constexpr uint32_t kHitShapeFlags = 0x10;  // a shape every shot query takes
// A robot's body for a strike when its model gives no bounding sphere: centre height, radius.
constexpr float kBodyHeight = 1.5f;
constexpr float kBodyRadius = 1.5f;
constexpr int kActiveState = 5;  // a record's state while its robot is on the field
constexpr int kLiftState = 12;   // on the field, hanging on a lift
bool on_field(int state) { return state == kActiveState || state == kLiftState; }
// A remote robot's replica closes the gap to its reported position over these frames, and
// is placed on the report beyond this distance (metres).
constexpr float kFollowCatchUpFrames = 15.0f;
constexpr float kFollowPlaceDistance = 10.0f;
// Spawn spots: draws for a free one, and how near another robot makes a spot taken (metres:
// two robots' bodies side by side).
constexpr int kSpawnDraws = 8;
constexpr float kSpawnClearance = 2.5f;

// A bot simulated here drives its controller as the bot kind: pushed apart by every robot
// body, and never pushing a replica (a replica keeps clear of this cabinet's pilot alone,
// so it stays on its owner's reports).
void set_bot_kind(PlayerWork& w) {
    if (w.robctrl && (w.flags & pflag::HERE) && (w.flags & pflag::BOT)) w.robctrl->ctrl_kind = 1;
}

}  // namespace

// What a record's robot owns beside the record: the controller's assembly values and the
// motion model the controller plays on.
struct PlayerRobotKit {
    RobCtrlAssembly assembly;
    RobMotionModel motion;
    bool fire_held = false;
    // The robot's hit body: its model's hit spheres in the collision world, owned by the
    // player's handle, so that shots find the robot (the movement body is no target).
    ColBody* hit_body = nullptr;
};

void PlayerSystem::robot_setup(int i) {
    robot_release(i);
    PlayerWork& w = records_[size_t(i)];
    const PlayerImports& imp = player_imports();
    // The robot's object handle: what its hit body is owned by, and what the shots and the
    // blasts know it by.
    w.object_handle = obj_handle_make(OBJ_KIND_PLAYER, uint32_t(i));

    // The robot model from the customise part pairs.
    if (RobModel* m = rob_model_create()) {
        rob_model_set_kind(m, kRobotKind);
        uint16_t items[4][2] = {};
        if (imp.robot_parts(i, items)) {
            rob_model_setup_parts(m, items);
            rob_model_remove_part(m, 1);  // the weapons come from the arms unit below
        }
        m->flags |= RM_OWNER_ANGLES | RM_LOCK_X | RM_LOCK_Z | RM_REQ_MODE;
        m->flags &= ~RM_FADE;
        m->position = w.pos;
        m->angles = Vec3{0.0f, w.view_angles.y, 0.0f};
        w.robot_model = m;
        // One long-lived effect per robot turns its motion into dust, steps, boosters and
        // the held weapon's glow; it follows the model and ends with the robot.
        EfcRobArgs fx;
        fx.model = m;
        fx.player = i;
        w.rob_effect = efc_spawn_rob(fx);
    } else {
        log_print(LOG_SEV_ERROR, "player %d: no robot model free\n", i);
    }

    // The assembly from the customisation, before the arms unit that reads it.
    if (!imp.robot_assembly(i, &w.assembly)) robot_assembly_reset(&w.assembly);

    // The arms unit from the load-out, its weapons shown on the model.
    if (arms_unit_create(&w.arms_unit, i)) {
        ArmsLoadout lo;
        if (!imp.robot_loadout(i, lo)) lo.count = 4;  // four empty slots
        if (lo.count < 1) lo.count = 1;
        if (lo.count > 6) lo.count = 6;
        if (lo.initial < 0 || lo.initial >= lo.count) lo.initial = 0;
        arms_unit_setup_loadout(&w.arms_unit, lo, false);
        if (w.robot_model) arms_unit_reset_part_models(w.robot_model, &w.arms_unit);
    }

    // The movement controller, standing where the record stands.
    auto* kit = new (std::nothrow) PlayerRobotKit();
    if (!kit) return;
    kit->motion.model = w.robot_model;
    kit->motion.arms = &w.arms_unit;
    if (!robctrl_create(&w.robctrl, i, &kit->motion, w.arms_unit, &kit->assembly, nullptr, nullptr)) {
        delete kit;
        log_print(LOG_SEV_ERROR, "player %d: no robot controller\n", i);
        return;
    }
    kits_[size_t(i)] = kit;
    if (w.robot_model && colbody_add_model(&kit->hit_body, w.robot_model, kHitShapeFlags)) {
        colbody_set_owner(&kit->hit_body, w.object_handle);
        colbody_set_moving(&kit->hit_body);
    }
    const Vec3 rot{0.0f, w.view_angles.y, 0.0f};
    robctrl_place(&w.robctrl, &w.pos, &rot, nullptr);
    set_bot_kind(w);
    // A player simulated elsewhere is a replica: it follows the reported path.
    if (!(w.flags & pflag::HERE)) {
        w.robctrl->ctrl_kind = 2;
        robctrl_set_move_mode(*w.robctrl, 6);
        w.robctrl->net_pos = w.pos;
    }
}

// The nearest robot in the fight to a spot, on the ground plane: one hovering high over the
// spot comes down on it, so its height does not count.
float PlayerSystem::spawn_spot_clearance(int i, const Vec3& pos) const {
    float nearest = std::numeric_limits<float>::max();
    for (size_t k = 0; k < records_.size(); ++k) {
        const PlayerWork& o = records_[k];
        if (int(k) == i || !(o.flags & pflag::ENTERED) || o.state == 0 || o.spawn_pending) continue;
        const float dx = o.pos.x - pos.x, dz = o.pos.z - pos.z;
        const float d = std::sqrt(dx * dx + dz * dz);
        if (std::isfinite(d) && d < nearest) nearest = d;
    }
    return nearest;
}

bool PlayerSystem::spawn_spot_taken(int i, const Vec3& pos) const { return spawn_spot_clearance(i, pos) < kSpawnClearance; }

bool PlayerSystem::robot_spawn(int i) {
    PlayerWork& w = records_[size_t(i)];
    Vec3 pos{};
    float facing = 0.0f;
    // A spot another robot stands on (or hovers over) is drawn again (a few times: the
    // points' choice is a uniform draw, and several robots enter in the same frame), so
    // robots do not appear inside each other; when every draw is taken the one farthest
    // from the others is used.
    Vec3 best_pos{};
    float best_facing = 0.0f, best_clear = -1.0f;
    for (int draw = 0; draw < kSpawnDraws; ++draw) {
        // An enemy robot appears where its unit is sent (its control point's spots), else
        // at its team's spots as any robot.
        int kind = 0;
        const bool enemy_spot = w.enemy_id != -1 && ene_unit_spawn_spot(EnemyId(w.enemy_id), pos, facing, kind);
        if (!enemy_spot && !ctpt_spawn_spot_for(i, w.team, pos, facing)) return false;
        if (!std::isfinite(pos.x) || !std::isfinite(pos.y) || !std::isfinite(pos.z) || !std::isfinite(facing)) {
            // A broken spot record must not carry a robot off the field: refused, tried again.
            log_print(LOG_SEV_ERROR, "player %d: spawn spot not finite; refused\n", i);
            return false;
        }
        const float clear = spawn_spot_clearance(i, pos);
        if (clear > best_clear) best_clear = clear, best_pos = pos, best_facing = facing;
        if (clear >= kSpawnClearance) break;
    }
    pos = best_pos, facing = best_facing;
    w.pos = w.prev_pos = pos;
    w.velocity = Vec3{};
    w.view_angles = Vec3{0.0f, facing, 0.0f};
    const Vec3 rot{0.0f, facing, 0.0f};
    if (w.robctrl) robctrl_place(&w.robctrl, &w.pos, &rot, nullptr);
    set_bot_kind(w);  // the placement's reset made it a pilot's controller again
    if (RobModel* m = w.robot_model) {
        m->position = m->position_out = pos;
        m->angles = rot;
    }
    return true;
}

bool PlayerSystem::robot_follow_snapshot(int i) {
    PlayerWork& w = records_[size_t(i)];
    if (!w.robctrl || !w.robctrl->model) return false;
    if (!w.net_snapshot_used) {
        const NetForm_Player& s = w.net_snapshot;
        const Vec3 pos{s.pos[0], s.pos[1], s.pos[2]};
        // The controller follows the reported velocity alone: a replica that stood
        // elsewhere when the reports began (its own spawn spot) would keep that offset for
        // good. The gap closes through the velocity within a quarter second, and a replica
        // far from its report (the owner's respawn) is placed on it.
        const Vec3 gap{pos.x - w.pos.x, pos.y - w.pos.y, pos.z - w.pos.z};
        const float dist = std::sqrt(gap.x * gap.x + gap.y * gap.y + gap.z * gap.z);
        if (std::isfinite(dist) && dist > kFollowPlaceDistance) {
            robctrl_snap_to(&w.robctrl, &pos, nullptr, nullptr);
        } else {
            const float k = std::isfinite(dist) ? 1.0f / kFollowCatchUpFrames : 0.0f;
            const Vec3 vel{s.vel[0] + gap.x * k, s.vel[1] + gap.y * k, s.vel[2] + gap.z * k};
            robctrl_follow_net(&pos, &vel, &w.robctrl, nullptr, nullptr);
        }
        w.view_angles = Vec3{s.rot[0], s.rot[1], s.rot[2]};
        w.net_snapshot_used = 1;
    }
    robctrl_write_input(*w.robctrl, PlayerCtrlInput{});
    robctrl_run(*w.robctrl);
    PlayerCtrlResult r;
    robctrl_read_back(*w.robctrl, r);
    w.prev_pos = w.pos;
    w.pos = r.pos;
    w.velocity = r.velocity;
    w.motion_speed = r.motion_speed;
    return true;
}

void PlayerSystem::robot_release(int i) {
    PlayerWork& w = records_[size_t(i)];
    effect_kill_ref(&w.rob_effect);
    robctrl_destroy(&w.robctrl);
    w.robctrl = nullptr;
    if (kits_[size_t(i)] && kits_[size_t(i)]->hit_body) colbody_destroy(&kits_[size_t(i)]->hit_body);
    delete kits_[size_t(i)];
    kits_[size_t(i)] = nullptr;
    // The arms task may have gone (and its units with it) before the record.
    if (arms_unit_is_live(w.arms_unit)) arms_unit_destroy(&w.arms_unit);
    w.arms_unit = nullptr;
    if (w.robot_model && w.robot_model->in_use) rob_model_destroy(w.robot_model);
    w.robot_model = nullptr;
}

void PlayerSystem::release_all_robots() {
    for (int i = 0; i < kPlayerCount; ++i) robot_release(i);
}

// A robot whose strike has its hit window open records a contact with every other robot
// on the field its blade reaches; the controller's arms step hands them to the weapon.
void PlayerSystem::robot_melee_contacts(int i) {
    PlayerWork& w = records_[size_t(i)];
    if (!w.robctrl || !(w.robctrl->motion.state & RM_CHANNELS)) return;
    for (int t = 0; t < kPlayerCount; ++t) {
        const PlayerWork& o = records_[size_t(t)];
        if (t == i || !(o.flags & pflag::ENTERED) || !on_field(o.state) || o.life <= 0.0f) continue;
        RobQuery q{Vec3{o.pos.x, o.pos.y + kBodyHeight, o.pos.z}, kBodyRadius};
        if (o.robot_model && o.robot_model->in_use) rob_model_bound_sphere(o.robot_model, &q);
        robctrl_collect_melee_hits(&w.robctrl, t, RobMeleeQuery{q.c, q.r}, nullptr, nullptr);
    }
}

// Blasts: the first shock wave that reaches the robot's body this frame hurts it by the
// wave's damage times its strength at the body's centre, once per wave (the wave keeps the robot in its
// hit list). Waves of the robot's own side are skipped unless the rule allows friendly hits.
void PlayerSystem::robot_blast_hits(int i) {
    PlayerWork& w = records_[size_t(i)];
    if (!(w.flags & pflag::ENTERED) || !(w.flags2 & pflag2::IN_HITS) || !on_field(w.state) || w.life <= 0.0f)
        return;
    // Without a wave nothing below can hit: the side mask and the body sphere are left out.
    if (shockwave_count() == 0) return;
    uint32_t skip = 0;
    if (!(battle_setup().rule.flags & 1u))
        for (int t = 0; t < kPlayerCount; ++t)
            if (t == i || ((records_[size_t(t)].flags & pflag::ENTERED) && is_same_team(t, i))) skip |= 1u << t;
    RobQuery q{Vec3{w.pos.x, w.pos.y + kBodyHeight, w.pos.z}, kBodyRadius};
    if (w.robot_model && w.robot_model->in_use) rob_model_bound_sphere(w.robot_model, &q);
    const float sphere[4] = {q.c.x, q.c.y, q.c.z, q.r};
    float contact[3] = {q.c.x, q.c.y, q.c.z};
    const uint32_t handle = w.object_handle;
    ShockWave* wave = shockwave_hit_objects(sphere, nullptr, handle, skip, contact, nullptr);
    if (!wave) return;
    shockwave_list_push(wave, handle);
    const float strength = shockwave_strength_at(sphere, wave);
    const float damage = shockwave_get_damage(wave) * strength;
    if (!(damage > 0.0f) || !std::isfinite(damage)) return;
    const int arms = wave->attack[1] == 1 ? wave->attack[2] : -1;
    apply_shot_hit_to_player(wave->attack[0], i, damage, arms, Vec3{contact[0], contact[1], contact[2]}, 255, 255, 0);
}

// Field items the robot walks into: an ammunition pack is taken, a mine of the other side is
// set off. The item code reports each touch; the game server's answer makes it act.
void PlayerSystem::robot_item_contacts(int i) {
    PlayerWork& w = records_[size_t(i)];
    if (!(w.flags & pflag::ENTERED) || !(w.flags & pflag::HERE) || !(w.flags2 & pflag2::IN_HITS) ||
        !on_field(w.state) || w.life <= 0.0f)
        return;
    item_robot_contacts(i, w.pos);
}

// The stage's gas vents: their damage is a share of the robot's life, a contact share on the
// first frame inside and a rate after it; no one dealt it.
void PlayerSystem::robot_gas_hits(int i) {
    PlayerWork& w = records_[size_t(i)];
    if (!(w.flags & pflag::ENTERED) || !(w.flags2 & pflag2::IN_HITS) || !on_field(w.state) || w.life <= 0.0f)
        return;
    const float share = scnev_gas_damage(w.object_handle, w.robot_model);
    if (!(share > 0.0f) || !std::isfinite(share)) return;
    DamageRecord rec;
    player_init_damage_record(rec, -1, -1);
    player_apply_damage(i, share * w.life_max, 0.0f, 0.0f, rec, w.pos, -1);
}

void PlayerSystem::robot_controls(int i, const PlayerCtrlInput& in) {
    PlayerWork& w = records_[size_t(i)];
    PlayerRobotKit* kit = kits_[size_t(i)];
    if (!kit || !arms_unit_is_live(w.arms_unit)) return;
    const bool on = (in.on & PLAYER_BTN_FIRE) != 0;
    // The shot goes where the robot looks: yaw 0 faces -z, a positive pitch looks down.
    const float pitch = w.view_angles.x, yaw = w.view_angles.y;
    const Vec3 dir{-std::sin(yaw) * std::cos(pitch), -std::sin(pitch), -std::cos(yaw) * std::cos(pitch)};
    if (on) {
        const bool fired = arms_unit_fire_at(*w.arms_unit, !kit->fire_held || (in.trigger & PLAYER_BTN_FIRE), dir, TargetSet{});
        const ArmsSlot* cur = w.arms_unit->current;
        if (fired && cur && has_local_player() && i == ctx_.local_index && cur->arms_id >= 0 && cur->arms_id < ARMS_COUNT)
            player_imports().hint_weapon_used(get_arms_record(cur->arms_id, false).group);
    } else if (kit->fire_held)
        arms_unit_release(*w.arms_unit);
    kit->fire_held = on;
}

// A change of weapon (the bots' choice) is the controller's slot request: the switch
// motion plays and the unit takes the slot when it ends. A replica follows its owner.
void PlayerSystem::player_request_arms_slot(PlayerId id, int slot) {
    PlayerWork* w = get_player_work(id);
    if (!w || !w->robctrl || !(w->flags & pflag::HERE) || slot < 0 || slot > 3) return;
    robctrl_select_slot(&w->robctrl, false, slot);
}

void PlayerSystem::robot_follow(int i) {
    PlayerWork& w = records_[size_t(i)];
    if (PlayerRobotKit* kit = kits_[size_t(i)]) kit->motion.tick(frame_step_ > 0.0f ? frame_step_ : 1.0f);
    // The motion's effect words of this frame are the robot effect's requests.
    if (w.robctrl && w.rob_effect) efc_rob_set_flags(w.rob_effect, w.robctrl->motion_fx, w.robctrl->motion_fx2);
    RobModel* m = w.robot_model;
    if (!m || !m->in_use) return;
    m->position = w.pos;
    m->position_out = w.pos;
    m->angles = Vec3{0.0f, w.view_angles.y, 0.0f};
    if (PlayerRobotKit* k = kits_[size_t(i)]; k && k->hit_body) {
        const Vec3 rot{0.0f, w.view_angles.y, 0.0f};
        colbody_set_transform(&w.pos, &k->hit_body, &rot, nullptr);  // the query masks follow the robot
    }
}

void PlayerSystem::robots_show() {
    // The robot-model task updates and draws every model in use; a player's robot asks to
    // be updated, and to be drawn while its player is on the field.
    for (PlayerWork& w : records_) {
        RobModel* m = w.robot_model;
        if (!m || !m->in_use) continue;
        const bool shown = w.state != 0 && (w.flags & pflag::ENTERED) && !(w.flags & pflag::LEAVE_PENDING);
        m->flags |= RM_REQ_MODE | RM_REQ_UPDATE;
        if (shown)
            m->flags |= RM_REQ_DRAWN;
        else
            m->flags &= ~RM_REQ_DRAWN;
    }
}

ArmsUnit* PlayerSystem::player_current_arms_unit(PlayerId id) {
    PlayerWork* w = get_player_work(id);
    if (!w) return nullptr;
    if (w->robctrl) {
        const RobMotion& mo = w->robctrl->motion;
        if (mo.cur_link >= 0 && mo.cur_link < 8 && mo.links[mo.cur_link].unit) return mo.links[mo.cur_link].unit;
        if (mo.links[0].unit) return mo.links[0].unit;
    }
    return w->arms_unit;
}

void PlayerSystem::robot_place(int i, const Vec3& pos, float facing) {
    PlayerWork& w = records_[size_t(i)];
    w.pos = w.prev_pos = pos;
    w.velocity = Vec3{};
    w.view_angles = Vec3{0.0f, facing, 0.0f};
    const Vec3 rot{0.0f, facing, 0.0f};
    if (w.robctrl) robctrl_place(&w.robctrl, &w.pos, &rot, nullptr);
    set_bot_kind(w);
    if (RobModel* m = w.robot_model) {
        m->position = m->position_out = pos;
        m->angles = rot;
    }
}

namespace {

// A query that stops at the kinds of body `view` names, past every movement body and the
// robot of player `self` (-1: none).
void query_past_own_robot(int view, int self) {
    colquery_set_default_flags(uint32_t(view), 0);
    colquery_set_ignore_list(nullptr);
    colquery_set_ignore(ROBCTRL_BODY_OWNER, 0);
    if (self >= 0) colquery_set_ignore(obj_handle_make(OBJ_KIND_PLAYER, uint32_t(self)), 0);
}

// The player whose robot a hit met, or -1.
int robot_hit_index(const ColHit& h) {
    if (obj_handle_kind(h.owner) != OBJ_KIND_PLAYER) return -1;
    const int i = int(obj_handle_index(h.owner));
    return i >= 0 && i < kPlayerCount ? i : -1;
}

}  // namespace

// The player robot the sight's ray meets first: from the eye through the screen point to the
// depth (a view-space z, negative ahead), past the owner's own robot and every movement body. `view` is the query's flag
// word (which kinds of body the ray may stop at).
int PlayerSystem::player_find_on_sight(PlayerId owner, int view, Vec2 point, float depth, Vec3& out) {
    if (!colworld()) return -1;
    query_past_own_robot(view, index_of(owner));
    ColHit h{};
    if (!colquery_screen_ray(point.x, point.y, -depth) || !colquery_get_result_default(&h)) return -1;
    const int i = robot_hit_index(h);
    if (i < 0 || !(records_[size_t(i)].flags & pflag::ENTERED)) return -1;
    out = h.point;
    return i;
}

int player_find_on_line(PlayerId owner, int view, const Vec3& from, const Vec3& to, Vec3& out) {
    if (!colworld()) return -1;
    query_past_own_robot(view, owner >= 0 && owner < kPlayerCount ? owner : -1);
    ColSegment seg{};
    seg.start = from;
    seg.end = to;
    ColHit h{};
    if (!colquery_line(seg, nullptr) || !colquery_get_result_default(&h)) return -1;
    const int i = robot_hit_index(h);
    if (i < 0) return -1;
    const PlayerWork* w = get_player_work(i);
    if (!w || !(w->flags & pflag::ENTERED)) return -1;
    out = h.point;
    return i;
}

