/*
 * Turns an impact request into emitters, surface marks, a light and sometimes a scene object with
 * a sound. EfcImpact::start settles the position, surface and look first, then creates the
 * locator, and only then runs the steps that the request's mode selects, because the steps read
 * all of these. start returns alive, which object_step alone raises to 1, when it has created an
 * object. From then on update watches the life and the target, and finish gives back the object
 * and the sound. EfcShockwave either fires one emitter and forgets it or holds an attached one
 * until finish.
 */
#include "effect/efc_impact.h"

#include <cfloat>
#include <cmath>

#include "arms/armsparam.h"
#include "arms/armstable.h"
#include "arms/atob.h"
#include "base/mtxstack.h"
#include "base/objhandle.h"
#include "base/quat.h"
#include "field/objaccess.h"
#include "effect/efc_callbacks.h"
#include "effect/efc_env.h"
#include "effect/efc_marks.h"
#include "effect/efc_oso.h"
#include "effect/emitter.h"
#include "model/avatar.h"
#include "render/objset.h"
#include "model/robmodel.h"
#include "model/scnobj.h"
#include "render/texture.h"
#include "player/player.h"
#include "player/player_work.h"
#include "sound/sound.h"
#include "model/fldcol.h"
#include "stage/light_efc.h"
#include "stage/scene.h"
#include "render/spr.h"

LocatorTriple efc_triple(const EfcAttach& a) {
    LocatorTriple t;
    t.callback = a.callback;
    t.first = a.first;
    t.second = a.second;
    return t;
}

namespace {
int g_impact_requests = 0;
EfcImpactArgs g_impact_last;
}  // namespace

// Counts and records the request before the spawn, so both figures include it whatever id the
// spawn returns.
uint32_t efc_impact_spawn(const EfcImpactArgs& a) {
    ++g_impact_requests;
    g_impact_last = a;
    return efc_spawn_effect(new EfcImpact(a), efc_triple(a.attach));
}
int efc_impact_requests() { return g_impact_requests; }
const EfcImpactArgs& efc_impact_last_request() { return g_impact_last; }
uint32_t efc_shockwave_spawn(const EfcShockwaveArgs& a) {
    return efc_spawn_effect(new EfcShockwave(a), efc_triple(a.attach));
}

namespace {
constexpr float kSoundLevel = 1.0f, kSoundRange = 80.0f;

// -2 counts as the own player without a look-up. Every other negative id does not, including the
// -1 that robot_hit_step passes when no robot was hit.
bool is_own_player(int id) {
    if (id == -2) return true;
    if (id >= -6 && id <= -4) return false;
    return id >= 0 && is_local_player(id);
}

// EmitterParams holds pointers, not vectors, so the array given as out must stay in scope until
// emitter_spawn has been called.
const float* fl(const Vec3& v, float out[3]) {
    out[0] = v.x, out[1] = v.y, out[2] = v.z;
    return out;
}

constexpr uint32_t kSignSprite = 0x80131;
constexpr const char* kSignFace = "ef_robo_sgn00";
}  // namespace

// A result of 0 tells object_step to leave the sign's face as it is. That is the answer for arms
// other than 644 and 645, for a shooter outside 0 to 23 and for a picture that can't be found.
uint32_t efc_sign_texture(int arms, int shooter) {
    if (arms == 644) {
        // The sprite's texture by id: the registry keys sprite textures by bank and index.
        const SprRec* r = spr_get_sprite_rec(kSignSprite);
        // A record without a texture index (below 0) falls back to the sprite's entry.
        if (r && r->texture >= 0) return spr_make_texture_id(spr_id_bank(kSignSprite), r->texture);
        const Texture* t = spr_get_entry(kSignSprite);
        return t ? t->id : 0;
    }
    if (arms == 645 && shooter >= 0 && shooter < 24) {
        // The look-up holds a reference: the texture's id is all the sign keeps of it.
        AvatarInst* a = avatar_find(get_player_avatar_key(shooter));
        const Texture* t = a ? avatar_get_texture(a) : nullptr;
        const uint32_t id = t ? t->id : 0;
        avatar_release(&a);
        return id;
    }
    return 0;
}

