// The boss's weapons: part weapons (target choice by the threat table, turret aim, pacing),
// the main gun with its strike arc, the aimed arms, the mortar's planned salvos and the
// launcher. Every cabinet runs the choices alike; only the enemy master pulls triggers.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "arms/arms.h"
#include "arms/armsparam.h"
#include "arms/armstable.h"
#include "arms/bullet.h"
#include "base/quat.h"
#include "base/rand.h"
#include "core/gameflow.h"
#include "core/gamerule.h"
#include "enemy/boss/ene_boss.h"
#include "enemy/boss/ene_boss_comp.h"
#include "enemy/ene_aim.h"
#include "enemy/ene_arms.h"
#include "enemy/ene_data.h"
#include "enemy/ene_event.h"
#include "enemy/ene_links.h"
#include "enemy/ene_manager.h"
#include "model/scnobj.h"
#include "objective/ctpt_query.h"
#include "player/player.h"
#include "player/player_work.h"
#include "sound/sound.h"
#include "enemy/enemy_imports.h"
#include "objective/ctpt.h"

namespace {

// Parameters hold seconds and countdowns hold frames, so values are multiplied by this once at
// setup and then run down by ene_frame_advance.
constexpr float kFps = 60.0f;
constexpr float kPi = 3.14159265f;

// A draw of 32767 gives exactly 1.0, so a caller must cope with the top end being reached, as
// ene_weighted_pick does with its last-index fallback.
float rand01() { return float(game_rand()) * (1.0f / 32767.0f); }

// The cast to a signed byte turns 255 into -1, so callers test for 0 to 3 before they index a
// table with the result.
int raw_level() {
    GameRuleRecord rule{};
    get_game_rule(&rule);
    return int(int8_t(rule.difficulty));
}

bool paused() { return ene_battle_hold(); }
bool muted() { return game_cutscene_playing(); }

// Matrices keep the translation in elements 3, 7 and 11, and each axis is a column, so Z is read
// from 2, 6 and 10.
Vec3 translation(const Mat4& m) { return Vec3{m.m[3], m.m[7], m.m[11]}; }
Vec3 axis_z(const Mat4& m) { return Vec3{m.m[2], m.m[6], m.m[10]}; }

// On failure the output is left untouched, so callers either give up or set their own fallback
// first.
bool node_world(uint32_t object, int node, Mat4& out) {
    const OsoNode* n = object ? oso_get_node_matrix(node, object) : nullptr;
    if (!n) return false;
    out = n->world;
    return true;
}

bool fighting(int i) {
    const PlayerWork* w = get_player_work(i);
    return w && (w->flags & (1u << 26)) && (w->flags2 & (1u << 21)) && !player_ignored_by_enemies(i);
}

// The range test matters because a target id may also be a field object's key, which has no row in
// the threat table. The table is shared, so the change also shifts the later picks of the other
// weapons that rank by threat.
void multiply_threat(int player) {
    BossComponents* c = ene_boss_components();
    if (c && player >= 0 && player < 24) c->threat.threat[player] *= ene_get_param(32);
}

ArmsUnit* make_unit(int owner, uint32_t owner_object, int arms_id, int alt_id) {
    return ene_arms_unit_create(owner, owner_object, arms_id, alt_id);
}

void free_unit(ArmsUnit*& u) {
    ene_arms_unit_destroy(u);
    u = nullptr;
}

// What the weapons ask of their arms units (a missing unit answers as an empty one).
int rounds_of(const ArmsUnit* u) { return u && u->current ? int(u->current->rounds) : 0; }
bool reloading(const ArmsUnit* u) { return u && arms_unit_slot_is_reloading(u->current_slot, *u); }
// The arms record's group word (20 and 22 areas, 10 lobbed shells, ...).
int category_of(const ArmsUnit* u) { return u && u->current ? get_arms_group(u->current->arms_id) : 0; }
bool muzzle_of(const ArmsUnit* u, Mat4& out) { return u && u->current && muzzle_matrix(u->current->muzzle, out); }
// The arms records give no turn rate, burst count, required value or grade table: the
// neutral answers (the default turn rate, no burst pacing, never short of grade).
float turn_rate(const ArmsUnit*) { return 0.0f; }
// With 0 here, the branch without authority in ene_weapon_fire leaves the countdown as it is.
int burst_count(int) { return 0; }
bool grade_short(const ArmsUnit*) { return false; }
// The unit's arms state reports its trigger mode: the four-bit fire mode of its current slot.
bool trigger_mode1(const ArmsUnit* u) { return u && u->current && (u->current->mode & 0xF) == 1; }

// The count is clamped before the narrowing to a byte: 0 becomes 1 and 300 becomes 255 instead of
// wrapping to 44.
void bind_muzzle(ArmsUnit* u, int block, uint32_t object, MatSourceFn node, MatSourceFn root, int count) {
    MuzzleRef mz;
    mz.user = object;
    mz.count = uint8_t(std::clamp(count, 1, 255));
    mz.cb[0] = node;
    mz.cb[1] = root;
    arms_unit_set_muzzle(block, mz, &u);
}

// The target set carries the one handle along with the point, so the unit gets both where to shoot
// and whom the shot is meant for.
void fire_at_point(ArmsUnit* u, const Vec3& p, uint32_t target) {
    if (!u) return;
    TargetSet t;
    target_set_init(t);
    t.handles[0] = target;
    t.count = 1;
    arms_unit_fire_at_point(*u, p, t);
}

// The boss's guns launch their shot at once: a salvo's shells due in one frame all leave.
void launch_at(ArmsUnit* u, const Vec3& p) {
    if (u) arms_unit_launch_at(*u, p);
}

void fire_ahead(ArmsUnit* u) {
    if (!u) return;
    TargetSet t;
    target_set_init(t);
    arms_unit_fire(*u, true, t);
}

void select_slot(ArmsUnit* u, int slot) {
    if (u) arms_unit_select_slot(slot, &u);
}

// One row per weapon kind. A parameter index of -1 means there is no tuned value: the range then
// comes from range_fixed, and the interval stays 0, which switches pacing off.
struct WeaponRow {
    int arms, variant, range_param;
    float range_fixed;
    int interval_param;
    float cone_deg;
    bool turret, attach_boss;
};
// The row number is the kind passed to ene_part_weapon_init. Kind 2 is the one turret: it has a
// fixed range of 50, no interval, and the same arms id under both rules.
constexpr WeaponRow kWeapons[5] = {
    {464, 804, 19, 0, 23, 45, false, true}, {465, 805, 18, 0, 22, 60, false, true},
    {111, 111, -1, 50.0f, -1, 60, true, false}, {547, 810, 20, 0, 24, 60, false, true},
    {549, 812, 21, 0, 25, 45, false, true},
};

// Where a part weapon aims from: node 0 of the part object, or its "TURRET" node.
bool weapon_frame(const BossPartWeapon& w, uint32_t object, BossWeaponFrame& f) {
    Mat4 m;
    if (!node_world(object, 0, m)) return false;
    // The frame is filled from node 0 before the turret lookup can fail, so a turret whose own
    // node is missing still leaves with a usable position, and ene_weapon_fire replaces just the
    // direction.
    f.forward = axis_z(m);
    f.muzzle = translation(m);
    f.ref = f.muzzle;
    if (w.flags & BOSS_WF_TURRET) {
        // Node 0 is the root, so an index of 0 counts as not found, just like a negative one.
        const int t = oso_find_node_exact(object, "TURRET");
        Mat4 tm;
        if (t <= 0 || !node_world(object, t, tm)) return false;
        // Range, cone and turning are measured from the turret node, while the muzzle stays at
        // node 0 and serves the visibility test and, for a unit without a muzzle matrix, the
        // ballistic start.
        f.ref = translation(tm);
        f.forward = axis_z(tm);
    }
    return true;
}

}  // namespace

