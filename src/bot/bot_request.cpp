// Requests from players: whether the bot's current request is still valid for it, the
// answer (message kind 26) the first time it is, and the friend ranking it relies on.
#include <cstring>

#include "bot/bot_core.h"
#include "bot/bot_internal.h"
#include "bot/bot_stage.h"
#include "bot/bot_manager.h"
#include "core/frametiming.h"
#include "core/gamerule.h"
#include "objective/ctpt_query.h"
#include "player/player.h"
#include "player/player_work.h"

namespace {

// Each check takes the request held in the bot's BV_REQUEST variable, picks a branch by its kind
// number and lets that branch's tests drop it. Many branches ask how the bot ranks among its
// computer-driven team mates by distance to some point, through a Ranking built afresh on the
// stack. Several tests, chiefly those on rank, run only until the request is answered, so a bot
// that has accepted is not displaced there by a friend who comes nearer. At the end the variable
// is either cleared or, the first time, the request is marked answered. Distances are compared
// squared, hence 225 for 15 units.
constexpr float kClose2 = 225.0f;     // 15 units
constexpr float kReach2 = 22500.0f;   // 150 units

// Covers robots flagged BOT or CPU here and remote ones whose entry says they are bots.
bool computer_driven(const PlayerWork& w) {
    return (w.flags & (pflag::BOT | pflag::CPU)) || ((w.flags & pflag::REMOTE) && w.entry.is_bot);
}

// The arms kinds of a ranked friend: a bot's own report, else unknown (0).
void arms_kinds_of(int player, int32_t out[4]) {
    // Zeroed first, because a friend without an assigned bot in the pool is still ranked and must
    // not carry leftover kinds.
    for (int i = 0; i < 4; ++i) out[i] = 0;
    for (int i = 0; i < BOT_POOL; ++i) {
        const BotWork* b = bot_work_at(i);
        if (b && (b->flags & BOT_ASSIGNED) && b->player == player) {
            for (int k = 0; k < 4; ++k) out[k] = b->self.slot_arms_kinds[k];
            return;
        }
    }
}

// On false, out is left untouched, so callers have to test the result before using the position.
bool player_pos(int p, float out[3]) {
    const PlayerWork* w = botc::player(p);
    if (!w) return false;
    out[0] = w->pos.x, out[1] = w->pos.y, out[2] = w->pos.z;
    return true;
}

// A missing player or a life_max of 0 counts as not full, which also keeps the division valid.
bool full_life(int p) {
    const PlayerWork* w = botc::player(p);
    return w && w->life_max > 0 && w->life / w->life_max == 1.0f;
}

// The search may settle on another slot; only getting back the very slot asked for counts as
// available.
bool slot_available(const BotWork* w, int slot) {
    const unsigned mask = get_player_arms_slot_mask(w->player, w->self.robot_class);
    return find_player_arms_slot(w->player, slot, mask) == slot;
}

// e is indexed by player number, while order lists those numbers from nearest to farthest. Only
// the first count places of order, and the entries they name, are filled.
struct Ranking {
    BotFriendRank e[24];
    int32_t order[24];
    int count = 0;
    int first() const { return count > 0 ? order[0] : -1; }
};

// A null point makes every distance 0, which leaves the friends in player-number order, so the
// lowest number comes first.
Ranking rank(BotWork* w, const float* point) {
    Ranking r;
    r.count = bot_rank_friends(w, r.e, r.order, point);
    return r;
}

// Works from the player entries; if either is missing the answer is false.
bool close_to_requester(const BotWork* w, int requester) {
    const BotPlayerEntry* a = botc::entry_of(requester);
    const BotPlayerEntry* b = botc::entry_of(w->player);
    return a && b && botc::dist2(a->position, b->position) < kClose2;
}

// Nearest, or close to the requester.
bool nearest_or_close(BotWork* w, const Ranking& r, int requester) {
    return r.first() == w->player || close_to_requester(w, requester);
}

// Whether any ranked friend carries a kind in slot `slot` satisfying `test`.
template <class F>
int first_carrier(const Ranking& r, int slot, F test) {
    // Walks from nearest to farthest, so the result is the player number of the nearest carrier,
    // or -1. Friends with unknown arms show kind 0 to the test.
    for (int i = 0; i < r.count; ++i)
        if (test(r.e[r.order[i]].arms_kinds[slot])) return r.order[i];
    return -1;
}

}  // namespace

