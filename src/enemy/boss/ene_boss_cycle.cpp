// The boss parts' per-frame cycle: open and attack, close when destroyed or asked to, wait,
// be repaired and open again; the motion-state machine of each part's scene object; the
// destruction event that hurts the boss; and the per-frame presentation.
#include <algorithm>
#include <cmath>

#include "base/log.h"
#include "base/log_levels.h"
#include "core/gameflow.h"
#include "core/gamerule.h"
#include "enemy/boss/ene_boss.h"
#include "enemy/boss/ene_boss_comp.h"
#include "enemy/boss/ene_boss_motion.h"
#include "enemy/boss/ene_boss_parts.h"
#include "enemy/ene_data.h"
#include "enemy/ene_links.h"
#include "enemy/ene_manager.h"
#include "model/scnobj.h"
#include "objective/plant.h"
#include "player/player.h"
#include "model/colworld.h"

namespace {

constexpr float kFps = 60.0f;
constexpr const char* kEntryMotion[5] = {"atk0", nullptr, "close0", "open0", nullptr};

float hit_ratio(const BossPart& p) {
    float hp = 0, mx = 0;
    if (p.key < 0 || !ene_boss_plant_life(p.key, hp, mx) || !(mx > 0)) return 0.0f;
    return hp / mx;
}

// The field object is set once the room has it (bit 10 of its flag word): the master's own
// set with authority, or a set or status received. Until then the master sets it again.
bool field_object_set(const BossPart& p) { return p.key >= 0 && ene_boss_plant_is_set(p.key); }

int last_attacker(const BossPart& p) {
    return plant_credited_player(p.key);
}

bool guided() {
    GameRuleRecord rule{};
    get_game_rule(&rule);
    return game_flow().play_type == 7 || rule.battle_kind == kBattleKindCoop;
}

bool settled(const BossPart& p) {
    if (p.motion_state == 0 || p.motion_state == 1) return true;
    return !p.object || !oso_is_motion_playing(p.object);
}

void enter_state(BossPart& p, int s) {
    p.motion_state = s;
    if (p.object) {
        if (s == 0) oso_resume_motion(p.object);
        if (s == 4) oso_pause_motion(p.object);
        if (kEntryMotion[s]) oso_play_motion(kEntryMotion[s], p.object, 0.0f);
    }
    ene_boss_part_items_flag(p.id);
}

void phase_step(BossPart& p, float r) {
    const int before = p.phase;
    const bool auth = p.state_bits & BOSS_PS_AUTHORITY;
    switch (p.phase) {
    case 0:
        p.state_bits &= ~BOSS_PS_OPEN;
        if (r <= 0 || (p.state_bits & BOSS_PS_REPAIR)) p.state_bits |= BOSS_PS_CLOSE;
        if (p.state_bits & BOSS_PS_CLOSE) p.phase = 1;
        break;
    case 1:
        p.flags |= BOSS_PF_HELD_CLOSED;
        p.start_delay = 3.0f * kFps;
        p.phase = 2;
        break;
    case 2:
        if (p.motion_state == 1) p.phase = 3;
        break;
    case 3:
        p.state_bits &= ~BOSS_PS_CLOSE;
        if (p.state_bits & BOSS_PS_REPAIR) p.state_bits |= BOSS_PS_OPEN;
        if (p.state_bits & BOSS_PS_OPEN) {
            p.hold_timer = 2.0f * kFps;
            p.phase = 4;
        }
        break;
    case 4:
        if (p.state_bits & BOSS_PS_SUBCORE) p.state_bits &= ~BOSS_PS_REPAIR;
        if (p.state_bits & BOSS_PS_REPAIR) {
            if (auth && p.repair_timer <= 0) {
                ene_boss_plant_repair(p.key, 10.0f);
                p.repair_timer = kFps;
            }
            if (p.hold_timer > 0) {
                p.hold_timer -= ene_frame_advance();
                if (r < 1.0f && !(r > p.prev_hit_ratio)) break;
            }
        } else if (r <= 0) {
            p.state_bits &= ~BOSS_PS_OPEN;
            p.phase = 3;
            break;
        }
        if (r > 0) {
            p.state_bits &= ~BOSS_PS_REPAIR;
            p.phase = 5;
        }
        break;
    case 5:
        p.flags &= ~BOSS_PF_HELD_CLOSED;
        p.phase = 6;
        break;
    case 6:
        if (p.motion_state == 0) p.phase = 0;
        break;
    default: p.phase = 3; break;
    }
    if (p.phase != before) p.repair_timer = 0;
    else p.repair_timer -= ene_frame_advance();
    p.prev_hit_ratio = r;
}

}  // namespace

void ene_part_motion_step(BossPart& p, float r) {
    const bool done = settled(p);
    int next = p.motion_state;
    if (p.flags & BOSS_PF_HELD_CLOSED) {
        switch (p.motion_state) {
        case 0: next = r > 0 ? 2 : 4; break;
        case 1:
            if (r <= 0 && !(p.object && ene_boss_part_flag2(p.object))) next = 4;
            break;
        case 2: next = done ? 1 : (r <= 0 ? 4 : 2); break;
        case 3: next = r <= 0 ? 4 : (done ? 2 : 3); break;
        case 4: next = done ? 1 : 4; break;
        default: break;
        }
    } else {
        if ((p.motion_state == 1 || p.motion_state == 2 || p.motion_state == 4) && done) next = 3;
        else if (p.motion_state == 3 && done) next = 0;
    }
    if (next != p.motion_state) enter_state(p, next);
}