// Handles below 24 are player indices. With aim set, the aim position is tried first and the plain
// player position is the fallback; without it the plain position is used directly. Other handles
// have no fallback, so false means the output must not be used.
bool ene_boss_target_pos(uint32_t handle, Vec3& out, bool aim) {
    if (handle < 24u && !aim) return get_player_position(int(handle), out);
    if (handle < 24u && ene_get_target_pos(ObjHandle(handle), &out, true)) return true;
    if (handle < 24u) return get_player_position(int(handle), out);
    return ene_get_target_pos(ObjHandle(handle), &out, aim);
}


// Stretches or shortens a firing interval by difficulty: 600 frames become 900 at level 0 and 480
// at level 3. A level outside 0 to 3 leaves the interval unchanged.
float ene_level_interval_factor(int level) {
    static constexpr float k[4] = {1.5f, 1.2f, 1.0f, 0.8f};
    return level >= 0 && level <= 3 ? k[level] : 1.0f;
}

void ene_target_candidate_init(EneTargetCandidate& c) {
    c.id = -1;
    c.value = 0.0f;
}

// ---- part weapons ----

void ene_part_weapon_init(BossPartWeapon& w, int part_key, uint32_t part_object, int team, int kind,
                          uint32_t boss_handle) {
    // A weapon that already holds a unit is left alone, so calling this again does not leak or
    // replace it. A kind outside the table leaves the weapon without arms, and ene_weapon_fire
    // then does nothing.
    if (w.arms || kind < 0 || kind > 4) return;
    const WeaponRow& r = kWeapons[kind];
    w.cone = std::cos(60.0f * kPi / 180.0f);
    w.team = team;
    w.id = part_key;
    w.range = r.range_param >= 0 ? ene_get_param(r.range_param) : r.range_fixed;
    w.interval = 0;
    if (r.interval_param >= 0) {
        // Whole frames are cut first and the level factor applied afterwards: 2.5 seconds give 150
        // frames, and 180 at level 1.
        const int frames = int(ene_get_param(r.interval_param) * kFps);
        w.interval = float(frames) * ene_level_interval_factor(raw_level());
    }
    // The cone is stored as the cosine of its half angle, so the target test is a plain dot
    // product. A 60 degree row gives 0.5, and a larger value means a narrower cone.
    w.cone = std::cos(r.cone_deg * kPi / 180.0f);
    w.flags = r.turret ? BOSS_WF_TURRET : 0;
    w.arms_id = ene_is_variant_rule() ? r.variant : r.arms;
    // The owner code tells the two teams' part weapons apart, and the part's key goes in as the
    // owning object. The same key is kept in w.id for the visibility test.
    w.arms = make_unit(team == 0 ? -5 : -6, uint32_t(part_key), w.arms_id, 0);
    // The shots leave from the part's own muzzle nodes (preset table 0).
    if (w.arms)
        bind_muzzle(
            w.arms, 0, part_object, [](uint32_t o, uint8_t k, Mat4* out) { return ene_boss_node_cb_b(o, k, out); },
            [](uint32_t o, uint8_t k, Mat4* out) { return ene_boss_node_cb_a(o, k, out); },
            std::max(1, oso_count_preset_nodes(0, part_object)));
    (void)boss_handle;
}

// The unit and the held sound belong to the weapon, so both are released before the delete. The
// cleared pointer makes a second call, or a later ene_part_weapon_step, return at once.
void ene_part_weapon_free(BossPart& part) {
    if (!part.weapon) return;
    free_unit(part.weapon->arms);
    ene_boss_cue_release(&part.weapon->turn_sound);
    delete part.weapon;
    part.weapon = nullptr;
}

// While a gate holds, neither the start delay nor the weapon's own countdown moves, so a pause
// does not use up waiting time.
void ene_part_weapon_step(BossPart& part, bool authority, bool blocked) {
    if (!part.weapon || blocked || part.motion_state != 0 || ene_part_is_inactive(part) || paused()) return;
    // The step that brings the delay to zero or below still returns, so the weapon first acts on
    // the following step.
    if (part.start_delay > 0) {
        part.start_delay -= ene_frame_advance();
        return;
    }
    ene_weapon_fire(*part.weapon, part.object, authority);
}

