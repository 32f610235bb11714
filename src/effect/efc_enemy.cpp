/*
 * Drives the particle emitters, helper models and ground bursts that follow enemy models, and a
 * beam tied to a player robot. A spawn function wraps its arguments in an effect object and
 * returns an id; the owner then uses that id to write state bits and values into the object. For
 * the unit and object effects, update compares the bits and the model's current motion with the
 * previous update, starts or stops emitters to match, then clears the bits, so a held state has to
 * be written again before the next update. The beam takes no bits and runs through its own timed
 * states. The finish methods stop or kill the emitters still held and destroy the helper models.
 */
#include "effect/efc_enemy.h"

#include <algorithm>
#include <cmath>

#include "effect/efc_callbacks.h"
#include "effect/efc_env.h"
#include "effect/emitter.h"
#include "player/player.h"
#include "model/fldcol.h"

namespace {
constexpr float kEps = 0.00001f;
constexpr float kPi = 3.14159265f;

// The locator stores the handle and node index, not a position, so an emitter created with it can
// follow the node through the callback.
int32_t node_locator(OsoHandle h, int node) {
    LocatorTriple t;
    t.callback = efc_cb_oso_node;
    t.first = h;
    t.second = uint32_t(node);
    return locator_create(t);
}

// Spawns `emitter` at scene-object node n of h (relative to its locator).
void spawn_at_node(uint32_t* out, int emitter, OsoHandle h, int node, int layer, float scale = 1.0f) {
    // On this early return *out is left untouched. A caller that tests its handle for zero, as the
    // missile's warning does, therefore tries again on the next update.
    if (!emitter_groups_ready()) return;
    EmitterParams p;
    emitter_params_init(&p, layer);
    p.flags |= 1u;
    p.scale = scale;
    emitter_spawn(out, emitter, node_locator(h, node), p);
}

// Places the emitter at a fixed world position with locator 0, so a caller that wants it to follow
// something has to move it. A null dir leaves the directions as emitter_params_init set them. The
// params only point at P and D, which live until this function returns.
void spawn_at(uint32_t* out, int emitter, const Vec3& pos, const Vec3* dir, int layer) {
    if (!emitter_groups_ready()) return;
    EmitterParams p;
    emitter_params_init(&p, layer);
    const float P[3] = {pos.x, pos.y, pos.z};
    float D[3] = {0, 1, 0};
    p.position = P;
    if (dir) {
        D[0] = dir->x, D[1] = dir->y, D[2] = dir->z;
        p.direction = D;
        p.direction2 = D;
    }
    emitter_spawn(out, emitter, 0, p);
}

// Node 0 and negative indexes count as not found, so a failed lookup does not end up reading the
// root. Use root_matrix to read node 0.
bool node_matrix(OsoHandle h, int node, Mat4* out) { return node > 0 && oso_copy_node_matrix(out, node, h); }
bool named_matrix(OsoHandle h, const char* name, Mat4* out) {
    return node_matrix(h, oso_find_node_exact(h, name), out);
}
// The translation is the last column of a row-major matrix: elements 3, 7 and 11.
Vec3 translation(const Mat4& m) { return Vec3{m.m[3], m.m[7], m.m[11]}; }

bool root_matrix(OsoHandle h, Mat4* out) { return oso_copy_node_matrix(out, 0, h); }

// Hides or shows through the root node's flag. A handle that resolves to no instance is ignored,
// so callers may pass one whose model has just been destroyed.
void set_hidden(OsoHandle h, bool hidden) {
    OsoInstance* inst = oso_get_instance(h);
    OsoNode* root = inst ? oso_get_node(0, inst) : nullptr;
    if (!root) return;
    if (hidden) root->flags |= OSON_HIDDEN;
    else root->flags &= ~uint32_t(OSON_HIDDEN);
}

// Node emitters on `count` entries of the model's node table (index 0 stops them).
void sync_nodes(EfcNodeEmitters* set, int count, int emitter, OsoHandle h, const int slots[4], int layer) {
    if (emitter == 0) {
        efc_node_emitters_stop(set);
        return;
    }
    for (int i = 0; i < count; ++i) {
        // A handle in use is kept, even if `emitter` has changed from one nonzero index to
        // another. The new index takes effect only on handles that are empty, for example after a
        // pass with index 0.
        if (set->handle[i]) continue;
        const int n = oso_get_indexed_node(h, slots[i]);
        if (!emitter_groups_ready()) continue;
        EmitterParams p;
        emitter_params_init(&p, layer);
        p.flags |= 1u << 2;
        emitter_spawn(&set->handle[i], emitter, node_locator(h, n), p);
    }
}

// The colour pair shared by the missile and the boss object. The boss keeps this speed, while the
// missile overwrites it in each step from its level.
OsoColourAnim missile_pulse() {
    OsoColourAnim c;
    c.speed = 2.0f;
    const float a[4] = {3, 0.2f, 0.2f, 1}, b[4] = {1, 0, 0, 1};
    for (int k = 0; k < 4; ++k) c.a[k] = a[k], c.b[k] = b[k];
    return c;
}
}  // namespace