void ene_part_present(BossPart& p, int team) {
    const float r = hit_ratio(p);
    if (!(p.flags & BOSS_PF_FIELD_SET_SEEN) && field_object_set(p)) p.flags |= BOSS_PF_FIELD_SET_SEEN;
    ene_part_motion_step(p, r);
    const bool hidden = ((p.flags & BOSS_PF_HIDE_CLOSED) && p.motion_state == 1) || (p.flags & BOSS_PF_HIDDEN);
    const BossRecord* b = ene_boss();
    const bool active = b && ene_boss_is_active(*b);
    const bool collide = (active && p.motion_state != 1 && !(p.flags & BOSS_PF_HIDDEN)) || (p.flags & BOSS_PF_ALWAYS_COLLIDE);
    p.collidable = collide;
    p.shown = !hidden;
    // The part's place is its field object's too (the bots and the target info read it there).
    Vec3 pos{0, 0, 0}, rot{0, 0, 0};
    ene_part_node_transform(p, &rot, &pos);
    ene_boss_plant_pose(p.key, pos, rot);
    if (!p.object) return;
    if (OsoNode* n = oso_get_node_matrix(0, p.object)) n->flags = hidden ? (n->flags | OSON_HIDDEN) : (n->flags & ~OSON_HIDDEN);
    ene_boss_set_collision_off(p.object, !collide);
    oso_set_node_pos_rot(0, p.object, &pos, &rot);
    // The part's hit sphere rides with the boss.
    if (ColBody** slot = oso_get_collision_slot(p.object); slot && *slot) colbody_set_matrix(&pos, &rot, slot);
    (void)team;
    oso_draw(p.object, 1.0f);
    if (p.weapon) ene_weapon_turn_sound(p.object, *p.weapon);
}

void ene_part_update(BossPart& p, bool blocked) {
    if (p.key == -1) return;
    if (ene_is_master()) p.state_bits |= BOSS_PS_AUTHORITY;
    else p.state_bits &= ~BOSS_PS_AUTHORITY;
    const bool auth = p.state_bits & BOSS_PS_AUTHORITY;
    const float r = hit_ratio(p);
    BossRecord* b = ene_boss();
    if (b && b->motion && b->motion->part_group_exposed(p.link)) blocked = true;
    if (!(p.state_bits & BOSS_PS_FIELD_SET)) {
        if (field_object_set(p)) {
            p.state_bits |= BOSS_PS_FIELD_SET;
        } else if (auth) {
            // A part attached before this cabinet became the master was set without sending:
            // nobody may have told the game server of it, and without its plant there no hit
            // counts. The master sets it (in full: no result has reached it yet) until it is set.
            p.refresh_timer -= ene_frame_advance();
            if (p.refresh_timer < 0) {
                ene_part_make_plant(true, p);
                p.refresh_timer = 3.0f * kFps;
            }
        }
    }
    if (r <= 0 && p.prev_hit_ratio > 0) {
        if (p.kind == 5) {
            if (b) ene_boss_subcore_lost(*b, last_attacker(p));
        } else if (b && (b->flags & BOSS_F_TARGETABLE)) {
            const float dmg = std::max(1.0f, float(p.boss_damage) * ene_get_param(26) * b->part_damage_scale);
            ene_boss_damage_vital(*b, last_attacker(p), dmg, false);
        }
        Vec3 pos;
        if (ene_part_get_position(p, pos)) ene_boss_cue_at(p.kind == 4 ? 66755 : 65556, pos, p.kind != 2);
        ++p.destructions;
        log_print(LOG_SEV_NOTICE, "enemy: boss part %d/%d destroyed (last hit by %d; boss vital %.0f)\n", p.kind, p.index,
                  last_attacker(p), b ? double(b->vital) : 0.0);
    } else if (r > 0 && r < p.prev_hit_ratio &&
               (p.prev_hit_ratio >= 1.0f || std::ceil(r * 4.0f) < std::ceil(p.prev_hit_ratio * 4.0f))) {
        // The raid's log: a part's first hit and its fall through each quarter of its hit points.
        log_print(LOG_SEV_NOTICE, "enemy: boss part %d/%d at %d%% of its hit points (last hit by %d)\n", p.kind, p.index,
                  int(std::ceil(r * 100.0f)), last_attacker(p));
    }
    ene_part_present(p, p.team);
    ene_part_hit_by_blasts(p);
    ene_part_hit_by_markers(p);
    ene_part_hit_by_timed(p);
    ene_part_hit_by_bullets(p);
    if (r > 0 && p.weapon) ene_part_weapon_step(p, auth, blocked);
    if (p.kind == 5) {
        const uint32_t now = ene_now_ms();
        if (p.phase == 0) p.phase_start = now;
        Vec3 pos{0, 0, 0};
        ene_part_get_position(p, pos);
        if (p.phase == 0) ene_boss_cue_keep(p.loop_sound, 66730, pos);
        else ene_boss_cue_release(&p.loop_sound);
        if (p.due_time != 0 && int32_t(p.due_time - now) < 0) {
            ene_boss_cue_at(66734, pos, true);
            p.due_time = 0;
        }
        if (p.prev_hit_ratio > r && guided()) ene_hud_alert(ENE_ALERT_SUBCORE_HIT);
    }
    phase_step(p, r);
}

void ene_parts_update(BossPartList* list, bool blocked) {
    if (!list) return;
    for (BossPart* p : list->parts) ene_part_update(*p, blocked);
}