// Gathers the hostile players inside range and cone, sorts them and returns the best few. With a
// threat table the highest threat wins, without one the nearest. The result is the number of ids
// written, which may be 0.
int ene_weapon_pick_targets(BossPartWeapon& w, int32_t* out, int max_count, const BossWeaponFrame& f,
                            const BossThreatTable* threat) {
    if (max_count <= 0) return 0;
    EneKeyDistance rec[24];
    int n = 0;
    const float range_sq = w.range * w.range;
    auto in_cone = [&](const Vec3& p, float& d2) {
        const Vec3 d = vec3_sub(p, f.ref);
        d2 = vec3_dot(d, d);
        if (d2 > range_sq) return false;
        // The limit is a squared length, so it stands for a distance of 0.00001. Going on would
        // divide by nearly zero.
        if (d2 < 1e-10f) return true;   // at the reference point: no direction to test
        return vec3_dot(vec3_scale(d, 1.0f / std::sqrt(d2)), f.forward) >= w.cone;
    };
    for (int i = 0; i < 24 && n < 24; ++i) {
        if (!ene_target_is_hostile(ObjHandle(uint32_t(i)), w.team)) continue;
        Vec3 p;
        if (!ene_boss_target_pos(uint32_t(i), p, w.flags & BOSS_WF_AIM)) continue;
        float d2;
        if (!in_cone(p, d2)) continue;
        // The sort puts the smallest key first, so threat is negated: threats of 8 and 3 become -8
        // and -3, and the 8 comes out ahead.
        rec[n++] = EneKeyDistance{i, threat ? -(threat->threat[i] + threat->jitter[i]) : d2};
    }
    // Field objects are considered when no player qualifies, so a player in the cone takes
    // precedence even over a much closer object. They are ranked by squared distance, as they have
    // no threat.
    if (n == 0) {
        int key;
        Vec3 p;
        for (int k = 0; n < 24 && ene_boss_field_object_at(k, w.team, key, p); ++k) {
            float d2;
            if (in_cone(p, d2)) rec[n++] = EneKeyDistance{key, d2};
        }
    }
    ene_sort_by_distance(n, rec);
    const int m = std::min(n, max_count);
    for (int i = 0; i < m; ++i) out[i] = rec[i].key;
    return m;
}

// Moves the first visible id to the front and stops, because ene_weapon_fire then reads just
// ids[0]. With 7 hidden and 3 visible, {7, 3, 12} becomes {3, 7, 12}. The input order is the
// preference order, and a count of 0 returns 0.
int ene_weapon_filter_visible(int32_t* ids, const BossWeaponFrame& f, const BossPartWeapon& w, int count) {
    for (int i = 0; i < count; ++i) {
        EneTargetRef t;
        t.handle = ObjHandle(uint32_t(ids[i]));
        t.aim = w.flags & BOSS_WF_AIM;
        if (!ene_target_visible(t, ObjHandle(uint32_t(w.id)), f.muzzle)) continue;
        std::swap(ids[0], ids[i]);
        return 1;
    }
    return 0;
}

// Turns the aim direction towards the point by at most one step's worth and reports whether the
// turret was close enough to shoot. The new direction goes into the frame for this step and into
// turret_forward for steps when the node cannot be read.
bool ene_turret_aim(const Vec3& point, BossPartWeapon& w, BossWeaponFrame& f) {
    if (!w.arms && !(w.flags & BOSS_WF_TURRET)) return false;
    float rate = turn_rate(w.arms);
    // A rate of zero or less falls back to 30 degrees a second, which is half a degree for an
    // advance of one frame.
    if (rate <= 0) rate = 30.0f;
    const float limit = ene_frame_advance() * (1.0f / 60.0f) * rate * (kPi / 180.0f);
    Vec3 fwd = f.forward;
    vec_normalize(fwd);
    Vec3 to = vec3_sub(point, f.ref);
    if (vec_normalize(to) < 1e-5f) return false;   // the target sits on the turret
    const float a = vec_angle_between(fwd, to);
    const float turn = std::min(limit, a);
    Vec3 axis = vec3_cross(fwd, to);
    // Parallel directions give no cross product to turn about, so the heading is then left as it
    // is.
    if (vec_normalize(axis) >= 1e-5f && turn > 0) {
        Quat q;
        quat_from_axis_angle(axis.x, axis.y, axis.z, turn, q);
        Vec3 out;
        quat_rotate_vec(fwd, q, out);
        fwd = out;
    }
    f.forward = fwd;
    w.turret_forward = fwd;
    // The threshold is 0.05 degrees, which keeps tiny corrections from starting the turning sound.
    if (turn > 0.0008726647f) w.flags |= BOSS_WF_TURNING;
    // The angle is the one measured before this step's turn, and the limit is 2 degrees. A turret
    // 10 degrees off turns by its step and still answers false.
    return a <= 0.034906585f;
}