// ---- zako units ----

int efc_zako_size_class(uint32_t id) {
    // Class 0 means the id has no effect here: EfcEneZako::start returns 0 for it.
    switch (id) {
    case 0x601700:
    case 0x601800:
    case 0x601B00:
        return 2;
    case 0x601900:
    case 0x601A00:
        return 1;
    default:
        return 0;
    }
}

uint32_t efc_spawn_ene_zako(const EfcEneZakoArgs& a) { return efc_spawn_effect(new EfcEneZako(a), a.attach); }

bool efc_ene_zako_write(uint32_t id, const EfcEneZakoInput& in) {
    auto* e = dynamic_cast<EfcEneZako*>(effect_from_id(id));
    if (!e) return false;
    // Bits accumulate over several writes before one update, while the other fields take the last
    // value written. Those fields also survive the update that clears the bits.
    e->bits |= in.bits;
    e->position = in.position;
    e->grounded = in.grounded ? 1 : 0;
    e->ground_hit = in.ground_hit;
    e->reference = in.reference;
    return true;
}

int EfcEneZako::start() {
    const OsoInstance* inst = oso_get_instance(args.model);
    if (!inst || !inst->desc) return 0;
    size_class = efc_zako_size_class(inst->placement.id);
    return size_class ? 1 : 0;
}

int EfcEneZako::update() {
    // The low two bits of the spawn group select the draw layer: group 6 gives layer 2.
    const int layer = int(args.spawn_group & 3);
    // The model may have gone before its owner ended the effect: a stale handle reaches
    // nothing (the emitters' locators stop resolving).
    const OsoInstance* inst = oso_get_instance(args.model);
    uint32_t flags = 0;
    int material = 0;
    // Starts as a level plane through the reference height, stored as normal and distance. The hit
    // triangle's own plane replaces it only when fldcol_triangle_plane succeeds.
    float plane[4] = {0, 1, 0, reference.y};
    if (ground_hit) {
        flags = efc_hit_attribute(ground_hit, reference);
        material = efc_hit_material(ground_hit, reference);
        Vec3 n;
        float d;
        if (fldcol_triangle_plane(ground_hit, n, d)) plane[0] = n.x, plane[1] = n.y, plane[2] = n.z, plane[3] = d;
    }
    int32_t row[2] = {0, 0};
    // Fills row[0] with the thruster emitter and row[1] with the dust emitter for this surface and
    // size class; 0 means none.
    efc_surface_row(flags, material, size_class, row);
    static const int kThrust[4] = {17, 18, 0, 0};
    sync_nodes(&thrusters, 2, (bits & 1u) ? row[0] : 0, args.model, kThrust, layer);
    // Dust needs bit 2, ground contact and a height less than 2 above the reference. With the
    // reference at 10, a unit at 11.5 raises dust and one at 12 does not.
    const int candidate = ((bits & 2u) && grounded && position.y - reference.y < 2.0f) ? row[1] : 0;
    const float ref[3] = {reference.x, reference.y, reference.z};
    // The emitter is restarted only when the chosen index changes, so steady movement over one
    // kind of surface keeps a single emitter running.
    if (candidate != dust_index) {
        dust_index = candidate;
        emitter_stop(&dust);
        if (candidate && emitter_groups_ready()) {
            EmitterParams p;
            emitter_params_init(&p, layer);
            p.position = ref;
            p.clip_plane = plane;
            emitter_spawn(&dust, candidate, 0, p);
        }
    }
    // A running dust emitter has no locator, so its origin and clip plane are refreshed in each
    // update as the unit and the ground below it change.
    if (dust) {
        emitter_set_origin(&dust, ref);
        emitter_set_clip_plane(&dust, plane);
    }
    // inst may be null here because the model can go before the effect does; the emitter is then
    // stopped in the else branch.
    if (inst && inst->placement.id == 0x601800 && (bits & 8u)) {
        if (!special && emitter_groups_ready()) {
            const int n = oso_get_indexed_node(args.model, 22);
            EmitterParams p;
            emitter_params_init(&p, layer);
            p.flags |= 1u;
            emitter_spawn(&special, 1295, node_locator(args.model, n), p);
        }
    } else {
        emitter_stop(&special);
    }
    prev_bits = bits;
    bits = 0;
    return 1;
}

