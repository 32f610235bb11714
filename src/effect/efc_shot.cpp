/*
 * Drives the short-lived effects of a shot: the flash at the muzzle, the ejected cartridge and the
 * bullet in flight. The arms id picks a table row that names the emitters and objects to use, so
 * most branches depend on which row fields are non-zero. Flash and cartridge do their work in
 * start and perhaps a few updates, then clear alive themselves. A bullet lives on: its owner sets
 * request bits and moves it, and update compares each request bit with a bit recording what was
 * last applied, so that a change is acted on once.
 */
#include "effect/efc_shot.h"

#include <cmath>

#include "base/numeric.h"
#include "base/objhandle.h"
#include "base/quat.h"
#include "effect/efc_callbacks.h"
#include "effect/efc_impact.h"
#include "effect/efc_oso.h"
#include "effect/efc_tables.h"
#include "effect/emitter.h"
#include "model/scnobj.h"
#include "player/player.h"
#include "stage/light_efc.h"

namespace {
// Returns the filled array so that it can be assigned in the same expression; the result points
// into the caller's storage and lives no longer than it.
const float* fl(const Vec3& v, float out[3]) {
    out[0] = v.x, out[1] = v.y, out[2] = v.z;
    return out;
}
// On a missing callback m is left untouched, so it must not be read after false.
bool matrix_of(const LocatorTriple& t, Mat4& m) { return t.callback && t.callback(t.first, t.second, m.m); }
}  // namespace

// ---- muzzle flash ----

uint32_t efc_muzzleflash_spawn(const EfcMuzzleflashArgs& in) {
    EfcMuzzleflashArgs a = in;
    // A muzzle record, when given, takes precedence over attach.
    if (a.muzzle) a.attach = *a.muzzle;
    a.muzzle = nullptr;  // the unit's record is not kept past the spawn
    auto* e = new EfcMuzzleflash(a);
    // The triple is stored on the effect because update reads the muzzle matrix through it for as
    // long as the flash object plays.
    e->triple = efc_triple(a.attach);
    return efc_spawn_effect(e, e->triple);
}

int EfcMuzzleflash::start() {
    // The effect counts as over from the start; only a created flash object or a cleared auto_end
    // brings alive back to 1 further down.
    alive = 0;
    float pos[3], dir[3];
    fl(args.pos, pos);
    fl(args.dir, dir);
    const int e = efc_arms_muzzle_emitter(args.arms, args.column);
    if (e) {
        EmitterParams p;
        emitter_params_init(&p, args.spawn_group & 3);
        p.flags |= 1u << 6;
        p.position = pos;
        p.direction = dir;
        p.direction2 = dir;
        emitter_spawn(nullptr, e, locator, p);
        EfcFlash f;
        // The extra flash emitters depend on the muzzle emitter: when the row gives none for this
        // column, they are not looked up either. Either entry of the pair may be 0 and is skipped.
        if (efc_flash_lookup(args.arms, 0, args.player, args.owner, &f) >= 0) {
            for (int fe : {f.entry.first, f.entry.second}) {
                if (!fe) continue;
                EmitterParams q;
                emitter_params_init(&q, args.spawn_group & 3);
                q.position = pos;
                q.direction = dir;
                q.direction2 = dir;
                q.scale = f.scale;
                q.alpha = f.level;
                q.life_scale = f.life_scale;
                emitter_spawn(nullptr, fe, locator, q);
            }
        }
    }
    LightEfcRequest l{};
    // Bits 20..31 hold the low 12 bits of the locator and bits 18..19 the column modulo 4. Locator
    // 5 with column 2 gives 0x500000 + 0x80000 + 0x4000 = 0x584000.
    l.flags = uint32_t(locator & 0xFFF) << 20 | 1u << 14 | (uint32_t(args.column) & 3) << 18;
    l.def_id = -1;
    l.weapon_kind = args.arms;
    l.variant = 0;
    l.intensity = 1.0f;
    std::copy(pos, pos + 3, l.position);
    l.direction[2] = 1.0f;
    // For an owner of handle kind 0 the low byte of the flags is replaced by the low byte of its
    // key; the bits set above stay as they are.
    if (args.owner != OBJ_HANDLE_NONE && obj_handle_kind(args.owner) == 0) {
        l.cls = 1;
        l.flags = (l.flags & ~0xFFu) | (obj_handle_key(args.owner) & 0xFF);
    }
    light_efc_start(l, nullptr, 0);
    const EfcArmsRow& row = efc_arms_row(args.arms);
    if (row.flash_object) {
        // The shot direction becomes pitch and yaw for the object's turn, with roll left at 0.
        float py[2] = {0, 0};
        dir_to_pitch_yaw(args.dir, py);
        const Vec3 rot{py[0], py[1], 0};
        object = oso_create(row.flash_object, &args.pos, &rot);
        if (object) {
            oso_restart_motion(object, 0.0f);
            alive = 1;
        }
    }
    // Without auto_end the effect stays alive even with no object, until something else ends it.
    if (!args.auto_end) alive = 1;
    return 1;
}