// Runs one step of a part weapon: pick targets, turn the turret, check pacing, then ammunition,
// then visibility, and fire last. The visibility test comes late so that it is skipped on steps
// when the weapon could not shoot anyway.
void ene_weapon_fire(BossPartWeapon& w, uint32_t object, bool authority) {
    if (!w.arms) return;
    BossWeaponFrame f;
    if (!weapon_frame(w, object, f)) {
        // A fixed weapon has no direction without its node and gives up. A turret carries on with
        // the direction it last turned to.
        if (!(w.flags & BOSS_WF_TURRET)) return;
        f.forward = w.turret_forward;
    }
    const bool turret = w.flags & BOSS_WF_TURRET;
    BossComponents* c = ene_boss_components();
    int32_t ids[3];
    // A turret takes one target, the nearest, since it passes no threat table. Other weapons take
    // up to three by threat, so a hidden first choice can give way to the next.
    const int n = ene_weapon_pick_targets(w, ids, turret ? 1 : 3, f, turret || !c ? nullptr : &c->threat);
    bool aimed = !turret;
    if (turret && n > 0) {
        Vec3 p;
        if (ene_boss_target_pos(uint32_t(ids[0]), p, true)) aimed = ene_turret_aim(p, w, f);
    }
    // The countdown runs even with no target in view, so a weapon that has waited long enough can
    // shoot as soon as one appears.
    w.countdown -= ene_frame_advance();
    if (w.interval > 0) {
        if (w.countdown > 0) return;
        if (authority) {
            const int rounds = rounds_of(w.arms);
            if (rounds <= 0) {
                // The interval starts when the magazine is found empty, not after each shot. The
                // latch makes that happen once: with an interval of 180 frames the weapon waits
                // 180, and is not sent back to waiting if the refill is still missing. Seeing
                // rounds again clears the latch for the next time.
                if (!w.latch) w.countdown = w.interval, w.latch = 1;
            } else {
                w.latch = 0;
            }
        } else {
            const int burst = burst_count(w.arms_id);
            if (burst > 0) w.countdown = w.interval / float(burst);
        }
    }
    if (!aimed) return;
    if (reloading(w.arms) || rounds_of(w.arms) <= 0) return;
    // This is also the exit for an empty pick, because a count of 0 returns 0; ids[0] is unset
    // until a target has been found.
    if (!ene_weapon_filter_visible(ids, f, w, n)) return;
    const int32_t target = ids[0];
    const bool player = target >= 0 && target <= 23;
    if (authority) {
        Vec3 q;
        if (!ene_boss_target_pos(uint32_t(target), q, true)) return;
        const int cat = category_of(w.arms);
        if (cat == 10 || cat == 11) {
            Mat4 mz;
            const Vec3 m = muzzle_of(w.arms, mz) ? translation(mz) : f.muzzle;
            // About half of the group 10 shots are aimed ahead of a moving target, the rest at
            // where it stands.
            if (cat == 10 && rand01() < 0.5f) {
                Vec3 lead{0, 0, 0};
                ene_lead_target(w.arms_id, ObjHandle(uint32_t(target)), &lead, m);
                const float h = std::sqrt(lead.x * lead.x + lead.z * lead.z);
                // The lead is capped at 20 units on the ground and loses its height when capped:
                // (30, 5, 40) has a ground length of 50 and becomes (12, 0, 16).
                if (h > 20.0f) lead = Vec3{lead.x * 20.0f / h, 0.0f, lead.z * 20.0f / h};
                q = vec3_add(q, lead);
            }
            // The added height depends on the point being aimed at, so it has to follow the lead
            // correction.
            q.y += ene_ballistic_height(w.arms_id, q, m);
            if (cat == 10) {
                EneTargetRef t;
                t.handle = ObjHandle(uint32_t(target));
                Vec3 dir = vec3_sub(q, m);
                if (vec_normalize(dir) >= 1e-5f) {
                    // Only the first 20 units of the launch line are tested, since the shell
                    // curves away from it later. A blocked line returns before the shot and before
                    // the threat is scaled.
                    const Vec3 end = vec3_add(m, vec3_scale(dir, 20.0f));
                    if (ene_boss_line_blocked(m, end, uint32_t(target)))
                        return;
                }
            }
        }
        fire_at_point(w.arms, q, uint32_t(target));
    }
    // This stands outside the authority block so that a cabinet that does not fire also scales the
    // threat, which its own later picks depend on.
    if (player) multiply_threat(target);
}

// Keeps a single held sound: started on the first turning step, moved along on later ones, and
// released on the first step without turning. Aiming must come before this call in a step, because
// the flag is cleared at the end.
void ene_weapon_turn_sound(uint32_t object, BossPartWeapon& w) {
    if (w.flags & BOSS_WF_TURNING) {
        Vec3 p{0, 0, 0};
        Mat4 m;
        if (node_world(object, 0, m)) p = translation(m);
        // A cutscene silences the sound but keeps its handle, so it continues at full volume
        // afterwards without a restart.
        const float vol = muted() ? 0.0f : 1.0f;
        if (!w.turn_sound) w.turn_sound = snd_se_play_at_held(65800, &p, 80.0f, vol, 0.0f);
        else snd_handle_set_position(&p, 80.0f, w.turn_sound, vol, 0.0f);
    } else if (w.turn_sound) {
        ene_boss_cue_release(&w.turn_sound);
    }
    w.flags &= ~BOSS_WF_TURNING;
}

// ---- main gun ----

void ene_main_gun_init(BossMainGun& g) {
    g = BossMainGun();
    g.beam.distance = 1.0f;
    mat_zero(g.beam.matrix);
}

void ene_main_gun_setup(int kind, BossMainGun& g) {
    g.boss_kind = kind;
    g.walker = kind == 1;
    const bool variant = ene_is_variant_rule();
    if (oso_pool_ready()) {
        OsoDesc d;
        d.id = kind == 1 ? (variant ? 0x2802100u : 0x2801300u) : (variant ? 0x2801b00u : 0x2800300u);
        g.object = oso_create_desc(d);
    }
    if (!g.object) return;
    oso_set_skip_stage_test(g.object);
    oso_play_motion("default0", g.object, 0.0f);
    // A node that is not found becomes 0, which ene_main_gun_update treats as absent and skips.
    g.gun_node = std::max(0, oso_find_node_exact(g.object, "GUN"));
    g.muzzle_node = std::max(0, oso_find_node_exact(g.object, "MZL01"));
    g.turret_node = std::max(0, oso_find_node_exact(g.object, "EFC_TURRET"));
}

// Needs r.b set beforehand. The other end is put on the rim of the opposing core, on the side
// facing r.b. With the core at the origin, a radius of 10 and r.b at (30, 0, 40), the ground
// distance is 50 and r.a lands at (6, 0, 8). The stored distance stays 50, measured from the
// centre.
void ene_beam_aim(BossBeam& r) {
    Vec3 T{0, 0, 0};
    float rho = 0;
    ene_boss_opposing_core_point(T, rho);
    r.a = T;
    const Vec3 v{r.b.x - r.a.x, 0.0f, r.b.z - r.a.z};
    const float d = std::sqrt(v.x * v.x + v.z * v.z);
    // With r.b straight above the centre there is no direction to push along, so r.a stays at the
    // centre and the earlier distance is kept.
    if (d > 0) {
        r.a = vec3_add(r.a, vec3_scale(v, rho / d));
        r.distance = d;
    }
    float py[2] = {0, 0};
    mat_identity(r.matrix);
    if (dir_to_pitch_yaw(v, py)) mat_rot_zyx(r.matrix, py[0], py[1], 0.0f);
    r.matrix.m[3] = r.a.x, r.matrix.m[7] = r.a.y, r.matrix.m[11] = r.a.z;
    r.enabled = 1;
}

