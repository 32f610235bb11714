// Zako life cycle: appearance, activity, death and respawn, leaving and removal, run alike
// on the owning cabinet and on the cabinets that hold a copy; and what shows the unit
// (fade, unit effect). The owner's mind, steering and weapon are zako_mind.cpp and
// zako_weapon.cpp.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "base/log.h"
#include "base/rand.h"
#include "base/log_levels.h"
#include "core/gameflow.h"
#include "effect/efc_enemy.h"
#include "effect/effect.h"
#include "enemy/object/ene_obj.h"
#include "enemy/boss/ene_boss.h"
#include "enemy/ene_hits.h"
#include "field/item.h"
#include "hud/tgif.h"
#include "enemy/ene_id.h"
#include "enemy/ene_links.h"
#include "enemy/ene_manager.h"
#include "enemy/ene_record.h"
#include "enemy/ene_tgif.h"
#include "enemy/zako/zako.h"
#include "effect/fade.h"
#include "model/scnobj.h"
#include "objective/ctpt_query.h"
#include "player/player.h"
#include "sound/sound.h"
#include "model/colworld.h"
#include "enemy/enemy_imports.h"

namespace {

constexpr float kFps = 60.0f;

// Finds where an owned unit enters and reports the spot's type, from which zako_update sets how
// long state 1 lasts. The heading is kept half a turn off and turned back at the end, so without a
// spot the unit keeps its old heading.
void place_at_spawn(ZakoUnit& u, int& type) {
    type = 1;
    Vec3 pos = u.body.pos;
    float dir = u.body.angles.y - 3.14159265f;
    if (ene_unit_spawn_spot(u.id, pos, dir, type)) {
        // These two types enter from above. The search for ground starts 1.4 above the spot; with
        // ground at height 2, type 0 starts at 12 and type 3 at 7. If no ground is found, the
        // spot's own height is the base.
        if (type == 0 || type == 3) {
            Vec3 hit, normal;
            int32_t surface = 0;
            if (zako_ground(Vec3{pos.x, pos.y + 1.4f, pos.z}, 1.0e4f, hit, normal, surface)) pos.y = hit.y;
            pos.y += type == 0 ? 10.0f : 5.0f;
        }
    } else {
        type = 1;
    }
    // One bad component discards the whole spot, and the unit falls back to its present position.
    if (!std::isfinite(pos.x) || !std::isfinite(pos.y) || !std::isfinite(pos.z) || !std::isfinite(dir)) {
        pos = u.body.pos;
        dir = 0;
    }
    // The previous position moves too, otherwise the leap to the spot would look like one frame's
    // movement.
    u.body.pos = u.body.prev_pos = pos;
    u.body.angles = u.body.turret = Vec3{0, dir + 3.14159265f, 0};
}

bool cutscene();

// The unit's colour mark and the damage effect's team: the other team when the unit's team
// is not that of this cabinet's player.
bool other_team(const ZakoUnit& u) {
    // Without an own player there is no side to compare with, so no unit gets the mark.
    const int own = ene_own_player();
    if (own < 0) return false;
    return get_player_team(own) != u.team;
}

// Brings the model and its collision body in line with the unit for this frame. If the instance
// has gone, the handle is zeroed, and zako_create_visual can build a new one at the next
// appearance.
void update_model(ZakoUnit& u, bool hidden_now) {
    OsoInstance* inst = u.model ? oso_get_instance(u.model) : nullptr;
    if (!inst) {
        u.model = 0;
        return;
    }
    // 2. Fade.
    if (u.visual_state == 2 || u.visual_state == 3) {
        // State 2 runs the level from 1 down to 0, state 3 from 0 up to 1. At 60 of 180 ticks the
        // level is two thirds in state 2 and one third in state 3. A duration of zero counts as
        // the start of the fade.
        const float t = u.visual_duration > 0 ? std::clamp(u.visual_time / u.visual_duration, 0.0f, 1.0f) : 0.0f;
        OsoFade f;
        f.requested = u.visual_state == 2 ? 11 : 8;
        f.level = u.visual_state == 2 ? 1.0f - t : t;
        efc_fade_update(&f);
        oso_set_fade(u.model, &f);
    } else {
        oso_set_fade(u.model, nullptr);
    }
    // 3. Visibility: the root node and the collision body.
    OsoNode* root = oso_get_node(0, inst);
    ColBody** body = oso_get_collision_slot(u.model);
    if (root) root->flags = hidden_now ? (root->flags | OSON_HIDDEN) : (root->flags & ~OSON_HIDDEN);
    if (body && *body) {
        // The same flags are set when zako_create_visual makes the body, so it stays in the hidden
        // condition until the first visible frame clears them.
        if (hidden_now) colbody_set_flags(body, 0x1000004u);
        else colbody_clear_flags(0x1000004u, body);
    }
    // 4.-5. The matrix, raised 0.1 on odd disabled frames; the turret; the collision body.
    Mat4 m;
    zako_model_matrix(u.body, m);
    // Only the drawn matrix is raised; u.body.pos stays as it is, so the shaking does not move the
    // unit itself.
    if (u.disabled_frames & 1) m.m[7] += 0.1f;
    oso_set_node_matrix(u.model, 0, m);
    if (const int turret = oso_find_node_exact(u.model, "TURRET"); turret > 0)
        oso_set_node_transform(turret, u.model, nullptr, &u.body.turret, nullptr);
    if (body && *body) {
        colbody_set_matrix(&u.body.pos, nullptr, body);
        colbody_update_shapes(*body, false);
    }
    // 8. Lean of the "MOTION" node: the tree is placed under this frame's root first, so the
    // node's offset from the previous position is this frame's movement.
    if (const int motion = oso_find_node_exact(u.model, "MOTION"); motion > 0) {
        oso_motion_step(inst, 0.0f);
        Mat4 node;
        if (oso_copy_node_matrix(&node, motion, u.model)) {
            u.lean = zako_lean_angles(node, u.body.prev_pos, u.body.walking != 0, u.disabled_frames);
            oso_set_node_transform(motion, u.model, nullptr, &u.lean, nullptr);
        }
    }
    // 10. Colour mark of the other team.
    if (other_team(u)) oso_set_material_scale(u.model, 1, 1.0f);
}

// Advances the fade clock and passes the unit's condition to the model, the damage effect and the
// unit effect. It runs after the body has moved, so all three show this frame's position.
void update_visual(ZakoUnit& u, float step) {
    // The end of the fade-in makes the unit vulnerable, since zako_add_damage accepts hits only in
    // visual state 1.
    if (u.visual_state == 3 && u.visual_duration > 0 && u.visual_time > u.visual_duration) {
        u.visual_state = 1;
        u.visual_time = u.visual_duration = 0;
    }
    u.visual_time += step;
    // Counts frames, not ticks, because the model's shaking alternates between odd and even
    // counts.
    u.disabled_frames = (u.status & ZAKO_S_HOLD) ? u.disabled_frames + 1 : 0;
    const bool cut = cutscene();
    const bool hidden_now = cut || u.visual_state == 0 || u.visual_state == 5;
    update_model(u, hidden_now);
    // 6. The damage effect.
    if (u.damage_effect) {
        EfcDamageInput d;
        d.life = u.hp_max < 1e-5f ? 0.0f : std::clamp(u.hp / u.hp_max, 0.0f, 1.0f);
        d.state = u.damage_mode;
        d.events = u.damage_events;
        // Added to the local copy, so these bits last one frame and do not pile up in
        // u.damage_events. Hidden takes precedence over disabled.
        if (hidden_now) d.events |= 1u;
        else if (u.status & ZAKO_S_HOLD) d.events |= 0x80u;
        // A failed write means the effect has gone. The zeroed handle stops further writes and
        // lets zako_create_visual spawn another.
        if (!efc_damage_write(u.damage_effect, d)) u.damage_effect = 0;
    }
    // 7. The unit effect.
    if (!u.effect) return;
    EfcEneZakoInput in;
    const bool off = hidden_now || (u.body.flags & (ZAKO_B_DEAD | ZAKO_B_KNOCK)) != 0;
    // The mask joins the two material bits, 0x20000 and 0x20, that zako_take_liquid_damage treats
    // as wearing the unit down; under such a surface only bit 0 is sent.
    if (!off) in.bits = (u.body.upper_material & 0x20020u) ? 1u : 3u;
    if (u.status & ZAKO_S_FIRING) in.bits |= 8;
    in.position = u.body.pos;
    if (u.body.flags & ZAKO_B_GROUND) {
        in.grounded = true;
        in.ground_hit = uint32_t(u.body.ground_surface);
        in.reference = u.body.ground_point;
    }
    if (!efc_ene_zako_write(u.effect, in)) u.effect = 0;
}

// Turns the timers into status bits and these into body flags and speeds. It has to run before
// zako_body_move, or the body would move with the previous frame's slows.
void status_bits(ZakoUnit& u) {
    constexpr uint32_t kDerived = ZAKO_S_STUN | ZAKO_S_HOLD | ZAKO_S_THIRD | ZAKO_S_SLOW_A | ZAKO_S_SLOW_B |
                                  ZAKO_S_DASH | ZAKO_S_JUMP;
    uint32_t s = 0;
    if (u.stun > 0) s |= ZAKO_S_STUN;
    if (u.disable > 0) s |= ZAKO_S_HOLD;
    if (u.third > 0) s |= ZAKO_S_THIRD;
    if (u.slow_a > 0) s |= ZAKO_S_SLOW_A;
    if (u.slow_b > 0) s |= ZAKO_S_SLOW_B;
    if (u.body.dash_timer > 0) s |= ZAKO_S_DASH;
    if (u.body.jump_timer > 0) s |= ZAKO_S_JUMP;
    // A remote copy keeps what its owner's form said.
    if (u.flags & ZAKO_F_LOCAL) u.status = (u.status & ~kDerived) | s;
    ZakoBody& b = u.body;
    // Taken from u.status and not from the timers, so a copy, whose bits came by form, is slowed
    // and held like the original.
    b.flags = (u.status & ZAKO_S_SLOW_A) ? b.flags | ZAKO_B_SLOW_A : b.flags & ~ZAKO_B_SLOW_A;
    b.flags = (u.status & ZAKO_S_SLOW_B) ? b.flags | ZAKO_B_SLOW_B : b.flags & ~ZAKO_B_SLOW_B;
    b.flags = (u.status & ZAKO_S_HOLD) ? b.flags | ZAKO_B_DISABLED : b.flags & ~ZAKO_B_DISABLED;
    b.speed_a = u.factor_a;
    b.speed_b = u.factor_b;
}

// Starts a unit's visible life, for owner and copy alike. The zero countdown makes zako_send_form
// send the new phase bit in this same update.
void appear(ZakoUnit& u) {
    u.send_countdown = 0;
    // A fade-in that is already running is not started over. A new one lasts 180 ticks.
    if (u.visual_state != 3) {
        u.visual_state = 3;
        u.visual_time = 0;
        u.visual_duration = int(kFps * 3.0f);
    }
    zako_create_visual(u);
    u.state = 1;
}

bool cutscene() { return game_cutscene_playing(); }

void drop_loop(SoundRequest*& h) {
    ene_sound_release(h);
}

// Starts the loop at the first call and only moves it afterwards. If no handle came back, the next
// frame tries again.
void keep_loop(SoundRequest*& h, int32_t cue, const Vec3& p) {
    if (!h) h = snd_se_play_at_held(cue, &p, 30.0f, 1.0f, 0.0f);
    else snd_handle_set_position(&p, 30.0f, h, 1.0f, 0.0f);
}

float zako_life_ratio(const ZakoUnit& u) {
    if (u.hp_max < 1e-5f) return 0.0f;
    return std::clamp(u.hp / u.hp_max, 0.0f, 1.0f);
}

}  // namespace