int EfcMuzzleflash::update() {
    // While the motion plays, node 0 is put on the muzzle again each update. If the matrix cannot
    // be read, the object keeps its last one and the effect goes on.
    const OsoInstance* inst = object ? oso_get_instance(object) : nullptr;
    if (inst && (inst->flags & OSO_PLAYING)) {
        Mat4 m;
        if (matrix_of(triple, m)) oso_set_node_matrix(object, 0, m);
        return 1;
    }
    if (args.auto_end) alive = 0;
    return 1;
}

int EfcMuzzleflash::finish() {
    if (object) oso_destroy(&object);
    return 1;
}

// ---- cartridge ----

uint32_t efc_cartridge_spawn(const EfcCartridgeSpawn& a) {
    return efc_spawn_effect(new EfcCartridge(a), efc_triple(a.attach));
}

void efc_spawn_part_cartridge(const EfcCartridgeArgs& in) {
    EfcCartridgeSpawn a;
    a.spawn_group = in.group;
    if (in.owner >= 0) a.owner = obj_handle_make(OBJ_KIND_PLAYER, uint32_t(in.owner));
    // Ids outside 0..1011 become 1011, so -1 and 2000 both do.
    a.arms = in.arms < 0 || in.arms > 1011 ? 1011 : in.arms;
    a.shot = in.shot;
    a.port.callback = efc_cb_robot_muzzle;
    a.port.first = uint32_t(in.port[0]);
    // The second word of the port is bits 8..15 of the given one: 0x0312 gives 3.
    a.port.second = (uint32_t(in.port[1]) >> 8) & 0xFFu;
    // An infinite delay would never count down to 0, so any value that is not finite becomes 0.
    a.delay = std::isfinite(in.delay) ? in.delay : 0.0f;
    efc_cartridge_spawn(a);
}

// Works in two stages: an immediate emitter for rows of kind 1, and a delayed one that update
// spawns. A result of 0 means there is no second stage, even though the first may already have
// been spawned.
int EfcCartridge::start() {
    const LocatorTriple port = efc_triple(args.port);
    Mat4 m;
    if (!matrix_of(port, m)) return 0;
    // The matrix holds its translation in elements 3, 7 and 11; the third column, its Z axis,
    // serves as the direction.
    float pos[3] = {m.m[3], m.m[7], m.m[11]};
    float dir[3] = {m.m[2], m.m[6], m.m[10]};
    const EfcArmsRow& row = efc_arms_row(args.arms);
    if (row.kind == 1 && row.param && args.case_emitter) {
        locator = locator_create(port);
        EmitterParams p;
        emitter_params_init(&p, args.spawn_group & 3);
        p.position = pos;
        p.direction = dir;
        p.direction2 = dir;
        emitter_spawn(nullptr, row.param, locator, p);
    }
    // The delayed emitter is for a local player's shot whose number matches the row.
    if (args.owner == OBJ_HANDLE_NONE || obj_handle_kind(args.owner) != 0 || !row.delayed) return 0;
    if (!is_local_player(obj_handle_index(args.owner)) || args.shot != row.shot) return 0;
    // A chance of 0 or below never draws (the one-in-chance draw needs a positive chance).
    if (row.chance <= 0) return 0;
    // A chance of 1 passes without a draw. The random number is taken last, so shots rejected
    // above use none up.
    return row.chance == 1 || rand_range(row.chance, 1) == 1;
}

int EfcCartridge::update() {
    // The delay falls by the frame time scale and the spawn waits for the update after it reaches
    // 0 or less: 2.5 at a scale of 1 goes 1.5, 0.5, -0.5, and the fourth update spawns.
    if (args.delay > 0.0f) {
        args.delay -= efc_frame_time_scale();
        return 1;
    }
    // Cleared before the port is read, so a port that has gone ends the effect without a spawn.
    // The matrix is fetched anew because the port may have moved during the delay.
    alive = 0;
    const LocatorTriple port = efc_triple(args.port);
    Mat4 m;
    if (!matrix_of(port, m)) return 1;
    float pos[3] = {m.m[3], m.m[7], m.m[11]};
    float dir[3] = {m.m[2], m.m[6], m.m[10]};
    float size[3];
    // The lengths of the three axis columns are the port's scale, which the emitter takes as its
    // size.
    for (int c = 0; c < 3; ++c) size[c] = std::sqrt(m.m[c] * m.m[c] + m.m[4 + c] * m.m[4 + c] + m.m[8 + c] * m.m[8 + c]);
    EmitterParams p;
    emitter_params_init(&p, args.spawn_group & 3);
    p.position = pos;
    p.direction = dir;
    p.size = size;
    emitter_spawn(nullptr, efc_arms_row(args.arms).delayed, locator_create(port), p);
    return 1;
}