// Common base for the emitters of an impact. Flag 2 zeroes both culling values, but only where the
// caller agrees: object_step passes false and keeps the values from emitter_params_init.
// clip_plane points at this effect's own member, which start fills through the ground probe.
void EfcImpact::params(EmitterParams* p, bool culls) const {
    emitter_params_init(p, args.spawn_group & 3);
    if (culls && (args.flags & 2)) p->spawn_cull = p->update_cull = 0.0f;
    p->clip_plane = clip;
}

int EfcImpact::start() {
    life = args.life;
    alive = 0;
    const EfcArmsRow& row = efc_arms_row(args.arms);
    // Rows with this flag lift a hit in liquid to just above the surface. The ground probe starts
    // half a unit higher; if it finds the surface at 3.2 for a hit at 3.0, the position becomes
    // 3.22, and if it finds nothing, 3.02. This comes first because the second probe, the marks
    // and the emitters use the corrected position.
    if (row.flags & EFC_ROW_LIQUID_PROBE) {
        const int l = efc_liquid_probe(args.pos, 0.5f);
        if (l) {
            float h = args.pos.y;
            Vec3 hp;
            float pl[4];
            uint32_t id = 0;
            if (efc_ground_probe(Vec3{args.pos.x, args.pos.y + 0.5f, args.pos.z}, args.pos, true, true, &id, &hp, pl) &&
                id)
                h = hp.y;
            args.pos.y = h + 0.02f;
            liquid = l;
        }
    }
    // Flag 1 starts the probe one normal away from the hit instead of at the hit itself. A
    // triangle that is found replaces the request's hit_id and, if its plane can be read, the
    // normal; otherwise the caller's values stand. It has to run before the attribute and material
    // look-ups, which depend on hit_id.
    Vec3 probe = args.pos;
    if (args.flags & 1) probe = vec3_add(probe, args.normal);
    {
        uint32_t id = 0;
        Vec3 hp;
        if (efc_ground_probe(probe, args.pos, !(args.flags & 1), !(row.flags & EFC_ROW_LIQUID_PROBE), &id, &hp, clip) &&
            id) {
            args.hit_id = id;
            Vec3 n;
            float d;
            if (fldcol_triangle_plane(id, n, d)) args.normal = n;
        }
    }
    // A non-zero override wins over what the surface says. Both values feed efc_impact_look, so
    // they must be settled before it.
    attribute = args.attr_override ? args.attr_override : efc_hit_attribute(args.hit_id, args.pos);
    material = args.material_override ? int32_t(args.material_override) : efc_hit_material(args.hit_id, args.pos);
    efc_impact_look(args.arms, attribute, &look, args.look_key, material, args.column);
    LocatorTriple t;
    switch (args.attach_mode) {
    case 1:
        t.callback = efc_cb_oso_node;
        t.first = uint32_t(args.attach_object);
        t.second = uint32_t(args.attach_node);
        locator = locator_create(t);
        break;
    // This mode fills robot_locator and leaves locator alone: the hit emitters and the object
    // follow the robot part, while marks and splashes go on using locator. If the robot isn't
    // found, robot_locator stays 0.
    case 2:
        if (RobModel* m = get_player_robot(args.attach_object)) {
            t.callback = efc_cb_robot_part;
            t.first = efc_rob_model_ref(m);
            t.second = uint32_t(args.attach_node);
            robot_locator = locator_create(t);
        }
        break;
    case 3:
        t.callback = efc_cb_item;
        t.first = uint32_t(args.attach_object);
        t.second = uint32_t(args.attach_node);
        locator = locator_create(t);
        break;
    default:
        break;
    }
    // Indexed by mode. Only modes 1, 2, 5 and 6 read it, so mode 5 gives emitter 2235; the zeros
    // fill the places of modes that take another case.
    static const int kRobotHit[7] = {0, 29, 30, 0, 0, 2235, 2236};
    switch (args.mode) {
    case 1:
    case 2:
    case 5:
    case 6:
        robot_hit_step(kRobotHit[args.mode]);
        splash_step();
        object_step(robot_locator);
        break;
    case 3:
    case 4:
        fixed_step(args.mode == 3 ? 1078 : 1821);
        splash_step();
        object_step(locator);
        break;
    case 7:
        splash_step();
        break;
    case 8:
        base_step();
        break;
    default:
        base_step();
        splash_step();
        object_step(locator);
        break;
    }
    return alive;
}