bool arms_kind_is_support(int kind) {
    return kind == 31 || kind == 32 || kind == 51 || kind == 74 || kind == 76 || kind == 89;
}

// Each base opens a run of five kinds, one per slot: 181 lies in the run from 179 and gives slot
// 2. The runs do not overlap, and the numbers between them, such as 177 and 178, give -1.
int bot_cp_slot_of_kind(int kind) {
    static const int kBases[5] = {172, 179, 184, 203, 208};
    for (int base : kBases)
        if (kind >= base && kind < base + 5) return kind - base;
    return -1;
}

// -1 is returned before any lookup when the kind belongs to no slot.
int bot_cp_of_kind(int kind) {
    const int slot = bot_cp_slot_of_kind(kind);
    return slot < 0 ? -1 : bot_capturable_point(slot);
}

int bot_rank_friends(BotWork* w, BotFriendRank entries[24], int32_t order[24], const float* point) {
    if (!w || !entries || !order) return 0;
    int n = 0;
    for (int p = 0; p < 24; ++p) {
        const PlayerWork* pw = botc::player(p);
        // The asking bot is not excluded: callers compare the first in the order with w->player,
        // so it has to be able to appear in its own ranking.
        if (!pw || !(pw->flags2 & pflag2::IN_HITS) || (pw->flags & pflag::OWN) || !computer_driven(*pw)) continue;
        if (pw->team != w->self.team) continue;
        BotFriendRank& e = entries[p];
        e.dist2 = 0.0f;
        if (point) {
            const float pos[3] = {pw->pos.x, pw->pos.y, pw->pos.z};
            e.dist2 = botc::dist2(pos, point);
        }
        arms_kinds_of(p, e.arms_kinds);
        order[n++] = p;
    }
    // Equal distances are not exchanged, yet ties need not keep player order. With 9, 4, 4 for
    // players 1, 2, 3, the first pass compares from the end and swaps 1 with 3, and player 2 then
    // fails the strict test, so 3 comes first. bot_is_nearest_friend depends on this tie rule.
    for (int i = 0; i < n - 1; ++i)
        for (int j = n - 1; j > i; --j)
            if (entries[order[i]].dist2 > entries[order[j]].dist2) {
                const int32_t k = order[i];
                order[i] = order[j];
                order[j] = k;
            }
    return n;
}

// Asked by every deciding bot: only the ranking's first is wanted, so neither the friends'
// arms kinds nor the rest of the order are made. The first is what the ranking's first pass
// leaves there: the list walked from its end, the holder given up for a friend strictly nearer.
bool bot_is_nearest_friend(BotWork* w, const float* point) {
    if (!w) return false;
    int32_t order[24];
    float dist2[24];
    int n = 0;
    for (int p = 0; p < 24; ++p) {
        const PlayerWork* pw = botc::player(p);
        // The filter has to match the one in bot_rank_friends, or the two would name different
        // nearest friends.
        if (!pw || !(pw->flags2 & pflag2::IN_HITS) || (pw->flags & pflag::OWN) || !computer_driven(*pw)) continue;
        if (pw->team != w->self.team) continue;
        dist2[n] = 0.0f;
        if (point) {
            const float pos[3] = {pw->pos.x, pw->pos.y, pw->pos.z};
            dist2[n] = botc::dist2(pos, point);
        }
        order[n++] = p;
    }
    // Stands for the -1 that Ranking::first() gives on an empty list; order[0] has not been
    // written in this case.
    if (n == 0) return w->player == -1;
    // For distances 9, 4, 4 the walk takes index 2 and then keeps it, since 4 is not greater than
    // 4: the same friend the full sort puts first.
    int first = 0;
    for (int j = n - 1; j > 0; --j)
        if (dist2[first] > dist2[j]) first = j;
    return order[first] == w->player;
}