// ---- bullet ----

uint32_t efc_bullet_spawn(const EfcBulletArgs& a) { return efc_spawn_effect(new EfcBullet(a), efc_triple(a.attach)); }

int EfcBullet::start() {
    const EfcArmsRow& row = efc_arms_row(args.arms);
    bits = 0;
    if ((row.flags & EFC_ROW_SOFT_END) && !args.hard_end) bits |= EFB_SOFT_END;
    triple = efc_triple(args.attach);
    // Modes 0..2 replace the callback with one for the followed thing, and the table order must
    // match the mode numbers. Any other value keeps the caller's attach.
    if (args.follow_mode >= 0 && args.follow_mode <= 2) {
        static const LocatorCallback kFollow[3] = {efc_cb_arms_object, efc_cb_item, efc_cb_oso_node};
        triple.callback = kFollow[args.follow_mode];
        triple.first = args.follow_object;
        triple.second = uint32_t(args.follow_node);
        locator = locator_create(triple);
    }
    if (args.second_locator) {
        second.callback = efc_cb_as_actor;
        second.first = uint32_t(-1);
        second.second = 0;
        // This takes the place of the locator chosen above, so the main emitter hangs on the
        // second one while triple still tells where the bullet is. move converts positions to
        // match.
        locator = locator_create(second);
    }
    const int e = efc_arms_bullet_emitter(args.arms, args.column);
    if (e) {
        float pos[3], dir[3], tgt[3];
        EmitterParams p;
        emitter_params_init(&p, args.spawn_group & 3);
        p.position = fl(args.pos, pos);
        p.direction = fl(args.dir, dir);
        p.direction2 = dir;
        if (args.use_target) p.target = fl(args.target, tgt);
        if (std::fabs(args.speed) < 1e-5f || (row.flags & EFC_ROW_NO_CULLS)) {
            p.spawn_cull = p.update_cull = 0.0f;
        } else {
            // Cull distances grow with speed but have floors: speed 30 gives 50, raised to 60 for
            // both, or to 150 for the spawn cull in speed class 1. Speed 100 gives 120 for both,
            // with the same 150 spawn floor in class 1.
            p.spawn_cull = p.update_cull = args.speed + 20.0f;
            if (args.speed_class == 1 && p.spawn_cull <= 150.0f) p.spawn_cull = 150.0f;
            if (p.spawn_cull <= 60.0f) p.spawn_cull = 60.0f;
            if (p.update_cull <= 60.0f) p.update_cull = 60.0f;
        }
        if (args.second_locator) p.flags |= 1u << 3;
        emitter_spawn(&main, e, locator, p);
    }
    last = args.pos;
    return 1;
}