// The mark depends on emitter_b: a look with a mark group but no emitter_b leaves none here. It
// also needs a hit triangle and a surface without attribute bit 0x800. emitter_c is independent of
// all this.
void EfcImpact::base_step() {
    float pos[3], nrm[3];
    fl(args.pos, pos);
    fl(args.normal, nrm);
    if (look.emitter_b) {
        if (look.mark && args.hit_id && !(attribute & 0x800)) {
            EfcMarkRequest r;
            efc_mark_request_init(&r);
            r.group = look.mark;
            r.layers = 3;
            r.size_scale = look.mark_size;
            r.position = args.pos;
            r.normal = args.normal;
            r.attribute = attribute;
            r.hit_id = args.hit_id;
            r.arms = args.arms;
            r.locator = locator;
            r.draw_layer = args.spawn_group & 3;
            efc_mark_place(&r);
        }
        EmitterParams p;
        params(&p, true);
        p.rate_scale = look.rate_b;
        p.position = pos;
        p.direction = nrm;
        p.direction2 = nrm;
        emitter_spawn(nullptr, look.emitter_b, locator, p);
    }
    if (look.emitter_c) {
        EmitterParams p;
        params(&p, true);
        p.rate_scale = look.rate_c;
        p.position = pos;
        p.direction = nrm;
        p.direction2 = nrm;
        emitter_spawn(nullptr, look.emitter_c, locator, p);
    }
}

void EfcImpact::splash_step() {
    // Flag 8 suppresses the splash. Flag 0x20 gets past this test even without emitter_d, but the
    // function then returns after the mark, so such a request leaves a mark and no particles or
    // light.
    if (!((look.emitter_d && !(args.flags & 8)) || (args.flags & 0x20))) return;
    int e = look.emitter_d;
    float rate = look.rate_d;
    int mark = look.mark;
    float mark_size = look.mark_size;
    Vec3 normal = args.normal;
    // Flag 4 replaces the look's values with a fixed rate and no mark, and the emitter too if the
    // surface has one of the two liquid bits. Otherwise, a liquid found by start calls for a
    // second look-up under that liquid's attribute, since the stored look was chosen for the
    // surface's attribute, and the splash then points straight up.
    if (args.flags & 4) {
        if (attribute & 0x20) e = 3;
        else if (attribute & 0x20000) e = 11;
        rate = 0.6f;
        mark_size = 1.0f;
        mark = 0;
    } else if (liquid == 1 || liquid == 2) {
        ImpactLook l;
        efc_impact_look(args.arms, liquid == 1 ? 0x20 : 0x20000, &l, args.look_key, 0, args.column);
        e = l.emitter_d;
        rate = l.rate_d;
        mark = l.mark;
        mark_size = l.mark_size;
        normal = {0, 1, 0};
    }
    // Both groups must be non-zero: a liquid's mark is placed only if the stored look has a mark
    // as well.
    if (look.mark && mark && args.hit_id && !(attribute & 0x800)) {
        EfcMarkRequest r;
        efc_mark_request_init(&r);
        r.group = mark;
        r.layers = 4;
        r.size_scale = mark_size;
        r.position = args.pos;
        r.normal = normal;
        r.attribute = attribute;
        r.hit_id = args.hit_id;
        r.arms = args.arms;
        r.locator = locator;
        r.draw_layer = args.spawn_group & 3;
        efc_mark_place(&r);
    }
    if (look.emitter_d == 0 || (args.flags & 0x20)) return;
    float pos[3], nrm[3];
    EmitterParams p;
    params(&p, true);
    p.rate_scale = rate;
    p.scale = args.splash_scale;
    p.position = fl(args.pos, pos);
    p.direction = fl(normal, nrm);
    p.direction2 = nrm;
    emitter_spawn(nullptr, e, locator, p);
    if (!(args.flags & 4)) {
        LightEfcRequest q{};
        // Packs the low 12 bits of locator into bits 20 to 31 and the low 2 bits of column into
        // bits 18 and 19, with bit 14 set. Locator 0x1005 with column 2 gives 0x00584000.
        q.flags = uint32_t(locator & 0xFFF) << 20 | 1u << 14 | (uint32_t(args.column) & 3) << 18;
        q.def_id = -1;
        q.weapon_kind = args.arms;
        q.variant = 2;
        q.intensity = 1.0f;
        q.position[0] = args.pos.x + args.normal.x * 0.5f;
        q.position[1] = args.pos.y + args.normal.y * 0.5f;
        q.position[2] = args.pos.z + args.normal.z * 0.5f;
        light_efc_start(q, nullptr, 0);
    }
}