// Places the gun model, aims it, plays due cues and steps its motion. Aiming is split in two: the
// gun node takes only the yaw and the turret node only the pitch.
void ene_main_gun_update(BossMainGun& g, const Mat4& M, int state) {
    Vec3 T{0, 0, 0};
    float rho = 0;
    ene_boss_opposing_core_point(T, rho);
    if (g.object) {
        oso_set_node_matrix(g.object, 0, M);
        if (g.gun_node) {
            // T in M's frame: the inverse rotation of T - translation.
            const Vec3 d = vec3_sub(T, translation(M));
            const Vec3 local{M.m[0] * d.x + M.m[4] * d.y + M.m[8] * d.z, M.m[1] * d.x + M.m[5] * d.y + M.m[9] * d.z,
                             M.m[2] * d.x + M.m[6] * d.y + M.m[10] * d.z};
            float py[2] = {0, 0};
            if (dir_to_pitch_yaw(local, py)) {
                const Vec3 rot{0.0f, py[1], 0.0f};
                oso_set_node_pos_rot(g.gun_node, g.object, nullptr, &rot);
            }
        }
    }
    Mat4 tm;
    if (g.turret_node && node_world(g.object, g.turret_node, tm)) {
        const Vec3 P = translation(tm);
        Vec3 aim = T;
        if (g.walker) {
            g.beam.b = P;
            // The top of the arc is at least 40 above the core point and at least 1 above the
            // turret, so it also clears a turret that stands much higher than its target.
            g.beam.apex = std::max(T.y + 40.0f, P.y + 1.0f);
            ene_beam_aim(g.beam);
            g.beam_on = true;
            // The walker's turret points at a spot along the arc rather than at the core, so its
            // pitch follows the lobbed path.
            ene_arc_point(g.beam, aim, 0.3f);
        }
        float py[2] = {0, 0};
        if (dir_to_pitch_yaw(vec3_sub(aim, P), py)) {
            const Vec3 rot{py[0], 0.0f, 0.0f};
            oso_set_node_pos_rot(g.turret_node, g.object, nullptr, &rot);
        }
    }
    const uint32_t now = ene_now_ms();
    // Zero means no cue is waiting. The signed difference keeps the test right when the
    // millisecond clock wraps: a cue at 0xFFFFFFFB seen at time 5 is 10 ms overdue.
    if (g.cue_time != 0 && int32_t(now - g.cue_time) >= 0) {
        if (g.walker) {
            if (g.strike) ene_boss_cue_2d(66752);
        } else if (g.strike) {
            ene_boss_cue_2d(66605);
        } else {
            ene_boss_cue_at(66604, translation(M), false);
        }
        g.cue_time = 0;
    }
    if (g.charging && g.walker) {
        Vec3 p = translation(M);
        if (g.turret_node && node_world(g.object, g.turret_node, tm)) p = translation(tm);
        ene_boss_cue_keep(g.charge_sound, 66749, p);
    } else if (g.charge_sound) {
        ene_boss_cue_release(&g.charge_sound);
    }
    // The strike time must be fresh before ene_main_gun_motion runs, because the wind-up speed is
    // worked out from it. Zero stands for no known time.
    if (g.charging) {
        const EneEvent* e = ene_event_at(ENE_EV_APPEARANCE, true, 0);
        g.strike_end = e ? ene_event_end_time(*e) : 0;
    } else {
        g.strike_end = 0;
    }
    ene_main_gun_motion(g, state);
}

// Steps the gun's motion: 0 idle, 1 down, 2 going down, 3 getting up, 4 attacking, 5 winding up, 6
// winding back, 7 ending the attack. States 0, 1 and 4 may change at once, the others after their
// motion has ended, except for 5. Without a model the motions count as finished, so the state
// still moves on.
void ene_main_gun_motion(BossMainGun& g, int s) {
    const bool done = g.motion_state == 0 || g.motion_state == 1 || g.motion_state == 4 || !g.object ||
                      !oso_is_motion_playing(g.object);
    if (!done && g.motion_state != 5) return;
    int next = g.motion_state;
    const bool down = s == 4 || s == 5, attack = s == 6 || s == 7;
    switch (g.motion_state) {
    case 1: next = down ? 1 : 3; break;
    case 2: next = 1; break;
    case 3: next = 0; break;
    case 4: next = attack ? 4 : 7; break;
    // A wind-up can be broken off midway: if the attack state ends before the motion does, the gun
    // goes to 6 instead of 4.
    case 5: next = done ? 4 : (attack ? 5 : 6); break;
    case 6: next = 0; break;
    default:
        if (down) next = 2;
        else if (attack && g.charging) next = 5;
        break;
    }
    // Leaving here when nothing changes keeps a motion from being restarted on each update.
    if (next == g.motion_state) return;
    g.motion_state = next;
    if (!g.object) return;
    static constexpr const char* kNames[8] = {"default0", "down0", "downstart0", "downend0", "atk0", "atkstart0",
                                              nullptr, "atkend0"};
    if (kNames[next]) oso_play_motion(kNames[next], g.object, 1.0f);
    if (next == 5) {
        // The wind-up is slowed to finish one second before the strike. A 2 second motion with the
        // strike 5 seconds away has 4 seconds to fill and runs at 0.5. It is not sped up: with too
        // little time, or none known, it runs at 1.
        const float r = g.strike_end ? float(int32_t(g.strike_end - ene_now_ms())) * 0.001f - 1.0f : 0.0f;
        const float len = oso_get_motion_length(g.object) / kFps;
        const float speed = r <= 0 || len / r > 1.0f ? 1.0f : len / r;
        oso_set_motion_speed(g.object, speed);
    } else if (next == 6) {
        // State 6 has no motion name of its own, so the wind-up still loaded is played backwards
        // from where it was broken off.
        oso_set_motion_speed(g.object, -1.0f);
    }
}

// ---- aimed arms ----

void ene_aimed_arms_setup(uint32_t boss_object, BossAimedArms& a, uint32_t boss_handle, int owner, int team) {
    a.aimed = make_unit(owner, boss_handle, ene_is_variant_rule() ? 806 : 466, 0);
    a.point = make_unit(owner, boss_handle, 809, 0);
    // Both guns leave from the boss model's muzzle nodes.
    for (ArmsUnit* u : {a.aimed, a.point})
        if (u) bind_muzzle(u, 0, boss_object, [](uint32_t o, uint8_t k, Mat4* out) { return ene_boss_node_cb_c(o, k, out); },
                           nullptr, 1);
    a.boss_object = boss_object;
    a.team = team;
    static constexpr float k[4] = {1.5f, 1.2f, 1.0f, 1.0f};
    const int lv = raw_level();
    // Level 3 keeps the full interval here, unlike the 0.8 of ene_level_interval_factor.
    a.setup_interval = float(int(ene_get_param(7) * kFps)) * (lv >= 0 && lv <= 3 ? k[lv] : 1.0f);
    a.base_interval = a.setup_interval;
    a.countdown = a.setup_interval;
}

