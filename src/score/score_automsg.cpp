// Automatic communication messages on score milestones.
#include "core/gamerule.h"
#include "base/enemy_id_fields.h"
#include "player/player.h"
#include "hud/msg_comm.h"
#include "score/score_internal.h"

using namespace scoreimpl;

namespace {

// kNotReady also holds when no enemy is linked, so the rows gated by it are the normal ones, and
// kReady rows take over once the linked enemy reports ready.
enum Link : uint8_t { kAny, kNotReady, kReady, kPhase };
enum Test : uint8_t { kEqual, kCrossCore, kCrossCarry, kCrossBoss, kCrossLevel, kRatio, kNet, kAlways };

// In flags, bit 1 bars the group from solo battles, bit 2 limits it to them, and 0 allows both.
// Only the first count entries of msg and milestone are used; the rest are zero padding.
struct AutoMsgGroup {
    uint8_t flags;
    uint8_t count;
    int16_t msg[3];
    int32_t milestone[3];
    Link link;
    Test test;
    // Null where the test reads other fields of the record. For a kEqual row, null means the whole
    // seconds of top_place_s.
    int32_t ScoreRecord::*value;  // plain counters
};

#define G(flags, n, m0, v0, m1, v1, m2, v2, link, test, field) \
    {flags, n, {m0, m1, m2}, {v0, v1, v2}, link, test, field}

// The position in this table is the group number callers pass, for example 21 and 43 for time in
// top place, so rows can't be reordered or removed without changing the callers.
const AutoMsgGroup kGroups[51] = {
    G(0, 3, 239, 3, 240, 5, 241, 10, kNotReady, kEqual, &ScoreRecord::kill_streak),
    G(1, 3, 218, 3, 219, 5, 220, 7, kNotReady, kEqual, &ScoreRecord::capture_chain),
    G(1, 3, 221, 2, 222, 3, 223, 4, kAny, kEqual, &ScoreRecord::capture_shares),
    G(1, 3, 226, 80000, 227, 160000, 228, 320000, kAny, kCrossCore, nullptr),
    G(0, 3, 242, 2, 243, 4, 244, 7, kAny, kEqual, &ScoreRecord::knife_kills),
    G(0, 3, 245, 2, 246, 4, 247, 7, kAny, kEqual, &ScoreRecord::headshots),
    G(0, 3, 248, 3, 249, 5, 250, 10, kAny, kEqual, &ScoreRecord::bombard_kills),
    G(0, 3, 251, 2, 252, 4, 253, 7, kAny, kEqual, &ScoreRecord::item_kills),
    G(0, 3, 263, 2, 264, 4, 265, 7, kAny, kEqual, &ScoreRecord::machine_kills),
    G(1, 3, 254, 5, 255, 10, 256, 15, kNotReady, kEqual, &ScoreRecord::kills),
    G(0, 3, 257, 2, 258, 3, 259, 4, kAny, kEqual, &ScoreRecord::burst_kills),
    G(1, 3, 287, 2, 288, 4, 289, 7, kNotReady, kEqual, &ScoreRecord::plant_defences),
    G(1, 3, 290, 2, 291, 4, 292, 7, kAny, kEqual, &ScoreRecord::base_defences),
    G(1, 3, 293, 3, 294, 5, 295, 10, kAny, kEqual, &ScoreRecord::revives),
    G(1, 3, 299, 3, 300, 5, 301, 10, kAny, kEqual, &ScoreRecord::plant_revives),
    G(0, 3, 266, 1, 267, 2, 268, 3, kAny, kEqual, &ScoreRecord::enemy_machines),
    G(1, 1, 302, 1, 0, 0, 0, 0, kAny, kEqual, &ScoreRecord::radars_destroyed),
    G(1, 1, 303, 1, 0, 0, 0, 0, kAny, kEqual, &ScoreRecord::turrets_destroyed),
    G(1, 3, 304, 2, 305, 4, 306, 7, kAny, kEqual, &ScoreRecord::plants_destroyed),
    G(1, 3, 269, 2, 270, 4, 271, 7, kAny, kEqual, &ScoreRecord::driver_bonuses),
    G(1, 3, 272, 1, 273, 3, 274, 5, kAny, kEqual, &ScoreRecord::vehicle_kills),
    G(1, 3, 343, 60, 344, 120, 345, 240, kAny, kEqual, nullptr),  // whole seconds in top place
    G(0, 3, 260, 3, 261, 5, 262, 7, kAny, kEqual, &ScoreRecord::top_kills),
    G(1, 3, 296, 2, 297, 3, 298, 4, kAny, kEqual, &ScoreRecord::diversions),
    G(1, 3, 275, 5, 276, 10, 277, 15, kAny, kEqual, &ScoreRecord::marker_kills),
    G(1, 3, 278, 6, 279, 12, 280, 20, kAny, kCrossCarry, nullptr),
    G(1, 1, 281, 1, 0, 0, 0, 0, kAny, kEqual, &ScoreRecord::bunker_boss_hits),
    G(1, 1, 282, 0, 0, 0, 0, 0, kAny, kAlways, nullptr),
    G(1, 1, 283, 1, 0, 0, 0, 0, kAny, kEqual, &ScoreRecord::bunker_secures),
    G(1, 3, 307, 1, 308, 2, 309, 3, kAny, kEqual, &ScoreRecord::ace_kills),
    G(1, 3, 310, 10, 311, 20, 312, 30, kAny, kEqual, &ScoreRecord::enemy_kills),
    G(1, 3, 313, 20, 314, 30, 315, 40, kAny, kEqual, &ScoreRecord::drone_kills),
    G(1, 3, 316, 1, 317, 2, 318, 3, kAny, kEqual, &ScoreRecord::order_medal_count),
    G(1, 3, 319, 20, 320, 30, 321, 45, kAny, kEqual, &ScoreRecord::boss_part_bonus),
    G(1, 3, 322, 400000, 323, 800000, 324, 1200000, kAny, kCrossBoss, nullptr),
    G(1, 1, 325, 1, 0, 0, 0, 0, kAny, kEqual, &ScoreRecord::boss_downs),
    G(1, 1, 326, 1, 0, 0, 0, 0, kAny, kEqual, &ScoreRecord::bunker_boss_own),
    G(1, 1, 327, 0, 0, 0, 0, 0, kAny, kAlways, nullptr),
    G(1, 3, 239, 2, 240, 4, 241, 6, kReady, kEqual, &ScoreRecord::kill_streak),
    G(1, 3, 254, 5, 255, 6, 256, 7, kReady, kEqual, &ScoreRecord::kills),
    G(1, 3, 218, 2, 219, 3, 220, 4, kReady, kEqual, &ScoreRecord::capture_chain),
    G(1, 3, 287, 2, 288, 4, 289, 6, kReady, kEqual, &ScoreRecord::plant_defences),
    G(2, 3, 328, 3, 329, 5, 330, 8, kNotReady, kEqual, &ScoreRecord::kills),
    G(2, 3, 331, 60, 332, 80, 333, 100, kAny, kEqual, nullptr),  // whole seconds in top place
    G(2, 2, 334, 40, 335, 70, 0, 0, kAny, kRatio, nullptr),
    G(2, 1, 336, 100, 0, 0, 0, 0, kAny, kNet, nullptr),
    G(0, 3, 284, 1, 285, 3, 286, 5, kAny, kEqual, &ScoreRecord::reqarms_uses),
    G(1, 3, 340, 5, 341, 8, 342, 12, kNotReady, kEqual, &ScoreRecord::kills),
    G(1, 3, 337, 1, 338, 2, 339, 3, kAny, kCrossLevel, nullptr),
    G(0, 3, 412, 2, 413, 4, 414, 6, kPhase, kEqual, &ScoreRecord::kill_streak),
    G(0, 3, 415, 1, 416, 3, 417, 5, kPhase, kEqual, &ScoreRecord::headshots),
};
#undef G

int linked_enemy(const ScoreRecord* r) { return get_player_enemy_id(r->player_id); }

bool link_holds(const ScoreRecord* r, Link link) {
    if (link == kAny) return true;
    const int e = linked_enemy(r);
    if (link == kPhase)
        return e != -1 && scoreworld::enemy_is_phase_marker(e);
    const bool ready = e != -1 && enemy_member_ready(e);
    return link == kReady ? ready : !ready;
}

// True only on the step that passes m: with m 80000, going from 79000 to 81000 fires, while 81000
// to 82000 does not. It relies on the record's prev field holding the value before the change.
bool crossed(double prev, double now, double m) { return now >= m && prev < m; }

bool entry_fires(int group, int k, ScoreRecord* r) {
    const AutoMsgGroup& g = kGroups[group];
    if (!link_holds(r, g.link)) return false;
    const int32_t m = g.milestone[k];
    bool fired;
    switch (g.test) {
    // An exact match, so a counter that jumps from 2 to 4 skips a milestone of 3, and one resting
    // on 3 fires on every call. Callers should therefore ask only when the counter has changed.
    case kEqual: {
        const int64_t v = g.value ? int64_t(r->*g.value) : int64_t(r->top_place_s);
        fired = v == m;
        break;
    }
    // Core damage is kept per team; the one compared is that of the team the player is not on.
    case kCrossCore: {
        const int other = get_player_team(r->player_id) == 1 ? 0 : 1;
        const double now = r->core_damage[other];
        fired = crossed(r->core_damage_prev, now, m);
        break;
    }
    case kCrossCarry: fired = crossed(r->bunker_carry_prev, r->bunker_carry_pts, m); break;
    case kCrossBoss: fired = crossed(r->boss_damage_prev, r->boss_damage, m); break;
    case kCrossLevel: fired = crossed(r->aether_level_prev, r->aether_level, m); break;
    // The milestone is a percentage, 40 meaning a ratio of 0.40. There is no previous value to
    // compare with, so bit k of msg_flags makes each entry fire once per record.
    case kRatio:
        fired = !(r->msg_flags & (1u << k)) && float(m) * 0.01f <= r->aether_ratio;
        if (fired) r->msg_flags |= 1u << k;
        break;
    // Uses bit 2 of msg_flags, which is clear of bits 0 and 1 taken by the two kRatio entries.
    case kNet:
        fired = !(r->msg_flags & 4u) && crossed(r->aether_net_prev, r->aether_net, m);
        if (fired) r->msg_flags |= 4u;
        break;
    // kAlways rows arrive here and get false; their milestone of 0 then turns the answer into true
    // below.
    default: fired = false; break;
    }
    // A milestone of 0 fires whenever its test fails.
    if (m == 0 && g.test != kRatio && g.test != kNet) fired = !fired || g.test == kAlways;
    return fired;
}

}  // namespace

