// Arms evaluation: each slot's score against the target, and the small tests of the bot's
// own robot state that the behaviours share.
#include <algorithm>

#include "bot/behave/bot_behave_internal.h"
#include "bot/behave/bot_world.h"
#include "bot/bot_core.h"
#include "bot/bot_internal.h"
#include "bot/bot_stage.h"
#include "bot/bot_team.h"
#include "field/machine.h"
#include "player/player.h"

using namespace bbh;

namespace {

// Called before a slot number indexes a slot array or sets a shift, so a slot of -1 or 4 is
// refused instead of being read out of range.
bool slot_ok(int slot) { return slot >= 0 && slot <= 3; }
bool arms_id_ok(int id) { return id >= 0 && id <= 1010; }

bool enemy_alive_targetable(const BotKnowEntry& e) {
    return e.value > 0 && player_life(e.player) > 0 && player_targetable(e.player);
}

// The numbers are BotTargetKind values: the three friend kinds, the three enemy kinds and
// BTK_EMITTER_PLAYER. bot_arms_score reads target_id as a player index only for these.
bool is_player_target(int k) { return (k >= 1 && k <= 3) || (k >= 10 && k <= 12) || k == 40; }

// Answers -1 when the player has no machine key, so a comparison with a real class number fails.
int field_machine_class_of(int p) {
    const int32_t key = machine_of_player(p);
    return key < 0 ? -1 : machine_type_class(uint32_t(key));
}

float player_speed(int p) {
    Vec3 v;
    if (p < 0 || p > 23 || !get_player_velocity(p, v)) return 0.0f;
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

}  // namespace

// A list of refusals: a kind not named here counts as able to attack, so a new kind that cannot
// must be added.
bool bot_arms_can_attack(int w) {
    if ((w >= 23 && w <= 27) || (w >= 29 && w <= 35) || w == 39 || w == 51 || w == 55 || w == 57) return false;
    if ((w >= 66 && w <= 68) || w == 74 || w == 76 || w == 92 || w == 97 || (w >= 106 && w <= 113)) return false;
    return true;
}
// The six ids are accepted before the kind is looked at, so they pass even if their kind is on the
// refusal list. bot_arms_score gives the same six a bonus rule of their own.
bool bot_slot_attacks(const BotActionContext& c, int slot) {
    if (!slot_ok(slot)) return false;
    const BotSelfState& s = self_of(c);
    const int id = s.slot_arms_ids[slot];
    if (id == 499 || id == 500 || id == 501 || id == 726 || id == 934 || id == 992) return true;
    return bot_arms_can_attack(s.slot_arms_kinds[slot]);
}
bool bot_slot_ordinary(const BotActionContext& c, int slot) {
    if (!slot_ok(slot)) return false;
    const int k = self_of(c).slot_arms_kinds[slot];
    return !(k == 17 || k == 73 || k == 92);
}
// Tests the kind in the hand, not a slot's, and against a different list from bot_slot_ordinary;
// the two are not interchangeable.
bool bot_held_arms_ordinary(const BotActionContext& c) {
    const int k = self_of(c).arms_kind;
    return !(k == 23 || k == 28 || k == 41 || k == 55 || k == 80);
}
bool bot_slot3_special(const BotActionContext& c) {
    const BotSelfState& s = self_of(c);
    const int id = s.slot_arms_ids[3];
    return s.slot_arms_kinds[3] == 74 || id == 775 || id == 776 || id == 777 || id == 940;
}
// Slots 0 to 3 use status bits 25 to 28, so slot 3 reads 0x10000000, the bit bot_coop_self_repair
// tests directly.
bool bot_slot_status_flag(const BotActionContext& c, int slot) {
    return slot_ok(slot) && (self_of(c).status & (1u << (25 + slot)));
}
// The type is bits 12 to 19 of the machine id: 0x3000 gives type 3, class 2, hence false. The
// bound on t keeps larger types out of the eleven-entry table.
bool bot_machine_is_class0(const BotActionContext& c) {
    static const int kClass[11] = {0, 1, 2, 2, 2, 2, 1, 1, 2, 2, 1};
    const BotSelfState& s = self_of(c);
    if (s.machine_id < 0) return false;
    const int t = int((uint32_t(s.machine_id) >> 12) & 0xFF);
    return t <= 10 && kClass[t] == 0;
}
bool bot_special_active(const BotActionContext& c) {
    const BotSelfState& s = self_of(c);
    switch (s.special_kind) {
    case 0: return (s.status & 0x12000u) != 0;
    case 1: return s.arms_slot == 3 || (s.status & (1u << 16));
    case 2: case 3: return (s.status & (1u << 16)) != 0;
    default: return false;
    }
}

// Adds a range score S to a bonus N. The early returns of -1 are final, but an S of -1 is not:
// with N at 1.5 the slot still ends at 0.5.
float bot_arms_score(BotActionContext& c, int slot) {
    if (!slot_ok(slot)) return -1.0f;
    const BotSelfState& s = self_of(c);
    const int w = s.slot_arms_kinds[slot], id = s.slot_arms_ids[slot];
    if (!arms_id_ok(id)) return -1.0f;   // no arms in the slot (or an id outside the table)
    if (w == 16) return -1.0f;
    const BotTeamData& td = bot_team_data();
    // An index outside 0 to 23 yields no flags, so callers can pass -1 for "no player".
    auto entry_flags = [&](int p) -> uint32_t { return p >= 0 && p < 24 ? td.player[p].flags : 0u; };
    if (c.target_kind == BTK_ENEMY && (c.flags & BCTX_TARGET) && w == 20 &&
        ((entry_flags(c.target_id) & 0x4u) || player_action_locked(c.target_id)))
        return -1.0f;
    const bool caution = (c.flags & BCTX_AIMED) || (var_value(c, BV_DANGER) & 1);
    const uint32_t arms_status = s.arms_status;
    // Each slot has two bits in arms_status, four apart: slot 2 reads bits 2 and 6. Either one
    // rules the slot out, but only under caution.
    if (caution && ((arms_status >> slot) & 1u || (arms_status >> (4 + slot)) & 1u)) return -1.0f;
    float point[3], D = 0.0f, life = 0.0f;
    int target_player = -1;
    bool mark7 = false;
    if (c.flags & BCTX_TARGET) {
        bot_aim_geometry(c);
        copy3(point, c.target_pos);
        D = c.target_dist;
        target_player = is_player_target(c.target_kind) ? c.target_id : -1;
        life = player_life(target_player);
    } else {
        // Without a target the nearest substitute is the known enemy. When there is none the
        // answer is a neutral 0, not the -1 of a slot that must not be used.
        const auto* e = static_cast<const BotKnowEntry*>(var_entry(c, BV_FIND_ENEMY));
        if (!e || !var_value(c, BV_FIND_ENEMY)) return 0.0f;
        copy3(point, e->position);
        D = std::sqrt(d2(s.position, point));
        life = e->life;
        target_player = e->player;
        mark7 = e->mark & 0x80u;
    }
    const float pitch = s.body_rotation[0] + c.aim_pitch_err;
    if (w == 28 && (caution || !bot_bombard_point(id, c, nullptr))) return -1.0f;
    // The pitch limits are 80 and -25 degrees in radians.
    if ((w == 41 || w == 80) && (caution || pitch > 1.3962635f || pitch < -0.43633232f)) return -1.0f;
    if (w == 89 && (s.life_ratio > 0.7f || bot_target_vital(c.target_kind, c.target_id) < 0.3f)) return -1.0f;
    const BotArmsFacts f = bot_world_arms(id);
    const BotSkillRow& row = bot_skill_row(c.skill_row);
    const BotArmsAimRow* ar = bot_arms_aim_row(row.arms_rows, id);
    // Arms without a row at this skill are scored over a default range of 20 to 100.
    const float K = ar ? ar->range_min : 20.0f;
    float L = ar ? ar->range_max : 100.0f;
    // The held slot gets 10 more of far range, so its score fades later than an equal slot's and
    // the choice does not flip at the limit.
    if (slot == s.arms_slot) L += 10.0f;
    const float X = f.blast;
    float S = 0.0f;
    // Rises over the first 10 past K, then falls evenly to 0 at L. With K 20 and L 100, a distance
    // of 25 gives 0.5, 30 gives 1 and 65 gives 0.5 again.
    if (f.range_kind == 10 && w != 44) {
        const float span = L - (K + 10.0f);
        if (D < K) S = -1.0f;
        else if (D > K + 10.0f) S = span > 1e-5f ? clampf(1.0f - (D - (K + 10.0f)) / span, 0, 1) : 0.0f;
        else S = clampf((D - K) * 0.1f, 0, 1);
    } else if (f.range_kind != 0 && w != 44 && X > 0) {
        if (D < K) S = -1.0f;
        else if (D <= K + 10.0f) S = clampf((D - K) * 0.1f, 0, 1);
        else if (D < L + 10.0f) S = 1.0f;
        else S = std::max(-1.0f, 1.0f - (D - L) * 0.1f);
        // Replaces the score just worked out: kind 28 counts only between its inner distance plus
        // the blast and its outer distance.
        if (w == 28) S = (f.inner + X < D && D <= f.outer) ? 1.0f : 0.0f;
    } else if (f.range_kind != 0 && w != 44) {
        if (w == 59) {
            S = D < L ? 1.0f : -1.0f;
            if (var_value(c, BV_DANGER) == 0) S += 0.5f;
            if (!(c.flags & BCTX_AIMED)) S += 0.5f;
        } else {
            const float span = L - K;
            // The fallback avoids dividing by an empty range. The result is squared below, so the
            // score drops quickly: K 20, L 100 and distance 60 give u 0.5 and S 0.25.
            const float u = span > 1e-5f ? 1.0f - (D - K) / span : (D <= K ? 1.0f : 0.0f);
            S = u < 0 ? 0.0f : std::min(u, 1.0f) * std::min(u, 1.0f);
        }
    } else {
        // Skill row 0 starts lower, at 2 plus 0.2 per record_word (2.4 for 2); other rows start at
        // 3. Past L it fades to 0 within 5.
        const float t = c.skill_row != 0 ? 3.0f : 3.0f - (1.0f - 0.2f * float(s.record_word));
        S = D < L ? t : clampf(1.0f - (D - L) * 0.2f, 0, 1) * t;
        if (target_player >= 0) {
            const int mc = field_machine_class_of(target_player);
            if (mc == 2 || player_motion_state(target_player) > 1) S = -1.0f;
            else if ((entry_flags(target_player) & 0x4u) && player_speed(target_player) > 0.05f) S = 0.0f;
        }
        if ((s.status & 0x20000u) || (c.tactic == 5 && mark7)) S = -1.0f;
        // Kinds 13 and 35 are BTK_ENEMY_CP and BTK_CP: under tactic 1, a target standing inside
        // the destination point's radius turns the range score to -1.
        if (c.tactic == 1 && (c.dest_kind == 13 || c.dest_kind == 35) && (c.flags & BCTX_DEST)) {
            const float r = bot_cp_piece_radius(c.dest_id, c.dest_pos);
            float cp[3];
            if (cp_position(c.dest_id, cp) && d2(cp, point) <= r * r) S = -1.0f;
        }
    }
    // With flag7 a weaker target is worth more: life 1 adds 0.5, life 0.25 adds 1.25.
    float N = f.flag7 ? 0.5f + (1.0f - life) : 0.0f;
    int count = 0;
    const BotKnowEntry* enemies = list_of(c, BV_FIND_ENEMY_ALL, &count);
    // The blast bonus counts enemies around the target point, not around the bot. Distances stay
    // squared, hence R * R.
    if (X > 0) {
        const float R = w == 28 ? X + f.inner : X;
        const float E = w == 28 ? 1.0f : (w == 20 && caution) ? 0.25f : 0.5f;
        int counted = 0;
        for (int i = 0; i < count; ++i) {
            const BotKnowEntry& e = enemies[i];
            if (!enemy_alive_targetable(e) || d2(e.position, point) > R * R) continue;
            ++counted;
            N += E;
            const uint32_t fl = entry_flags(e.player);
            if (fl & BPE_IN_NEAR_POINT) N += bot_cp_on_player_team(td.player[e.player].near_point, c.player) ? 0.5f : 0.25f;
        }
        const bool moving = target_player >= 0 && player_speed(target_player) > 0.05f;
        // For these three kinds a lone enemy in the blast loses its share again when the target
        // moves or the bot is aimed at; a near-point bonus stays.
        if (counted == 1 && (moving || (c.flags & BCTX_AIMED)) && (w == 9 || w == 20 || w == 100)) N -= E;
        if (w != 20 && w != 62 && w != 81) {
            int dn = 0;
            const BotKnowEntry* dl = list_of(c, BV_FIND_DANGER_ITEM_ALL, &dn);
            for (int i = 0; i < dn; ++i)
                if (dl[i].value > 0 && d2(dl[i].position, point) <= R * R) N += 0.5f;
        }
    }
    if (w == 80) {
        float dir[3];
        bot_facing(s.facing_rotation, dir);  // the beam's line
        for (int i = 0; i < count; ++i) {
            const BotKnowEntry& e = enemies[i];
            if (!(e.mark & 0x4u) || !enemy_alive_targetable(e)) continue;
            float b[3], rel[3];
            if (!player_bone(e.player, 2, b)) continue;
            sub3(rel, b, point);
            const float t = dot3(rel, dir);
            if (t <= 0) continue;
            // Pythagoras on the unit direction: rel's squared length less the squared part along
            // the line is the squared distance off it. Lengths 25 and t 4 leave 9, within the
            // limit of 16, a radius of 4.
            const float off2 = dot3(rel, rel) - t * t;
            if (off2 <= 16.0f) N += 0.5f;
        }
    }
    if (id == 605 || id == 639 || id == 640 || id == 791 || id == 792) {
        int M = 0;
        for (int i = 0; i < count; ++i) {
            const BotKnowEntry& e = enemies[i];
            if (!(e.mark & 0x2u) || !enemy_alive_targetable(e)) continue;
            const float dd = std::sqrt(d2(e.position, s.position));
            if (dd >= K && dd <= L) ++M;
        }
        if (f.lock > 0) {
            const int tv = int(f.lock);
            // Y is how many targets the count can serve at f.lock each. With count 8, lock 2 and
            // five enemies, both 0.2 bonuses apply, M is cut to 4 and adds 0.3: 0.7 in all.
            const int Y = tv > 0 ? f.count / tv : 0;
            if (M >= 3) N += 0.2f;
            if (M >= Y) N += 0.2f, M = Y;
            if (M > 0) N += float(M - 1) * 0.1f;
        }
    }
    if (id == 499 || id == 500 || id == 501 || id == 726 || id == 934 || id == 992) {
        // Drops the bonuses gathered so far; these ids earn 0.25 for each listed enemy within K to
        // L of the bot itself.
        N = 0.0f;
        for (int i = 0; i < count; ++i) {
            const float dd = std::sqrt(d2(enemies[i].position, s.position));
            if (dd >= K && dd <= L) N += 0.25f;
        }
    }
    return fin(S + N);
}

bool bot_slot_unusable(int team, int player, int slot) {
    if (botc::coop()) {
        const BotTeamBlock* tb = team == 0 || team == 1 ? bot_team_block(team) : nullptr;
        if (!tb || !tb->side_flag) return false;
    }
    // The search starts at the slot, so getting the same slot back means it can be used. In
    // co-operative battles a team other than 0 or 1 has no block and has already answered false.
    return find_player_arms_slot(player, slot, get_player_arms_slot_mask(player)) != slot;
}