int EfcBullet::update() {
    const EfcArmsRow& row = efc_arms_row(args.arms);
    // The followed thing ends the effect when it is gone: the bullets code drops its id
    // without ending it, and a stale handle must not keep a trail alive.
    if (args.follow_mode >= 0 && args.follow_mode <= 2) {
        float pos[3];
        if (!locator_triple_position(pos, triple)) {
            alive = 0;
            return 1;
        }
        move(Vec3{pos[0], pos[1], pos[2]});
    }
    // The trail starts once, on the first update that finds its bit set and no handle, and points
    // backwards along the followed thing's Z axis.
    if ((bits & EFB_TRAIL) && !trail && row.kind == 3 && row.param) {
        EmitterParams p;
        emitter_params_init(&p, args.spawn_group & 3);
        float pos[3], dir[3];
        const float back[3] = {0, 0, -1};
        if (locator_triple_position(pos, triple)) p.position = pos;
        if (locator_triple_transform_dir(back, dir, triple)) p.direction = p.direction2 = dir;
        emitter_spawn(&trail, row.param, locator_create(triple), p);
        // A trail born while freezing is requested must be frozen here, since the change test
        // below may already have run in an earlier update.
        if (bits & EFB_FREEZE) {
            emitter_stop_distance_driven(&trail);
            emitter_draw_apart(&trail);
        }
    }
    // Bit 4 is the request and bit 5 what was last applied. Setting the request makes 0x10 differ,
    // the copy turns it into 0x30, and the next update finds the two equal and does nothing.
    if (((bits >> 4) & 1) != ((bits >> 5) & 1)) {
        bits = (bits & ~EFB_FROZEN) | ((bits & EFB_FREEZE) << 1);
        for (uint32_t* h : {&main, &trail}) {
            emitter_stop_distance_driven(h);
            emitter_draw_apart(h);
        }
    }
    const float s = args.object_scale * 0.2f;
    // Bits 2 and 3 pair up in the same way: a newly set request creates the object at the last
    // position, a cleared one destroys it. A row without object2 gets the light below but no
    // object.
    if (((bits >> 2) & 1) != ((bits >> 3) & 1)) {
        if (bits & EFB_OBJECT) {
            object = row.object2 ? oso_create(row.object2, &last, nullptr) : 0;
            if (object) {
                const Vec3 sc{s, s, s};
                oso_set_node_transform(0, object, nullptr, nullptr, &sc);
                oso_play_motion("start", object, 0.0f);
                EfcOsoDesc d;
                d.emitter = row.carried;
                d.scale = s;
                efc_oso_bind(object, 0, d, 2);
            }
        } else if (object) {
            oso_destroy(&object);
        }
    }
    if (bits & EFB_OBJECT) {
        LightEfcRequest l{};
        l.def_id = -1;
        l.weapon_kind = args.arms;
        l.variant = 2;
        l.intensity = 1.0f;
        l.position[0] = last.x, l.position[1] = last.y + 0.5f, l.position[2] = last.z;
        light_efc_start(l, &light, light);
        if (object) {
            // Once the start motion has run out, the default motion takes over and is started
            // again each time it ends.
            if (!oso_is_motion_playing(object)) oso_play_motion("default", object, 0.0f);
            const Vec3 sc{s, s, s};
            oso_set_node_transform(0, object, &last, nullptr, &sc);
            if (OsoInstance* inst = oso_get_instance(object)) inst->extra_value = args.object_user;
        }
    }
    // Recorded last and whether or not the object could be created, so a failed creation is not
    // tried again until the request is cleared and set once more.
    bits = (bits & ~EFB_OBJECT_SHOWN) | ((bits & EFB_OBJECT) << 1);
    return 1;
}

void EfcBullet::move(const Vec3& position) {
    Vec3 p = position;
    // In mode 2 the node's current position wins over the one passed in, if it can be read.
    if (args.follow_mode == 2) {
        float w[3];
        if (locator_triple_position(w, triple)) p = {w[0], w[1], w[2]};
    }
    Mat4 m;
    if (args.second_locator && matrix_of(second, m)) {
        const float det = m.m[0] * (m.m[5] * m.m[10] - m.m[6] * m.m[9]) - m.m[1] * (m.m[4] * m.m[10] - m.m[6] * m.m[8]) +
                          m.m[2] * (m.m[4] * m.m[9] - m.m[5] * m.m[8]);
        // With a second locator the emitters need positions in its space. A matrix with a
        // determinant near 0 cannot be inverted, so that case falls through to the world-space
        // move below.
        if (std::fabs(det) >= 1e-5f) {
            mat_rigid_inverse(m);
            Vec3 local;
            mat_transform_point(m, p, local);
            const float lp[3] = {local.x, local.y, local.z};
            emitter_move_distance_driven(&main, lp);
            emitter_move_distance_driven(&trail, lp);
            last = position;
            return;
        }
    }
    const float wp[3] = {p.x, p.y, p.z};
    emitter_move(&main, wp);
    emitter_move(&trail, wp);
    last = position;
}

int EfcBullet::finish() {
    // A soft end stops the main emitter, any other end kills it; the trail is killed in both
    // cases.
    if (bits & EFB_SOFT_END) emitter_stop(&main);
    else emitter_kill(&main);
    emitter_kill(&trail);
    if (object) {
        // The object outlives the effect to play its end motion. The flag leaves its removal to
        // the object system, and the handle is dropped because nothing here may touch it
        // afterwards.
        oso_play_motion("end", object, 0.0f);
        if (OsoInstance* inst = oso_get_instance(object)) inst->flags |= OSO_DESTROY_AT_END;
        object = 0;
    }
    return 1;
}

void efc_bullet_move(uint32_t ref, const Vec3& position) {
    // Calls without a manager, or with a reference that is not a live bullet effect, do nothing.
    if (!effect_manager) return;
    if (auto* b = dynamic_cast<EfcBullet*>(effect_from_id(ref))) b->move(position);
}

void efc_bullet_stop_emitter(uint32_t ref) {
    if (!effect_manager) return;
    // Only the main emitter is stopped; the effect stays alive and its trail, object and light
    // carry on.
    if (auto* b = dynamic_cast<EfcBullet*>(effect_from_id(ref))) emitter_stop(&b->main);
}