// Loops follow the current state, while single sounds play on the frame a bit first appears, found
// by comparison with the WAS bits of the previous call.
void zako_update_sounds(ZakoUnit& u) {
    const bool dash = (u.status & ZAKO_S_DASH) != 0, jump = (u.status & ZAKO_S_JUMP) != 0,
               dead = (u.body.flags & ZAKO_B_DEAD) != 0;
    const bool live = u.state == 1 || u.state == 2;
    const Vec3& p = u.body.pos;
    if (cutscene() || !live) {
        drop_loop(u.move_loop);
        drop_loop(u.fire_loop);
        drop_loop(u.area_loop);
    }
    if (!cutscene()) {
        // Stands outside the live test because zako_update has already moved the unit to state 3
        // when the dead flag first shows here.
        if (dead && !(u.status & ZAKO_S_WAS_DEAD)) snd_se_play_at(65558, &p, 150.0f, 1.0f, 0.0f, false);
        if (live) {
            const bool walking = u.body.walking != 0;
            keep_loop(u.move_loop, walking ? 66558 : 66557, p);
            if (u.status & ZAKO_S_HOLD) keep_loop(u.fire_loop, 66084, p);
            else drop_loop(u.fire_loop);
            if (dash && !(u.status & ZAKO_S_WAS_DASH)) snd_se_play_at(walking ? 65705 : 66556, &p, 30.0f, 1.0f, 0.0f, false);
            if (walking && jump && !(u.status & ZAKO_S_WAS_JUMP)) snd_se_play_at(65670, &p, 30.0f, 1.0f, 0.0f, false);
            const bool firing = (u.status & ZAKO_S_FIRING) != 0;
            const ZakoWeapon w = zako_weapon(u);
            constexpr float kPeriod = float(int(kFps * 0.7f));
            // The period is 42 ticks, and the sound plays whenever the charge passes a multiple of
            // it: from 41 to 43 the quotient goes from 0 to 1. The start of a charge is silent.
            if (w == ZakoWeapon::Charge && firing && std::floor(u.charge / kPeriod) > std::floor(u.charge_prev / kPeriod))
                snd_se_play_at(66549, &p, 30.0f, 1.0f, 0.0f, false);
            if (w == ZakoWeapon::Area && firing) keep_loop(u.area_loop, 66075, p);
            else drop_loop(u.area_loop);
        }
    }
    // Recorded in cutscenes as well, so a dash that began during one does not sound late when it
    // ends.
    u.status &= ~(ZAKO_S_WAS_DASH | ZAKO_S_WAS_JUMP | ZAKO_S_WAS_DEAD);
    if (dash) u.status |= ZAKO_S_WAS_DASH;
    if (jump) u.status |= ZAKO_S_WAS_JUMP;
    if (dead) u.status |= ZAKO_S_WAS_DEAD;
}