// Picks the player of another team with the highest threat between 160 and 1000 units away,
// measured on the ground; the limits in the code are squares. On a tie the higher index wins, and
// -1 means nobody qualifies.
int ene_aimed_arms_pick(const BossAimedArms& a, const Vec3& o, const BossThreatTable& t) {
    int best = -1;
    float best_v = 0;
    for (int i = 0; i < 24; ++i) {
        if (!fighting(i) || get_player_team(i) == a.team) continue;
        Vec3 p;
        if (!ene_boss_target_pos(uint32_t(i), p)) continue;
        const float dx = p.x - o.x, dz = p.z - o.z, d2 = dx * dx + dz * dz;
        if (d2 < 25600.0f || d2 > 1000000.0f) continue;
        const float v = t.threat[i] + t.jitter[i];
        if (best < 0 || v >= best_v) best = i, best_v = v;
    }
    return best;
}

void ene_aimed_arms_update(BossAimedArms& a, bool authority, bool run, BossThreatTable& t) {
    // A base interval of zero switches the gun off instead of letting it fire on each step.
    if (!a.aimed || paused() || std::fabs(a.base_interval) < 1e-5f) return;
    if (run) a.countdown -= ene_frame_advance();
    else a.countdown = a.base_interval;
    if (a.countdown > 0) return;
    Vec3 o{0, 0, 0};
    Mat4 m;
    if (node_world(a.boss_object, 0, m)) o = translation(m);
    const int who = ene_aimed_arms_pick(a, o, t);
    // The countdown stays at or below zero when nobody qualifies, so the pick is tried again on
    // the next step.
    if (who < 0) return;
    if (authority) {
        Vec3 p;
        if (ene_boss_target_pos(uint32_t(who), p)) launch_at(a.aimed, p);
    }
    t.threat[who] *= ene_get_param(32);
    float base = a.setup_interval, range = 6.0f;
    const EneEvent* e = ene_event_at(ENE_EV_APPEARANCE, true, 0);
    if (e && e->sub_kind == 3) {
        static constexpr float kBase[4] = {-1.0f, 8.0f, 6.5f, 6.5f}, kRange[4] = {-1.0f, 2.0f, 2.0f, 2.0f};
        const int lv = ene_enemy_level();
        // During this event the wait comes from the level tables, where -1 keeps the default. At
        // level 1 the base is 480 frames and the random part up to 120, so a shot follows every 8
        // to 10 seconds.
        if (kBase[lv] >= 0) base = float(int(kBase[lv] * kFps));
        if (kRange[lv] >= 0) range = kRange[lv];
    }
    a.countdown = base + float(int(rand01() * kFps * range));
    // The drawn length is kept as the new base, so a later hold restarts from it and not from
    // setup_interval.
    a.base_interval = a.countdown;
}

// Unlike ene_aimed_arms_update, this does not test for authority, so the caller decides who may
// launch.
void ene_aimed_arms_fire_at(BossAimedArms& a, const Vec3& p) {
    if (paused() || !a.point) return;
    launch_at(a.point, p);
}

void ene_aimed_arms_free(BossAimedArms& a) {
    free_unit(a.aimed);
    free_unit(a.point);
}

// ---- mortar ----

void ene_mortar_init(BossMortar& m) { m = BossMortar(); }

void ene_mortar_setup(BossMortar& m, int pattern, uint32_t boss_handle, int owner, uint32_t boss_object) {
    m.pattern = pattern;
    m.boss_object = boss_object;
    m.muzzle_node = boss_object ? std::max(0, oso_find_node_exact(boss_object, "DMZL01")) : 0;
    m.salvo_time = 0;
    m.mode = m.last_mode = m.pending_mode = 0;
    const bool variant = ene_is_variant_rule();
    const int id = pattern == 1 ? (variant ? 814 : 551) : (variant ? 807 : 467);
    // The second id is the alternate arms in slot 1, which ene_mortar_update selects for mode 2
    // salvos.
    m.arms = make_unit(owner, boss_handle, id, pattern == 1 ? 815 : 808);
    // Both of its arms (the shell and its alternate) leave from the boss model's muzzle nodes.
    if (m.arms) {
        bind_muzzle(m.arms, 0, boss_object, [](uint32_t o, uint8_t k, Mat4* out) { return ene_boss_node_cb_b(o, k, out); },
                    nullptr, 1);
        bind_muzzle(m.arms, 1, boss_object, [](uint32_t o, uint8_t k, Mat4* out) { return ene_boss_node_cb_c(o, k, out); },
                    nullptr, 1);
    }
}