// Sends without looking at the battle-kind flags, the tutorial or whose record it is;
// score_auto_message holds those tests.
bool score_auto_message_check(int group, int k, ScoreRecord* r) {
    // The count test matters beyond the array bounds: a padding entry has milestone 0, which the
    // zero rule in entry_fires could make fire with message 0.
    if (!r || group < 0 || group > 50 || k < 0 || k >= kGroups[group].count) return false;
    if (!entry_fires(group, k, r)) return false;
    const ScoreEnv& e = score_env();
    int target = linked_enemy(r) != -1 ? 253 : 255;
    // Overrides the target chosen from the enemy link, so in solo battles the link makes no
    // difference.
    if (e.battle_kind == kBattleKindSolo) target = -3;
    const int message = kGroups[group].msg[k];
    comm_notify_bots(target, message, r->player_id, 0);
    comm_send_message(message, r->player_id, target, 0, false, false);
    return true;
}

// Tries the entries from the first up and stops at the one that fires, so a call sends at most one
// message. If the ratio of group 44 jumps to 0.80, this call sends the 40 entry and marks it, and
// the next call sends the 70 entry.
bool score_auto_message(int group, ScoreRecord* r) {
    if (!r || group < 0 || group > 50) return false;
    // In co-operative play the bots' milestones are announced as well; elsewhere only the own
    // player's are.
    if (!is_own_record(r) && !(score_is_coop() && is_player_bot(r->player_id))) return false;
    const ScoreEnv& e = score_env();
    if (e.tutorial_live) return false;
    const AutoMsgGroup& g = kGroups[group];
    // Flag 2 groups are solo only, flag 1 groups are for everything except solo, and flag 0 groups
    // pass both tests.
    if (e.battle_kind != kBattleKindSolo && (g.flags & 2)) return false;
    if (e.battle_kind == kBattleKindSolo && (g.flags & 1) && !(g.flags & 2)) return false;
    for (int k = 0; k < g.count; ++k)
        if (score_auto_message_check(group, k, r)) return true;
    return false;
}