void zako_update_target_info(ZakoUnit& u) {
    uint32_t bits = 0;
    if (u.state == 1 || u.state == 2) bits |= 1u << 2;
    if (ene_is_detected_by_device(u.id)) bits |= 1u << 4;
    if (u.status & ZAKO_S_KILLED) {
        // Once: a kill by this cabinet's player (the enemy sides' ids never count).
        const int k = u.killer, own = ene_own_player();
        if (k == -2 || (k >= 0 && k == own)) bits |= 1u << 18;
        // Cleared whoever the killer was, so the mark cannot be credited in a later frame.
        u.status &= ~ZAKO_S_KILLED;
    }
    ene_tgif_entry(TGIF_ZAKO, u.id, u.team, zako_life_ratio(u), bits, false);
}

// Retires an owned unit that is bound for the boss's enemy core but stays 250 or more away from
// the boss, measured across the ground, for over 900 ticks. Coming closer, being held or changing
// its goal starts the count again.
void zako_idle_check(ZakoUnit& u, float step) {
    const BossRecord* b = ene_boss();
    Vec3 boss{0, 0, 0};
    const bool heading_for_core = b && u.conquest >= 0 && u.conquest == ene_boss_enemy_core(*b);
    if (!(u.status & ZAKO_S_HOLD) && u.mind.ai_mode != 1 && heading_for_core && ene_get_main_boss_pos(boss)) {
        const float dx = u.body.pos.x - boss.x, dz = u.body.pos.z - boss.z;
        if (dx * dx + dz * dz >= 250.0f * 250.0f) u.wander += step;
        else u.wander = 0;
    } else {
        u.wander = 0;
    }
    // zako_update tests this flag after the call, so the fade-out begins in the same frame.
    if (u.wander > float(int(kFps * 15.0f))) u.flags |= ZAKO_F_RETIRE;
}

