// Replay of shots fired on another cabinet: the same bullets fly here, from the
// shooter's weapon when this cabinet holds it. No hits on players are decided here.
#include <algorithm>
#include <cmath>

#include "arms/arms_internal.h"
#include "arms/arms_shot.h"
#include "arms/armsparam.h"
#include "arms/armstable.h"
#include "arms/bullet.h"
#include "base/geom_project.h"
#include "player/player.h"
#include "player/player_system.h"
#include "player/player_work.h"
#include "sound/sound.h"

namespace {

// Rebuilds a received shot request as items or bullets on this cabinet. arms_replay_shot picks by
// weapon group between placing an item, flying bullets and doing nothing. arms_replay_bullets
// turns the request into one BulletDesc, adjusts it from the shooter's unit when that is found
// here, chooses the bullet kind from the weapon class, then launches a single bullet, a cone, a
// fan or a row. The descriptor is reused between bullets, so per-bullet fields are rewritten
// before each launch. Searches made here only set how far a bullet flies; the target stays the one
// named in the request.
bool in(int v, std::initializer_list<int> set) {
    for (int x : set)
        if (x == v) return true;
    return false;
}

// A null pool or a failed bullet_create drops the bullet silently; a row without a start hook just
// skips that step.
void start_bullet(BulletDesc& d) {
    if (BulletPool* pool = bullet_pool())
        if (BulletWork* b = bullet_create(*pool, d))
            if (b->row->start) b->row->start(*b, *pool);
}

void search_range(BulletDesc& d, const ArmsRecord& rec, int owner, uint32_t shooter, int charge) {
    HitRecord h;
    const bool found = arms_hit_search(h, 0, 0, rec.range, d.position, &d.direction, owner, shooter, d.hits,
                                       d.arms_id, charge);
    arms_hit_distance(d.position, h.point, &d.range, found, h.see_through);
    d.flags |= bdesc::ENDS_AT_RANGE;
}

// Clears WIDE as well as setting it, because the descriptor still carries the flag of the previous
// pellet.
void side(BulletDesc& d, int level) {
    if (arms_side_vector(d.size, d.direction, level, d.arms_id))
        d.flags |= bdesc::WIDE;
    else
        d.flags &= ~bdesc::WIDE;
}

void place(const PlayerShotRequest& r, bool alt) {
    ArmsPlaceRequest ip;
    ip.owner = r.owner;
    ip.arms_id = r.arms_id;
    ip.position = &r.position;
    ip.handle = r.item;
    ip.owner_id = r.shooter;
    ip.target = r.target;
    ip.variant = alt ? 1 : 0;
    arms_place_item(ip, r.velocity, nullptr);
}

}  // namespace

bool arms_replay_shot(const PlayerShotRequest& req) {
    // With the table not loaded the group is -1, which matches none of the lists below and ends in
    // the bullet branch.
    const int g = arms_table_loaded() ? get_arms_record(req.arms_id, false).group : -1;
    const int level = arms_level_variant(req.charge);
    const bool alt = arms_uses_alternate(req.arms_id, level);
    // Read from the record of the charge level in use, so a weapon of the mixed groups can fly
    // bullets at one level and place an item at another.
    const bool bullets_flag = (get_arms_flags(req.arms_id, alt) & 0x40000000) != 0;
    if (in(g, {14, 16, 17, 22, 23, 24, 25, 30, 32, 39, 48, 49, 50, 55, 67, 72, 74, 76, 82, 90, 96, 103, 105, 106, 108,
               111})) {
        place(req, alt);
    } else if (in(g, {21, 57, 59, 61, 73, 83})) {
        if (bullets_flag)
            arms_replay_bullets(req);
        else
            place(req, alt);
    } else if (g == 60) {
        if (bullets_flag) arms_replay_bullets(req);
    } else if (g == 99) {
        if (in(req.arms_id, {744, 745, 746, 871, 973})) arms_replay_bullets(req);
    } else if (in(g, {18, 19, 31, 38, 40, 42, 44, 69, 77, 79, 89, 94, 104, 107})) {
        // placed or resolved by their owners
    } else {
        arms_replay_bullets(req);
    }
    return true;
}

