#include "bot/bot_self_record.h"

#include <algorithm>
#include <cmath>

#include "arms/arms.h"
#include "arms/armsparam.h"
#include "bot/bot_manager.h"
#include "bot/bot_runner.h"
#include "bot/bot_work.h"
#include "bot/bot_world_real.h"
#include "player/player.h"
#include "player/player_work.h"

void bot_self_from_record(const PlayerWork& w, BotWork& b, float look_pitch) {
    BotSelfState s = b.self;
    s.player = b.player;
    s.work = &b;
    s.team = w.team == 1 ? 1 : 0;
    // The enemy record an enemy-run robot stands for (-1 none), as the enemy side wrote it
    // when it took the player.
    s.enemy_link = w.enemy_id;
    s.state = w.state;
    s.life_ratio = w.life_max > 0.0f ? w.life / w.life_max : 0.0f;
    s.vital = s.life_ratio;  // the scripts' "GetVital": the share of its life the robot keeps
    s.machine_id = player_machine_at(b.player);  // in it, or on foot at it
    s.catapult_id = player_catapult_at(b.player);  // flying from it, or on foot on its pad
    s.lift_id = player_lift_at(b.player);          // hanging on it, or on foot on its platform
    // The bot steers only a robot that stands in the fight with a controller to drive, or
    // rides a machine (10 a repair pod, 11 a vehicle), hangs on a lift (12) or flies from a
    // catapult (13): its scripts decide when to leave, and how to land.
    const bool controllable = (w.state == 5 || w.state == 10 || w.state == 11 || w.state == 12 || w.state == 13) &&
                              w.robctrl && (w.flags & pflag::HERE);
    s.status = controllable ? (s.status | BSELF_CONTROLLABLE) : (s.status & ~uint32_t(BSELF_CONTROLLABLE));
    const float pos[3] = {w.pos.x, w.pos.y, w.pos.z};
    const float rot[3] = {look_pitch, w.view_angles.y, w.view_angles.z};
    const float vel[3] = {w.velocity.x, w.velocity.y, w.velocity.z};
    for (int k = 0; k < 3; ++k) {
        s.position[k] = std::isfinite(pos[k]) ? pos[k] : 0.0f;
        s.facing_rotation[k] = s.body_rotation[k] = std::isfinite(rot[k]) ? rot[k] : 0.0f;
        s.velocity[k] = std::isfinite(vel[k]) ? vel[k] : 0.0f;
    }
    // The arms in hand and in the slots (id and kind, the arms table's group); 1011 and 0
    // where there is none.
    const ArmsUnit* u = arms_unit_is_live(w.arms_unit) ? w.arms_unit : nullptr;
    const int slots = u ? std::clamp(u->slot_count, 0, 4) : 0;
    for (int k = 0; k < 4; ++k) {
        s.slot_arms_ids[k] = k < slots ? u->slots[k].arms_id : 1011;
        s.slot_arms_kinds[k] = k < slots ? std::max(0, get_arms_group(u->slots[k].arms_id)) : 0;
    }
    s.arms_slot = u && u->current_slot >= 0 && u->current_slot < slots ? u->current_slot : 0;
    for (int k = 0; k < 4; ++k) {
        // Slot 1 reads the current entry of a holder of at most one slot, slot 2 that of a
        // holder of fewer than three; other slots their own entry where there is one.
        const bool own = k == 1 ? slots > 1 : k == 2 ? slots > 2 : k < slots;
        const int e = own ? k : s.arms_slot;
        s.arms_counts[k] = slots > 0 && e < slots ? u->slots[e].rounds : 0;
    }
    s.arms_id = s.slot_arms_ids[s.arms_slot];
    s.arms_kind = s.slot_arms_kinds[s.arms_slot];
    // The special slot's gauge (what its thrown or dash specials spend), 0 without one.
    const float gauge = slots > 3 ? u->slots[3].gauge : 0.0f;
    s.special_gauge = std::isfinite(gauge) ? std::clamp(gauge, 0.0f, 1.0f) : 0.0f;
    // Frames the robot has stood in the fight since it last entered: once past the first few
    // the bots' arms choice weighs every slot of the loadout, not only the main and sub arms.
    s.special_count = w.state == 5 || w.state == 12 ? std::min(s.special_count + 1, 1 << 20) : 0;
    // The robot's movement values (action kinds, jumps, dashes, hovering, the boost gauge).
    bot_self_robot_values(w.robctrl, s);
    bot_work_set_self(&b, s);
}