uint32_t zako_model_object_id(const ZakoUnit& u) {
    switch (u.kind) {
    case 0: return u.member.variant == 0 ? 0x601900u : 0x601A00u;
    case 1: return 0x601700u;
    case 2: return 0x601B00u;
    case 3: return 0x601800u;
    default: return 0;
    }
}

// Creates only what is absent, so a respawning unit keeps its model and effects and a repeated
// call adds no second set.
void zako_create_visual(ZakoUnit& u) {
    if (!u.model && oso_pool_ready()) {
        OsoDesc d;
        d.id = zako_model_object_id(u);
        d.pos = u.body.pos;
        // An unknown kind has id 0 and gets no model; the damage effect is then left out as well,
        // because it hangs on the model's handle.
        u.model = d.id ? oso_create_desc(d) : 0;
        if (u.model) {
            oso_play_motion("default0", u.model, 0.0f);
            oso_set_draw_value(u.model, 19.0f);
            if (ColBody** body = oso_get_collision_slot(u.model)) {
                colbody_create(body, 0.0f, 1.4f, 0.0f, 1.3f, 8u);
                colbody_create(body, 0.0f, 1.4f, 0.0f, 0.9f, 16u);
                colbody_set_owner(body, uint32_t(u.id));
                colbody_set_flags(body, 0x1000004u);
            }
        }
    }
    if (!efc_available()) return;
    if (u.model && !u.damage_effect) {
        EfcDamageArgs a;
        a.owner_kind = 3;
        a.owner = int32_t(u.model);
        u.damage_effect = efc_spawn_damage(a);
        u.damage_mode = 1;
    }
    if (!u.effect) u.effect = efc_spawn_ene_zako(int32_t(u.model));
}