int EfcEneZako::finish() {
    efc_node_emitters_stop(&thrusters);
    emitter_stop(&dust);
    emitter_kill(&special);
    return 1;
}

// ---- enemy objects ----

uint32_t efc_spawn_ene_obj_plant(const EfcEneObjArgs& a) { return efc_spawn_effect(new EfcEneObjPlant(a), a.attach); }
uint32_t efc_spawn_ene_obj_missile(const EfcEneObjArgs& a) {
    return efc_spawn_effect(new EfcEneObjMissile(a), a.attach);
}
uint32_t efc_spawn_ene_obj_boss(const EfcEneObjArgs& a) { return efc_spawn_effect(new EfcEneObjBoss(a), a.attach); }
// Any sub_kind other than 1 or 2 becomes a plant.
uint32_t efc_spawn_ene_obj(const EfcEneObjArgs& a) {
    return a.sub_kind == 1 ? efc_spawn_ene_obj_missile(a)
           : a.sub_kind == 2 ? efc_spawn_ene_obj_boss(a)
                             : efc_spawn_ene_obj_plant(a);
}

// The cast is to the common base, so this works for plant, missile and boss alike; an id of
// another effect type is ignored. Bits add up until the next update consumes them.
void efc_ene_obj_add_bits(uint32_t id, uint32_t bits) {
    if (!effect_manager) return;
    if (auto* e = dynamic_cast<EfcEneObj*>(effect_from_id(id))) e->bits |= bits;
}
// The scale is stored, not applied at once: a plant already in its default0 motion restarts the
// glow on its next step because the scale differs from the last one used.
void efc_plant_set_big(uint32_t id) {
    if (!effect_manager) return;
    if (auto* e = dynamic_cast<EfcEneObjPlant*>(effect_from_id(id))) e->glow_scale = 1.75f;
}
// Set these before raising bit 32. The angles and target are read when the laser is created, and
// the impact reads them again later. They persist between updates, unlike the bits.
void efc_ene_obj_boss_set_target(uint32_t id, const Vec3& aim_angles, const Vec3& target) {
    if (!effect_manager) return;
    if (auto* e = dynamic_cast<EfcEneObjBoss*>(effect_from_id(id))) {
        e->aim = aim_angles;
        e->target = target;
    }
}
void efc_ene_obj_set_level(uint32_t id, float level) {
    if (auto* e = dynamic_cast<EfcEneObjMissile*>(effect_from_id(id))) e->level = level;
}

int EfcEneObj::update() {
    hidden = (bits & 1u) ? 1 : 0;
    second = (bits & 2u) ? 1 : 0;
    step = efc_frame_time_scale();
    // step_class runs while prev_bits still holds the previous update's bits, so it can tell a
    // newly set bit from a held one. Copying or clearing the bits earlier would lose that.
    step_class();
    prev_bits = bits;
    bits = 0;
    return 1;
}

// Plant.
int EfcEneObjPlant::start() {
    // The shading value is the instance's draw value (the renderer's 1.6 otherwise).
    if (!oso_get_instance(args.model)) return 0;
    oso_set_draw_value(args.model, 12.0f);
    return 1;
}