// The target is known only with attach mode 2; otherwise it is -1, which rules out the team and
// state tests. Rows of kind 5 bring their own emitter at full scale, while other rows shrink to
// 0.3 for a team-mate or a target in state 6 or 7.
void EfcImpact::robot_hit_step(int e) {
    const int target = args.attach_mode == 2 ? args.attach_object : -1;
    const EfcArmsRow& row = efc_arms_row(args.arms);
    const bool mate = args.shooter >= 0 && target >= 0 && is_same_team(args.shooter, target);
    float scale;
    if (row.kind == 5) {
        e = row.param;
        scale = 1.0f;
    } else {
        scale = look.scale;
        int state = -1;
        if (target >= 0)
            if (const PlayerWork* w = get_player_work(target)) state = w->state;
        if (mate || state == 6 || state == 7) scale = 0.3f;
    }
    // On the own player's robot the emitter points back along the shot; elsewhere it follows the
    // surface normal.
    const Vec3 dir = is_own_player(target) ? vec3_scale(args.shot_dir, -1.0f) : args.normal;
    float pos[3], d[3];
    EmitterParams p;
    params(&p, true);
    p.position = fl(args.pos, pos);
    p.direction = fl(dir, d);
    p.scale = scale;
    emitter_spawn(nullptr, e, robot_locator, p);
    if (mate || (args.flags & 0x10)) return;
    EfcFlash f;
    if (efc_flash_lookup(args.arms, 1, target, OBJ_HANDLE_NONE, &f) < 0) return;
    // The second entry is used only if the first is 0. The flash sits one direction vector off the
    // hit point, and its level becomes the emitter's alpha.
    const int fe = f.entry.first ? f.entry.first : f.entry.second;
    if (!fe) return;
    EmitterParams q;
    params(&q, true);
    float at[3] = {pos[0] + d[0], pos[1] + d[1], pos[2] + d[2]};
    q.position = at;
    q.scale = 1.0f;
    q.alpha = f.level;
    emitter_spawn(nullptr, fe, robot_locator, q);
}

// Sets no position or direction, so the placing is left to the locator and the initial values.
void EfcImpact::fixed_step(int e) {
    EmitterParams p;
    params(&p, true);
    p.rate_scale = look.rate_b;
    emitter_spawn(nullptr, e, locator, p);
}