// The lift of 1 before the turns and the drop of 1 after them make the model pivot about a point
// one unit above its position. Without any turn the two cancel out.
void zako_model_matrix(const ZakoBody& b, Mat4& out) {
    mat_identity(out);
    mat_translate(out, b.pos.x, b.pos.y + 1.0f, b.pos.z);
    mat_mul(out, b.tilt_matrix, out);
    mat_rot_zyx(out, b.angles.x, b.angles.y, b.angles.z);
    mat_translate(out, 0.0f, -1.0f, 0.0f);
}

// Turns a frame's movement into a lean. An offset of (0, 1, 0.1) in the node's frame is about
// 0.0997 radians off the vertical, and the factor 1.7 makes it a lean of about 0.169 about x.
Vec3 zako_lean_angles(const Mat4& node, const Vec3& prev_pos, bool walking, int disabled_frames) {
    // The node's offset from where the body stood a frame ago, in the node's own frame: a
    // node straight above that point does not lean.
    const Vec3 d{node.m[3] - prev_pos.x, node.m[7] - prev_pos.y, node.m[11] - prev_pos.z};
    Vec3 local{node.m[0] * d.x + node.m[4] * d.y + node.m[8] * d.z, node.m[1] * d.x + node.m[5] * d.y + node.m[9] * d.z,
               node.m[2] * d.x + node.m[6] * d.y + node.m[10] * d.z};
    Vec3 lean{0, 0, 0};
    // An offset of almost no length has no direction, and a value that is not finite would pass
    // through the clamp, so both leave the lean at zero.
    if (std::isfinite(local.x) && std::isfinite(local.y) && std::isfinite(local.z) &&
        local.x * local.x + local.y * local.y + local.z * local.z > 1e-10f) {
        constexpr float kHalfPi = 1.5707963f;
        lean.x = (std::atan2(local.y, local.z) - kHalfPi) * -1.7f;
        lean.z = (std::atan2(local.y, local.x) - kHalfPi) * 1.7f;
    }
    // The limits are 20 degrees for walking units and 45 degrees for the others.
    const float limit = walking ? 0.34906587f : 0.7853982f;
    lean.x = std::clamp(lean.x, -limit, limit);
    lean.z = std::clamp(lean.z, -limit, limit);
    // Added after the clamp, so the 5 degree shake is still visible at full lean; a walking unit
    // can then reach 25 degrees.
    if (disabled_frames >= 1) lean.x += (disabled_frames & 1) ? 0.08726647f : -0.08726647f;
    return lean;
}