void EfcEneObjPlant::step_class() {
    const OsoHandle m = args.model;
    // The motion being played gives the state: 1 for start0, 2 for default0, 0 for anything else.
    // motion_state keeps the state of the previous step, so a difference marks the moment of
    // entry.
    const int state = oso_is_motion(m, "start0") ? 1 : oso_is_motion(m, "default0") ? 2 : 0;
    LocatorTriple root;
    root.callback = efc_cb_oso_node;
    root.first = m;
    root.second = 0;
    // The smoke is placed once, at the root's position and along its transformed up axis. It is
    // not attached and does not follow the model afterwards.
    if (rises(8u)) {
        float P[3], Y[3];
        const float up[3] = {0, 1, 0};
        if (locator_triple_position(P, root) && locator_triple_transform_dir(up, Y, root)) {
            const Vec3 dir{Y[0], Y[1], Y[2]};
            emitter_stop(&smoke);
            spawn_at(&smoke, 1816, Vec3{P[0], P[1], P[2]}, &dir, layer());
        }
    }
    // Smoke is hidden by bit 2 (`second`), whereas the glow and the helper model follow bit 1
    // (`hidden`).
    if (bits & 8u) emitter_set_hidden(&smoke, second != 0);
    else emitter_stop(&smoke);
    if (state == 1) {
        Mat4 M;
        // If the node is missing, the zero matrix collapses the helper model to a point instead of
        // leaving it at an unset transform.
        if (!named_matrix(m, "HONTAI", &M)) mat_zero(M);
        if (motion_state != 1) {
            oso_destroy(&top);
            top = oso_create_from_matrix(M, 0x302E00);
            oso_restart_motion(top, 1.0f);
        }
        // The helper model is created once on entering the state, but it is not parented to the
        // plant, so the node's matrix is copied to its root in each step.
        oso_set_node_matrix(top, 0, M);
        set_hidden(top, hidden != 0);
        emitter_stop(&glow);
    } else {
        oso_destroy(&top);
        if (state == 2) {
            // Entering default0 starts the glow and fires one ground burst, 0.5 above the root.
            // Later steps in the same state skip the burst.
            if (motion_state != 2) {
                emitter_stop(&glow);
                spawn_at_node(&glow, 1815, m, oso_get_indexed_node(m, 17), layer(), glow_scale);
                float P[3];
                if (locator_triple_position(P, root)) {
                    EfcGroundBurst g;
                    g.word = uint32_t(args.spawn_group);
                    g.variant = 2;
                    g.point = Vec3{P[0], P[1] + 0.5f, P[2]};
                    g.scale = 2.5f;
                    g.max_height = -1.0f;
                    g.probe = false;
                    efc_ground_burst(g);
                }
            } else if (std::fabs(glow_scale - last_glow_scale) > kEps) {
                // The scale is given at spawn time, so a change from, say, 1.0 to 1.75 needs a new
                // emitter. Differences up to kEps do not restart it.
                emitter_stop(&glow);
                spawn_at_node(&glow, 1815, m, oso_get_indexed_node(m, 17), layer(), glow_scale);
            }
            emitter_set_hidden(&glow, hidden != 0);
        } else {
            emitter_stop(&glow);
        }
    }
    last_glow_scale = glow_scale;
    motion_state = state;
}

int EfcEneObjPlant::finish() {
    emitter_stop(&smoke);
    emitter_stop(&glow);
    oso_destroy(&top);
    return 1;
}

// Missile.
int EfcEneObjMissile::start() {
    if (!oso_get_instance(args.model)) return 0;
    oso_set_material(args.model, missile_pulse());
    return 1;
}

void EfcEneObjMissile::step_class() {
    const OsoHandle m = args.model;
    // This is entry 0 of the model's node table, which need not be node 0, the root.
    const int n0 = oso_get_indexed_node(m, 0);
    LocatorTriple t;
    t.callback = efc_cb_oso_node;
    t.first = m;
    t.second = uint32_t(n0);
    if (bits & 16u) {
        float P[3];
        const bool have = locator_triple_position(P, t);
        // On the first step of flight the trail is attached to the node, while the body emitter
        // gets only a world position. That is why the body is moved by hand below and the trail is
        // not.
        if (flight_state != 1) {
            spawn_at_node(&trail, 1818, m, n0, layer());
            if (have) spawn_at(&body, 1820, Vec3{P[0], P[1], P[2]}, nullptr, layer());
        }
        flight_state = 1;
        if (have) emitter_move(&body, P);
        emitter_set_hidden(&trail, hidden != 0);
        emitter_set_hidden(&body, hidden != 0);
    } else {
        emitter_stop(&trail);
        emitter_stop(&body);
        flight_state = 0;
    }
    if (level > 0.75f) {
        if (!warning) spawn_at_node(&warning, 1819, m, n0, layer());
        emitter_set_hidden(&warning, hidden != 0);
    } else {
        emitter_stop(&warning);
    }
    // A one-shot along the model's local -z axis. No handle is kept, so neither the steps nor
    // finish stop it.
    if (rises(128u)) {
        Mat4 R;
        if (root_matrix(m, &R) && emitter_groups_ready()) {
            Vec3 d;
            mat_transform_dir(R, Vec3{0, 0, -1}, d);
            spawn_at(nullptr, 1845, translation(R), &d, layer());
        }
    }
    if (OsoInstance* inst = oso_get_instance(m)) {
        inst->flags |= OSO_MATERIAL_HOOKS;
        // The pulse quickens with the level: 0 gives 0.5, 0.75 gives 2.0 and 1 gives 2.5.
        inst->colour_anim.speed = 2.0f * level + 0.5f;
    }
}