void EfcImpact::object_step(int32_t loc) {
    // These are the bits splash_step uses for liquids 1 and 2: nothing sticks to a liquid surface.
    if (attribute & (0x20 | 0x20000)) return;
    const EfcArmsRow& row = efc_arms_row(args.arms);
    float py[2] = {0, 0};
    dir_to_pitch_yaw(args.shot_dir, py);
    if (row.kind == 4 && row.param) {
        float pos[3], d[3];
        EmitterParams p;
        params(&p, false);
        // Starts 0.01 behind the surface, against the normal.
        const Vec3 at = vec3_sub(args.pos, vec3_scale(args.normal, 0.01f));
        p.position = fl(at, pos);
        p.direction = fl(args.shot_dir, d);
        emitter_spawn(nullptr, row.param, loc, p);
    }
    if ((row.flags & (EFC_ROW_OBJECT_SOUND | EFC_ROW_OBJECT)) && obj_handle_kind(args.target) != 15 && row.object) {
        const Vec3 rot{py[0], py[1], 0};
        object = oso_create(row.object, &args.pos, &rot);
        if (object) {
            alive = 1;
            oso_play_motion("hit0", object, 0.0f);
            EfcOsoDesc d;
            d.emitter = row.param;
            d.dir[0] = 0, d.dir[1] = 0, d.dir[2] = 1;
            for (int node : {17, 18, 20}) efc_oso_bind(object, node, d, 2);
            const uint32_t kind = obj_handle_kind(args.target);
            const int32_t sub = obj_handle_subkind(args.target);
            // Targets of these kinds can carry the object. For others, or if the part has no
            // matrix, it stays at the world position where it was created.
            const bool attach = kind <= 6 || kind == 8 || kind == 11 ||
                                (kind == 12 && (sub == 0 || sub == 0x800000 || sub == 0x1000000 || sub == 0x1800000 ||
                                                sub == 0x2000000));
            Mat4 part;
            if (attach && obj_handle_part_matrix(args.target, args.attach_node, &part)) {
                // oso_attach takes a pose relative to the part, so the world pose is multiplied by
                // the part's inverse. With an unrotated part at (10, 0, 0), a hit at (12, 1, 0)
                // becomes (2, 1, 0). The rigid inverse holds only for a part matrix without scale.
                Mat4 inv = part;
                mat_rigid_inverse(inv);
                Mat4 local;
                mat_identity(local);
                mat_translate(local, args.pos.x, args.pos.y, args.pos.z);
                mat_rot_y(local, py[1]);
                mat_rot_x(local, py[0]);
                mat_mul(inv, local, local);
                const Vec3 lp{local.m[3], local.m[7], local.m[11]};
                Vec3 la;
                mtx_get_euler_zyx(&local, &la);
                oso_attach(object, &lp, &la, args.target, args.attach_node, 1.0f);
            }
            if ((row.flags & EFC_ROW_OBJECT_SOUND)) {
                // Arms numbers outside 0 to 1010 read record 0 instead.
                const ArmsRecord& rec = get_arms_record(args.arms >= 0 && args.arms <= 1010 ? args.arms : 0, false);
                if (rec.hit_sound_class != -1)
                    scn_sound_play_at(rec.hit_sound_class, &sound, args.pos, true, kSoundLevel, kSoundRange, 0.0f);
            }
        }
    }
    if (get_arms_group(args.arms) == 87 && row.object2) {
        const Vec3 rot{py[0], py[1], 0};
        // The sign is created before the earlier object is destroyed, so if creation fails the
        // earlier object stays. The sign itself is not attached to the target.
        const OsoHandle sign = oso_create(row.object2, &args.pos, &rot);
        if (sign) {
            if (object) oso_destroy(&object);
            object = sign;
            alive = 1;
            oso_restart_motion(object, 0.0f);
            // The sign face shows the shooter's picture: its own texture stays when there is none.
            const int32_t face = objset_find_texture_id(kSignFace);
            const uint32_t tex = efc_sign_texture(args.arms, args.shooter);
            if (face >= 0 && tex) {
                OsoTexOverride o;
                o.count = 1;
                o.pair[0][0] = uint32_t(face);
                o.pair[0][1] = tex;
                oso_set_texture_override(object, &o);
            }
        }
    }
}