void zako_set_visual_state(ZakoUnit& u, int state, float duration) {
    // Asking for the present state changes nothing, so repeated calls do not restart its clock.
    if (u.visual_state == state) return;
    if (state == 4) {
        // The motion stays paused until zako_reset_for_respawn resumes it.
        if (u.model) oso_pause_motion(u.model);
        u.damage_mode = 2;
    } else if (state == 5) {
        u.damage_mode = 0;
        if (u.status & ZAKO_S_BLAST) u.damage_events |= 0x400u;
    }
    u.visual_time = 0;
    u.visual_state = state;
    u.visual_duration = duration;
}

// Clears what belonged to the last life while the model, the effects and u.flags remain.
// ZAKO_F_PHASE has to survive, since its next flip is what tells the copies of the new appearance.
void zako_reset_for_respawn(ZakoUnit& u) {
    u.headroom = ZAKO_NO_HEADROOM;
    u.hover_now = u.hover_kind;
    u.hp = u.hp_max;
    u.conquest_sent = -1;
    u.stun = u.disable = u.third = u.slow_a = u.slow_b = 0;
    u.factor_a = u.factor_b = 1.0f;
    u.charge = u.charge_prev = 0;
    u.slowing_now = u.slowing_prev = 0;
    u.damage = u.delayed = 0;
    u.delay_count = 0;
    u.attacker = u.attacker_word = u.killer = -1;
    u.status = 0;
    // With kill_seen still set, on_damage_answer would ignore each hit of the new life.
    u.kill_seen = u.hit_logged = false;
    u.knock_timer = u.wander = 0;
    zako_path_drop(u.path);
    u.path.has_goal = u.path.pending = 0;
    zako_mind_reset(u);
    u.open_state = 0;
    zako_drop_weapon(u);
    zako_create_weapon(u);
    const Vec3 pos = u.body.pos;
    zako_body_init(u.body, u.id, u.body.walking != 0);
    // The position is put back after zako_body_init because place_at_spawn falls back on it when
    // there is no usable spot.
    u.body.pos = u.body.prev_pos = pos;
    ene_clear_detected(u.id);
    if (u.model) oso_resume_motion(u.model);
    u.damage_mode = 1;
    u.damage_events = 0;
}

