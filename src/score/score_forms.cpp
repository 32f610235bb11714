// The score counts the event forms report about a player simulated here: the arising event
// and its version 4. The player code has checked each factor's "controlled" and "own"
// conditions before it hands the event on.
#include <cstdint>

#include "base/bytes.h"
#include "base/mat.h"
#include "player/player.h"
#include "player/player_work.h"
#include "score/score.h"
#include "score/score_events.h"

namespace {
bool here(int id) { return id >= 0 && id < kPlayerCount && is_player_controlled_here(id); }
}  // namespace

void score_count_arise_event(int factor, int subject, int object, int32_t param) {
    switch (factor) {
    case 3:
    case 36: count_score_kill_assist(subject, object); break;  // the assist kinds have no counter
    case 4: count_score_kill_friend(subject); break;
    case 6:
    case 7: count_score_conquer(subject, true, object); break;
    case 8:
    case 9: count_score_conquer(subject, false, object); break;
    case 10: count_score_defense(subject, param != 0); break;
    case 17: count_score_ammo_recharge(subject, float(param), object); break;
    case 18:  // every cabinet hears it: the driver and the passenger count where they are run
        if (here(object)) count_score_driver_support(object);
        if (here(subject)) count_score_driver_bonus(subject);
        break;
    case 26: count_score_conquer_exclusive(subject); break;
    case 27: count_score_conquer_thwarted(subject); break;
    case 28: count_score_kill_support(subject); break;
    case 29: count_score_backattack_thwarted(subject); break;
    case 35:
        count_score_backattack_thwarted(subject);
        count_score_backattack_thwarted_ex(subject);
        break;
    case 40: {  // the breaker's team mates run here and within 100 units of it
        Vec3 at{};
        if (subject < 0 || subject >= kPlayerCount || !get_player_position(subject, at)) break;
        for (int i = 0; i < kPlayerCount; ++i) {
            const PlayerWork* w = get_player_work(i);
            if (i == subject || !w || !(w->flags & pflag::ENTERED) || !here(i) || !is_same_team(i, subject))
                continue;
            const float dx = w->pos.x - at.x, dy = w->pos.y - at.y, dz = w->pos.z - at.z;
            if (dx * dx + dy * dy + dz * dz <= 10000.0f) count_score_stalemate_broken_bonus(i, param);
        }
        break;
    }
    case 45:
    case 46: count_score_detector(subject, true, object); break;
    case 47:
    case 48: count_score_detector(subject, false, object); break;
    case 50: count_score_reversal_assist(subject); break;
    default: break;
    }
}

void score_count_arise_event4(int factor, int subject, int object, int32_t param) {
    // The 32-bit value is a float, an integer or a handle by factor.
    const float value = bytes::f32_from_bits(uint32_t(param));
    switch (factor) {
    case 0: count_score_fire_friend(subject, object, value); break;  // object: the victim, the form's sender
    case 1:
        if (object >= 0 && object < kPlayerCount) count_score_revive(subject, object);
        else count_score_revive_plant(subject, uint32_t(param));
        break;
    case 2: count_score_repair(subject, value, object); break;
    case 8: count_score_advance_support(subject, value); break;
    case 9: count_score_barrier_damage(subject, value); break;
    case 13: count_score_field_damage(subject, value); break;
    // Their destroy events of causes 11, 12 and 13.
    case 14: score_aether_event(object, 11, param, 0, nullptr, nullptr, nullptr, nullptr); break;
    case 16: score_aether_event(subject, 12, param, 0, nullptr, nullptr, nullptr, nullptr); break;
    case 17: score_aether_event(subject, 13, param, 0, nullptr, nullptr, nullptr, nullptr); break;
    default: break;
    }
}