void ene_mortar_plan_rings(BossMortar& m, const Vec3& muzzle, uint32_t time, const Vec3& F) {
    // Outside mode 2 the salvo is three full rings of six: angles 30, 90 and so on to 330 degrees,
    // at 110, 160 and 210 units, each ring half a second after the one before.
    int per_ring = 6;
    float spacing = 60.0f, first = 30.0f, dist = 110.0f;
    if (m.mode == 2) {
        m.direction = 0;
        per_ring = 3;
        spacing = 30.0f;
        first = 0.0f;
        BossComponents* c = ene_boss_components();
        EneKeyDistance rec[24];
        int n = 0;
        const int team = ene_find_stage_entry(5) ? ene_get_enemy_team(5) : ene_get_enemy_team(-1);
        for (int i = 0; i < 24; ++i) {
            if (!ene_target_is_hostile(ObjHandle(uint32_t(i)), team)) continue;
            Vec3 p;
            if (!ene_boss_target_pos(uint32_t(i), p)) continue;
            const float dx = p.x - muzzle.x, dz = p.z - muzzle.z, d2 = dx * dx + dz * dz;
            // Targets must be more than 60 and less than 300 units away on the ground.
            if (d2 <= 3600.0f || d2 >= 90000.0f) continue;
            rec[n++] = EneKeyDistance{i, c ? -(c->threat.threat[i] + c->threat.jitter[i]) : 0.0f};
        }
        ene_sort_by_distance(n, rec);
        if (n > 0) {
            Vec3 p;
            ene_boss_target_pos(uint32_t(rec[0].key), p);
            const Vec3 to{p.x - muzzle.x, 0.0f, p.z - muzzle.z};
            // The three rows bracket the target: at 150 units away they fall at 110, 160 and 210.
            // If no target qualifies, the fan goes straight ahead from 110.
            dist = std::sqrt(to.x * to.x + to.z * to.z) - 40.0f;
            Vec3 delta{0, 0, 0};
            const Vec3 flat{F.x, 0.0f, F.z};
            float centre = 0;
            if (dir_angle_delta(to, flat, &delta)) centre = delta.y;   // from the forward to the target
            // The three shells of a row go to the target's bearing and 30 degrees to either side
            // of it.
            first = centre * 180.0f / kPi - 30.0f;
            const float rad = angle_wrap_2pi(centre);
            // The bearing is packed into one byte, which ene_mortar_update unpacks for the
            // effect's fan angle. A quarter turn gives 63.75 and is stored as 63, so the effect
            // can be off by up to about 1.4 degrees.
            m.direction = rad <= 0 ? 0 : rad >= 2 * kPi ? 255 : uint8_t(rad / (2 * kPi) * 255.0f);
        } else {
            dist = 110.0f;
        }
    }
    int slot = 0;
    for (int r = 0; r < 3; ++r) {
        for (int k = 0; k < per_ring; ++k) {
            if (slot >= BOSS_MORTAR_SLOTS) return;
            const float ang = (first + float(k) * spacing) * kPi / 180.0f;
            // The ring distances hold for a forward of unit length; any tilt in it raises or
            // lowers the points with distance.
            const Vec3 v = vec3_scale(F, dist);
            const float cs = std::cos(ang), sn = std::sin(ang);
            // Turned about the vertical (a positive angle turns +Z toward +X).
            const Vec3 t{v.x * cs + v.z * sn, v.y, -v.x * sn + v.z * cs};
            m.shots[slot].due = time + 500u * uint32_t(r);
            m.shots[slot].point = vec3_add(muzzle, t);
            ++slot;
        }
        dist += 50.0f;
    }
}

// Draws an index with a chance in proportion to its weight; zero and negative weights are left
// out. For weights {1, 0, 10} a draw of 0.5 gives 5.5, less 1 leaves 4.5, and index 2 is chosen.
// With nothing to choose from the answer is -1.
int ene_weighted_pick(const float* w, int count) {
    float total = 0;
    for (int i = 0; i < count; ++i)
        if (w[i] > 0) total += w[i];
    if (!(total > 0)) return -1;
    float x = rand01() * total;
    int last = -1;
    for (int i = 0; i < count; ++i) {
        if (!(w[i] > 0)) continue;
        last = i;
        if (x < w[i]) return i;
        x -= w[i];
    }
    // Reached when the draw is 1.0 or rounding uses up the weights, so the last usable index is
    // returned instead of none.
    return last;
}

void ene_mortar_plan_spread(const Vec3& F, const Vec3& muzzle, BossMortar& m, uint32_t time) {
    const int lv = raw_level();
    int count = 5;
    float spacing = 1.0f;
    if (lv == 1) count = 9, spacing = 0.6f;
    else if (lv == 2 || lv == 3) count = 16, spacing = 0.3f;
    Vec3 pts[72];
    float w[72];
    // These points form a fixed grid of 12 directions and 4 distances. Index 13 has remainder 1
    // and quotient 3, so it lies at 80 units and 90 degrees.
    for (int i = 0; i < 48; ++i) {
        const float dist = 50.0f + 30.0f * float(i % 4);
        const float ang = 30.0f * float(i / 4) * kPi / 180.0f;
        const Vec3 v = vec3_scale(F, dist);
        const float cs = std::cos(ang), sn = std::sin(ang);
        pts[i] = vec3_add(muzzle, Vec3{v.x * cs + v.z * sn, v.y, -v.x * sn + v.z * cs});
        w[i] = 1.0f;
    }
    for (int j = 0; j < 24; ++j) {
        w[48 + j] = 0;
        pts[48 + j] = muzzle;
        const PlayerWork* pw = get_player_work(j);
        Vec3 p;
        // In mode 2 the players with a bot_index of -1 within 170 units are added as points. Their
        // weight of 10 against the grid's 1 makes them likely but not certain choices.
        if (m.mode != 2 || !pw || pw->bot_index != -1 || !ene_boss_target_pos(uint32_t(j), p)) continue;
        const float dx = p.x - muzzle.x, dz = p.z - muzzle.z;
        if (dx * dx + dz * dz > 28900.0f) continue;
        pts[48 + j] = p;
        w[48 + j] = 10.0f;
    }
    Vec3 cp;
    const int team = ene_get_enemy_team(-1);
    const int core = ctpt_get_core(1 - team);
    if (ctpt_get_point_position(core, cp)) {
        CtptZone zone;
        const ControlPointWork* point = ctpt_point(core);
        const float rad = point && ctpt_zone_next(zone, 0, *point) ? zone.radius : 0.0f;
        // Points inside the zone of the core found for the other team are ruled out by a zero
        // weight. The test comes after both sets are filled, so it covers grid and player points
        // alike.
        for (int i = 0; i < 72; ++i) {
            const float dx = pts[i].x - cp.x, dz = pts[i].z - cp.z;
            if (dx * dx + dz * dz <= rad * rad) w[i] = 0;
        }
    }
    for (int k = 0; k < count; ++k) {
        const int i = ene_weighted_pick(w, 72);
        if (i < 0) break;
        // Zeroing the weight keeps the same point from being drawn twice in a salvo.
        w[i] = 0;
        if (k < BOSS_MORTAR_SLOTS) {
            // Delays grow by the spacing: at level 1 nine shells 0.6 seconds apart leave from 0 to
            // 4800 ms.
            m.shots[k].due = time + uint32_t(float(k) * spacing * 1000.0f);
            m.shots[k].point = pts[i];
        }
    }
}