// Runs one frame of a unit. States go from 0 waiting to 1 appearing to 2 active, then to 3 down or
// 4 leaving, and to 5 finished; a type 1 unit goes from 3 back to 0. Owner and copy share these
// steps, but only the owner thinks, steers, fires and sends state forms. The order matters: input
// first, then the state step, then status, movement, presentation and sending, with the countdowns
// last.
void zako_update(ZakoUnit& u, int send_countdown) {
    const float step = ene_frame_advance();
    const bool local = (u.flags & ZAKO_F_LOCAL) != 0;
    // 1. The frame's beginning.
    u.send_countdown = send_countdown;
    // Firing and movement must be asked for anew each frame by an owned unit. A copy keeps both
    // until its next form, because forms arrive less often than frames.
    if (local) {
        u.status &= ~ZAKO_S_FIRING;
        u.body.command = {0, 0, 0};
        // zako_apply_hit_effect reports a slowing player only if that player is not in the
        // previous frame's set, so continuous slowing is reported once.
        u.slowing_prev = u.slowing_now;
        u.slowing_now = 0;
    }
    // 2. A received state form.
    bool form_arrived = false;
    int phase = 0;
    if (u.flags & ZAKO_F_FORM) {
        phase = zako_apply_form(u);
        // An owner id of -10 means not yet known. Sender 5 gives -37 and sender 0 gives -32, so
        // the test fails afterwards and the weapon is created here only once.
        if (u.owner_player == -10 && u.sender >= 0) {
            u.owner_player = -32 - std::abs(u.sender);
            zako_create_weapon(u);
        }
        u.flags &= ~ZAKO_F_FORM;
        form_arrived = true;
        u.unheard = 0;
    }
    // 3. Damage out and the body's step.
    if (u.state != 0) {
        // Sends what the previous frame's state step gathered. Hit points fall when the answer
        // arrives, so a lethal hit does not bring the unit down in the frame it lands.
        zako_send_damage(u);
        zako_body_step(u.body);
    }
    // 4. The state step.
    switch (u.state) {
    case 0:
        if (u.flags & ZAKO_F_RETIRE) {
            u.state = 5;
            break;
        }
        if (local) {
            // The unit waits in state 0 for as long as the kill flash lasts.
            if (ene_kill_flash() > 0) break;
            int type = 1;
            place_at_spawn(u, type);
            // One flip per appearance. A copy waiting with phase 0 ignores forms that carry 0 and
            // appears at the first that carries 1, so repeated forms of the old life do not bring
            // it back.
            u.flags ^= ZAKO_F_PHASE;
            const float p = u.kind == 1 ? ene_get_param(40) : u.kind == 3 ? ene_get_param(41) : 0.0f;
            // Kinds other than 1 and 3 have a chance of 0, and for them no random number is drawn.
            if (p > 0 && float(game_rand()) / 32767.0f < p) u.priorities_changed = true;
            // Type 1 becomes active at the next update; the others stay in state 1 for 60 ticks
            // first.
            u.state_timer = type == 1 ? 0.0f : kFps;
            appear(u);
        } else if (form_arrived && uint32_t(phase) != ((u.flags & ZAKO_F_PHASE) ? 1u : 0u)) {
            u.flags = (u.flags & ~ZAKO_F_PHASE) | (phase ? ZAKO_F_PHASE : 0u);
            u.state_timer = 0;
            appear(u);
        } else if (!form_arrived) {
            // A copy whose owner never speaks would wait unseen for ever: drop it.
            u.unheard += step;
            if (u.unheard > ZAKO_UNHEARD_LIMIT) {
                log_print(LOG_SEV_NOTICE, "enemy: zako 0x%08x dropped: no state form for %d s\n", unsigned(u.id),
                          int(ZAKO_UNHEARD_LIMIT / kFps));
                u.state = 5;
            }
        }
        break;
    case 1:
        if (u.state_timer <= 0) u.state = 2;
        break;
    case 2:
        if (local) {
            // While knocked or held the unit neither thinks nor fires, but it can still be damaged
            // and retired below.
            if (u.body.flags & ZAKO_B_KNOCK) {
                if (u.knock_timer <= 0) {
                    u.body.flags &= ~ZAKO_B_KNOCK;
                    zako_body_jump(u.body, true);
                }
            } else if (!(u.status & ZAKO_S_HOLD)) {
                zako_think(u);
                zako_steer(u);
                zako_turn(u);
                zako_fire(u);
            }
            zako_idle_check(u, step);
            // The maximum keeps a short flash from cutting a longer disable down.
            u.disable = std::max(u.disable, ene_kill_flash());
        }
        // Runs on copies too, since each cabinet books the hits of the players it simulates,
        // whoever owns the unit.
        zako_take_frame_damage(u);
        // Tested before the retire flag, so a unit that is both down and due to leave counts as
        // killed.
        if (u.hp <= 0) {
            if (local) {
                zako_release_trigger(u);
                // Without this the hold bit would remain and the wreck would go on counting
                // disabled frames.
                u.disable = u.third = 0;
                u.body.flags |= ZAKO_B_DEAD;
                zako_mark_danger(u.path, u.body.pos);
                // Lets the form go out at the end of this update instead of waiting for the
                // interval.
                u.send_countdown = 0;
                ene_on_unit_killed(u.id);
            }
            zako_set_visual_state(u, 5, 0);
            // The boss's life after the loss the down costs it (counted where the zako is run).
            const BossRecord* boss = local ? ene_boss() : nullptr;
            if (boss)
                log_print(LOG_SEV_NOTICE, "enemy: zako 0x%08x downed; boss vital %.0f/%.0f; by player %d\n",
                          unsigned(u.id), double(boss->vital), double(boss->vital_max), int(u.killer));
            else
                log_print(LOG_SEV_NOTICE, "enemy: zako 0x%08x downed by player %d\n", unsigned(u.id), int(u.killer));
            item_remove_attached(uint32_t(u.id), nullptr);   // the field items it owns go with it
            u.state_timer = kFps * 2.0f;
            u.state = 3;
        } else if (u.flags & ZAKO_F_RETIRE) {
            if (local) zako_release_trigger(u);
            if (!local) {
                // A copy's command is not cleared at the start of a frame, so it would otherwise
                // keep gliding on its last form.
                u.body.command = {0, 0, 0};
                u.status &= ~ZAKO_S_FIRING;
            }
            u.state_timer = kFps * 2.0f;
            // The fade lasts as long as the state timer, 120 ticks, so the unit leaves state 4 as
            // it fades out.
            if (u.visual_state != 2) {
                u.visual_state = 2;
                u.visual_time = 0;
                u.visual_duration = kFps * 2.0f;
            }
            u.state = 4;
        }
        break;
    case 3:
        if (u.state_timer <= 0) {
            // Only type 1 units return to the waiting state; others go to state 5, which this
            // function does not leave again.
            if (ene_is_type1_unit(u.id)) {
                u.visual_state = 0;
                u.visual_time = u.visual_duration = 0;
                zako_reset_for_respawn(u);
                u.state = 0;
            } else {
                u.state = 5;
            }
        }
        break;
    case 4:
        if (u.state_timer <= 0) u.state = 5;
        break;
    default:
        u.visual_state = 0;
        u.visual_time = u.visual_duration = 0;
        break;
    }
    // 5.-7. Status bits, movement and presentation.
    status_bits(u);
    zako_body_move(u.body, local, step);
    update_visual(u, step);
    zako_update_open_state(u);
    zako_update_area(u);
    zako_update_target_info(u);
    zako_update_sounds(u);
    // 8. The state form.
    if (local) zako_send_form(u);
    // 9. The detection area.
    zako_check_detection(u);
    // 10. Countdowns.
    u.state_timer -= step;
    // Counted down last, so a slow timer set to 1 in this frame's state step is still positive
    // when status_bits reads it. The timers run on below zero, hence the tests against zero
    // instead of for equality.
    u.stun -= step, u.disable -= step, u.third -= step;
    u.slow_a -= step, u.slow_b -= step;
    u.knock_timer -= step;
    u.probe_timer -= step, u.lift_timer -= step;
    u.charge_prev = u.charge;
    // Any frame without firing drops the charge to zero, so an interrupted charge starts from the
    // beginning.
    if (zako_has_charge_weapon(u)) u.charge = (u.status & ZAKO_S_FIRING) ? u.charge + step : 0.0f;
}

// Gives up everything the unit holds outside itself. Handles are zeroed as they go, so a second
// call does not destroy the effects or the model twice.
void zako_unit_gone(ZakoUnit& u) {
    ene_tgif_entry(TGIF_ZAKO, u.id, u.team, 0.0f, 0, true);
    drop_loop(u.move_loop);
    drop_loop(u.fire_loop);
    drop_loop(u.area_loop);
    zako_drop_weapon(u);
    // The effects go before the model because the damage effect was spawned on the model's handle.
    for (uint32_t* fx : {&u.effect, &u.damage_effect}) {
        if (!*fx) continue;
        EffectRef e = *fx;
        effect_kill(e);
        *fx = 0;
    }
    if (u.model) {
        OsoHandle h = u.model;
        oso_destroy(&h);
        u.model = 0;
    }
}