void arms_replay_bullets(const PlayerShotRequest& req) {
    // The form carries direction times speed in one vector, and normalising splits it again: (0,
    // 0, 300) gives direction (0, 0, 1) and speed 300. The shooter's speed bonus is already
    // included, so it must not be added here.
    Vec3 dir = req.velocity;
    const float speed = vec_normalize(dir);
    const int level = arms_level_variant(req.charge);
    const bool alt = arms_uses_alternate(req.arms_id, level);
    const ArmsRecord& rec = get_arms_record(req.arms_id, alt);
    const int g = get_arms_record(req.arms_id, false).group;
    const float* params = get_arms_params(req.arms_id, alt);
    BulletDesc d;
    bullet_desc_init(d);
    d.owner = req.owner;
    d.position = req.position;
    d.direction = dir;
    d.arms_id = req.arms_id;
    d.max_distance = rec.range;
    d.speed = speed;
    d.range = req.trip;
    d.source = req.shooter;
    d.charge_stage = level;
    d.target = uint32_t(req.hit_target);
    d.target_part = uint8_t(req.hit_part);
    if (alt) d.flags |= bdesc::ALT_RECORD;
    if (req.arms_id >= 738 && req.arms_id <= 740) d.flags |= bdesc::PROXIMITY;
    if (arms_uses_speed_bonus(req.arms_id) && !arms_owner_is_master(req.owner))
        if (PlayerWork* w = get_player_work(req.owner))
            if (w->assembly.bullet_speed_bonus > 0) d.flags |= bdesc::START_SOUND;
    if (g == 95 && req.charge >= 3) d.flags |= bdesc::CHARGED;
    // The shooter sends a trip of 0 when it has no stopping distance to report, so the bullet is
    // then not cut short by it.
    if (std::fabs(req.trip) >= 1e-5f) d.flags |= bdesc::ENDS_AT_RANGE;
    // A bullet id from the shooter names the same bullet on every cabinet.
    if ((req.item >> 28) == 0xA) d.net_id = req.item;
    ArmsSlot* slot = nullptr;
    // Only the low four bits name the muzzle; the double-shot form packs the charge level above
    // them.
    ArmsUnit* unit = arms_unit_find_by_muzzle(&slot, req.shooter, req.arms_id, req.individual & 0xF);
    if (unit && slot) {
        if (g != 60) {
            slot->muzzle.current = uint8_t(req.individual & 0xF);
            d.attachment = &slot->muzzle;
        }
        const uint32_t sk = req.shooter >> 28;
        if (sk == 1 || sk == 11) {
            Mat4 m;
            if (muzzle_matrix(slot->muzzle, m)) {
                // The bullet leaves the muzzle as it stands here but aims at the point the
                // shooter's line reaches at full range, so both paths converge. With the shot at
                // (0, 0, 0) along +z, range 100 and a muzzle at (1, 0, 0), the direction is (-1,
                // 0, 100) normalised. The moved origin makes the received trip inexact, hence the
                // new search.
                d.position = {m.m[3], m.m[7], m.m[11]};
                Vec3 to = vec3_add(req.position, vec3_scale(dir, rec.range));
                Vec3 nd = vec3_sub(to, d.position);
                vec3_normalize(nd);
                d.direction = nd;
                if (rec.flags & 0x80) search_range(d, rec, req.owner, req.shooter, req.charge);
            }
            if (sk == 1) arms_slot_consume_round(*slot, -1);
        }
        arms_shooter_reaction(*slot, req.shooter);
    }
    if (unit) d.hits = unit->exclude;
    bool sound = unit != nullptr;
    switch (rec.arms_class) {
    case 0:
        if (g == 71) d.kind = 10;
        if (g == 91) d.kind = 12;
        break;
    case 6:
        d.kind = g == 53 ? 2 : 1;
        if (g == 65) d.flags |= bdesc::TIMED;
        break;
    case 7:
        d.kind = 6;
        if (rec.flags & 0x20000) {
            d.kind = 8;
            // A top nibble of 0xF means no target was sent; three weapons then fly to a point
            // instead of a handle.
            if ((req.target >> 28) != 0xF)
                d.homing_target = req.target;
            else if (in(req.arms_id, {605, 640, 792}))
                d.flags |= bdesc::TARGET_POINT | bdesc::TARGETED, d.net_id = req.item;
        } else if (rec.flags & 0x20000000) {
            d.kind = 8;
            d.flags |= bdesc::PILOT_GUIDED;
            d.net_id = req.item;
        }
        if (req.type == 10) d.net_id = req.item, d.flags |= bdesc::TARGET_POINT | bdesc::TARGETED;
        if (get_arms_group(req.arms_id) == 100) d.flags |= bdesc::STICK;
        break;
    case 17:
        if (g == 28 || g == 83) {
            d.kind = req.arms_id == 809 ? 13 : 7;
            // For these groups the velocity field holds a target point, so the direction and speed
            // derived from it above are replaced: the bullet rises straight up at the record's
            // speed, or at 60 if the record has none.
            d.target_point = req.velocity;
            d.direction = {0, 1, 0};
            d.speed = rec.bullet_speed > 0 ? rec.bullet_speed : 60.0f;
            d.net_id = req.item;
            if (in(req.arms_id, {466, 467, 551, 806, 807, 808, 814, 815})) d.flags |= bdesc::TIMED;
            if (req.arms_id == 563) d.flags |= bdesc::NO_SWEEP;
        } else if (g == 41) {
            d.kind = 9;
        } else if (g == 80) {
            d.net_id = req.item;
            d.flags |= bdesc::NO_MUZZLE_FLASH;
            d.kind = 11;
            sound = false;
        }
        break;
    case 19:
        d.kind = 3;
        if (in(req.arms_id, {344, 345, 346, 347, 547, 810, 925})) d.kind = 4;
        if (req.arms_id == 778) d.kind = 5;
        if (in(req.arms_id, {750, 751, 752, 927, 981})) d.flags |= bdesc::TIMED;
        break;
    case 23:
        d.kind = 11;
        break;
    default: break;
    }
    float h = geom_camera().screen_height();
    if (h <= 0) h = 768.0f;
    if (rec.flags & 0x4000000) {
        int count;
        float spread;
        if (rec.flags & 0x8000000) {
            // Spread runs linearly from params[4] at level 0 to params[5] at level params[2]. With
            // params[2] = 2, params[4] = 40 and params[5] = 10, level 1 gives 25.
            const float k = params[2] > 0 ? 1.0f / params[2] : 0.0f;
            count = int(params[3]);
            spread = float(int(params[4] + k * (params[5] - params[4]) * float(level)));
        } else {
            count = int(params[0]);
            spread = float(int(params[1]));
        }
        count = std::clamp(count, 0, 64);
        const float a = std::atan(spread / ((h / 2.0f) / std::tan(0.43633232f)));
        float p, y;
        arms_pitch_yaw(dir, p, y);
        for (int i = 0; i < count; ++i) {
            arms_random_cone_dir(d.direction, p, y, a);
            // The first pellet keeps the range already in the descriptor; the others were not
            // described in the form, so each needs a search along its own direction.
            if (i == 0) {
                d.flags |= bdesc::THIRD_PERSON;
            } else {
                d.flags &= ~bdesc::THIRD_PERSON;
                search_range(d, rec, req.owner, req.shooter, req.charge);
            }
            side(d, level);
            start_bullet(d);
        }
    } else if (g == 54) {
        const int count = std::clamp(int(params[0]), 0, 64);
        Mat4 m;
        const bool has_m = slot && muzzle_matrix(slot->muzzle, m);
        float p, y;
        arms_pitch_yaw(dir, p, y);
        for (int i = 0; i < count; ++i) {
            if (i >= 1 && has_m) {
                // Bullet 0 keeps the shot's direction and the rest pair off on alternating sides.
                // With 5 bullets and params[1] = 20, halfc is 2 and the step 10 degrees, so
                // bullets 1 and 2 turn by 10 and bullets 3 and 4 by 20.
                const float halfc = float(count - 1) / 2.0f;
                const float step = halfc > 0 ? params[1] / halfc : params[1];
                const int mm = (i - 1) / 2 + 1;
                const float t = std::tan(float(mm) * step * 0.017453292f);
                Vec3 fan = {(i % 2) ? -1.0f : 1.0f, 0, std::fabs(t) < 1e-6f ? 1e6f : 1.0f / t};
                vec3_normalize(fan);
                Vec3 wf, fwd;
                mat_transform_dir(m, fan, wf);
                mat_transform_dir(m, {0, 0, 1}, fwd);
                float p1, y1, p2, y2;
                arms_pitch_yaw(fwd, p1, y1);
                arms_pitch_yaw(wf, p2, y2);
                arms_dir_from_angles(d.direction, p, y, p1 - p2, y1 - y2);
            }
            search_range(d, rec, req.owner, req.shooter, req.charge);
            side(d, level);
            start_bullet(d);
        }
    } else if (g == 78) {
        int count = std::max(int(params[0]), 0);
        if (slot) count = std::min(count, int(std::max<uint8_t>(slot->muzzle.count, 1)));
        count = std::min(count, 64);
        Vec3 s = {dir.z, 0, -dir.x};
        vec3_normalize(s);
        const Vec3 base = d.position;
        float p, y;
        arms_pitch_yaw(dir, p, y);
        const int hh = (count - 1) / 2;
        for (int i = 0; i < count; ++i) {
            // Three bullets start at -0.15, 0 and 0.15 along the horizontal side vector and turn
            // by -1, 0 and 1 steps of about 1.7 degrees. Offsets are taken from base because
            // d.position is overwritten on each pass.
            d.position = vec3_add(base, vec3_scale(s, 0.15f * float(i - hh)));
            arms_dir_from_angles(d.direction, p, y, 0, float(i - count / 2) * std::atan(0.03f));
            search_range(d, rec, req.owner, req.shooter, req.charge);
            side(d, level);
            start_bullet(d);
        }
    } else {
        side(d, level);
        bullet_spawn(d);
    }
    if (sound && rec.fire_sound >= 0) snd_se_play_at(rec.fire_sound, &req.position, 80.0f, 1.0f, 0.0f, false);
}