int EfcEneObjMissile::finish() {
    emitter_stop(&trail);
    emitter_stop(&body);
    emitter_stop(&warning);
    return 1;
}

// Boss object.
int EfcEneObjBoss::start() {
    OsoInstance* inst = oso_get_instance(args.model);
    if (!inst) return 0;
    inst->flags |= 0x10000000u;
    oso_set_draw_value(args.model, 10.0f);
    oso_set_material(args.model, missile_pulse());
    return 1;
}

void EfcEneObjBoss::step_class() {
    const OsoHandle m = args.model;
    // State 4 stands for every motion outside the jump. The thrusters run in states 1 and 2 and
    // stop on landing.
    const int state = oso_is_motion(m, "jumpstart0") ? 1
                      : oso_is_motion(m, "jump0")    ? 2
                      : oso_is_motion(m, "jumpend0") ? 3
                                                     : 4;
    static const int kThrust[4] = {17, 18, 20, 21};
    sync_nodes(&thrusters, 4, (state == 1 || state == 2) ? 1844 : 0, m, kThrust, layer());
    auto burst = [&](const Vec3& p, int variant, float scale, bool probe) {
        EfcGroundBurst g;
        g.word = uint32_t(args.spawn_group);
        g.variant = variant;
        g.point = Vec3{p.x, p.y + 0.5f, p.z};
        g.scale = scale;
        g.max_height = -1.0f;
        g.probe = probe;
        efc_ground_burst(g);
    };
    Mat4 M;
    // Bursts fire only on the step that enters the state: one at each of the two named nodes at
    // take-off, then a single one at the root on landing. A node that is not found skips its
    // burst.
    if (state == 1 && motion_state != 1) {
        for (const char* n : {"ASI_L", "ASI_R"})
            if (named_matrix(m, n, &M)) burst(translation(M), 0, 4.0f, true);
    }
    if (state == 3 && motion_state != 3 && root_matrix(m, &M)) burst(translation(M), 2, 3.0f, true);
    const int mzl = oso_find_node_exact(m, "MMZL01");
    if (rises(64u)) spawn_at_node(&muzzle, 1833, m, mzl, layer());
    if (bits & 64u) emitter_set_hidden(&muzzle, hidden != 0);
    else emitter_stop(&muzzle);
    // A newly set bit 32 builds a fresh laser model at the muzzle node, or at the world origin if
    // that node has no matrix. The order of translation and rotations matters, as matrix steps do
    // not commute.
    if (rises(32u)) {
        Mat4 P;
        const Vec3 at = node_matrix(m, mzl, &P) ? translation(P) : Vec3{0, 0, 0};
        Mat4 L;
        mat_identity(L);
        mat_translate(L, at.x, at.y, at.z);
        mat_rot_zyx(L, aim.x, aim.y, aim.z);
        mat_rot_y(L, kPi);
        oso_destroy(&laser);
        laser = oso_create_from_matrix(L, 0x2801800);
        oso_restart_motion(laser, 1.0f);
        const int ln = oso_find_node_exact(laser, "LASER");
        if (ln > 0) {
            Vec3 pos, rot, scale;
            oso_get_node_transform(ln, laser, &pos, &rot, &scale);
            const Vec3 d = vec3_sub(target, at);
            // Stretches the beam along z to reach the target: at a distance of 96 the scale is 3.
            // The transform is read first so that x and y keep their scale.
            scale.z = std::sqrt(vec3_dot(d, d)) / 32.0f;
            oso_set_node_transform(ln, laser, nullptr, nullptr, &scale);
        }
        laser_timer = 0;
        impact_done = 0;
    }
    if (bits & 32u) {
        laser_timer += step;
        // The impact starts once per shot. The timer counts from the step that created the laser,
        // so at a step of 1 it passes 35 on the 36th step.
        if (laser_timer > 35.0f && !impact_done) {
            impact_done = 1;
            emitter_stop(&impact);
            // Only the yaw is used, so the impact direction is horizontal: aim.y = 0 gives (0, 0,
            // 1).
            const float s = std::sin(aim.y), c = std::cos(aim.y);
            const Vec3 d{s, 0, c};
            spawn_at(&impact, 1834, target, &d, layer());
        }
        // When the laser's motion ends, the model goes even if bit 32 is still held. A new shot
        // needs the bit to drop for an update and rise again.
        if (laser && !oso_is_motion_playing(laser)) {
            oso_destroy(&laser);
            emitter_stop(&impact);
        }
        set_hidden(laser, hidden != 0);
        emitter_set_hidden(&impact, hidden != 0);
    } else {
        oso_destroy(&laser);
        emitter_stop(&impact);
    }
    EfcGlintRequest g;
    // The request is sent while hidden too, with flags 0, so efc_glint_update still runs in each
    // step.
    g.flags = hidden ? 0u : 1u;
    g.enemy = true;
    g.spawn_group = args.spawn_group;
    g.range = 200.0f;
    g.scale = 2.0f;
    g.position = named_matrix(m, "BODY", &M) ? translation(M) : Vec3{0, 0, 0};
    g.light_count = 4;
    // The lights come from node table entries 56 to 59. One without a matrix gets the identity, so
    // g.lights holds no unset matrix.
    for (int k = 0; k < 4; ++k)
        if (!node_matrix(m, oso_get_indexed_node(m, 56 + k), &g.lights[k])) mat_identity(g.lights[k]);
    efc_glint_update(&glint, g);
    motion_state = state;
}