// Each way of ending clears alive and still returns 1. life counts down by the frame time scale,
// so a request with life 0 ends at its first update.
int EfcImpact::update() {
    life -= efc_frame_time_scale();
    if (life < 1e-5f) {
        alive = 0;
        return 1;
    }
    // An object must not outlast what it sticks to. A robot target (kind 0) has to exist with flag
    // 0x2000 set and 0x200000 clear, a kind 11 target has to be alive, and the object's own
    // instance must still be there.
    if (object) {
        const uint32_t kind = obj_handle_kind(args.target);
        if (kind == 0) {
            const RobModel* m = get_player_robot(obj_handle_index(args.target));
            if (!m || !(m->flags & 0x2000u) || (m->flags & 0x200000u)) {
                alive = 0;
                return 1;
            }
        } else if (kind == 11 && !obj_handle_is_alive(args.target)) {
            alive = 0;
            return 1;
        }
        if (!oso_get_instance(object)) {
            alive = 0;
            return 1;
        }
    }
    const int group = get_arms_group(args.arms);
    if (group == 87 && object) {
        if (OsoInstance* inst = oso_get_instance(object)) {
            // Faded in between 20 and 30 from the camera, out over its life.
            const Vec3 e = vec3_sub(efc_camera_eye(), args.pos);
            const float d = std::sqrt(vec3_dot(e, e));
            const float fade = d <= 20.0f ? 0.0f : d >= 30.0f ? 1.0f : (d - 20.0f) * 0.1f;
            const float t = args.life <= 0.0f ? 1.0f : life / args.life;
            // At distance 25 with half the life left, fade is 0.5 and the sine about 0.71, giving
            // roughly 0.35.
            inst->extra_value = std::sin(t * float(M_PI) * 0.5f) * fade;
        }
    }
    // Objects of this group last only while atob_count still reports something for the target and
    // its sub value.
    if (group == 95 && object && atob_count(1, int32_t(args.target), args.target_sub) == 0) {
        alive = 0;
        return 1;
    }
    if (sound) {
        // The sound follows the object's node 0, so it moves along with an attached target.
        Vec3 at{0, 0, 0};
        if (object) oso_get_node_world(0, object, &at, nullptr, nullptr);
        scn_sound_update_at(sound, kSoundLevel, kSoundRange, at, 0.0f);
    }
    return 1;
}

// The emitters were spawned without keeping a handle, so the object and the sound are all there is
// to give back.
int EfcImpact::finish() {
    if (object) oso_destroy(&object);
    if (sound) snd_handle_release(&sound);
    return 1;
}

// The unattached form fires the row's shock emitter once, keeps no handle and scales it by a tenth
// of the size, so size 25 gives 2.5. The attached form needs a row of kind 2 with a param, ignores
// the size and stores the handle for finish; any other row returns 0 without spawning.
int EfcShockwave::start() {
    const EfcArmsRow& row = efc_arms_row(args.arms);
    float pos[3], dir[3];
    if (!args.attached) {
        alive = 0;
        // Unlike in EfcImpact::start, the height changes only if the ground probe finds a surface.
        if ((row.flags & EFC_ROW_LIQUID_PROBE) && efc_liquid_probe(args.pos, 0.5f)) {
            uint32_t id = 0;
            Vec3 hp;
            float pl[4];
            if (efc_ground_probe(Vec3{args.pos.x, args.pos.y + 0.5f, args.pos.z}, args.pos, true, true, &id, &hp, pl) &&
                id)
                args.pos.y = hp.y + 0.02f;
        }
        EmitterParams p;
        emitter_params_init(&p, args.spawn_group & 3);
        p.position = fl(args.pos, pos);
        p.direction = fl(args.dir, dir);
        p.direction2 = dir;
        p.scale = args.size * 0.1f;
        emitter_spawn(nullptr, row.shock, 0, p);
        return 1;
    }
    if (row.kind != 2 || !row.param) return 0;
    EmitterParams p;
    emitter_params_init(&p, args.spawn_group & 3);
    p.position = fl(args.pos, pos);
    p.direction = fl(args.dir, dir);
    emitter_spawn(&handle, row.param, 0, p);
    return 1;
}

int EfcShockwave::finish() {
    // Only the attached form has filled handle.
    if (args.attached) emitter_kill(&handle);
    return 1;
}