void bot_check_request(BotWork* w) {
    if (!w) return;
    BotCondVar& var = w->view[BV_REQUEST];
    // The view holds the entry as const, but this check writes its answered, subject and
    // wait_ticks fields.
    BotRequest* rq = const_cast<BotRequest*>(static_cast<const BotRequest*>(var.entry));
    if (!var.value || !rq) return;
    const BotSelfState& s = w->self;
    // Any team value other than 1 is treated as side 0; u is the opposing side.
    const int t = s.team == 1 ? 1 : 0, u = 1 - t;
    const BotTeamBlock& bt = *bot_team_block(t);
    const int kind = botc::battle_kind();
    const bool coop = botc::coop();
    const int req = rq->requester;
    const uint32_t k = rq->kind;
    const bool answered = rq->answered != 0;
    bool dropped = false;
    // Dropping only sets a flag. The rest of the branch still runs, and the variable is cleared in
    // one place at the end.
    auto drop = [&] { dropped = true; };
    float preq[3] = {};
    const bool have_req = player_pos(req, preq);
    const int target = bot_coop_target_point(w->player);
    const BotPlayerEntry* me = botc::entry_of(w->player);
    const uint32_t mef = me ? me->flags : 0;

    if (k == 27) {
        const BotCondVar& fx = w->view[BV_FIND_FRIEND_EXHAUST];
        const BotKnowEntry* e = static_cast<const BotKnowEntry*>(fx.entry);
        // If the bot's exhausted friend is the requester, this request settles that matter: the
        // knowledge is dropped and the player's bit set, 0x20 for player 5. The range test keeps
        // the shift within 32 bits.
        if (fx.value && e && e->player == req && e->type == 6) {
            w->view.drop(BV_FIND_FRIEND_EXHAUST);
            if (e->player >= 0 && e->player < 32) w->d.answered_players |= 1u << e->player;
        }
        drop();
    } else if (k == 32 || k == 71) {
        // Distance counts only before the answer; afterwards the bot may be farther than 150 units
        // away and keep the request. have_req is tested first because preq holds no real position
        // without it.
        if (!answered && (!have_req || botc::dist2(preq, s.position) > kReach2)) drop();
        if (!botc::in_play(req)) drop();
    } else if (k == 36) {
        // The request also ends once the requester's life is full, answered or not.
        if (!botc::in_play(req) || full_life(req)) drop();
        // Status bit 28 is tested along with slot 3 here, as bit 27 is with slot 2 in the branches
        // for kinds 37 and 39.
        if (!arms_kind_is_support(s.slot_arms_kinds[3]) || (s.status & (1u << 28)) || !slot_available(w, 3)) drop();
        if (!answered) {
            const Ranking r = rank(w, have_req ? preq : nullptr);
            // Being nearest or close is demanded only if some ranked friend reports a support kind
            // in slot 3.
            if (first_carrier(r, 3, arms_kind_is_support) >= 0 && !nearest_or_close(w, r, req)) drop();
        }
    } else if (k == 37) {
        if (!botc::in_play(req)) drop();
        // The third slot must be usable by the robot's class, as for kinds 36 and 39.
        if (s.slot_arms_kinds[2] != 24 || (s.status & (1u << 27)) || !slot_available(w, 2)) drop();
        if (!answered) {
            const Ranking r = rank(w, have_req ? preq : nullptr);
            if (first_carrier(r, 2, [](int x) { return x == 24; }) >= 0 && !nearest_or_close(w, r, req)) drop();
        }
    } else if (k == 38 || k == 78) {
        if (!answered) {
            const Ranking r = rank(w, have_req ? preq : nullptr);
            if (!nearest_or_close(w, r, req)) drop();
        }
        if (!botc::in_play(req)) drop();
    } else if (k == 39) {
        const int kind3 = s.slot_arms_kinds[2];
        if ((kind3 != 23 && kind3 != 67) || (s.status & (1u << 27)) || !slot_available(w, 2)) drop();
        // A class 3 robot gives way to any assigned bot of class 2 on its team that is in play,
        // even after it has answered.
        if (s.robot_class == 3) {
            for (int i = 0; i < BOT_POOL; ++i) {
                const BotWork* b = bot_work_at(i);
                if (b != w && b && (b->flags & BOT_ASSIGNED) && b->self.team == s.team && b->self.robot_class == 2 &&
                    botc::in_play(b->player))
                    drop();
            }
        }
        if (!answered) {
            const Ranking r = rank(w, have_req ? preq : nullptr);
            // Stricter than for kinds 36 and 37: the bot must itself be the nearest carrier, and
            // standing close to the requester does not help.
            if (first_carrier(r, 2, [](int x) { return x == 23 || x == 67; }) != w->player) drop();
        }
    } else if (k == 42 || k == 44 || k == 83 || k == 87) {
        if (!arms_kind_is_support(s.slot_arms_kinds[3]) || (s.status & (1u << 28)) || !slot_available(w, 3)) drop();
        const float origin[3] = {};   // the field object is not known here: the point is the origin
        const Ranking r = rank(w, origin);
        // For 42 and 83 the carrier test is repeated after the answer, so the request is dropped
        // as soon as another carrier ranks first. The other two kinds are tested on distance only,
        // and only before the answer.
        if (k == 42 || k == 83) {
            if (first_carrier(r, 3, arms_kind_is_support) != w->player) drop();
        } else if (!answered && botc::dist2(s.position, origin) > kReach2) {
            drop();
        }
    } else if ((k >= 48 && k <= 67) || (k >= 93 && k <= 112)) {
        // Both ranges hold twenty kinds and the first ten of each are attack kinds: 55 and 95 are,
        // 60 and 105 are not.
        const bool attack_kind = (k >= 48 && k <= 57) || (k >= 93 && k <= 102);
        bool ranked = true;
        if (kind == kBattleKindFrontLine) {
            if (attack_kind) {
                if (bt.has_base ? bot_cp_owner(rq->subject) == u : rq->subject != bot_team_data().front_point) drop();
            } else if (!bt.has_base || rq->subject != bot_team_data().front_point) {
                drop();
            }
        } else if (coop) {
            if (!bt.has_base) {
                if (rq->subject != target) drop();
                // Without a base in co-operative play the bot's own target point decides, so its
                // rank among friends is not asked.
                ranked = false;
            } else if (attack_kind && bot_cp_coop_rejected(rq->subject)) {
                drop();
            }
        }
        if (ranked && !answered) {
            float cp[3];
            const bool have = bot_cp_position(rq->subject, cp);
            const Ranking r = rank(w, have ? cp : nullptr);
            // A bot whose near point is already the subject may accept even when a friend ranks
            // ahead of it.
            const bool own_point = me && me->near_point == rq->subject;
            if (!(r.first() == w->player || own_point || close_to_requester(w, req))) drop();
        }
    } else if (k == 68 || k == 69) {
        bool ranked = true;
        if (kind == kBattleKindFrontLine && bt.has_base) drop();
        if (coop && !bt.has_base) {
            if (target < 0 || target != ctpt_get_core(u)) drop();
            ranked = false;
        } else if (coop) {
            drop();   // no boss known here
        }
        if (ranked && !answered) {
            float base[3];
            // The side number serves as the control-point number of that side's base: u here, t
            // where the own base is meant.
            const bool have = bot_cp_position(u, base);
            const Ranking r = rank(w, have ? base : nullptr);
            if (!(r.first() == w->player || (mef & (BPE_IN_OTHER_BASE | BPE_OTHER_RADIUS)) || close_to_requester(w, req)))
                drop();
        }
    } else if (k == 74) {
        // The reply is sent here because the request is dropped at once, and the end of the
        // function returns on a drop before reaching its own send.
        if (!(coop && !bt.has_base)) bot_send_comm(w->player, req, 26);
        drop();
    } else if (k == 75 || k == 76) {
        bool ranked = true;
        if (kind == kBattleKindFrontLine && !bt.has_base) drop();
        if (coop && !bt.has_base) {
            if (target != bot_coop_boss_point()) drop();
            ranked = false;
        }
        if (ranked) {
            if (answered) {
                // Counts unbroken waiting at the base with no enemy found; anything else resets
                // it. At 2 ticks a frame the request is dropped on the 300th such frame. A
                // negative elapsed time adds 0, since the counter is unsigned.
                if (w->view[BV_FIND_ENEMY].value == 0 && w->view[BV_STAY_AT_FRIEND_BASE].value) {
                    rq->wait_ticks += uint32_t(w->d.elapsed > 0 ? w->d.elapsed : 0);
                    if (rq->wait_ticks >= 600) drop();
                } else {
                    rq->wait_ticks = 0;
                }
            } else {
                float base[3];
                const bool have = bot_cp_position(t, base);
                const Ranking r = rank(w, have ? base : nullptr);
                if (!(r.first() == w->player || (mef & (BPE_IN_OWN_BASE | BPE_OWN_RADIUS)) || close_to_requester(w, req)))
                    drop();
            }
        }
    } else if (k == 89 || k == 91) {
        // The boss must be up (state 4 or 5) and no co-operative order held by the HUD; the
        // two friends nearest the own base stay.
        BotCoopEnemy ce;
        const bool order = bot_coop_order_flag();
        // The order of the tests matters: ce is read only after bot_coop_enemy has reported
        // success.
        if (order || !bot_coop_enemy(&ce) || !ce.boss || (ce.boss_state != 4 && ce.boss_state != 5)) {
            drop();
        } else {
            float base[3];
            const bool have = bot_cp_position(t, base);
            const Ranking r = rank(w, have ? base : nullptr);
            // Checked every time, so a bot that becomes one of the two nearest after answering
            // loses the request. The count tests keep unfilled places of order from being read.
            if ((r.count > 0 && r.order[0] == w->player) || (r.count > 1 && r.order[1] == w->player)) drop();
        }
    } else if (k == 165 || k == 166 || k == 169) {
        // These kinds are noted on the bot with a timer of thirty seconds' worth of nominal frames
        // and then dropped, so no message 26 goes out for them.
        w->d.answered_request = int32_t(k);
        w->d.answered_timer = int32_t(nominal_fps * 30.0f);
        drop();
    } else if (k == 167 || k == 168) {
        if (!w->view[BV_FIND_EMITTER_SPRINKLER].value) drop();
    } else if (bot_cp_slot_of_kind(int(k)) >= 0) {
        // The slot's capturable point is a gate: it must stand and be open or on standby, and
        // the bot must be the team's nearest to it.
        if (!answered) {
            // The gate is judged only before the answer; a later change in its state does not drop
            // the request in this branch.
            const int cp = bot_cp_of_kind(int(k));
            BotGate g;
            if (cp < 0 || !bot_gate(cp, &g) || !g.open_or_ready) {
                drop();
            } else {
                const Ranking r = rank(w, g.position);
                if (r.first() != w->player) drop();
                else rq->subject = cp;
            }
        }
    } else if (k == 177 || k == 189 || k == 190 || k == 213 || k == 214 || k == 178) {
        // Kind 178 needs no gate and keeps its subject; the others take theirs from the search.
        // All of them then require the bot to be the nearest friend to the requester.
        if (!answered) {
            if (k != 178) {
                // The first capturable point (gate) that is open or on standby.
                int cp = -1;
                // The list of capturable points ends at the first negative number, and the search
                // stops at the first gate that fits.
                for (int i = 0; cp < 0 && bot_capturable_point(i) >= 0; ++i) {
                    BotGate g;
                    if (bot_gate(bot_capturable_point(i), &g) && g.open_or_ready) cp = bot_capturable_point(i);
                }
                if (cp < 0) drop();
                else rq->subject = cp;
            }
            const Ranking r = rank(w, have_req ? preq : nullptr);
            if (r.first() != w->player) drop();
        }
    } else {
        // A kind with no branch above is dropped at once and gets no reply.
        drop();
    }

    // State 7 ends any request, whatever its branch decided. Clearing the value is enough, as the
    // check at the top then ignores the entry.
    if (s.state == 7 || dropped) {
        var.value = 0;
        return;
    }
    if (!answered) {
        // In co-operative play without a base no message is sent, but the request is still marked
        // answered, which also switches off the tests meant for unanswered requests.
        if (!(coop && !bt.has_base)) bot_send_comm(w->player, req, 26);
        rq->answered = 1;
    }
}