int EfcEneObjBoss::finish() {
    emitter_stop(&muzzle);
    emitter_stop(&impact);
    oso_destroy(&laser);
    efc_node_emitters_stop(&thrusters);
    // The glint's emitters live in this effect's own state, so they have to be stopped here along
    // with the rest.
    for (uint32_t& h : glint.handle) emitter_stop(&h);
    return 1;
}

// ---- recovery beam ----

namespace {
bool part2(int player, Vec3* out) {
    const RobModel* r = get_player_robot(player);
    Mat4 m;
    // A robot without a skeleton (no part matrices yet) answers its placement.
    if (!r || (!efc_robot_part_matrix(2, r, &m) && !efc_robot_part_matrix(-1, r, &m))) return false;
    *out = translation(m);
    return true;
}
}  // namespace

uint32_t efc_spawn_boss_recover(const EfcBossRecoverArgs& a) {
    return efc_spawn_effect(new EfcBossRecover(a), a.attach);
}

// Remembers where the player's part 2 was at the start, since the beam is spawned there on the
// first update. Without a player or a matrix the effect ends at once.
int EfcBossRecover::start() {
    if (!get_player_work(args.player) || !part2(args.player, &start_pos)) {
        alive = 0;
        return 0;
    }
    scale = 1.0f;
    return 1;
}

// State 0 spawns the beam and its sound, state 1 tracks the player for 200 time units, and state 2
// ends the effect one update after the beam was stopped. Losing the robot ends it from any state.
int EfcBossRecover::update() {
    Vec3 P;
    if (!part2(args.player, &P)) {
        alive = 0;
        return 1;
    }
    if (state == 0) {
        state = 1;
        timer = 200.0f;
        spawn_at(&beam, 2696, start_pos, nullptr, int(args.spawn_group & 3));
        efc_sound_play_at(67253, start_pos);
    } else if (state == 1) {
        const float p[3] = {P.x, P.y, P.z};
        // Points from the player's current position to the fixed source. It is not normalised, so
        // its length is the distance between them.
        const float d[3] = {args.source.x - P.x, args.source.y - P.y, args.source.z - P.z};
        emitter_move(&beam, p);
        emitter_set_direction(&beam, d);
        timer -= efc_frame_time_scale();
        if (timer <= 0.0f) {
            state = 2;
            emitter_stop(&beam);
        }
    } else {
        alive = 0;
    }
    return 1;
}

int EfcBossRecover::finish() {
    // Needed when the player disappears during state 1: update then clears alive without stopping
    // the beam.
    emitter_stop(&beam);
    return 1;
}