// Requests, plans and releases salvos. A due salvo_time becomes a mode and a list of shots, and
// each shot leaves at its own time. The mode returns to 0 once the list is empty, which lets the
// next automatic salvo be requested.
void ene_mortar_update(BossMortar& m, bool authority, BossEffectState* effect, bool automatic) {
    if (paused()) return;
    // Draws a wait of 15 to 25 seconds in whole frames. It is redrawn on each step while automatic
    // fire is off, so switching it on begins with a full wait.
    auto reset = [&] { m.countdown = float(int((rand01() * 10.0f + 15.0f) * kFps)); };
    if (!(automatic && authority)) {
        reset();
    } else {
        m.countdown -= ene_frame_advance();
        if (m.countdown < 0) {
            // A salvo still under way is not interrupted: the request is dropped and a new wait
            // drawn.
            if (m.mode == 0) m.salvo_time = ene_now_ms(), m.pending_mode = 2;
            reset();
        }
    }
    if (!m.arms) return;
    Mat4 mz;
    if (m.has_muzzle_override) mz = m.muzzle_override;
    else if (!m.muzzle_node || !node_world(m.boss_object, m.muzzle_node, mz)) return;
    const uint32_t now = ene_now_ms();
    if (m.salvo_time != 0 && int32_t(now - m.salvo_time) >= 0) {
        if (authority) {
            // The mode is set before planning because both planners read it.
            m.mode = m.pending_mode;
            const Vec3 F = axis_z(mz), P = translation(mz);
            if (m.pattern == 1) ene_mortar_plan_spread(F, P, m, now);
            else ene_mortar_plan_rings(m, P, now, F);
        }
        m.salvo_time = 0;
        m.pending_mode = 0;
    }
    // The effect and the cue start on the step when the mode changes, not for each shell of the
    // salvo.
    if (m.mode != 0 && m.mode != m.last_mode) {
        if (effect && effect->present) {
            effect->flags |= m.mode == 2 ? 0x80u : 0x40u;
            effect->fan_angle = m.mode == 2 ? float(m.direction) / 255.0f * 2.0f * kPi : 0.0f;
        }
        ene_boss_cue_at(m.pattern == 1 ? 66753 : 66608, translation(mz), true);
    }
    m.last_mode = m.mode;
    bool used = false;
    for (BossMortarShot& s : m.shots) {
        // A due time of 0 marks an empty slot, and a shot's slot is cleared the same way once its
        // time has come.
        if (s.due == 0) continue;
        if (int32_t(now - s.due) >= 0) {
            if (authority) {
                // The slot has to be chosen before the launch, since the shell leaves from the
                // slot then current.
                select_slot(m.arms, m.mode == 2 ? 1 : 0);
                launch_at(m.arms, s.point);
            }
            s.due = 0;
        } else {
            used = true;
        }
    }
    // Shots released on this step no longer count as waiting, so the salvo ends on the same step
    // as its last shell.
    if (!used && authority) m.mode = 0;
}

// ---- launcher ----

void ene_launcher_init(BossLauncher& l) { l = BossLauncher(); }

void ene_launcher_setup(uint32_t boss_object, uint32_t boss_handle, BossLauncher& l, int owner, int team) {
    l.boss_object = boss_object;
    l.team = team;
    l.boss_handle = int32_t(boss_handle);
    l.muzzle_node = boss_object ? std::max(0, oso_find_node_exact(boss_object, "MMZL01")) : 0;
    l.effect_state[0] = 5, l.effect_state[1] = 1, l.effect_state[2] = l.effect_state[3] = 0;
    l.arms = make_unit(owner, boss_handle, ene_is_variant_rule() ? 813 : 550, 0);
    if (l.arms)
        bind_muzzle(l.arms, 0, boss_object, [](uint32_t o, uint8_t k, Mat4* out) { return ene_boss_node_cb_d(o, k, out); },
                    nullptr, 1);
    const int lv = raw_level();
    l.phase_threshold = lv == 1 ? 2 : (lv == 2 || lv == 3) ? 0 : 10;
}

void ene_launcher_update(BossLauncher& l, bool authority, bool allowed, BossThreatTable& t) {
    if (!authority || !l.arms) return;
    const bool c = allowed && !paused() && !trigger_mode1(l.arms);
    // The charge grows even while firing is not allowed, so a launcher held back for over a second
    // can fire on the first step that allows it.
    l.charge += ene_frame_advance();
    if (grade_short(l.arms)) {
        l.charge = 0;
        return;
    }
    if (!c || l.charge < float(int(kFps))) return;
    // The muzzle is the boss model's "MMZL01" node; the arms services' muzzle stands in
    // for a model without it.
    Mat4 mz;
    const bool node = l.muzzle_node && node_world(l.boss_object, l.muzzle_node, mz);
    if (!node && !muzzle_of(l.arms, mz)) return;
    const Vec3 P = translation(mz), F = axis_z(mz);
    // Counts the players in range and within the angle, seen or not, so at most three visibility
    // tests are made in a step.
    int tried = 0;
    for (int i = 0; i < 24 && tried < 3; ++i) {
        const ObjHandle h = ObjHandle(uint32_t(i));
        // The target must be hostile, within 100 units and inside an angle of 45 degrees, given
        // here in radians.
        if (!ene_target_is_hostile(h, l.team) || !ene_target_in_range(&F, P, h, 100.0f, 0.7853982f)) continue;
        ++tried;
        EneTargetRef ref;
        ref.handle = h;
        ref.aim = true;
        if (!ene_target_visible(ref, ObjHandle(uint32_t(l.boss_handle)), P)) continue;
        Vec3 q;
        if (!ene_boss_target_pos(uint32_t(h), q, true)) continue;
        fire_at_point(l.arms, q, uint32_t(i));
        t.threat[i] *= ene_get_param(32);
        return;
    }
    // With no visible target the launcher still fires, straight ahead, and no player's threat is
    // changed.
    fire_ahead(l.arms);
}

void ene_launcher_muzzle_effect(int level, BossLauncher& l, int key, uint8_t flag) {
    (void)key, (void)flag;
    // Levels outside 0 to 4 are pulled to the nearer end, so -1 is stored as 0 and 9 as 4.
    l.effect_level = std::clamp(level, 0, 4);
}
