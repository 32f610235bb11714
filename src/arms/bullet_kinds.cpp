// The bullet behaviour table and the kinds that fly freely until they touch something:
// straight shot, grenade, crawler, contact shell, cluster shell, splitting bouncer and
// rocket. Kinds 7..13 are in bullet_strikes.cpp.
#include <algorithm>
#include <cmath>

#include "arms/arms_internal.h"
#include "arms/arms_kinds.h"
#include "arms/arms_shot.h"
#include "arms/armsparam.h"
#include "arms/armstable.h"
#include "arms/bullet.h"
#include "arms/bullet_kinds.h"
#include "base/geom_project.h"
#include "field/objaccess.h"
#include "player/player.h"
#include "player/player_work.h"
#include "sound/sound.h"

namespace {

// Drives each bullet kind through a row of function pointers: start sets up motion and the query
// mask, update moves, sweeps and reacts to a touch, and end gives the closing blast. Updates do
// not remove a bullet; they set END in the state, and the closing work is left to the row's end
// function. KEEP marks a bullet whose effect stays active in place, and RESTING one that has
// stopped flying. Splitting kinds create new bullets in the same pool and run their start
// functions themselves. bullet_kind_row is the only way in from outside.
constexpr uint32_t B(int n) { return 1u << n; }

const float* bparams(const BulletWork& b) { return get_arms_params(b.d.arms_id, (b.d.flags & bdesc::ALT_RECORD) != 0); }

// Tests the bits 0x20 and 0x20000 together, the same two that bullet_hit_sound gives columns of
// their own.
bool shield_like(const BulletWork& b) { return (b.hit_surface & 0x20020u) != 0; }

// Cuts to whole frames, so a time that falls between two frames ends on the earlier one.
int frames(float seconds) { return int(kFrameRate * seconds); }

// A shield-like surface is passed with an impact; the bullet goes on.
void shield_pass(BulletWork& b, bool final_hit) {
    b.state |= bstate::TOUCHED_SHIELD;
    Vec3 p = b.pos;
    bullet_back_off(b, p, 0.01f);
    bullet_spawn_impact(b, final_hit);
    b.state |= bstate::SHIELD_AGAIN;
    b.pos = b.hit.point;
}

// Slows the bullet by factor, then either reflects it or brings it to rest. Callers should have
// backed it off the surface first, since b.pos is not moved here.
void bounce(BulletWork& b, float factor) {
    const uint32_t kind = b.hit.handle >> 28;
    const bool moving = (b.hit.attribute & B(25)) != 0;
    b.speed_pf *= factor;
    // Above 0.01 per frame it goes on bouncing. Below that the surface decides: moving kind 2
    // objects and unmoving ones of kinds 0 to 6 other than 2 still reflect it. So 0.04 * 0.2 =
    // 0.008 comes to rest on an unmoving kind 2 object.
    const bool keeps = b.speed_pf > 0.01f || (kind == 2 && moving) || (kind <= 6 && kind != 2 && !moving);
    if (keeps) {
        Vec3 r;
        vec_reflect(b.hit.normal, b.dir, &r);
        vec_normalize(r);
        b.dir = r;
        b.vel = vec3_scale(b.dir, b.speed_pf);
    } else {
        b.vel = {0, 0, 0};
        b.state |= bstate::RESTING;
        // Only a moving surface is remembered. On anything else stuck_to is left alone and
        // follow_stuck has nothing new to follow.
        if (moving) {
            b.stuck_to = b.hit.handle;
            b.stuck_part = b.hit.part;
            b.stick_offset = b.hit.point;
        }
    }
}

void follow_stuck(BulletWork& b) {
    // Top bits 0xF mean attached to nothing, so such a bullet simply lies where it stopped.
    if (!(b.state & bstate::RESTING) || (b.stuck_to >> 28) == 0xF) return;
    Mat4 m;
    // If the part's matrix cannot be had, the last position is kept.
    if (obj_handle_part_matrix(b.stuck_to, b.stuck_part, &m)) mat_transform_point(m, b.stick_offset, b.pos);
}

// ---- kind 0: straight shot ----
void straight_start(BulletWork& b, BulletPool&) {
    // Speed varies between 0.9 and 1.1 times the given value. This must come before the velocity
    // is built from it, or the variation would have no effect on the first step.
    b.speed_pf *= 0.9f + arms_rand(0.0f, 0.2f);
    bullet_velocity_from_direction(b);
    // 8191 sets the thirteen lowest bits of the mask.
    b.query_mask = 8191;
}

void straight_update(BulletWork& b, BulletPool&) {
    // Kept from before the step, because the distance at the end is measured only as far as the
    // touched point and not over the whole step.
    const float d0 = b.travelled;
    bullet_move_step(b, true, 0);
    bullet_angles_from_dir(b);
    if (!bullet_sweep(b, 0)) return;
    // Damage goes to what the sweep really touched, and so has to come before
    // bullet_force_target_hit, which may overwrite b.hit with the locked robot.
    bullet_apply_damage(b);
    Vec3 p = b.pos;
    // Shields let the bullet through after the damage, an impact and a sound, unless the arms
    // class is 8, which stops here as on any other surface. The early return skips END and the
    // designated hit, so both remain open for a later touch.
    if (shield_like(b) && get_arms_record(b.d.arms_id, false).arms_class != 8) {
        bullet_back_off(b, p, 0.01f);
        bullet_spawn_impact(b, false);
        bullet_hit_sound(b);
        b.state |= bstate::PASSED_SHIELD | bstate::SHIELD_AGAIN;
        b.pos = b.hit.point;
        return;
    }
    // From here on the back-off, impact and sound use the designated hit if there was one.
    bullet_force_target_hit(b);
    bullet_back_off(b, p, 0.01f);
    b.pos = p;
    bullet_spawn_impact(b, true);
    bullet_hit_sound(b);
    // A timed bullet stays at the touched point for p[1] seconds, held in timer_b as frames,
    // instead of ending.
    if (b.d.flags & bdesc::TIMED) {
        b.state |= bstate::KEEP;
        b.timer_b = bparams(b)[1] * kFrameRate;
        b.stuck_to = b.hit.handle;
        b.stuck_part = b.hit.part;
        b.stick_offset = b.hit.point;
    } else {
        b.state |= bstate::END;
        // The locked target is handed over as the handle to exclude, so the wave treats a robot
        // there as already hit.
        if (bullet_arms_explosive(b)) bullet_blast(b, b.d.target);
    }
    b.travelled = d0 + std::sqrt(point_dist_sq(&b.pos_prev, &b.hit.point));
}

void straight_end(BulletWork& b, BulletPool&) {
    // Succeeds only for a bullet that has not tried its target yet, that is, one that ended
    // without a final touch. It can still strike the locked robot at this late point.
    if (bullet_force_target_hit(b)) {
        Vec3 p = b.pos;
        bullet_back_off(b, p, 0.01f);
        bullet_spawn_impact(b, true);
    }
    // Air burst at the end of the range. The SHOCK test keeps a shell that already exploded on
    // contact from exploding twice, and ranges of 100000 or more count as unlimited.
    if (bullet_arms_explosive(b) && !(b.state & bstate::SHOCK) && (b.d.flags & bdesc::ENDS_AT_RANGE) && b.d.range < 100000.0f) {
        // The place is worked out from the start point, not taken from the last step, which may
        // have overshot: range 300 bursts 299.99 along the direction. The lower limit of 0 keeps a
        // tiny range from bursting behind the start.
        b.pos = vec3_add(b.pos_start, vec3_scale(b.dir, std::max(b.d.range - 0.01f, 0.0f)));
        bullet_blast(b);
    }
}

// ---- shared starts and ends ----
void mask_start(BulletWork& b, BulletPool&) { b.query_mask = 8191; }

void tumbler_start(BulletWork& b, BulletPool&) {
    // Must run before the random turn: it also sets pitch and yaw from the direction, and would
    // wipe the turn out. In this order up to 18 degrees either way alter only how the body is
    // held, not its flight.
    bullet_velocity_from_direction(b);
    b.pitch += -0.31415927f + arms_rand(0.0f, 0.62831853f);
    b.yaw += -0.31415927f + arms_rand(0.0f, 0.62831853f);
    bullet_rebuild_world(b);
    // Between -25 and -20 degrees of pitch per unit of age_step.
    b.spin = {-0.43633232f + arms_rand(0.0f, 0.08726646f), 0, 0};
    if (b.d.kind == 1) {
        b.state &= ~bstate::KEEP;
        b.sound = nullptr;
        b.timer_a = 0;
    } else {
        b.phase = 0;
        b.timer_a = 0;
    }
    b.query_mask = 8191;
}

// Timed bullets have already had their effect while in KEEP, so they end without a blast.
void blast_end(BulletWork& b, BulletPool&) {
    if (!(b.d.flags & bdesc::TIMED)) bullet_blast(b);
}
void always_blast_end(BulletWork& b, BulletPool&) { bullet_blast(b); }
// A parent shell splits instead of exploding; only its sub-bullets blast at the end.
void sub_bullet_end(BulletWork& b, BulletPool&) {
    if (b.d.flags & bdesc::SUB_BULLET) bullet_blast(b);
}

void tumble_orientation(BulletWork& b) {
    // While hit_kinds is exactly 0x8000 the body spins freely; after a touch bullet_tumble_matrix
    // takes over, except for proximity grenades, which keep their attitude.
    if (b.hit_kinds == 0x8000) {
        b.pitch += b.spin.x * b.age_step;
        b.yaw += b.spin.y * b.age_step;
        b.roll += b.spin.z * b.age_step;
    } else if (!(b.d.flags & bdesc::PROXIMITY)) {
        bullet_tumble_matrix(b);
    }
}

// ---- kind 1: grenade ----
void grenade_update(BulletWork& b, BulletPool&) {
    const float* p = bparams(b);
    // A fuse of practically zero counts as not given and becomes 3 seconds.
    const float F = p[0] < 1e-5f ? 3.0f : p[0];
    const bool contact = p[2] >= 1e-5f;
    if (b.state & bstate::RESTING) {
        follow_stuck(b);
    } else {
        bullet_move_step(b, true, 0);
        if (bullet_sweep(b, 0)) {
            bullet_note_hit(b);
            Vec3 q = b.pos;
            if (shield_like(b)) {
                shield_pass(b, true);
            } else {
                bullet_back_off(b, q, b.row->back_off);
                b.pos = q;
                if (contact) {
                    b.state |= bstate::END;
                } else {
                    bounce(b, 0.2f);
                    // CONTACT_SOUND limits the hit sound to the first bounce, however many follow.
                    if (!(b.state & bstate::CONTACT_SOUND)) {
                        b.state |= bstate::CONTACT_SOUND;
                        bullet_hit_sound(b);
                    }
                }
            }
        }
        tumble_orientation(b);
    }
    // The warning comes one second before the fuse ends: a fuse of 3 seconds sets it at 2 seconds
    // of age.
    if (b.age >= float(int((F - 1.0f) * kFrameRate))) b.state |= bstate::FUSE_WARNING;
    if (b.d.flags & bdesc::TIMED) {
        // FIELD_EFFECT makes this a one-time step, so the held sound is not started again each
        // frame. KEEP is what opens the field to bullet_in_reach, and RESTING stops the flight.
        if (b.age >= float(frames(F)) && !(b.state & bstate::KEEP) && !(b.state & bstate::FIELD_EFFECT)) {
            b.state |= bstate::KEEP | bstate::RESTING | bstate::FIELD_EFFECT;
            const int cue = get_arms_record(b.d.arms_id, (b.d.flags & bdesc::ALT_RECORD) != 0).bullet_sound;
            if (cue >= 0) b.sound = snd_se_play_at_held(cue, &b.pos, 80.0f, 1.0f, 0.0f);
        }
        if (b.age >= float(int((p[1] + F) * kFrameRate) + arms_ticks())) {
            b.state &= ~bstate::KEEP;
            b.state |= bstate::END;
        }
    } else if (b.age >= float(frames(F))) {
        b.state |= bstate::END;
    }
    // Armed only once at rest, so a grenade in flight does not react to robots it passes.
    if ((b.d.flags & bdesc::PROXIMITY) && (b.state & bstate::RESTING)) {
        for (int i = 0; i < kPlayerCount; ++i) {
            PlayerWork* w = get_player_work(i);
            // Skips empty, inactive and not yet entered players, and the shooter. The next two
            // tests drop remote players without bit 0 of flags2, those outside the hit tests, and
            // team mates.
            if (!w || w->state == 0 || !(w->flags & pflag::ENTERED) || i == b.d.owner) continue;
            if ((w->flags & pflag::REMOTE) && !(w->flags2 & 1)) continue;
            if (!(w->flags2 & pflag2::IN_HITS) || is_same_team(b.d.owner, i)) continue;
            // The player is taken as a ball of radius 0.75, added to the trigger radius p[4].
            if (bullet_in_reach(b.pos, b, w->pos, 0.75f, obj_handle_make(0, uint32_t(i)))) {
                b.state |= bstate::END;
                break;
            }
        }
    }
    // A held sound keeps its own position, so it has to be moved along on each update.
    if (b.sound) snd_handle_set_position(&b.pos, 80.0f, static_cast<SoundRequest*>(b.sound), 1.0f, 0.0f);
}

// ---- kind 2: crawler ----
void crawler_update(BulletWork& b, BulletPool&) {
    const float* p = bparams(b);
    const float crawl = p[1] > 0 ? p[1] : 35.0f, rate = p[2] > 0 ? p[2] : 4.0f;
    auto enter_crawl = [&]() {
        b.phase = 2;
        // The running time comes from distance over speed: p[0] = 70 at the default 35 gives 2
        // seconds. The blast interval is one second divided by rate, so the default 4 gives a
        // quarter second.
        b.timer_a = float(int(p[0] / crawl * kFrameRate));
        b.timer_b = kFrameRate / rate;
        b.state |= bstate::NO_LIGHT;
        // Only yaw counts, so the run is level; yaw 0 heads along -Z.
        b.vel = {-std::sin(b.yaw) * crawl / kFrameRate, 0, -std::cos(b.yaw) * crawl / kFrameRate};
        bullet_direction_from_velocity(b);
        b.accel = {0, 0, 0};
    };
    if (b.phase == 0) {
        // This id has no falling phase and begins to crawl on its first update.
        if (b.d.arms_id == 779) {
            enter_crawl();
            return;
        }
        bullet_move_step(b, true, 0);
        if (bullet_sweep(b, 0)) {
            Vec3 q = b.pos;
            if (shield_like(b)) {
                shield_pass(b, true);
            } else {
                bullet_back_off(b, q, 0.2f);
                b.pos = q;
                const uint32_t kind = b.hit.handle >> 28;
                // Ground means a slope of less than 45 degrees.
                const bool ground = b.hit.normal.y > 0.70710678f;
                // Robots, items, composites and material 24 are not crawled on; the bullet bounces
                // off them and goes on looking for ground.
                if (ground && kind != 0 && kind != 12 && b.hit.material != 24 && kind != 2) {
                    bullet_blast(b);
                    enter_crawl();
                    return;
                }
                // Kind 2 takes little speed, other surfaces most of it, and the result stays
                // within 0.02 to 0.1 so the bullet neither stops nor leaps away: 0.5 * 0.3 = 0.15
                // becomes 0.1.
                b.speed_pf = std::clamp(b.speed_pf * ((kind == 2) ? 0.95f : 0.3f), 0.02f, 0.1f);
                Vec3 r;
                vec_reflect(b.hit.normal, b.dir, &r);
                // The upward part is taken from the surface normal in place of the reflection, so
                // it must be set before the vector is normalised.
                r.y = b.hit.normal.y;
                vec_normalize(r);
                b.dir = r;
                b.vel = vec3_scale(r, b.speed_pf);
                if (!(b.state & bstate::CONTACT_SOUND)) b.state |= bstate::CONTACT_SOUND, bullet_hit_sound(b);
                b.state |= bstate::HOLD;
            }
        }
        tumble_orientation(b);
        return;
    }
    b.timer_a -= b.age_step;
    b.timer_b -= b.age_step;
    if (b.timer_b <= 0) {
        // Adding the interval, rather than setting it, carries over any overshoot and keeps the
        // average rate right.
        b.timer_b += kFrameRate / rate;
        bullet_blast(b);
        b.state &= ~bstate::SHOCK;
    }
    bullet_move_step(b, false, crawl / kFrameRate);
    // HOLD is left by a bounce in the falling phase, so the first crawling step after one stays in
    // place; the bit is cleared below.
    if (b.state & bstate::HOLD) b.pos = b.pos_prev;
    if (bullet_sweep(b, 0)) {
        bullet_apply_damage(b);
        // A surface steeper than 60 degrees counts as a wall and ends the run.
        if (b.hit.normal.y < 0.5f) {
            snd_se_play_at(66109, &b.pos, 80.0f, 1.0f, 0.0f, false);
            b.state |= bstate::END;
        }
    }
    if (b.timer_a <= 0) b.state |= bstate::END;
    b.state &= ~bstate::HOLD;
}

// ---- kinds 3, 4, 5: shells ----
void shell_flight(BulletWork& b, bool& contact) {
    contact = false;
    bullet_move_step(b, true, 0);
    bullet_angles_from_dir(b);
    if (!bullet_sweep(b, 0)) return;
    bullet_note_hit(b);
    if (shield_like(b)) {
        shield_pass(b, true);
        return;
    }
    Vec3 q = b.pos;
    bullet_back_off(b, q, b.row->back_off);
    b.pos = q;
    contact = true;
}

// A touch within the first half second only bounces, and a later one triggers, so a shell cannot
// go off right at the muzzle. A shell at rest triggers after 30 frames of age, and one still in
// the air after p[0] seconds if that is set.
void contact_update(BulletWork& b, BulletPool&) {
    const float* p = bparams(b);
    bool trigger = false;
    if (b.state & bstate::KEEP) {
        // In KEEP the age counts from the trigger, which reset it to 0, so p[1] is the length of
        // the effect alone.
        if (b.age >= float(frames(p[1]))) {
            b.state &= ~bstate::KEEP;
            b.state |= bstate::END;
        }
        return;
    }
    if (b.state & bstate::RESTING) {
        follow_stuck(b);
        trigger = b.age > 30.0f;
    } else {
        bool contact;
        shell_flight(b, contact);
        if (contact) {
            if (!(b.state & bstate::CONTACT_SOUND)) b.state |= bstate::CONTACT_SOUND, bullet_hit_sound(b);
            if (b.age < float(frames(0.5f))) {
                bounce(b, 0.125f);
                if (b.speed_pf < 0.3f) b.pitch = 0;
            } else {
                trigger = true;
            }
        } else if (p[0] > 0 && b.age > p[0] * kFrameRate) {
            trigger = true;
        }
    }
    if (!trigger) return;
    if (b.d.flags & bdesc::TIMED) {
        b.state |= bstate::KEEP | bstate::RESTING;
        b.age = 0;
        const int cue = get_arms_record(b.d.arms_id, (b.d.flags & bdesc::ALT_RECORD) != 0).bullet_sound;
        if (cue >= 0) b.sound = snd_se_play_at_held(cue, &b.pos, 80.0f, 1.0f, 0.0f);
        // Played here because blast_end skips the blast, and with it the end sound, for timed
        // bullets.
        bullet_end_sound(b);
    } else {
        b.state |= bstate::END;
    }
}

// The sub-bullet fan of pattern 2: five pairs given, the rest repeat them in order, so
// nine sub-bullets never read past the table.
const float kPattern2[5][2] = {{150, -180}, {150, 180}, {0, 0}, {-150, 180}, {-150, -180}};

// Replaces the shell by N sub-bullets of kind 4 fanned around its heading. Offsets are given as
// points on a screen and turned into angles through P, the distance at which that screen would
// stand. No follow-up id, or N outside 1 to 9, ends the shell with nothing released.
void split_cluster(BulletWork& b, BulletPool& pool) {
    const float* p = bparams(b);
    const int sub = get_arms_follow_up_id(b.d.arms_id);
    const int N = int(p[4]);
    if (sub == ARMS_NONE || N < 1 || N > 9) {
        b.state |= bstate::END;
        return;
    }
    const int pattern = std::clamp(int(p[0]), 0, 2);
    float h = geom_camera().screen_height();
    if (h <= 0) h = 768.0f;
    // With the fallback height 768, P is 384 / tan(25 degrees), about 823. An offset of 150 with
    // p[2] = 1 then turns a sub-bullet by atan(150 / 823), roughly 10 degrees.
    const float P = (h / 2.0f) / std::tan(0.43633232f);
    const float s = std::atan(get_arms_record(b.d.arms_id, false).spread / P);
    float pp, py;
    {
        // The copy yields the pitch and yaw that belong to the direction, without disturbing the
        // shell itself.
        BulletWork tmp = b;
        bullet_velocity_from_direction(tmp);
        pp = tmp.pitch, py = tmp.yaw;
    }
    for (int i = 0; i < N; ++i) {
        float a = 0, c = 0;
        // A single sub-bullet goes straight ahead; the test also prevents a division by N - 1 = 0.
        if (N > 1) {
            // Pattern 0 spreads in pitch only: N = 4 gives -150, -50, 50 and 150. Pattern 1 does
            // the same in yaw from -180 to 180.
            if (pattern == 0) a = 300.0f * float(i) / float(N - 1) - 150.0f;
            if (pattern == 1) c = 360.0f * float(i) / float(N - 1) - 180.0f;
            if (pattern == 2) a = kPattern2[i % 5][0], c = kPattern2[i % 5][1];
        }
        // Two separate statements fix the order of the random draws; inside one expression the
        // order would be open.
        const float j1 = arms_rand(-s, s);
        const float j2 = arms_rand(-s, s);
        const float pitch = pp + std::atan(a * p[2] / P) + j1;
        const float yaw = py + std::atan(c * p[2] / P) + j2;
        BulletDesc d;
        bullet_desc_init(d);
        d.kind = 4;
        d.owner = b.d.owner;
        d.position = b.pos;
        d.source = b.d.source;
        d.arms_id = sub;
        d.max_distance = get_arms_record(sub, false).range;
        // speed_pf is per frame and the descriptor takes speed per second, hence kFrameRate.
        d.speed = p[3] * b.speed_pf * kFrameRate;
        d.flags = bdesc::INIT | bdesc::SUB_BULLET | bdesc::MUZZLE_FLASH;  // the reset flags without THIRD_PERSON
        arms_dir_from_angles(d.direction, pitch, yaw, 0, 0);
        // bullet_create can return null, and then this sub-bullet is simply left out. The start
        // call is needed here because creation alone does not set up the query mask.
        if (BulletWork* nb = bullet_create(pool, d))
            if (nb->row->start) nb->row->start(*nb, pool);
    }
    snd_se_play_at(66480, &b.pos, 80.0f, 1.0f, 0.0f, false);
    b.state |= bstate::END;
}

// Serves both generations. The parent bounces and rests until p[1] seconds have passed, then
// splits wherever it is; a sub-bullet ends on its first touch, or at rest, after 30 frames.
void cluster_update(BulletWork& b, BulletPool& pool) {
    const bool sub = (b.d.flags & bdesc::SUB_BULLET) != 0;
    const float T = sub ? 30.0f : bparams(b)[1] * kFrameRate;
    if (b.state & bstate::RESTING) {
        follow_stuck(b);
    } else {
        bool contact;
        shell_flight(b, contact);
        if (contact) {
            if (sub && b.age > T) {
                b.state |= bstate::END;
            } else {
                bounce(b, 0.125f);
                if (b.speed_pf < 0.3f) b.pitch = 0;
            }
        }
    }
    if (sub) {
        if ((b.state & bstate::RESTING) && b.age > T) b.state |= bstate::END;
        // Checked after both ways of ending, so the hit sound is played once whichever of them set
        // END.
        if ((b.state & bstate::END) && !(b.state & bstate::CONTACT_SOUND)) b.state |= bstate::CONTACT_SOUND, bullet_hit_sound(b);
        return;
    }
    // The END test keeps a shell that is already finished from splitting.
    if (b.age > T && !(b.state & bstate::END)) split_cluster(b, pool);
}

// Phase 0 flies, 1 rests and 2 splits. A touch within 30 frames bounces, a later one splits at
// once, and a shell at rest waits until it is 30 frames old. One that touches nothing never
// splits, but still blasts through always_blast_end.
void bouncer_update(BulletWork& b, BulletPool& pool) {
    if (b.phase == 0) {
        bool contact;
        shell_flight(b, contact);
        if (contact) {
            if (b.age <= 30.0f) {
                bounce(b, 0.125f);
                if (b.state & bstate::RESTING) b.phase = 1;
            } else {
                b.phase = 2;
            }
            if (b.speed_pf < 0.3f) b.pitch = 0;
        }
    } else if (b.phase == 1) {
        follow_stuck(b);
        if (b.age > 30.0f) b.phase = 2;
    }
    if (b.phase != 2 || (b.state & bstate::END)) return;
    const int sub = get_arms_follow_up_id(b.d.arms_id);
    if (sub != ARMS_NONE) {
        // The height part is removed so the four crawlers leave level, whatever the angle at which
        // the shell came down.
        Vec3 flat = {b.dir.x, 0, b.dir.z};
        vec_normalize(flat);
        float pp, py;
        arms_pitch_yaw(flat, pp, py);
        for (int i = 0; i < 4; ++i) {
            BulletDesc d;
            bullet_desc_init(d);
            d.kind = 2;
            d.owner = b.d.owner;
            d.source = b.d.source;
            d.arms_id = sub;
            d.position = b.pos;
            d.max_distance = get_arms_record(sub, false).range;
            d.speed = b.speed_pf * kFrameRate;
            d.flags = bdesc::INIT | bdesc::SUB_BULLET | bdesc::MUZZLE_FLASH;  // the reset flags without THIRD_PERSON
            // The quarter turns are offset by 45 degrees from the heading: -45, 45, 135 and 225,
            // converted to radians.
            arms_dir_from_angles(d.direction, 0, py, 0, (90.0f * float(i) - 45.0f) * 0.017453292f);
            if (BulletWork* nb = bullet_create(pool, d))
                if (nb->row->start) nb->row->start(*nb, pool);
        }
        snd_se_play_at(66480, &b.pos, 80.0f, 1.0f, 0.0f, false);
    }
    b.state |= bstate::END;
}

// ---- kind 6: rocket ----
void rocket_update(BulletWork& b, BulletPool&) {
    bullet_move_step(b, true, 0);
    bullet_angles_from_dir(b);
    if (!bullet_sweep(b, 0)) return;
    // Set only on a touch, so these two ids still blast when they end for another reason.
    if (b.d.arms_id == 644 || b.d.arms_id == 645) b.state |= bstate::NO_SHOCKWAVE;
    b.state |= bstate::END;
    Vec3 q = b.pos;
    bullet_back_off(b, q, 0.01f);
    b.pos = q;
    if (b.d.flags & bdesc::STICK) {
        b.stuck_to = b.hit.handle;
        b.stuck_part = b.hit.part;
        b.stick_offset = b.hit.point;
    }
    bullet_hit_sound(b);
}

// Runs for a touch and for any other end alike. The quirk entry may be null and is tested first;
// its extra sound is independent of whether there was a blast.
void rocket_end(BulletWork& b, BulletPool&) {
    if (!(b.state & bstate::NO_SHOCKWAVE)) bullet_blast(b);
    if (b.quirk && b.quirk->extra_end_sound) {
        const int cue = get_arms_record(b.d.arms_id, (b.d.flags & bdesc::ALT_RECORD) != 0).bullet_sound;
        if (cue >= 0) snd_se_play_at(cue, &b.pos, 80.0f, 1.0f, 0.0f, false);
    }
}

// Indexed by bullet kind, so the row order must match the kind numbers 0 to 13. Null pointers are
// allowed: kinds 10 and 12 have no update, and kinds 2 and 13 no end, so callers must test before
// calling.
const BulletKindRow kRows[BULLET_KINDS] = {
    {1, 1, 0.0f, 0.0f, 0.0f, 0x2000, 8.0f, 0.0f, 0, 0, 1, straight_start, straight_update, nullptr, straight_end},
    {1, 1, 0.2f, 0.2f, 1.0f, 0, 1.0f, 5.0f, 0, 1, 2, tumbler_start, grenade_update, nullptr, blast_end},
    {1, 1, 0.2f, 0.2f, 1.0f, 0, 1.0f, 5.0f, 0, 0, 2, tumbler_start, crawler_update, nullptr, nullptr},
    {1, 1, 0.2f, 0.2f, 1.0f, 0, 8.0f, 5.0f, 1, 1, 2, mask_start, contact_update, nullptr, blast_end},
    {1, 1, 0.3f, 0.2f, 1.0f, 0, 8.0f, 5.0f, 1, 1, 2, mask_start, cluster_update, nullptr, sub_bullet_end},
    {1, 1, 0.3f, 0.2f, 1.0f, 0, 8.0f, 5.0f, 1, 1, 2, mask_start, bouncer_update, nullptr, always_blast_end},
    {1, 1, 0.3f, 0.0f, 0.1f, 0, 8.0f, 5.0f, 1, 1, 2, mask_start, rocket_update, nullptr, rocket_end},
    {1, 1, 0.0f, 0.0f, 0.0f, 0, 8.0f, 0.0f, 0, 0, 2, bk_strike_start, bk_strike_update, nullptr, blast_end},
    {1, 1, 0.3f, 0.0f, 0.0f, 0, 8.0f, 5.0f, 1, 1, 2, bk_missile_start, bk_missile_update, nullptr, bk_missile_end},
    {1, 1, 0.0f, 0.0f, 1.0f, 0, 8.0f, 5.0f, 0, 1, 2, bk_artillery_start, bk_artillery_update, nullptr, always_blast_end},
    {1, 1, 0.0f, 0.0f, 1.0f, 0, 8.0f, 5.0f, 0, 1, 2, bk_burst_start, nullptr, nullptr, bk_burst_end},
    {1, 1, 0.0f, 0.0f, 1.0f, 0, 8.0f, 0.0f, 0, 1, 2, bk_beam_start, bk_beam_update, nullptr, bk_beam_end},
    {1, 1, 0.0f, 0.0f, 1.0f, 0, 8.0f, 0.0f, 0, 1, 2, bk_burst_start, nullptr, nullptr, bk_burst_end},
    {1, 1, 0.0f, 0.0f, 0.0f, 0, 8.0f, 0.0f, 0, 0, 2, bk_field_start, bk_field_update, nullptr, nullptr},
};

}  // namespace

// An unknown kind gets the nearest row instead of reading outside the table: -1 acts as kind 0 and
// 20 as kind 13.
const BulletKindRow& bullet_kind_row(int kind) { return kRows[std::clamp(kind, 0, BULLET_KINDS - 1)]; }
